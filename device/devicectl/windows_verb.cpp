// devicectl windows: the window tree of every device process, described by each window's
// owner, as an indented listing or JSON.
#include <cstdio>
#include <string>

#include "device/channel.h"
#include "device/utf16.h"
#include "device/window_description.h"
#include "sms_text.h"
#include "verb_registry.h"

namespace {

// Asks the device's processes to describe their windows and prints the answers as an indented
// listing or a JSON array. RunWindows registers with the device, collects the descriptions within
// this time limit and passes them to PrintText or, one by one, to Json. The small helpers each
// return a finished piece of JSON, which Json joins without further escaping. Processes that stay
// silent are named on stderr, so stdout holds only the listing.
constexpr int kAnswerTimeoutMs = 5000;

// Class names, texts and font faces may hold quotes or control characters, so they go through
// JsonString, which also adds the quotes.
std::string Quoted(const std::u16string& text) {
    return devicectl::JsonString(device::ToUtf8(text));
}

std::string Handle(HWND handle) {
    // Room for two quotes, "0x", 16 hex digits and the final NUL, 21 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "\"0x%llx\"",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
    // A null handle gives the bare word null, without quotes, so that it reads as a JSON null and
    // not as a string.
    return handle == nullptr ? "null" : text;
}

std::string Rect(const RECT& r) {
    return "{\"left\": " + std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
           ", \"right\": " + std::to_string(r.right) + ", \"bottom\": " + std::to_string(r.bottom) +
           "}";
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// A list box's rows and selected row (-1 for none); nothing for other windows.
std::string Rows(const device::WindowDescription& w) {
    // The piece returned for a list box starts with its own comma, so Json can append it after "z"
    // and an empty result leaves the object well formed.
    if (!w.isList) return {};
    std::string rows;
    for (const std::u16string& row : w.rows) rows += (rows.empty() ? "" : ", ") + Quoted(row);
    return ", \"rows\": [" + rows + "], \"selected\": " + std::to_string(w.selected);
}

std::string Json(const device::WindowDescription& w) {
    char style[16];
    std::snprintf(style, sizeof style, "\"0x%08x\"", static_cast<unsigned>(w.style));
    // Stays a bare null unless the window has a font, in which case an object takes its place.
    std::string font = "null";
    if (w.hasFont) {
        font = "{\"face\": " + Quoted(w.fontFace) +
               ", \"height\": " + std::to_string(w.fontHeight) +
               ", \"weight\": " + std::to_string(w.fontWeight) +
               ", \"italic\": " + Bool(w.fontItalic) + ", \"underline\": " + Bool(w.fontUnderline) +
               "}";
    }
    return "{\"handle\": " + Handle(w.handle) + ", \"pid\": " + std::to_string(w.pid) +
           ", \"parent\": " + Handle(w.parent) + ", \"owner\": " + Handle(w.owner) +
           ", \"id\": " + std::to_string(w.id) + ", \"class\": " + Quoted(w.className) +
           ", \"text\": " + Quoted(w.text) + ", \"rect\": " + Rect(w.rect) +
           ", \"screen\": " + Rect(w.screenRect) + ", \"style\": " + style +
           ", \"visible\": " + Bool(w.visible) + ", \"enabled\": " + Bool(w.enabled) +
           ", \"focused\": " + Bool(w.focused) + ", \"font\": " + font +
           ", \"z\": " + std::to_string(w.zOrder) + Rows(w) + "}";
}

// The depth of each window below its top-level window.
int Depth(const std::vector<device::WindowDescription>& windows, std::size_t at) {
    int depth = 0;
    // Climbs from parent to parent, counting steps: a grandchild passes its parent and the
    // top-level window and gets 2. The limit of 64 ends the climb if the parents form a loop.
    for (HWND parent = windows[at].parent; parent != nullptr && depth < 64; ++depth) {
        // Stays null if the parent is not in the list, for example because its process did not
        // answer; that step is still counted and the climb ends.
        HWND next = nullptr;
        for (const auto& w : windows) {
            if (w.handle == parent) next = w.parent;
        }
        parent = next;
    }
    return depth;
}

void PrintText(const std::vector<device::WindowDescription>& windows) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto& w = windows[i];
        // The star takes its width from the argument, so the empty string is padded to two spaces
        // per level: depth 2 indents by 4. The rectangle is the one on the screen, not the one
        // relative to the parent.
        std::printf("%*s%s pid %u %s \"%s\" (%d,%d)-(%d,%d)%s%s%s\n", 2 * Depth(windows, i), "",
                    Handle(w.handle).c_str(), static_cast<unsigned>(w.pid),
                    device::ToUtf8(w.className).c_str(), device::ToUtf8(w.text).c_str(),
                    static_cast<int>(w.screenRect.left), static_cast<int>(w.screenRect.top),
                    static_cast<int>(w.screenRect.right), static_cast<int>(w.screenRect.bottom),
                    w.visible ? "" : " hidden", w.enabled ? "" : " disabled",
                    w.focused ? " focused" : "");
    }
}

int RunWindows(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("windows [--json]",
                      "Lists the windows of every device process, as each window's owner\n"
                      "describes them: top-level windows in the device's z-order (front first),\n"
                      "each followed by its children. --json prints an array of objects: handle,\n"
                      "pid, parent, owner, id, class, text, rect (in the parent's client area),\n"
                      "screen (on the screen), style, visible, enabled, focused, font (face,\n"
                      "height in pixels, weight, italic, underline; null without one) and z\n"
                      "(the place among the device's top-level windows, or among the siblings);\n"
                      "a list box also has rows (the texts of its first 1000 rows) and selected\n"
                      "(the selected row from 0, -1 for none).\n");
        return kExitSuccess;
    }
    bool json = args.size() == 1 && args[0] == "--json";
    // Reached with any words other than a single --json; nothing is asked of the device then.
    if (!args.empty() && !json) return UsageError("windows", "unknown argument " + args[0]);
    if (!device::AttachProcess(u"\\Windows\\devicectl.exe")) {
        return Fail("windows", "cannot register with the device");
    }
    std::vector<DWORD> silent;
    std::vector<device::WindowDescription> windows =
        device::DescribeDeviceWindows(kAnswerTimeoutMs, &silent);
    // A silent process is a warning and not a failure: the windows that were described are still
    // printed and the exit status stays 0.
    for (DWORD pid : silent) {
        std::fprintf(stderr, "devicectl windows: process %u did not answer\n",
                     static_cast<unsigned>(pid));
    }
    if (!json) {
        PrintText(windows);
        return kExitSuccess;
    }
    std::printf("[");
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // The comma comes before each object but the first, so none trails after the last.
        std::printf("%s\n  %s", i == 0 ? "" : ",", Json(windows[i]).c_str());
    }
    // Without windows the output is "[]"; otherwise the closing bracket gets a line of its own.
    std::printf("%s]\n", windows.empty() ? "" : "\n");
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"windows", "list the windows of every device process",
                                    RunWindows});

}  // namespace
