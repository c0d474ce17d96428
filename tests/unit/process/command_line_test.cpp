// Splitting command lines into arguments, and quoting arguments so they split back.
#include "device/command_line.h"

#include <gtest/gtest.h>

namespace {

// Holds the command line functions to the platform's quoting rules. One table gives lines with the
// arguments they must split into, and a second set of arguments is joined and split again, which
// ties quoting and splitting together. The program name is tested apart because it follows simpler
// rules than the arguments after it.
struct SplitCase {
    std::u16string line;
    std::vector<std::u16string> arguments;
};

TEST(CommandLine, SplitsByThePlatformRules) {
    const std::vector<SplitCase> cases = {
        {u"", {}},
        {u"   \t ", {}},
        {u"a b c", {u"a", u"b", u"c"}},
        {u"  a \t b  ", {u"a", u"b"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"-service \"SMS\"", {u"-service", u"SMS"}},
        {u"-service \"SMS\" -to \"\" -subject \"\" -body \"\"",
         {u"-service", u"SMS", u"-to", u"", u"-subject", u"", u"-body", u""}},
        {u"\"\"", {u""}},
        {u"a\\b c\\\\d", {u"a\\b", u"c\\\\d"}},  // lone backslashes are literal
        {u"a\\\\\"b c\"", {u"a\\b c"}},          // 2n backslashes + quote: n, quote opens
        {u"a\\\\\\\"b", {u"a\\\"b"}},            // 2n+1: n and a literal quote
        {u"\"a\\\"b\"", {u"a\"b"}},
        {u"\"a\"\"b\"", {u"a\"b"}},          // "" inside quotes
        {u"a\"b c\"d e", {u"ab cd", u"e"}},  // quotes inside a word
        {u"\"a b", {u"a b"}},                // unterminated quote
        {u"\"C:\\dir\\\\\"", {u"C:\\dir\\"}},
        {u"x\\", {u"x\\"}},
        {u"\u00e9t\u00e9 \"\u20ac 5\"", {u"\u00e9t\u00e9", u"\u20ac 5"}},
    };
    for (const auto& c : cases) {
        // An empty line or one of blanks gives no arguments at all, while a pair of quotes gives
        // one empty argument.
        EXPECT_EQ(device::SplitArguments(c.line), c.arguments)
            << std::string(c.line.begin(), c.line.end());
    }
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
    // Picked for what quoting can lose: emptiness, blanks, quotes, and backslashes before a quote
    // or at the end.
    const std::vector<std::u16string> arguments = {u"plain",
                                                   u"",
                                                   u"two words",
                                                   u"tab\there",
                                                   u"quote\"inside",
                                                   u"trailing\\",
                                                   u"back\\\\\"slash",
                                                   u"\\\"",
                                                   u"\\\\",
                                                   u"end space ",
                                                   u"\"",
                                                   u"a\\b"};
    EXPECT_EQ(device::QuoteArgument(u"plain"), u"plain");
    EXPECT_EQ(device::QuoteArgument(u""), u"\"\"");
    // The closing backslash is doubled: `a b\` becomes `"a b\\"`. With a single one, the closing
    // quote would be read as a literal quote.
    EXPECT_EQ(device::QuoteArgument(u"a b\\"), u"\"a b\\\\\"");
    EXPECT_EQ(device::SplitArguments(device::JoinArguments(arguments)), arguments);
}

TEST(CommandLine, ProgramNameIsQuotedOrTheFirstWord) {
    std::u16string_view rest;
    EXPECT_EQ(device::SplitProgramName(u"\"\\Program Files\\Q\\Q.exe\" -x \"y\"", &rest),
              u"\\Program Files\\Q\\Q.exe");
    // The remainder starts at the first argument, with the blanks before it skipped, and keeps its
    // quotes for a later split.
    EXPECT_EQ(rest, u"-x \"y\"");
    EXPECT_EQ(device::SplitProgramName(u"  \\Windows\\tmail.exe   -service", &rest),
              u"\\Windows\\tmail.exe");
    EXPECT_EQ(rest, u"-service");
    // Both backslashes stay in the name, whereas SplitArguments would halve them before the quote.
    EXPECT_EQ(device::SplitProgramName(u"\"a\\\\\" b", &rest), u"a\\\\");  // no escapes here
    EXPECT_EQ(rest, u"b");
    EXPECT_EQ(device::SplitProgramName(u"tmail", &rest), u"tmail");
    // With nothing after the name, `rest` is reset to empty and does not keep the "b" of the call
    // before.
    EXPECT_EQ(rest, u"");
}

}  // namespace
