// devicectl screenshot: composes the device's screen once and writes it as PNG.
#include <cstdio>

#include "device/display.h"
#include "verb_registry.h"

namespace {

// Reads the options, composes the screen once, enlarges the image and writes it to a file. All
// arguments are checked before anything is composed, so a bad option leaves no file behind.
int RunScreenshot(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("screenshot [--out FILE.png] [--scale N]",
                      "Composes the device's screen (its visible windows in z-order under the\n"
                      "title bar) and writes it as PNG to FILE.png (default screenshot.png),\n"
                      "each pixel made N x N (default 1, at most 8). Prints the file written.\n");
        return kExitSuccess;
    }
    std::string out = "screenshot.png";
    unsigned scale = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The test of i + 1 must come before ++i, which steps onto the option's value. A repeated
        // option overwrites the earlier value, so the last one counts.
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == "--scale" && i + 1 < args.size()) {
            if (!ParseUnsigned(args[++i], &scale) || scale < 1 || scale > 8) {
                return UsageError("screenshot", "--scale takes a whole number from 1 to 8");
            }
        } else {
            return UsageError("screenshot", "unknown argument " + args[i]);
        }
    }
    device::ScreenImage image =
        device::ScaleImage(device::ComposeScreen(), static_cast<int>(scale));
    std::string error;
    if (!device::WritePng(image, out, &error)) return Fail("screenshot", error);
    // The path goes to stdout only after WritePng has succeeded; a failure prints to stderr and
    // leaves stdout empty.
    std::printf("%s\n", out.c_str());
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"screenshot", "write the device's screen as PNG",
                                    RunScreenshot});

}  // namespace
