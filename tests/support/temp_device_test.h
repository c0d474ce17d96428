// The GoogleTest fixture over TempDevice: every case on a device of its own.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "temp_device.h"

namespace test_support {

class TempDeviceTest : public ::testing::Test {
  protected:
    explicit TempDeviceTest(const DeviceSetup& setup = {}) : setup_(setup) {}

    void SetUp() override {
        device_.emplace(setup_);
        ASSERT_TRUE(device_->ok()) << device_->error();
    }
    void TearDown() override { device_.reset(); }

    TempDevice& device() { return *device_; }
    const std::filesystem::path& root() const { return device_->root(); }

    DeviceSetup setup_;  // a derived fixture may change it before SetUp

  private:
    std::optional<TempDevice> device_;
};

}  // namespace test_support
