// A test fixture that gives each case its own temporary device root.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "device/root.h"

class TempRootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-kernel-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        device::UseRoot(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Creates a host file below fs/ (parents included) holding `text`.
    void MakeHostFile(const std::filesystem::path& relative, const std::string& text = {}) {
        std::filesystem::path file = device::FileSystemRoot() / relative;
        std::filesystem::create_directories(file.parent_path());
        FILE* stream = fopen(file.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        fwrite(text.data(), 1, text.size(), stream);
        fclose(stream);
    }

    std::filesystem::path root_;
};
