// Splitting command lines into arguments and quoting arguments, by the platform's rules.
#include "device/command_line.h"

namespace device {
namespace {

// Splits a command line in a single left-to-right scan and does the reverse when joining, so that
// SplitArguments gives back the arguments JoinArguments was given. Both directions rest on one
// rule: backslashes are ordinary characters unless a double quote follows them. The program name
// is read separately, by a simpler rule in which backslashes never escape.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::size_t SkipBlanks(std::u16string_view line, std::size_t i) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i;
}

// Reads one argument starting at line[i] (not blank); returns the index after it.
std::size_t ReadArgument(std::u16string_view line, std::size_t i, std::u16string& argument) {
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
        // Backslashes are counted first because their meaning depends on the next character:
        // before a quote, two give one and an odd one escapes the quote.
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == u'\\') ++backslashes, ++i;
        if (i < line.size() && line[i] == u'"') {
            argument.append(backslashes / 2, u'\\');
            if (backslashes % 2 == 1) {
                argument.push_back(u'"');
            } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                // Inside quotes a doubled quote gives one quote and quoting goes on; the extra
                // step here skips the first of the pair.
                argument.push_back(u'"');
                ++i;
            } else {
                quoted = !quoted;
            }
            ++i;
        } else {
            argument.append(backslashes, u'\\');
            // A blank after unquoted backslashes still ends the argument, so it is left for the
            // caller to skip.
            if (i < line.size() && (quoted || !IsBlank(line[i]))) argument.push_back(line[i++]);
        }
    }
    return i;
}

bool NeedsQuotes(std::u16string_view argument) {
    if (argument.empty()) return true;
    for (char16_t c : argument) {
        if (IsBlank(c) || c == u'"' || c == u'\n' || c == u'\v') return true;
    }
    return false;
}

}  // namespace

std::vector<std::u16string> SplitArguments(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    std::size_t i = SkipBlanks(line, 0);
    while (i < line.size()) {
        std::u16string argument;
        i = SkipBlanks(line, ReadArgument(line, i, argument));
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::u16string SplitProgramName(std::u16string_view line, std::u16string_view* rest) {
    std::size_t i = SkipBlanks(line, 0);
    std::size_t begin = i;
    std::size_t end;
    if (i < line.size() && line[i] == u'"') {
        begin = i + 1;
        // Only the next quote ends the name, whatever precedes it, so a path ending in a backslash
        // stays intact; an unclosed quote takes the rest.
        end = line.find(u'"', begin);
        if (end == std::u16string_view::npos) end = line.size();
        i = end < line.size() ? end + 1 : end;
    } else {
        while (i < line.size() && !IsBlank(line[i])) ++i;
        end = i;
    }
    // The rest is a view into the caller's text and lives no longer than it.
    if (rest) *rest = line.substr(SkipBlanks(line, i));
    return std::u16string(line.substr(begin, end - begin));
}

std::u16string QuoteArgument(std::u16string_view argument) {
    if (!NeedsQuotes(argument)) return std::u16string(argument);
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Undoubled, a trailing backslash would escape the closing quote.
    quoted.append(backslashes * 2, u'\\');  // before the closing quote
    quoted.push_back(u'"');
    return quoted;
}

std::u16string JoinArguments(const std::vector<std::u16string>& arguments) {
    std::u16string line;
    for (const auto& argument : arguments) {
        // An empty argument is written as two quotes, so the line is empty only before the first
        // one.
        if (!line.empty()) line.push_back(u' ');
        line += QuoteArgument(argument);
    }
    return line;
}

}  // namespace device
