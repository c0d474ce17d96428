// The controls of a dialog by id: SetDlgItemTextW, GetDlgItemTextW, SetDlgItemInt,
// GetDlgItemInt, SendDlgItemMessageW.
#include <string>

#include "errhandlingapi.h"
#include "winuser.h"

namespace {

// Leading blanks, an optional sign (when signed), then decimal digits up to the end.
bool ParseNumber(const std::u16string& text, bool isSigned, UINT* value) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == u' ') ++at;
    bool negative = false;
    if (isSigned && at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    // Empty text, blanks alone or a lone sign leave no digit to read and fail.
    if (at == text.size()) return false;
    unsigned long long magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9') return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(text[at] - u'0');
        // Testing after each digit keeps the 64-bit total far from wrapping, however long the
        // text. The signed limit is one above the largest int so that "-2147483648" passes.
        if (magnitude > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return false;
    }
    // Without a minus sign that extra value does not fit: "2147483648" fails here when signed.
    if (isSigned && !negative && magnitude > 0x7FFFFFFFull) return false;
    *value = static_cast<UINT>(negative ? 0ull - magnitude : magnitude);
    return true;
}

}  // namespace

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control == nullptr ? FALSE : SetWindowTextW(control, text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // A missing control reads as an empty string, provided the buffer has room for the
        // terminator.
        if (text != nullptr && maxCount > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, text, maxCount));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::u16string text;
    bool negative = isSigned && static_cast<int>(value) < 0;
    // Widening to 64 bits before negating lets the lowest int through: 0x80000000 gives
    // 2147483648, and 0xFFFFFFFF gives 1.
    unsigned long long magnitude = negative ? 0ull - static_cast<long long>(static_cast<int>(value))
                                            : static_cast<unsigned long long>(value);
    // Digits come out lowest first, hence the insertion at the front. The body runs once even for
    // zero, which yields "0".
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) text.insert(text.begin(), u'-');
    return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Cleared up front so that each early return reports failure; a returned 0 alone could also be
    // a parsed zero.
    if (translated != nullptr) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return 0;
    int length = GetWindowTextLengthW(control);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    // Cut to the count copied, since ParseNumber would reject the terminator as a non-digit.
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    UINT value = 0;
    if (!ParseNumber(text, isSigned != FALSE, &value)) return 0;
    if (translated != nullptr) *translated = TRUE;
    return value;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control answers 0, which callers cannot tell from a control's own 0.
    return control == nullptr ? 0 : SendMessageW(control, message, wParam, lParam);
}
