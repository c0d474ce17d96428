// devicectl sms end to end: the built devicectl run against this case's device root.

#include <fstream>

#include "device/message_store.h"
#include "store_fixture.h"
#include "tool_run.h"

namespace cemapi_test {
namespace {

using Result = test_support::ToolRun;

// Each case runs the built tool as a process of its own on the fixture's device root, then checks
// the outcome twice: in the status and text the tool returned, and in the record that
// device::FindSms reads from the same store in this process.
class DevicectlSms : public StoreTest {
  protected:
    // Puts the program, the root option and the word sms in front of the arguments, so {"list"}
    // runs as "DEVICECTL --root <root> sms list". Each element stays one argument, so a text or
    // folder name with spaces needs no quoting.
    Result Run(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> words{DEVICECTL, "--root", root().string(), "sms"};
        words.insert(words.end(), args.begin(), args.end());
        return test_support::RunTool(words, root(), input);
    }

    // Relies on the output starting with the message number: stoll stops at the first character
    // that is no digit, so "12 sent\n" gives 12. Output without a leading number makes it throw,
    // which is why most cases assert the status first.
    std::int64_t Number(const Result& result) { return std::stoll(result.out); }
};

TEST_F(DevicectlSms, ComposeListsInDraftsWithItsRecipients) {
    // The text is split before its last letter because a hex escape takes in every hex digit that
    // follows: written in one piece, "\x9fe" would be read as a single escape.
    Result composed = Run({"compose", "--to", "+4930", "--to", "+4940",
                           "Gr\xc3\xbc\xc3\x9f"
                           "e"});
    ASSERT_EQ(composed.status, 0) << composed.err;
    auto record = device::FindSms(Number(composed), nullptr);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->folder, device::SmsFolder::kDrafts);
    EXPECT_EQ(record->subject, u"Gr\u00fc\u00dfe");
    // The order counts as well as the content: the recipients are kept in the order of the --to
    // options.
    EXPECT_EQ(record->recipients, (std::vector<std::u16string>{u"+4930", u"+4940"}));

    Result listed = Run({"list", "drafts", "--json"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"id\":" + std::to_string(record->number)), std::string::npos);
    EXPECT_NE(listed.out.find("\"to\":[\"+4930\",\"+4940\"]"), std::string::npos);
    EXPECT_NE(listed.out.find("\"text\":\"Gr\xc3\xbc\xc3\x9f"
                              "e\""),
              std::string::npos);
    // The draft must not show up under another folder, and an empty JSON list is still printed as
    // a list.
    EXPECT_EQ(Run({"list", "inbox", "--json"}).out, "[]\n");
}

TEST_F(DevicectlSms, SendWaitsForTheTransportAndIsNotifiedToSubscribers) {
    ULONG connection = 0;
    // Subscribing before the tool runs lets this process see both steps of the send. The mask
    // leaves out the creation of the message, so the first event recorded is the move out of
    // Drafts.
    ASSERT_EQ(store_->Advise(0, nullptr, fnevObjectMoved, &sink, &connection), S_OK);
    Result sent = Run({"send", "--to", "+1"}, "from standard input\n");
    ASSERT_EQ(sent.status, 0) << sent.err;
    std::int64_t number = Number(sent);
    EXPECT_EQ(sent.out, std::to_string(number) + " sent\n");
    auto record = device::FindSms(number, nullptr);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->folder, device::SmsFolder::kSentItems);
    // The newline that ended the input is not part of the stored text.
    EXPECT_EQ(record->text, u"from standard input");
    EXPECT_NE(record->delivered, 0);
    // The tool has ended by now, but its changes reach the sink only while this process runs its
    // message loop.
    ASSERT_TRUE(PumpUntil([&] { return sink.seen.size() >= 2; }));
    EXPECT_EQ(sink.seen[0].parent, FolderId(PR_IPM_OUTBOX_ENTRYID));
    EXPECT_EQ(sink.seen[0].oldParent, FolderId(PR_CE_IPM_DRAFTS_ENTRYID));
    EXPECT_EQ(sink.seen[1].parent, FolderId(PR_IPM_SENTMAIL_ENTRYID));
    EXPECT_EQ(sink.seen[1].oldParent, FolderId(PR_IPM_OUTBOX_ENTRYID));
    store_->Unadvise(connection);
}

TEST_F(DevicectlSms, FailNextSendsGoBackToDrafts) {
    // The count is set by one process and used up by the next, so it has to live in the device
    // root and not in the tool's memory.
    ASSERT_EQ(Run({"fail-next", "1"}).status, 0);
    Result failed = Run({"send", "--to", "+1", "one"});
    EXPECT_EQ(failed.status, 1);
    // A failed send still prints its number first, so Number works here although the status is 1.
    EXPECT_EQ(failed.out, std::to_string(Number(failed)) + " failed\n");
    EXPECT_EQ(device::FindSms(Number(failed), nullptr)->folder, device::SmsFolder::kDrafts);
    // The count of 1 was spent on the first send, so this one goes through.
    Result ok = Run({"send", "--to", "+1", "two"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(device::FindSms(Number(ok), nullptr)->folder, device::SmsFolder::kSentItems);
}

TEST_F(DevicectlSms, SendWithoutWaitingIsFinishedByAnotherProcess) {
    Result queued = Run({"send", "--no-wait", "--to", "+1", "later"});
    ASSERT_EQ(queued.status, 0) << queued.err;
    std::int64_t number = Number(queued);
    // The output says "queued" and not "sent": the tool leaves before the transport has completed
    // the message.
    EXPECT_EQ(queued.out, std::to_string(number) + " queued\n");
    // This test process holds a session, so its transport worker takes the send over.
    ASSERT_TRUE(PumpUntil(
        [&] { return device::FindSms(number, nullptr)->folder == device::SmsFolder::kSentItems; }));
}

TEST_F(DevicectlSms, ReceiveReadMoveAndDelete) {
    Result received = Run({"receive", "--from", "+555", "ping"});
    ASSERT_EQ(received.status, 0) << received.err;
    std::int64_t number = Number(received);
    auto record = device::FindSms(number, nullptr);
    EXPECT_EQ(record->folder, device::SmsFolder::kInbox);
    EXPECT_FALSE(record->read());
    EXPECT_EQ(record->sender, u"+555");
    std::string id = std::to_string(number);
    Result list = Run({"list"});
    // Fixes the whole line of the plain list: number, folder, read state, sender and text, with
    // two spaces between them.
    EXPECT_EQ(list.out, id + "  Inbox  unread  +555  ping\n");

    Result read = Run({"read", id});
    EXPECT_EQ(read.status, 0);
    // The command prints the line as it stands after the change, so the state already says "read".
    EXPECT_EQ(read.out, id + "  Inbox  read  +555  ping\n");
    EXPECT_TRUE(device::FindSms(number, nullptr)->read());

    EXPECT_EQ(Run({"move", id, "Deleted Items"}).status, 0);
    EXPECT_EQ(device::FindSms(number, nullptr)->folder, device::SmsFolder::kDeletedItems);
    EXPECT_EQ(Run({"delete", id}).status, 0);
    EXPECT_FALSE(device::FindSms(number, nullptr).has_value());
    // A well-formed command for a message that is gone ends with status 1; status 2 is kept for
    // commands that are wrong in themselves.
    Result again = Run({"delete", id});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("no message " + id), std::string::npos);
}

// "--" ends the options, so a text may start with a dash; the plain list shows every character
// of a text, a NUL included, and a backslash so that "\0" typed out is no NUL.
TEST_F(DevicectlSms, DashedTextsAndControlCharactersSurvive) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::u16string text;
        // Left empty, it marks a case that must be refused, and the text is then not looked at.
        std::string shown;  // the text in the plain list
    };
    // The strings with control characters are built with their length, 9, because a plain literal
    // would end at the NUL. The record keeps the "\r\n" as it came, while the list shows it as a
    // single "\n" escape and leaves the tab as it is. In the refused case "--help" after "--" is
    // an ordinary text, so "x" is one text too many.
    const std::vector<Case> cases = {
        {{"send", "--to", "+1", "--", "-h"}, "", u"-h", "-h"},
        {{"compose", "--to", "+1", "--", "--to"}, "", u"--to", "--to"},
        {{"compose", "--to", "+1", "--", "--help", "x"}, "", {}, {}},
        {{"compose", "--to", "+1"},
         std::string("a\0b\r\nc\x01\td", 9),
         std::u16string(u"a\0b\r\nc\x01\td", 9),
         "a\\0b\\nc\\x01\td"},
        {{"compose", "--to", "+1", "back\\slash\\0"}, "", u"back\\slash\\0", "back\\\\slash\\\\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result result = Run(c.args, c.input);
        if (c.shown.empty()) {
            EXPECT_EQ(result.status, 2) << "two texts after --";
            EXPECT_NE(result.err.find("one argument"), std::string::npos) << result.err;
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        const std::int64_t number = Number(result);
        const auto record = device::FindSms(number, nullptr);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->text, c.text);
        // Without a folder the list has to cover Sent Items as well as Drafts, since the first
        // case sends and the others compose.
        const Result list = Run({"list"});
        const std::string line = std::to_string(number) + "  ";
        const std::size_t at = list.out.find(line);
        ASSERT_NE(at, std::string::npos) << list.out;
        // Cuts out the one line of this message. A line break printed raw would end the line
        // early, and the comparison with the end of the text would fail.
        const std::string rest = list.out.substr(at, list.out.find('\n', at) - at);
        EXPECT_TRUE(rest.ends_with("  +1  " + c.shown)) << rest;
    }
}

TEST_F(DevicectlSms, BadInputIsRefusedClearly) {
    // A status of 2 stands for a command that is wrong in itself, 1 for a valid one whose message
    // does not exist. The message is searched for within the error output, so only the telling
    // part is given. Byte positions count from 0: in "bad \xff text" four good bytes come first,
    // so the error is at byte 4. The length cases use 65537 bytes, one over the limit, as input
    // and as argument, and once 4 MiB of input.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;
    } cases[] = {
        {{"compose", "bad \xff text"}, "", 2, "not valid UTF-8 (at byte 4)"},
        {{"compose"}, "\xc0\x80", 2, "not valid UTF-8 (at byte 0)"},      // overlong
        {{"compose"}, "\xed\xa0\x80", 2, "not valid UTF-8 (at byte 0)"},  // surrogate
        {{"compose", "a", "b"}, "", 2, "one argument"},
        {{"send", "text"}, "", 2, "at least one --to"},
        {{"receive", "text"}, "", 2, "needs --from"},
        {{"compose", "--cc", "+1", "x"}, "", 2, "unknown option --cc"},
        {{"compose", "--to"}, "", 2, "--to needs a value"},
        {{"list", "spam"}, "", 2, "unknown folder \"spam\""},
        {{"move", "1"}, "", 2, "needs ID FOLDER"},
        {{"read", "x1"}, "", 2, "no message number"},
        {{"read", "42"}, "", 1, "no message 42"},
        {{"fail-next", "-1"}, "", 2, "\"-1\" is no count"},
        {{"fail-next", "many"}, "", 2, "is no count"},
        {{"frobnicate"}, "", 2, "unknown command"},
        {{"send", "--to", "+1"}, std::string(65537, 'a'), 2, "longer than 65536 bytes"},
        {{"compose"}, std::string(4 << 20, 'a') + "\n", 2, "longer than 65536 bytes"},
        {{"receive", "--from", "+1", std::string(65537, 'a')}, "", 2, "longer than 65536"},
        {{}, "", 2, "no command"},
    };
    for (const auto& c : cases) {
        Result result = Run(c.args, c.input);
        // The last case has no arguments at all, so there is no first word to name it by.
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(result.status, c.status) << shown << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << shown << ": " << result.err;
    }
    // Every command above was refused, so none may have left a message behind, not even a
    // shortened one.
    EXPECT_TRUE(device::ListSms(std::nullopt, nullptr).empty());
}

TEST_F(DevicectlSms, HelpDescribesTheCommands) {
    Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"compose", "send", "receive", "list", "read", "move", "delete",
                             "fail-next", "--no-wait", "--json"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
}

class DevicectlSmsText : public DevicectlSms, public ::testing::WithParamInterface<const char*> {
  protected:
    // The profile is set before the base class does its work, so that whatever is set up there
    // already finds it.
    void SetUp() override {
        profile_ = GetParam();
        DevicectlSms::SetUp();
    }
};

TEST_P(DevicectlSmsText, TextLivesWhereTheProfileKeepsIt) {
    Result composed = Run({"compose", "--to", "+1", "where am I"});
    ASSERT_EQ(composed.status, 0) << composed.err;
    auto record = device::FindSms(Number(composed), nullptr);
    // The two profiles named here keep the text in the body and leave the subject empty; the
    // others do the reverse. Checking both properties shows that the text is not stored twice.
    bool inBody =
        std::string(GetParam()) == "smartphone3" || std::string(GetParam()) == "pocketpc4";
    EXPECT_EQ(record->body, inBody ? u"where am I" : u"");
    EXPECT_EQ(record->subject, inBody ? u"" : u"where am I");
}

// A profile added here is expected to use the subject unless it is also named in the test's
// condition.
INSTANTIATE_TEST_SUITE_P(Profiles, DevicectlSmsText,
                         ::testing::Values("smartphone3", "pocketpc4", "smartphone5", "pocketpc5"));

}  // namespace
}  // namespace cemapi_test
