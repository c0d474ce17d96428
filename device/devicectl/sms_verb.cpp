// devicectl sms: composes, sends, receives, lists, reads, moves and deletes SMS of the device's
// SMS store, and tells the transport to fail the next sends. Messages are named by their short
// number, as `list` shows it.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "device/message_store.h"
#include "device/utf16.h"
#include "sms_listing.h"
#include "sms_text.h"
#include "verb_registry.h"

namespace {

using devicectl::Fail;
using devicectl::UsageError;

// Runs the sms commands against the device's message store. RunSms picks a handler by the first
// word; the handler sorts the remaining words into an Args with Parse, converts texts, numbers and
// folders, and only then calls the store. Mistakes found in the words or the text go to
// UsageError, and errors reported by the store go to Fail, so the exit status tells them apart.
// Sending is composing a message and moving it to the Outbox, after which AwaitSend drives the
// transport until the message leaves that folder.
constexpr const char* kVerb = "sms";
// Limits how long AwaitSend waits for one message; a message still in the Outbox after that is
// reported as a failure but is not moved or deleted.
constexpr auto kSendTimeout = std::chrono::seconds(60);

const char kUsage[] =
    "sms COMMAND [ARGS...]\n"
    "  compose [--to ADDR]... [TEXT]          a new message in Drafts\n"
    "  send --to ADDR [--to ADDR]... [--no-wait] [TEXT]\n"
    "                                         compose, move to the Outbox and wait until the\n"
    "                                         transport has sent it (or failed)\n"
    "  receive --from ADDR [TEXT]             a new unread message in the Inbox\n"
    "  list [FOLDER] [--json]                 the messages of one folder, or of all five\n"
    "  read ID                                shows a message and marks it read\n"
    "  move ID FOLDER                         moves a message (into the Outbox: sends it)\n"
    "  delete ID                              deletes a message\n"
    "  fail-next N                            the next N sends fail (back to Drafts)";
const char kDetails[] =
    "TEXT is UTF-8, from the argument or else from standard input (one trailing line end\n"
    "dropped), at most 65536 bytes; invalid UTF-8 and longer texts are refused. FOLDER is\n"
    "Drafts, Outbox, Inbox, Deleted Items (or deleted) or Sent Items (or sent), in any case.\n"
    "ID is the number printed by compose, send, receive and list. Exit status: 0 done,\n"
    "1 failed, 2 bad arguments.\n";

// How texts pass the command line and how the plain list shows them.
const char kTextDetails[] =
    "After \"--\" every word is an argument, so a TEXT may start with a dash. The plain\n"
    "list shows line ends as \\n, NUL as \\0, other control characters as \\xHH and a\n"
    "backslash as \\\\.\n";

// What Parse found in the words of one command. Addresses in `to` are already decoded and not
// empty, while `from` is kept as raw bytes for Receive to decode.
struct Args {
    std::vector<std::string> positional;
    std::vector<std::u16string> to;
    std::string from;
    bool fromGiven = false;
    bool noWait = false;
    bool json = false;
};

// Parses the words after the command; `allowed` lists the options it takes.
bool Parse(const std::vector<std::string>& words, const std::string& allowed, Args* args,
           std::string* error) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        bool takesValue = word == "--to" || word == "--from";
        if (word == "--") {  // the end of the options
            // Appended to the positionals already collected, so words before and after "--" form
            // one list in their order.
            args->positional.insert(args->positional.end(),
                                    words.begin() + static_cast<long>(i) + 1, words.end());
            return true;
        }
        // A word with a single dash is positional too, so a text such as "-5" needs no "--" before
        // it.
        if (!word.starts_with("--")) {
            args->positional.push_back(word);
            continue;
        }
        // The added space makes this a match on whole names: "--no" is not found in "--to
        // --no-wait ". Each name in `allowed` must therefore be followed by a space, the last one
        // included; an empty list refuses every option.
        if (allowed.find(word + " ") == std::string::npos) {
            *error = "unknown option " + word;
            return false;
        }
        // Guards the ++i below. The next word is taken as the value whatever it looks like, even
        // when it starts with dashes.
        if (takesValue && i + 1 >= words.size()) {
            *error = word + " needs a value";
            return false;
        }
        if (word == "--to") {
            auto address = devicectl::DecodeUtf8Strict(words[++i], error);
            if (!address || address->empty()) {
                // For invalid UTF-8 the decoder has already set the error; only an address that
                // decoded to nothing needs a message here.
                if (address) *error = "--to needs an address";
                return false;
            }
            args->to.push_back(*address);
        } else if (word == "--from") {
            // A repeated --from replaces the earlier one, whereas each --to adds a recipient.
            args->from = words[++i];
            args->fromGiven = true;
        } else if (word == "--no-wait") {
            args->noWait = true;
        } else if (word == "--json") {
            args->json = true;
        }
    }
    return true;
}

// The message text: the one positional argument, else standard input.
std::optional<std::u16string> Text(const Args& args, std::string* error) {
    if (args.positional.size() > 1) {
        *error = "give the text as one argument (quote it)";
        return std::nullopt;
    }
    // Standard input is read only when there is no positional word at all. An argument of ""
    // counts as given and makes an empty text.
    std::optional<std::string> utf8 = args.positional.empty()
                                          ? devicectl::ReadStandardInput(devicectl::kMaxTextBytes)
                                          : args.positional[0];
    // The reader signals excess with an empty optional, but an argument arrives at its full
    // length, so the size is tested here as well.
    if (!utf8 || utf8->size() > devicectl::kMaxTextBytes) {
        *error = "the text is longer than " + std::to_string(devicectl::kMaxTextBytes) +
                 " bytes of UTF-8";
        return std::nullopt;
    }
    return devicectl::DecodeUtf8Strict(*utf8, error);
}

std::optional<std::int64_t> ParseId(const std::string& word) {
    // At most 18 digits always fit in 64 bits, so std::stoll below cannot throw. Signs and spaces
    // are refused; "007" gives 7, while "0" is turned down by the test for positive numbers.
    if (word.empty() || word.size() > 18 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    std::int64_t id = std::stoll(word);
    if (id <= 0) return std::nullopt;
    return id;
}

std::optional<device::SmsFolder> ParseFolder(const std::string& word) {
    return device::ParseSmsFolder(device::ToUtf16(word));
}

// Creates a message and prints its number. Recipients are optional here, unlike in Send. The words
// and the text are checked in full before ComposeSms, so a usage error leaves the store unchanged.
int Compose(const std::vector<std::string>& words) {
    Args args;
    std::string error;
    if (!Parse(words, "--to ", &args, &error)) return UsageError(kVerb, error);
    auto text = Text(args, &error);
    if (!text) return UsageError(kVerb, error);
    auto id = device::ComposeSms(*text, args.to, &error);
    if (!id) return Fail(kVerb, error);
    std::printf("%lld\n", static_cast<long long>(*id));
    return devicectl::kExitSuccess;
}

// Runs the transport here until the message has left the Outbox.
int AwaitSend(std::int64_t id) {
    // A steady clock keeps the limit independent of changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
    std::string error;
    for (;;) {
        // Due sends are completed before the lookup, so a message that has just become due is seen
        // in its new folder in the same round.
        device::CompleteDueSms();
        auto record = device::FindSms(id, &error);
        if (!record) {
            return Fail(kVerb, "message " + std::to_string(id) + " vanished while sending");
        }
        if (record->folder != device::SmsFolder::kOutbox) {
            // Leaving the Outbox ends the wait, and only arrival in Sent Items counts as sent. Any
            // other folder gives "failed" on stdout and exit status 1.
            bool sent = record->folder == device::SmsFolder::kSentItems;
            std::printf("%lld %s\n", static_cast<long long>(id), sent ? "sent" : "failed");
            return sent ? devicectl::kExitSuccess : devicectl::kExitFailure;
        }
        // Tested after the folder, so a message that left the Outbox in the last round is still
        // reported by its result and not as a timeout.
        if (std::chrono::steady_clock::now() > deadline) {
            return Fail(kVerb, "message " + std::to_string(id) + " is still in the Outbox");
        }
        std::int64_t wait = device::MillisecondsToNextSms();
        // Keeps the pause between 1 and 50 ms: 0 becomes 1, so the loop does not spin, and 400
        // becomes 50, so the folder and the deadline are looked at regularly.
        if (wait < 1 || wait > 50) wait = wait < 1 ? 1 : 50;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

int Send(const std::vector<std::string>& words) {
    Args args;
    std::string error;
    if (!Parse(words, "--to --no-wait ", &args, &error)) return UsageError(kVerb, error);
    // Checked before Text, so a missing recipient is reported without first waiting for standard
    // input.
    if (args.to.empty()) return UsageError(kVerb, "send needs at least one --to ADDR");
    auto text = Text(args, &error);
    if (!text) return UsageError(kVerb, error);
    auto id = device::ComposeSms(*text, args.to, &error);
    if (!id) return Fail(kVerb, error);
    // The move is what queues the message; ComposeSms alone does not put it in the Outbox. The
    // number returned by ComposeSms identifies it through both steps.
    if (!device::MoveSms(*id, device::SmsFolder::kOutbox, &error)) return Fail(kVerb, error);
    // With --no-wait this process does not run the transport at all; it prints the number with
    // "queued" and ends.
    if (!args.noWait) return AwaitSend(*id);
    std::printf("%lld queued\n", static_cast<long long>(*id));
    return devicectl::kExitSuccess;
}

int Receive(const std::vector<std::string>& words) {
    Args args;
    std::string error;
    if (!Parse(words, "--from ", &args, &error)) return UsageError(kVerb, error);
    if (!args.fromGiven || args.from.empty()) return UsageError(kVerb, "receive needs --from ADDR");
    // The sender is decoded before the text is fetched, so a malformed address is reported without
    // reading standard input.
    auto from = devicectl::DecodeUtf8Strict(args.from, &error);
    if (!from) return UsageError(kVerb, error);
    auto text = Text(args, &error);
    if (!text) return UsageError(kVerb, error);
    auto id = device::ReceiveSms(*from, *text, &error);
    if (!id) return Fail(kVerb, error);
    std::printf("%lld\n", static_cast<long long>(*id));
    return devicectl::kExitSuccess;
}

int List(const std::vector<std::string>& words) {
    Args args;
    std::string error;
    if (!Parse(words, "--json ", &args, &error)) return UsageError(kVerb, error);
    // Left unset when no folder is named, which asks ListSms for the messages of all folders.
    std::optional<device::SmsFolder> folder;
    if (args.positional.size() > 1) return UsageError(kVerb, "list takes at most one folder");
    if (!args.positional.empty()) {
        folder = ParseFolder(args.positional[0]);
        if (!folder) return UsageError(kVerb, "unknown folder \"" + args.positional[0] + "\"");
    }
    // ListSms returns a plain vector, so the error string is the only sign of failure. It must be
    // empty before the call, and an empty result without an error is a success.
    error.clear();
    auto records = device::ListSms(folder, &error);
    if (!error.empty()) return Fail(kVerb, error);
    if (args.json) {
        std::printf("%s\n", devicectl::SmsJsonArray(records).c_str());
    } else {
        // No messages means no output in the plain form, while --json still prints "[]".
        for (const auto& record : records) std::printf("%s\n", devicectl::SmsLine(record).c_str());
    }
    return devicectl::kExitSuccess;
}

// Commands that name one message: read, move, delete.
int OnMessage(const std::string& command, const std::vector<std::string>& words) {
    Args args;
    std::string error;
    if (!Parse(words, "", &args, &error)) return UsageError(kVerb, error);
    // Move takes a number and a folder, the other two commands just a number. The exact count is
    // enforced, so both indexes below exist.
    std::size_t wanted = command == "move" ? 2 : 1;
    if (args.positional.size() != wanted) {
        return UsageError(kVerb, command + (wanted == 2 ? " needs ID FOLDER" : " needs ID"));
    }
    auto id = ParseId(args.positional[0]);
    if (!id) return UsageError(kVerb, "\"" + args.positional[0] + "\" is no message number");
    bool ok = false;
    if (command == "move") {
        auto folder = ParseFolder(args.positional[1]);
        if (!folder) return UsageError(kVerb, "unknown folder \"" + args.positional[1] + "\"");
        ok = device::MoveSms(*id, *folder, &error);
    } else if (command == "delete") {
        ok = device::DeleteSms(*id, &error);
    } else {
        // Marked first and fetched afterwards, so the printed line shows the state after the
        // change. A failure in either step ends in the common Fail below with that step's error.
        ok = device::MarkSmsRead(*id, true, &error);
        if (ok) {
            auto record = device::FindSms(*id, &error);
            ok = record.has_value();
            if (ok) std::printf("%s\n", devicectl::SmsLine(*record).c_str());
        }
    }
    return ok ? devicectl::kExitSuccess : Fail(kVerb, error);
}

int FailNext(const std::vector<std::string>& words) {
    Args args;
    std::string error;
    if (!Parse(words, "", &args, &error)) return UsageError(kVerb, error);
    if (args.positional.size() != 1) return UsageError(kVerb, "fail-next needs N");
    const std::string& word = args.positional[0];
    // Nine digits at most keep the number below 1,000,000,000, so the conversion cannot overflow.
    // Zero is accepted and passed on.
    if (word.empty() || word.size() > 9 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return UsageError(kVerb, "\"" + word + "\" is no count");
    }
    if (!device::SetSmsFailNext(std::stoll(word), &error)) return Fail(kVerb, error);
    return devicectl::kExitSuccess;
}

int RunSms(const std::vector<std::string>& args) {
    // Must come first, because args[0] and the copy from args.begin() + 1 need at least one word.
    if (args.empty()) return UsageError(kVerb, "no command given");
    // Help is looked for in all words before any "--", so "send --to 1 --help" prints the help and
    // sends nothing. A text that is just "-h" has to follow "--".
    if (devicectl::WantsHelp(args)) {
        devicectl::PrintVerbHelp(kUsage, (std::string(kDetails) + kTextDetails).c_str());
        return devicectl::kExitSuccess;
    }
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "compose") return Compose(rest);
    if (command == "send") return Send(rest);
    if (command == "receive") return Receive(rest);
    if (command == "list") return List(rest);
    if (command == "read" || command == "move" || command == "delete") {
        // The command name goes along because OnMessage serves three commands and chooses the
        // store call by it.
        return OnMessage(command, rest);
    }
    if (command == "fail-next") return FailNext(rest);
    return UsageError(kVerb, "unknown command \"" + command + "\"");
}

devicectl::VerbRegistrar registrar({"sms", "compose, send, receive, list, move and delete SMS",
                                    RunSms});

}  // namespace
