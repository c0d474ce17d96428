// A headless host for the program's message store access on the real device store: a fresh
// device root per case, the counter file beside where the executable would be, StartMessaging,
// a GetMessageW loop run while waiting, and devicectl run beside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "temp_device_test.h"

class StoreHostTest : public test_support::TempDeviceTest {
  protected:
    StoreHostTest() : TempDeviceTest({.prefix = "quorvel-store-host"}) {}
    void SetUp() override;
    void TearDown() override;

    // Runs devicectl on this device with the given words, running the message loop while it
    // runs and afterwards until `settled` holds (or about twenty seconds pass). The exit status.
    int RunDevicectl(
        const std::vector<std::string>& words,
        const std::function<bool()>& settled = [] { return true; });
    // Runs the message loop until `done` holds, or about twenty seconds pass.
    bool PumpUntil(const std::function<bool()>& done);

    // A saved message in Drafts that carries all six message columns, made through the
    // messaging interfaces the way the system's SMS application does; its entry identifier.
    std::vector<std::uint8_t> ComposeWithAllColumns(const std::u16string& subject,
                                                    const std::vector<std::u16string>& to);
    // Moves a message between two special folders through the messaging interfaces.
    bool MoveMessage(const std::vector<std::uint8_t>& entryId, int fromSlot, int toSlot);

    // The word of counter.dat at `index`, read from the host file.
    std::optional<std::int32_t> CounterFileWord(int index) const;

    long buffersAtStart_ = 0;
};
