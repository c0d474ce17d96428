// The SMS application's command line and the rules a message must meet before it is sent.
#include <gtest/gtest.h>

#include "command_line.h"
#include "device/utf16.h"
#include "draft_check.h"

namespace {

// Exercises the SMS program's text rules as plain function calls, with no device set up: reading a
// command line into a request and writing it back, splitting and joining recipients, judging a
// phone number, and wording the reason a draft is refused. Each row of the command line table
// pairs one input with the whole request expected from it, so a field the line leaves out is
// checked to be empty too.
struct LineCase {
    const char16_t* line;
    bool compose;
    const char16_t* to;
    const char16_t* subject;
    const char16_t* body;
};

TEST(TmailCommandLine, OpensTheListOrANewMessage) {
    // Option names and the service value match in any case, and a doubled quote inside a quoted
    // value stands for one. An empty -to still opens a new message, whereas another service opens
    // none even with a recipient, and neither does an option that lacks its value.
    const LineCase cases[] = {
        {u"-service \"SMS\"", false, u"", u"", u""},
        {u"-service \"SMS\" -to \"\" -subject \"\" -body \"\"", true, u"", u"", u""},
        {u"-service \"SMS\" -to \"+1 555; 0170-1\" -subject \"\" -body \"Hi \"\"you\"\"\"", true,
         u"+1 555; 0170-1", u"", u"Hi \"you\""},
        {u"-SERVICE sms -TO 123 -Body x", true, u"123", u"", u"x"},
        {u"-to 123", true, u"123", u"", u""},
        {u"-service \"MMS\" -to 123", false, u"", u"", u""},
        {u"", false, u"", u"", u""},
        {u"-service", false, u"", u"", u""},
        {u"-body", false, u"", u"", u""},
        {u"whatever else", false, u"", u"", u""},
    };
    for (const LineCase& c : cases) {
        const TmailRequest request = ParseTmailCommandLine(c.line);
        const std::string line = device::ToUtf8(c.line);
        EXPECT_EQ(request.compose, c.compose) << line;
        EXPECT_EQ(request.to, c.to) << line;
        EXPECT_EQ(request.subject, c.subject) << line;
        EXPECT_EQ(request.body, c.body) << line;
    }
}

TEST(TmailCommandLine, AHandedOverLineAsksForTheSameAgain) {
    TmailRequest request;
    request.compose = true;
    request.to = u"+49 170; 0171";
    // Quotes and a backslash in the body, and a space and semicolon in the recipients, must
    // survive being written to one line and parsed again.
    request.body = u"a \"quoted\" \\ text";
    const TmailRequest again = ParseTmailCommandLine(TmailCommandLine(request));
    EXPECT_TRUE(again.compose);
    EXPECT_EQ(again.to, request.to);
    EXPECT_EQ(again.subject, u"");
    EXPECT_EQ(again.body, request.body);
    EXPECT_FALSE(ParseTmailCommandLine(TmailCommandLine(TmailRequest{})).compose);
}

TEST(TmailRecipients, SplitAtSemicolonsWithoutEmptyParts) {
    // Parts are trimmed and empty ones dropped, but the space inside "+1 555" stays.
    EXPECT_EQ(SplitRecipients(u" +1 555 ;; 0170-2;"),
              (std::vector<std::u16string>{u"+1 555", u"0170-2"}));
    EXPECT_TRUE(SplitRecipients(u" ; ").empty());
    EXPECT_EQ(JoinRecipients({u"1", u"2"}), u"1; 2");
}

TEST(TmailRecipients, PhoneNumbersAreDigitsWithALeadingPlusSpacesAndDashes) {
    // A plus counts only as the very first character, so "12+3" and " +123" fail, and at least one
    // digit is needed, so "+" and " - " fail.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"+4912345", true}, {u"0170 123-45 6", true}, {u"5", true},        {u"", false},
        {u"+", false},       {u" - ", false},          {u"12+3", false},    {u" +123", false},
        {u"abc", false},     {u"123a", false},         {u"(030) 1", false}, {u"1.2", false},
    };
    for (const auto& [number, valid] : cases) {
        EXPECT_EQ(IsPhoneNumber(number), valid) << device::ToUtf8(number);
    }
}

TEST(TmailDraftRules, SayWhyAMessageCannotBeSent) {
    // An empty result means that the draft may be sent.
    EXPECT_EQ(DraftProblem({u"+1555"}, u"hi"), u"");
    EXPECT_EQ(DraftProblem({}, u"hi"), u"Enter at least one recipient.");
    EXPECT_EQ(DraftProblem({u"+1555", u"x1"}, u"hi"),
              u"\"x1\" is not a phone number. Use digits, a leading +, spaces and -.");
    EXPECT_EQ(DraftProblem({u"+1555"}, u""), u"The message has no text.");
    EXPECT_EQ(DraftProblem({u"+1555"}, u"   "), u"The message has no text.");
}

}  // namespace
