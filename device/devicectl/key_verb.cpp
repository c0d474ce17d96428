// devicectl key: presses the device's keys, or types a text, for the foreground window.
#include <cstdio>

#include "device/channel.h"
#include "device/display.h"
#include "device/input.h"
#include "device/utf16.h"
#include "verb_registry.h"

namespace {

// Sends key presses and typed text to the foreground window. The arguments are first turned into a
// list of steps, then the process attaches to the device, and only then are the steps played in
// order. A press is a key-down followed by a key-up, and the up is not sent when the down fails.
bool Press(UINT key) {
    return device::SendKeyToForeground(key, true) && device::SendKeyToForeground(key, false);
}

bool Type(const std::string& text) {
    // Goes by UTF-16 code unit: a character with a key is pressed, any other is sent as a
    // character. One outside the basic plane therefore goes out as two surrogates, in two sends.
    for (char16_t character : device::ToUtf16(text)) {
        UINT key = 0;
        bool sent = device::KeyForCharacter(character, &key)
                        ? Press(key)
                        : device::SendCharacterToForeground(character);
        if (!sent) return false;
    }
    return true;
}

int RunKey(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("key NAME... | key --text TEXT",
                      "Presses keys for the device's foreground window: each NAME is one of\n"
                      "softleft, softright, back, up, down, left, right, action, home, 0-9, *\n"
                      "and #. Its process receives WM_KEYDOWN and WM_KEYUP for the window with\n"
                      "the focus (its message loop's TranslateMessage adds WM_CHAR). --text types\n"
                      "TEXT: digits, lower-case letters, space, * and # as key presses, any other\n"
                      "character as WM_CHAR alone. Names and --text may be mixed, in order.\n");
        return kExitSuccess;
    }
    if (args.empty()) return UsageError("key", "needs at least one key name or --text TEXT");
    std::vector<std::pair<bool, std::string>> steps;  // (is text, word)
    // All words are checked before the first key is sent, so a misspelled name at the end does not
    // leave the earlier keys pressed.
    for (std::size_t i = 0; i < args.size(); ++i) {
        UINT key = 0;
        if (args[i] == "--text" && i + 1 < args.size()) {
            steps.emplace_back(true, args[++i]);
        } else if (device::KeyByName(args[i], &key)) {
            steps.emplace_back(false, args[i]);
        } else {
            return UsageError("key", "unknown key " + args[i]);
        }
    }
    if (!device::AttachProcess(u"\\Windows\\devicectl.exe")) {
        return Fail("key", "cannot register with the device");
    }
    // Stops at the first send that fails; keys sent by earlier steps are not taken back.
    for (const auto& [isText, word] : steps) {
        UINT key = 0;
        bool sent = isText ? Type(word) : (device::KeyByName(word, &key) && Press(key));
        if (!sent) return Fail("key", "no foreground window takes keys");
    }
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"key", "press keys for the foreground window", RunKey});

}  // namespace
