// The SMS application, \Windows\tmail.exe: one instance at a time (a later start hands its
// command line over and ends), logged on to the SMS store for its whole life, showing the
// message list, or a new message over it when the command line asks for one.
#include "command_line.h"
#include "hand_over.h"
#include "list_screen.h"
#include "message_list.h"
#include "screen_frame.h"
#include "sms_messages.h"
#include "winmain.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::u16string line = commandLine != nullptr ? commandLine : u"";
    if (HandOverToRunningInstance(line)) return 0;
    if (!RegisterMessageList(instance) || !CreateHandOverReceiver(instance, HandRequestToList)) {
        return 1;
    }
    if (!OpenSmsStore()) {
        MessageBoxW(nullptr, u"The SMS store cannot be opened.", kMessageBoxCaption,
                    MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    const int result = RunListScreen(instance, ParseTmailCommandLine(line));
    CloseSmsStore();
    return result;
}
