// The reader: one message full screen with its sender (or recipients), its time and its text;
// opening it clears the message's unread flag. What the user chose to do with the message is
// the result, for the list to carry out.
#pragma once

#include "sms_messages.h"
#include "windows.h"

enum class ReaderChoice : int { kDone = 0, kReply, kDelete, kMoveToDrafts };

ReaderChoice RunReaderScreen(HINSTANCE instance, HWND owner, const SmsMessage& message);
