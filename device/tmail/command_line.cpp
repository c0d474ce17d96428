// The SMS application's command line.
#include "command_line.h"

#include <vector>

#include "crt16.h"
#include "device/command_line.h"

namespace {

bool Is(const std::u16string& word, const char16_t* name) {
    return _wcsicmp(word.c_str(), name) == 0;
}

}  // namespace

TmailRequest ParseTmailCommandLine(std::u16string_view line) {
    const std::vector<std::u16string> words = device::SplitArguments(line);
    TmailRequest request;
    bool otherService = false;
    bool fields = false;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::u16string& option = words[i];
        const std::u16string& value = words[i + 1];
        if (Is(option, u"-service")) {
            otherService = !Is(value, u"SMS");
        } else if (Is(option, u"-to")) {
            request.to = value;
        } else if (Is(option, u"-subject")) {
            request.subject = value;
        } else if (Is(option, u"-body")) {
            request.body = value;
        } else {
            continue;
        }
        fields = fields || !Is(option, u"-service");
        ++i;
    }
    request.compose = fields && !otherService;
    if (!request.compose) request = TmailRequest{};
    return request;
}

std::u16string TmailCommandLine(const TmailRequest& request) {
    if (!request.compose) return u"-service \"SMS\"";
    return u"-service \"SMS\" " + device::JoinArguments({u"-to", request.to, u"-subject",
                                                         request.subject, u"-body", request.body});
}
