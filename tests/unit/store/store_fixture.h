// The store tests' fixture: a fresh device root of a chosen profile (which decides the platform
// code), a frozen clock, the counter path inside the root, the scripted messaging fake with the
// standard SMS store, and the checks that every object and buffer was given back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "fake_mapi.h"
#include "temp_device_test.h"
#include "windows.h"

SYSTEMTIME StoreTestDay(int day = 15);

// A notification of a moved object. It points into the identifiers given, which must outlive it.
NOTIFICATION MovedNotification(const fake::Bytes& message, const fake::Bytes* newParent,
                               const fake::Bytes* oldParent, ULONG objectType = MAPI_MESSAGE);

class StoreTest : public test_support::TempDeviceTest {
  protected:
    StoreTest() : TempDeviceTest({.prefix = "quorvel-store", .profile = nullptr}) {}
    void SetUp() override;
    void TearDown() override;

    // Points the process at a new device of the named profile and sets `platformCode` from it,
    // as start-up does ("smartphone3" gives kPlatformCodeSmartphone3, "pocketpc4"
    // kPlatformCodePocketPc4, "unknown" kPlatformCodeUnknown, ...).
    void UseProfile(std::string_view profileName);

    // StartMessaging on the fake, which must succeed; the log is cleared afterwards.
    void StartOnStandardStore();

    // Main-window hooks: counts refreshes while `mainWindowOpen` is true.
    void InstallMainWindowHooks();

    std::filesystem::path CounterHostPath() const;

    long buffersAtStart_ = 0;
};

extern int mainWindowRefreshes;
extern bool mainWindowOpen;
