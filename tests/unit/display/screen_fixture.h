// Test support for the screen: each case gets its own device (smartphone5 unless it asks for
// another profile) with this process attached and the screen program installed, a way to run
// devicectl, and instances of the program, whose report lines arrive through a FIFO.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "line_reader.h"
#include "temp_device_test.h"
#include "tool_run.h"
#include "windef.h"

using test_support::ToolRun;

// One running instance of the screen program.
class ScreenProgram {
  public:
    ScreenProgram(const ScreenProgram&) = delete;
    ScreenProgram& operator=(const ScreenProgram&) = delete;
    ScreenProgram(ScreenProgram&&) = default;
    ~ScreenProgram() = default;  // the program itself ends with the device

    int pid = -1;
    std::uint64_t frame = 0, panel = 0, field = 0;

    // The next report line, or nothing after a generous wait.
    std::optional<std::string> NextLine() { return lines_.Next(); }

  private:
    friend class ScreenTest;
    ScreenProgram() = default;
    test_support::LineReader lines_;
};

class ScreenTest : public test_support::TempDeviceTest {
  protected:
    ScreenTest()
        : TempDeviceTest({.prefix = "quorvel-screen", .process = u"\\Windows\\screentest.exe"}) {}
    void SetUp() override;

    // Moves this case to a new device of `profile`, attached to it, the program installed.
    void UseProfile(const std::string& profile);

    ToolRun Devicectl(std::vector<std::string> args);

    // Starts the program with its frame at `rect` (screen), in colour RRGGBB, titled `title`,
    // and waits until it has painted. Null when it did not come up.
    std::unique_ptr<ScreenProgram> Start(const RECT& rect, const std::string& colour,
                                         const std::string& title);

    // A screenshot through devicectl, read back: 0xAARRGGBB words, row by row.
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)] |
                   0xFF000000u;
        }
    };
    std::optional<Picture> Screenshot(int scale = 1);

    const std::filesystem::path& dir() { return device().base(); }
    int fifos_ = 0;
};

std::optional<std::vector<std::uint32_t>> ReadPng(const std::filesystem::path& file, int* width,
                                                  int* height);
