// devicectl screen: the device's screen live in a desktop window.
#include "device/channel.h"
#include "device/display.h"
#include "verb_registry.h"

namespace {

// Parses the optional scale, joins the device as one of its processes, then hands control to
// device::RunLiveScreen until that returns. Bad arguments are refused before AttachProcess, so a
// usage error never touches the device. A static registrar makes the verb known by name.
int RunScreen(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("screen [--scale N]",
                      "Shows the device's screen in a desktop window, each pixel N x N (default\n"
                      "2), repainted whenever a window of the device paints. Keys: F1 and F2 the\n"
                      "soft keys, Esc and Backspace Back, the arrows, Enter the action key, Home;\n"
                      "digits and letters are typed. On a Pocket PC a click taps the screen.\n"
                      "Closing the window leaves the device running. Without a display it says\n"
                      "so and ends with status 1.\n");
        return kExitSuccess;
    }
    unsigned scale = 2;
    if (args.size() == 2 && args[0] == "--scale") {
        // ParseUnsigned runs first, so the range test sees a parsed number: "8" passes, while "0",
        // "9" and "2x" end as usage errors.
        if (!ParseUnsigned(args[1], &scale) || scale < 1 || scale > 8) {
            return UsageError("screen", "--scale takes a whole number from 1 to 8");
        }
    } else if (!args.empty()) {
        return UsageError("screen", "unknown argument " + args[0]);
    }
    // Keys and taps are datagrams from a device process: take part as one.
    if (!device::AttachProcess(u"\\Windows\\devicectl.exe")) {
        return Fail("screen", "cannot register with the device");
    }
    std::string error;
    int status = device::RunLiveScreen(static_cast<int>(scale), &error);
    // Every nonzero status becomes exit status 1, with the text RunLiveScreen left in error as the
    // message.
    if (status != 0) return Fail("screen", error);
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"screen", "show the device's screen live in a window",
                                    RunScreen});

}  // namespace
