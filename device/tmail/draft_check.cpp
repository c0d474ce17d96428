// The checks of a message before it is sent.
#include "draft_check.h"

namespace {

// Turns the text of a To field into recipients and back, and finds the first reason why a draft
// cannot be sent. SplitRecipients and DraftProblem share Trimmed, which strips spaces and tabs but
// not line breaks. The functions work on their arguments alone and keep no state between calls.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::u16string> SplitRecipients(std::u16string_view to) {
    std::vector<std::u16string> recipients;
    for (;;) {
        const std::size_t end = to.find(u';');
        // Without a further ';' end is npos and substr takes the whole rest, so the last part is
        // still added before the return: "a; ;b" gives "a" and "b".
        const std::u16string_view part = Trimmed(to.substr(0, end));
        if (!part.empty()) recipients.emplace_back(part);
        if (end == std::u16string_view::npos) return recipients;
        to.remove_prefix(end + 1);
    }
}

std::u16string JoinRecipients(const std::vector<std::u16string>& recipients) {
    std::u16string to;
    for (const std::u16string& recipient : recipients) {
        if (!to.empty()) to += u"; ";
        to += recipient;
    }
    return to;
}

bool IsPhoneNumber(std::u16string_view number) {
    bool digit = false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char16_t c = number[i];
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (!(c == u' ' || c == u'-' || (c == u'+' && i == 0))) {
            return false;
        }
    }
    // "+ -" passes the loop but holds no digit, so it is refused here.
    return digit;
}

std::u16string DraftProblem(const std::vector<std::u16string>& recipients,
                            std::u16string_view text) {
    if (recipients.empty()) return u"Enter at least one recipient.";
    for (const std::u16string& recipient : recipients) {
        if (!IsPhoneNumber(recipient)) {
            return u"\"" + recipient +
                   u"\" is not a phone number. Use digits, a leading +, spaces and -.";
        }
    }
    if (Trimmed(text).empty()) return u"The message has no text.";
    return {};
}
