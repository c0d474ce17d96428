// Device-side access to the message store, for the device's own programs (devicectl, tmail)
// and tests: SMS by their short message number in the profile's SMS store, the transport's
// controls, and the count of live store objects. Not part of the platform's interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// Store objects (sessions, stores, folders, messages, tables, streams) alive in this process.
long LiveMapiObjects();

// The five SMS folders, numbered as the store keeps them.
enum class SmsFolder : int {
    kDrafts = 0,
    kOutbox = 1,
    kInbox = 2,
    kDeletedItems = 3,
    kSentItems = 4
};

// "Drafts", "Outbox", "Inbox", "Deleted Items", "Sent Items"; parsing ignores case and also takes
// "deleted" and "sent".
std::u16string SmsFolderName(SmsFolder folder);
std::optional<SmsFolder> ParseSmsFolder(std::u16string_view name);

struct SmsRecord {
    std::int64_t number = 0;  // the message's short number, stable for its whole life
    SmsFolder folder = SmsFolder::kDrafts;
    std::u16string text;  // where the profile keeps it: the body or the subject
    std::u16string subject;
    std::u16string body;
    std::u16string sender;
    std::vector<std::u16string> recipients;  // PR_EMAIL_ADDRESS_W of each recipient row
    std::uint32_t flags = 0;                 // PR_MESSAGE_FLAGS
    std::int64_t modified = 0;               // file times (UTC); 0 when absent
    std::int64_t delivered = 0;
    bool read() const { return (flags & 1u) != 0; }
};

// New messages in the SMS store; the text goes to the body or the subject as the profile says.
// Each returns the new message's number, or empty with a message in `error`.
std::optional<std::int64_t> ComposeSms(std::u16string_view text,
                                       const std::vector<std::u16string>& recipients,
                                       std::string* error);  // Drafts, read
std::optional<std::int64_t> ReceiveSms(std::u16string_view from, std::u16string_view text,
                                       std::string* error);  // Inbox, unread

std::vector<SmsRecord> ListSms(std::optional<SmsFolder> folder, std::string* error);
std::optional<SmsRecord> FindSms(std::int64_t number, std::string* error);

// Each is one change of the store, notified to subscribers like any other. A move into the
// Outbox queues the message for the transport.
bool MoveSms(std::int64_t number, SmsFolder folder, std::string* error);
bool DeleteSms(std::int64_t number, std::string* error);
bool MarkSmsRead(std::int64_t number, bool read, std::string* error);

// The transport: how many of the next sends fail (kept in the store), completing due sends on
// this thread, and how long until the next one is due (negative when none is queued; the
// count is negative when the store cannot be read).
bool SetSmsFailNext(std::int64_t count, std::string* error);
std::int64_t SmsFailNext();
int CompleteDueSms();
std::int64_t MillisecondsToNextSms();

}  // namespace device
