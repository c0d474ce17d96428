// The screen tests' device, devicectl runs and program instances.
#include "screen_fixture.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "device/channel.h"
#include "device/root.h"

namespace {

// The bound, in milliseconds, given to the reader behind each program's NextLine.
constexpr int kLineWaitMs = 30000;

}  // namespace

void ScreenTest::SetUp() {
    TempDeviceTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the install would run with no device ready.
    if (HasFatalFailure()) return;
    ToolRun installed = Devicectl({"install", SCREEN_PROGRAM, "\\Program Files\\Screen"});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

// A new device has neither this process attached nor the program installed, so both steps of the
// set-up are repeated here.
void ScreenTest::UseProfile(const std::string& profile) {
    ASSERT_TRUE(device().UseProfile(profile)) << device().error();
    ASSERT_TRUE(device::AttachProcess(u"\\Windows\\screentest.exe"));
    ToolRun installed = Devicectl({"install", SCREEN_PROGRAM, "\\Program Files\\Screen"});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

ToolRun ScreenTest::Devicectl(std::vector<std::string> args) {
    args.insert(args.begin(), DEVICECTL_PROGRAM);
    return test_support::RunTool(std::move(args), dir());
}

std::unique_ptr<ScreenProgram> ScreenTest::Start(const RECT& rect, const std::string& colour,
                                                 const std::string& title) {
    // The counter gives each instance its own FIFO, so two programs in one case never mix their
    // lines.
    const auto fifo = dir() / ("report" + std::to_string(fifos_++));
    if (mkfifo(fifo.c_str(), 0600) != 0) return nullptr;
    // The constructor is private and open only to this friend class, so make_unique could not call
    // it.
    std::unique_ptr<ScreenProgram> program(new ScreenProgram);
    // The reading end is opened before the program runs, as its own open for writing would block
    // without a reader. O_NONBLOCK lets this open return although no writer exists yet.
    program->lines_ = test_support::LineReader(
        open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), kLineWaitMs);
    ToolRun run =
        Devicectl({"run", "\\Program Files\\Screen\\screenprog.exe", fifo.string(),
                   std::to_string(rect.left), std::to_string(rect.top), std::to_string(rect.right),
                   std::to_string(rect.bottom), colour, title});
    if (run.status != 0) {
        ADD_FAILURE() << run.err;
        return nullptr;
    }
    program->pid = std::stoi(run.out);
    // The program writes this line after its first painting, so a returned instance is already on
    // screen.
    std::optional<std::string> ready = program->NextLine();
    if (!ready || ready->rfind("ready ", 0) != 0) {
        ADD_FAILURE() << "the program did not come up: " << ready.value_or("(nothing)");
        return nullptr;
    }
    // Skips the six characters of "ready "; std::hex accepts the 0x prefix, so "0x1f" is read as
    // 31.
    std::istringstream words(ready->substr(6));
    words >> std::hex >> program->frame >> program->panel >> program->field;
    return program;
}

std::optional<ScreenTest::Picture> ScreenTest::Screenshot(int scale) {
    const auto file = dir() / "shot.png";
    ToolRun shot =
        Devicectl({"screenshot", "--out", file.string(), "--scale", std::to_string(scale)});
    if (shot.status != 0) {
        ADD_FAILURE() << shot.err;
        return std::nullopt;
    }
    Picture picture;
    std::optional<std::vector<std::uint32_t>> pixels =
        ReadPng(file, &picture.width, &picture.height);
    if (!pixels) return std::nullopt;
    picture.pixels = std::move(*pixels);
    return picture;
}

std::optional<std::vector<std::uint32_t>> ReadPng(const std::filesystem::path& file, int* width,
                                                  int* height) {
    // Cairo returns a surface object even on failure, so the status is what tells, and the object
    // is destroyed on both paths.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    *width = cairo_image_surface_get_width(surface);
    *height = cairo_image_surface_get_height(surface);
    // The stride is in bytes, so rows are located through the byte pointer before being read as
    // 32-bit words.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < *height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        pixels.insert(pixels.end(), row, row + *width);
    }
    // The pixel data belongs to the surface, so it goes only after the rows are copied.
    cairo_surface_destroy(surface);
    return pixels;
}
