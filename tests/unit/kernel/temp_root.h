// The kernel tests' fixture: each case on a bare device root of its own, which the device makes
// with its default profile on first use.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "device/root.h"
#include "temp_device_test.h"

class TempRootTest : public test_support::TempDeviceTest {
  protected:
    TempRootTest() : TempDeviceTest({.prefix = "quorvel-kernel", .profile = nullptr}) {}

    // Creates a host file below fs/ (parents included) holding `text`.
    void MakeHostFile(const std::filesystem::path& relative, const std::string& text = {}) {
        std::filesystem::path file = device::FileSystemRoot() / relative;
        std::filesystem::create_directories(file.parent_path());
        FILE* stream = std::fopen(file.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fclose(stream);
    }
};
