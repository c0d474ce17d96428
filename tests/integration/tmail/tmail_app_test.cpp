// The SMS application end to end: tmail.exe on a temporary device, driven with `devicectl key`,
// its screens read with `devicectl windows --json` and the store with `devicectl sms`.
#include <string>
#include <vector>

#include "tmail_device.h"

namespace {

constexpr const char* kComposeLine[] = {"-service", "SMS", "-to", "", "-subject", "", "-body", ""};

// The recipients and the text go in as single words, so spaces, semicolons and quotes in them stay
// within one argument. Call it with the text in `body`; the subject has its own flag.
std::vector<std::string> ComposeArgs(const std::string& to, const std::string& body) {
    return {"-service", "SMS", "-to", to, "-subject", "", "-body", body};
}

// Matches a fragment of a `devicectl windows --json` line, so the order id, class, text and the
// space after each colon must be as devicectl prints them. JsonText closes the quote, which makes
// the text match whole: Field(kToField, "+15550100") doesn't find a field that holds "+15550100;
// ".
std::string Field(const std::string& id, const std::string& text) {
    return "\"id\": " + id + ", \"class\": \"Edit\", \"text\": " + JsonText(text);
}

// The control ids are strings because they are pasted into the JSON fragments as they are.
const std::string kToField = "1021";
const std::string kTextField = "1023";

class TmailAppTest : public TmailTest {
  protected:
    // Starts the list and waits until it shows the Inbox.
    void StartList() {
        // StartTmail gives -1 when the start fails. A failed ASSERT in a helper leaves the helper,
        // not the test that called it.
        ASSERT_GT(StartTmail({"-service", "SMS"}), 0);
        // The folder heading reads "name (unread/total)". Stopping at the bracket lets this match
        // whatever the store already holds, as several tests put messages there before starting
        // the list.
        ASSERT_FALSE(AwaitWindow({"\"class\": \"Static\"", "Inbox ("}).empty());
    }

    // The window can be listed before it is in front, so this waits for both. Tests send keys
    // right after it, and those are meant for the composer.
    void AwaitComposer() {
        ASSERT_FALSE(AwaitWindow({"\"text\": \"New Message\""}).empty());
        ASSERT_TRUE(Await([this] { return ForegroundTitle() == "New Message"; }));
    }

    // The messages of one folder.
    std::vector<std::string> InFolder(const std::string& folder) {
        std::vector<std::string> lines;
        // Reads the store once, without waiting. Use it for "nothing is here" checks after an
        // AwaitMessage has shown that the message has arrived where it belongs. The message
        // listing has no space after its colons, unlike the window listing.
        for (const std::string& line : MessageLines()) {
            if (Contains(line, "\"folder\":\"" + folder + "\"")) lines.push_back(line);
        }
        return lines;
    }
};

// Each change of focus or text is awaited before the next key goes in, since devicectl returning
// doesn't prove that the application has already handled the input.
TEST_F(TmailAppTest, AMessageComposedWithTheKeysEndsInSentItems) {
    StartList();
    Keys({"softleft"});  // New
    AwaitComposer();
    Type("+15550100");
    Keys({"softright", "down", "action"});  // Menu, Add Recipient
    // Both parts must be on the same window line: the separator has been added and the field has
    // the focus again, so the second number is typed after the first.
    ASSERT_FALSE(AwaitWindow({Field(kToField, "+15550100; "), "\"focused\": true"}).empty());
    Type("+15550111");
    Keys({"down"});
    // Without this wait the message text could still be typed into the recipient field.
    ASSERT_FALSE(AwaitWindow({"\"id\": " + kTextField, "\"focused\": true"}).empty());
    Type("hello from the keys");
    ASSERT_FALSE(AwaitWindow({Field(kTextField, "hello from the keys")}).empty());
    Keys({"softleft"});  // Send

    // Sent Items is the last stop, so once the message is there, the single reads of Drafts and
    // Outbox below are conclusive.
    const std::string sent = AwaitMessage({"\"folder\":\"Sent Items\""});
    ASSERT_FALSE(sent.empty()) << testing::PrintToString(MessageLines());
    EXPECT_TRUE(Contains(sent, "\"text\":\"hello from the keys\"")) << sent;
    EXPECT_TRUE(Contains(sent, "\"to\":[\"+15550100\",\"+15550111\"]")) << sent;
    EXPECT_TRUE(InFolder("Drafts").empty());
    EXPECT_TRUE(InFolder("Outbox").empty());
    // The composer has closed: the list is in front again.
    EXPECT_TRUE(Await([this] { return ForegroundTitle() == "Messages"; }));
}

TEST_F(TmailAppTest, AFailedSendReturnsToDraftsAndIsSentAgainFromThere) {
    // Set before the send, and for one send: the first attempt fails and the second, from the
    // draft, goes through.
    ASSERT_EQ(Devicectl({"sms", "fail-next", "1"}).status, 0);
    ASSERT_GT(StartTmail(ComposeArgs("+15550100", "second try")), 0);
    AwaitComposer();
    Keys({"softleft"});  // Send: the transport fails it
    const std::string draft = AwaitMessage({"\"folder\":\"Drafts\"", "second try"});
    ASSERT_FALSE(draft.empty()) << testing::PrintToString(MessageLines());
    EXPECT_TRUE(Contains(draft, "\"to\":[\"+15550100\"]")) << draft;
    // Kept for the comparison at the end: an equal id shows that the draft itself was moved and
    // sent, not a new message made from its text.
    const std::string id = MessageId(draft);

    Keys({"right"});  // Inbox -> Drafts
    ASSERT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "second try"}).empty());
    Keys({"action"});  // the draft opens in the composer
    AwaitComposer();
    ASSERT_FALSE(AwaitWindow({Field(kToField, "+15550100")}).empty());
    ASSERT_FALSE(AwaitWindow({Field(kTextField, "second try")}).empty());
    Keys({"softleft"});  // Send again

    const std::string sent = AwaitMessage({"\"folder\":\"Sent Items\"", "second try"});
    ASSERT_FALSE(sent.empty()) << testing::PrintToString(MessageLines());
    EXPECT_EQ(MessageId(sent), id) << "the same message, sent again";
    EXPECT_TRUE(InFolder("Drafts").empty());
}

TEST_F(TmailAppTest, TheListCommandLineOpensTheMessageList) {
    StartList();
    EXPECT_TRUE(Await([this] { return ForegroundTitle() == "Messages"; }));
    // One snapshot serves both findings. It is taken after the list has come to the front, so a
    // composer opened on the way would be seen in it.
    const std::vector<std::string> windows = WindowLines();
    bool composer = false, listFocused = false;
    for (const std::string& line : windows) {
        composer = composer || Contains(line, "\"text\": \"New Message\"");
        // Class and focus are tested on the same line, because another window's focus must not
        // count for the list.
        listFocused = listFocused || (Contains(line, "\"class\": \"TMailList\"") &&
                                      Contains(line, "\"focused\": true"));
    }
    EXPECT_FALSE(composer);
    EXPECT_TRUE(listFocused) << testing::PrintToString(windows);
}

// A command line and what the recipient and text fields must then show.
struct EditorCase {
    std::vector<std::string> args;
    std::string to;
    std::string text;
};

TEST_F(TmailAppTest, TheEditorCommandLineOpensANewMessageWithItsFields) {
    // The second case carries quotes, spaces and a semicolon, which must reach the fields
    // unchanged; Field escapes the quotes for the comparison. The third gives its words as the
    // subject and expects them in the text field.
    const EditorCase cases[] = {
        {{std::begin(kComposeLine), std::end(kComposeLine)}, "", ""},
        {ComposeArgs("+1 555 0100; 0170-2", "Hi \"there\""), "+1 555 0100; 0170-2", "Hi \"there\""},
        {{"-service", "SMS", "-to", "", "-subject", "from the subject", "-body", ""},
         "",
         "from the subject"},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // The pid is kept so that the case can end its own instance. If it went on running, the
        // next start would hand over its command line and end, and the next case would be testing
        // the old process.
        const int pid = StartTmail(c.args);
        ASSERT_GT(pid, 0);
        AwaitComposer();
        EXPECT_FALSE(AwaitWindow({Field(kToField, c.to)}).empty());
        EXPECT_FALSE(AwaitWindow({Field(kTextField, c.text)}).empty());
        // The list stands behind the editor.
        EXPECT_FALSE(AwaitWindow({"\"class\": \"TMailList\""}).empty());
        EndProcess(pid);
    }
}

TEST_F(TmailAppTest, ASecondStartHandsItsCommandLineToTheRunningInstance) {
    const int first = StartTmail({"-service", "SMS"});
    ASSERT_GT(first, 0);
    ASSERT_FALSE(AwaitWindow({"Inbox ("}).empty());
    // `second` is the pid of a process that is expected to end by itself after passing on its
    // arguments; the fields below must appear in the windows of `first`.
    const int second = StartTmail(ComposeArgs("+15550123", "handed over"));
    ASSERT_GT(second, 0);
    // The running instance opens the editor with the second start's fields...
    AwaitComposer();
    ASSERT_FALSE(AwaitWindow({Field(kToField, "+15550123")}).empty());
    ASSERT_FALSE(AwaitWindow({Field(kTextField, "handed over")}).empty());
    // ...and the second start has ended, leaving one tmail.exe.
    ASSERT_TRUE(Await([&] { return !Running(second); }));
    const std::string ps = Devicectl({"ps", "--json"}).out;
    EXPECT_TRUE(Contains(ps, "\"pid\": " + std::to_string(first))) << ps;
    const std::string name = "\"name\": \"tmail.exe\"";
    // Equal first and last positions mean that the listing has no second tmail.exe.
    EXPECT_EQ(ps.find(name), ps.rfind(name)) << ps;
    // The windows must belong to the first process too: a label or TMail window with another pid
    // would mean that the second start had opened its own screen.
    for (const std::string& line : WindowLines()) {
        if (Contains(line, "\"class\": \"Static\"") || Contains(line, "TMail")) {
            EXPECT_TRUE(Contains(line, "\"pid\": " + std::to_string(first))) << line;
        }
    }

    // A later start with the list's command line closes the editor, keeping a draft.
    ASSERT_GT(StartTmail({"-service", "SMS"}), 0);
    ASSERT_TRUE(Await([this] { return ForegroundTitle() == "Messages"; }));
    // The handed-over text was never sent, so finding it in Drafts shows that closing the editor
    // saved it.
    EXPECT_FALSE(AwaitMessage({"\"folder\":\"Drafts\"", "handed over"}).empty());
}

// A start while the holder of the single-instance name owns no receiver (it is starting, or
// ending) waits; once the holder has gone, that start is the instance and shows its list.
TEST_F(TmailAppTest, AStartWhileTheNameIsHeldWithoutAReceiverTakesOverWhenTheHolderEnds) {
    // A separate program takes the name, so tmail.exe finds it in use but has no running instance
    // to pass its command line to.
    const int holder = StartMutexHolder("TMAIL_SINGLE_INSTANCE");
    ASSERT_GT(holder, 0);
    const int start = StartTmail({"-service", "SMS"});
    ASSERT_GT(start, 0);
    // EndProcess returns once the holder has left the process list, so the wait for the Inbox that
    // follows begins with the name given up.
    EndProcess(holder);
    ASSERT_FALSE(AwaitWindow({"Inbox ("}).empty()) << "the waiting start never became the instance";
    // Checks the pid of the start that had been waiting, so the list must not be the work of a
    // process that has since ended.
    EXPECT_TRUE(Running(start));
    EndProcess(start);
}

TEST_F(TmailAppTest, AReceivedMessageAppearsUnreadAndReadingItClearsTheFlag) {
    StartList();
    // The message comes in while the list is open, so the row can only appear if the list follows
    // changes in the store.
    ASSERT_EQ(Devicectl({"sms", "receive", "--from", "+15550199", "are you there?"}).status, 0);
    const std::string row = AwaitWindow({"\"class\": \"TMailRow\"", "+15550199", "are you there?"});
    ASSERT_FALSE(row.empty()) << testing::PrintToString(WindowLines());
    // Weight 700 is bold, the mark of an unread row; after reading, the same row is expected at
    // 400, normal weight.
    EXPECT_TRUE(Contains(row, "\"weight\": 700")) << row;
    EXPECT_FALSE(AwaitWindow({"Inbox (1/1)"}).empty());
    EXPECT_FALSE(AwaitMessage({"\"read\":false", "are you there?"}).empty());

    Keys({"action"});
    ASSERT_FALSE(AwaitWindow({"\"text\": \"Message\""}).empty());
    ASSERT_FALSE(AwaitWindow({"\"class\": \"Static\"", "\"text\": \"are you there?\""}).empty());
    ASSERT_FALSE(AwaitWindow({"\"class\": \"Static\"", "\"text\": \"+15550199\""}).empty());
    // Opening the message must change the flag in the store as well as the look of the row, so
    // this reads the store and not the screen.
    EXPECT_FALSE(AwaitMessage({"\"read\":true", "are you there?"}).empty());

    Keys({"back"});
    EXPECT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "+15550199", "\"weight\": 400"}).empty());
    EXPECT_FALSE(AwaitWindow({"Inbox (0/1)"}).empty());
}

// The top of a window line's place on the screen.
int ScreenTop(const std::string& line) {
    // The search for "top" starts at the screen rectangle, so a "top" earlier in the line is not
    // taken by mistake.
    const std::size_t at = line.find("\"screen\": {\"left\": ");
    if (at == std::string::npos) return -1;
    const std::size_t top = line.find("\"top\": ", at);
    // Skips the seven characters of `"top": `; stoi then stops at the first character after the
    // number, so `"top": 26, ` gives 26. A line without the rectangle gives -1.
    return top == std::string::npos ? -1 : std::stoi(line.substr(top + 7));
}

TEST_F(TmailAppTest, ALongMessageScrollsInTheReaderFromItsSenderOn) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "Line " + std::to_string(i) + " of a long message. ";
    ASSERT_EQ(Devicectl({"sms", "receive", "--from", "+15550142", text}).status, 0);
    StartList();
    ASSERT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "+15550142"}).empty());
    Keys({"action"});
    const std::string sender = AwaitWindow({"\"class\": \"Static\"", "\"text\": \"+15550142\""});
    ASSERT_FALSE(sender.empty());
    EXPECT_GE(ScreenTop(sender), 26) << "the sender is in view, below the title bar";
    // Control 1013 holds the whole text. This line is read before the keys are pressed, so it
    // keeps the position before scrolling.
    const std::string before = AwaitWindow({"\"id\": 1013", "Line 30 of"});
    ASSERT_FALSE(before.empty());
    Keys({"down", "down", "down"});
    const int start = ScreenTop(before);
    // Scrolling down moves the text control up, so a smaller top than `start` proves it. The
    // windows are read afresh at each try, since `before` doesn't change.
    EXPECT_TRUE(Await([&] {
        for (const std::string& line : WindowLines()) {
            if (Contains(line, "\"id\": 1013") && ScreenTop(line) < start) return true;
        }
        return false;
    }));
}

TEST_F(TmailAppTest, OnAPocketPcATapSelectsARowAndASecondTapOpensIt) {
    // Must come before the messages and the start: it changes the device profile and installs
    // tmail.exe again.
    UseProfile("pocketpc5");
    ASSERT_EQ(Devicectl({"sms", "receive", "--from", "+15550111", "older"}).status, 0);
    ASSERT_EQ(Devicectl({"sms", "receive", "--from", "+15550222", "newer"}).status, 0);
    StartList();
    const std::string row = AwaitWindow({"\"class\": \"TMailRow\"", "older"});
    ASSERT_FALSE(row.empty());
    // Four pixels below the row's top edge, to land inside the row and not on its border.
    const std::string y = std::to_string(ScreenTop(row) + 4);
    ASSERT_EQ(Devicectl({"tap", "20", y}).status, 0);  // selects it
    ASSERT_EQ(Devicectl({"tap", "20", y}).status, 0);  // opens it
    ASSERT_FALSE(AwaitWindow({"\"class\": \"Static\"", "\"text\": \"older\""}).empty());
    EXPECT_FALSE(AwaitMessage({"\"read\":true", "older"}).empty());
    // The other message staying unread shows that the taps hit the intended row.
    EXPECT_FALSE(AwaitMessage({"\"read\":false", "newer"}).empty());
}

TEST_F(TmailAppTest, MessagesMovedByTheTransportMoveInTheOpenList) {
    StartList();
    Keys({"right", "right", "right"});  // Inbox -> Drafts -> Outbox -> Sent Items
    // Seeing the folder empty first means that the row below must come from an update of the open
    // list, not from its first fill.
    ASSERT_FALSE(AwaitWindow({"Sent Items (0/0)"}).empty());
    ASSERT_EQ(Devicectl({"sms", "send", "--to", "+15550100", "sent elsewhere"}).status, 0);
    EXPECT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "+15550100", "sent elsewhere"}).empty());
    EXPECT_FALSE(AwaitWindow({"Sent Items (0/1)"}).empty());
}

TEST_F(TmailAppTest, DeleteMovesToDeletedItemsAndFromThereForGood) {
    ASSERT_EQ(Devicectl({"sms", "receive", "--from", "+15550177", "delete me"}).status, 0);
    StartList();
    ASSERT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "delete me"}).empty());
    Keys({"softright", "down", "down", "action"});  // Menu: New, Reply, Delete
    ASSERT_FALSE(AwaitMessage({"\"folder\":\"Deleted Items\"", "delete me"}).empty());
    // The folders form a ring: right goes Inbox, Drafts, Outbox, Sent Items, and left from the
    // Inbox goes round to Deleted Items.
    Keys({"left"});  // Inbox -> Deleted Items
    // Still 1 unread of 1: deleting moves the message without marking it read.
    ASSERT_FALSE(AwaitWindow({"Deleted Items (1/1)"}).empty());
    Keys({"softright", "down", "down", "action"});  // Delete, for good: asks first
    ASSERT_FALSE(AwaitWindow({"Delete this message for good?"}).empty());
    Keys({"softleft"});  // Yes
    // An empty store is listed as the single line "[]", so a count of lines alone would not tell
    // it from one message.
    EXPECT_TRUE(Await([this] { return MessageLines().size() == 1 && MessageLines()[0] == "[]"; }))
        << testing::PrintToString(MessageLines());
    EXPECT_FALSE(AwaitWindow({"Deleted Items (0/0)"}).empty());
}

TEST_F(TmailAppTest, EmptyDeletedItemsDeletesEveryMessageThereAfterAsking) {
    for (const char* text : {"old one", "old two", "keep me"}) {
        ASSERT_EQ(Devicectl({"sms", "receive", "--from", "+15550177", text}).status, 0);
    }
    // Messages are numbered from 1 in the order received, so these are "old one" and "old two";
    // "keep me" stays in the Inbox to show that emptying touches one folder.
    for (const char* id : {"1", "2"}) {
        ASSERT_EQ(Devicectl({"sms", "move", id, "deleted"}).status, 0);
    }
    StartList();
    Keys({"left"});  // Inbox -> Deleted Items
    ASSERT_FALSE(AwaitWindow({"Deleted Items (2/2)"}).empty());
    Keys({"softright", "up", "action"});  // Menu, its last item: Empty Deleted Items
    ASSERT_FALSE(AwaitWindow({"Delete every message in Deleted Items for good?"}).empty());
    Keys({"softleft"});  // Yes
    EXPECT_FALSE(AwaitWindow({"Deleted Items (0/0)"}).empty());
    const std::vector<std::string> left = MessageLines();
    ASSERT_EQ(left.size(), 1u) << testing::PrintToString(left);
    EXPECT_TRUE(Contains(left[0], "\"folder\":\"Inbox\"") && Contains(left[0], "keep me"))
        << left[0];
}

TEST_F(TmailAppTest, AMessageMovedToDraftsIsSentAgainFromTheMenu) {
    // Sent with devicectl before the application starts, so the list has to offer the menu for a
    // message it did not compose.
    ASSERT_EQ(Devicectl({"sms", "send", "--to", "+15550100", "once more"}).status, 0);
    StartList();
    Keys({"left", "left"});  // Inbox -> Deleted Items -> Sent Items
    ASSERT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "once more"}).empty());
    // Menu entries are reached by counting: New, Reply and Delete come first, so three steps down
    // reach this one and a fourth reaches Send. A new entry above them shifts the counts in these
    // tests.
    Keys({"softright", "down", "down", "down", "action"});  // Menu: Move to Drafts
    ASSERT_FALSE(AwaitMessage({"\"folder\":\"Drafts\"", "once more"}).empty());
    Keys({"left", "left"});  // Sent Items -> Outbox -> Drafts
    ASSERT_FALSE(AwaitWindow({"Drafts (0/1)"}).empty());
    Keys({"softright", "down", "down", "down", "down", "action"});  // Menu: Send
    const std::string sent = AwaitMessage({"\"folder\":\"Sent Items\"", "once more"});
    // The recipient must survive the move to Drafts, since sending from the menu gives no chance
    // to enter it again.
    EXPECT_TRUE(Contains(sent, "\"to\":[\"+15550100\"]")) << sent;
    EXPECT_FALSE(AwaitWindow({"Drafts (0/0)"}).empty());
}

// `inBody` tells whether the profile keeps the message text in the body; otherwise it is expected
// in the subject.
struct ProfileCase {
    const char* profile;
    bool inBody;
};

TEST_F(TmailAppTest, TheTextLandsWhereTheDeviceGenerationKeepsIt) {
    const ProfileCase cases[] = {{"smartphone3", true},
                                 {"smartphone4", false},
                                 {"smartphone5", false},
                                 {"pocketpc4", true},
                                 {"pocketpc5", false}};
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.profile);
        UseProfile(c.profile);
        const int pid = StartTmail(ComposeArgs("+15550100", "where am I"));
        ASSERT_GT(pid, 0);
        AwaitComposer();
        Keys({"softleft"});
        const std::string sent = AwaitMessage({"\"folder\":\"Sent Items\""});
        ASSERT_FALSE(sent.empty()) << testing::PrintToString(MessageLines());
        // Both fields are checked, the unused one for being empty, so text written to both places
        // would fail too.
        const std::string subject = c.inBody ? "" : "where am I";
        const std::string body = c.inBody ? "where am I" : "";
        EXPECT_TRUE(Contains(sent, "\"subject\":" + JsonText(subject))) << sent;
        EXPECT_TRUE(Contains(sent, "\"body\":" + JsonText(body))) << sent;
        // The list shows the text it wrote, read back from where it lies.
        Keys({"right", "right", "right"});
        EXPECT_FALSE(AwaitWindow({"\"class\": \"TMailRow\"", "where am I"}).empty());
        // Ended before the next round changes the profile and installs the program again.
        EndProcess(pid);
    }
}

// `why` is written as it appears in the JSON listing, so quotes in the message carry a backslash
// there: \"abc\" in the line stands for "abc" on the screen.
struct RefusalCase {
    std::string to;
    std::string text;
    std::string why;
};

TEST_F(TmailAppTest, InvalidInputIsRefusedWithNothingSentAndTheDraftKept) {
    // In the second case the first number is good and the message must name just the bad one,
    // "12+3", where the plus is not in front. In the fourth, a lone separator between blanks
    // counts as no recipient.
    const RefusalCase cases[] = {
        {"abc", "hello", "\\\"abc\\\" is not a phone number"},
        {"+1555; 12+3", "hello", "\\\"12+3\\\" is not a phone number"},
        {"", "hello", "Enter at least one recipient."},
        {" ; ", "hello", "Enter at least one recipient."},
        {"+1555", "", "The message has no text."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.to + " / " + c.text);
        const int pid = StartTmail(ComposeArgs(c.to, c.text));
        ASSERT_GT(pid, 0);
        AwaitComposer();
        Keys({"softleft"});  // Send
        ASSERT_FALSE(AwaitWindow({"\"id\": 65535", c.why}).empty())
            << testing::PrintToString(WindowLines());
        Keys({"action"});  // OK
        // With the message box closed the composer must be in front again, so the user can correct
        // the input.
        ASSERT_TRUE(Await([this] { return ForegroundTitle() == "New Message"; }));
        const std::vector<std::string> messages = MessageLines();
        EXPECT_TRUE(InFolder("Outbox").empty());
        EXPECT_TRUE(InFolder("Sent Items").empty());
        const std::vector<std::string> drafts = InFolder("Drafts");
        ASSERT_EQ(drafts.size(), 1u) << testing::PrintToString(messages);
        EXPECT_TRUE(Contains(drafts[0], "\"text\":" + JsonText(c.text))) << drafts[0];
        EndProcess(pid);
        // The draft goes after its process has ended. Left in place, it would make the next case
        // find two drafts where it expects one.
        ASSERT_EQ(Devicectl({"sms", "delete", MessageId(drafts[0])}).status, 0);
    }
}

TEST_F(TmailAppTest, BackLeavesTheEditorKeepingTheTextAsADraft) {
    ASSERT_GT(StartTmail(ComposeArgs("+15550100", "")), 0);
    AwaitComposer();
    // With a recipient given, the focus is expected in the text field from the start, so the
    // typing needs no key to get there.
    ASSERT_FALSE(AwaitWindow({"\"id\": " + kTextField, "\"focused\": true"}).empty());
    Type("not yet");
    ASSERT_FALSE(AwaitWindow({Field(kTextField, "not yet")}).empty());
    Keys({"back"});
    ASSERT_TRUE(Await([this] { return ForegroundTitle() == "Messages"; }));
    const std::string draft = AwaitMessage({"\"folder\":\"Drafts\"", "not yet"});
    EXPECT_TRUE(Contains(draft, "\"to\":[\"+15550100\"]")) << draft;
    EXPECT_TRUE(InFolder("Outbox").empty());
    EXPECT_TRUE(InFolder("Sent Items").empty());
}

}  // namespace
