// What a start of the SMS application asks for, read from its command line: the message list,
// or a new message with its recipients and text.
#pragma once

#include <string>
#include <string_view>

struct TmailRequest {
    bool compose = false;  // a new message; otherwise the message list
    std::u16string to;     // the recipients as given, numbers separated by ';'
    std::u16string subject;
    std::u16string body;
};

// The request of a command line split by the platform's rules (quotes group, "" is empty):
// "-service SMS" opens the list; any of "-to", "-subject" and "-body" with a value (empty
// values allowed) asks for a new message, unless "-service" names another service than SMS.
// Option names and the service name are matched ignoring case. Anything else opens the list.
TmailRequest ParseTmailCommandLine(std::u16string_view line);

// The command line that asks for `request` again, for handing it to a running instance.
std::u16string TmailCommandLine(const TmailRequest& request);
