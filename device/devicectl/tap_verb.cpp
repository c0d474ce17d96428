// devicectl tap: a click on a Pocket PC's touch screen.
#include "device/channel.h"
#include "device/input.h"
#include "device/profile.h"
#include "verb_registry.h"

namespace {

// Checks the coordinates, then the device's profile, and only then registers as a device process
// and delivers the tap. Each check ends the verb on failure, so no tap is sent for bad arguments
// or on a device that is not a Pocket PC.
int RunTap(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("tap X Y",
                      "Taps the screen of a Pocket PC device at screen coordinates X, Y: the\n"
                      "window there is activated and receives WM_LBUTTONDOWN and WM_LBUTTONUP.\n"
                      "Other devices have no touch screen.\n");
        return kExitSuccess;
    }
    unsigned x = 0, y = 0;
    // ParseUnsigned accepts digits alone, so negative coordinates such as "-1" are usage errors.
    if (args.size() != 2 || !ParseUnsigned(args[0], &x) || !ParseUnsigned(args[1], &y)) {
        return UsageError("tap", "needs the screen coordinates X Y");
    }
    if (device::CurrentProfile().platformType != u"PocketPC") {
        return Fail("tap", "this device has no touch screen (not a Pocket PC profile)");
    }
    if (!device::AttachProcess(u"\\Windows\\devicectl.exe")) {
        return Fail("tap", "cannot register with the device");
    }
    // A false result is reported as a point without a window and gives exit status 1.
    if (!device::TapScreen(static_cast<int>(x), static_cast<int>(y))) {
        return Fail("tap", "no window at " + args[0] + " " + args[1]);
    }
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"tap", "tap a Pocket PC's screen", RunTap});

}  // namespace
