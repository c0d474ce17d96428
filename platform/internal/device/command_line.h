// Command lines as the platform reads them: splitting a line into arguments (whitespace
// separates; double quotes group; backslashes are literal except before a quote, where each
// pair gives one backslash and an odd one makes the quote literal; "" inside quotes is one
// literal quote) and quoting arguments so that splitting gives them back.
// Device-side interface, not the program's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace device {

// The arguments of a command line that holds no program name.
std::vector<std::u16string> SplitArguments(std::u16string_view line);

// The program name at the start of a full command line: quoted ("C:\a b\x.exe" — backslashes
// are literal there) or up to the first whitespace. `rest` gets what follows it.
std::u16string SplitProgramName(std::u16string_view line, std::u16string_view* rest);

// One argument, quoted only when it needs to be.
std::u16string QuoteArgument(std::u16string_view argument);

// Arguments joined by single spaces, each quoted as needed.
std::u16string JoinArguments(const std::vector<std::u16string>& arguments);

}  // namespace device
