// The single running instance: the first start holds the mutex and a hidden receiver window;
// a later start writes its command line into a hand-over file named after its process and
// posts the receiver WM_TMAIL_HAND_OVER with its process id, then ends.
#pragma once

#include <optional>

#include "command_line.h"
#include "windows.h"

// True when another instance runs and has been handed `commandLine`: this start should end.
// Otherwise this process is the single instance from now on.
bool HandOverToRunningInstance(const std::u16string& commandLine);

// The receiver window of the running instance; each request handed over reaches `onRequest`.
using RequestHandler = void (*)(const TmailRequest& request);
bool CreateHandOverReceiver(HINSTANCE instance, RequestHandler onRequest);
