// The SMS application's use of the message store: one logon for the process's life, the
// messages of a folder, reading, moving, deleting and marking one message, and saving a draft.
// The text of an SMS lives where the device keeps it: in the body on the generations that do so
// (the profile says), else in the subject.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cemapi.h"
#include "sms_folders.h"

using EntryId = std::vector<BYTE>;

struct SmsMessage {
    EntryId id;
    SmsFolder folder = SmsFolder::kInbox;
    std::u16string sender;  // empty for a message of our own
    std::vector<std::u16string> recipients;
    std::u16string text;
    FILETIME time{};  // when it was delivered (sent, or written), in UTC
    bool read = true;
};

// Logs on to the SMS store; false when it cannot be opened. CloseSmsStore releases it.
bool OpenSmsStore();
void CloseSmsStore();
IMsgStore* SmsStore();

// The folder's messages, newest first; empty when the folder cannot be read.
std::vector<SmsMessage> ListSmsFolder(SmsFolder folder);
std::optional<SmsMessage> ReadSms(SmsFolder folder, const EntryId& id);

bool MarkSmsRead(SmsFolder folder, const EntryId& id);
bool MoveSms(SmsFolder from, const EntryId& id, SmsFolder to);
bool DeleteSms(SmsFolder folder, const EntryId& id);
// Deletes every message of the folder; the number deleted.
int EmptySmsFolder(SmsFolder folder);

// Writes the draft into Drafts: the message `existing` when it still lies there, else a new
// one. Every recipient and the text are stored; the draft's entry identifier, or nothing when
// the store refused.
std::optional<EntryId> SaveSmsDraft(const std::optional<EntryId>& existing,
                                    const std::vector<std::u16string>& recipients,
                                    const std::u16string& text);
