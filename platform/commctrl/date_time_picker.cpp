// The date and time picker, "SysDateTimePick32": shows a date or a time by a picture (the
// locale's short date, long date or time format by style, or one set with DTM_SETFORMATW) and
// edits it by keys. Left and right move between its fields, up and down step the focused field,
// digits type into it; left past the first field and right past the last move the dialog's focus
// on (WM_NEXTDLGCTL), so a dialog of several pickers can be crossed with the keys alone. Every
// change of the value is told to the parent as DTN_DATETIMECHANGE. A tap (Pocket PC) gives the
// picker the focus and picks the field under the pen.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "common_controls.h"
#include "date_fields.h"
#include "winnls.h"

namespace {

struct Picker {
    commctrl::DateFields fields;
    HFONT font = nullptr;  // null: the system font
};

Picker* PickerOf(HWND window) {
    return reinterpret_cast<Picker*>(GetWindowLongPtrW(window, 0));
}

std::u16string LocalePicture(DWORD style) {
    LCTYPE item = LOCALE_SSHORTDATE;
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
        item = LOCALE_STIMEFORMAT;
    } else if (style & DTS_LONGDATEFORMAT) {
        item = LOCALE_SLONGDATE;
    }
    WCHAR text[80] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 80) <= 0) return u"M/d/yyyy";
    return text;
}

void Notify(HWND window, const Picker& picker) {
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = window;
    change.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWL_ID));
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = GDT_VALID;
    change.st = picker.fields.Value();
    SendMessageW(GetParent(window), WM_NOTIFY, change.nmhdr.idFrom,
                 reinterpret_cast<LPARAM>(&change));
}

// Runs one edit; repaints, and tells the parent when the value changed.
template <typename Edit>
void Edited(HWND window, Picker& picker, Edit edit) {
    const SYSTEMTIME before = picker.fields.Value();
    edit(picker.fields);
    InvalidateRect(window, nullptr, TRUE);
    if (commctrl::CompareDateTime(before, picker.fields.Value()) != 0) Notify(window, picker);
}

LRESULT OnKeyDown(HWND window, Picker& picker, WPARAM key) {
    const int focused = picker.fields.FocusedSegment();
    switch (key) {
        case VK_LEFT:
            picker.fields.FocusPrevious();
            if (picker.fields.FocusedSegment() == focused) {
                SendMessageW(GetParent(window), WM_NEXTDLGCTL, 1, FALSE);
            }
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case VK_RIGHT:
            picker.fields.FocusNext();
            if (picker.fields.FocusedSegment() == focused) {
                SendMessageW(GetParent(window), WM_NEXTDLGCTL, 0, FALSE);
            }
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case VK_UP:
            Edited(window, picker, [](commctrl::DateFields& f) { f.Step(1); });
            return 0;
        case VK_DOWN:
            Edited(window, picker, [](commctrl::DateFields& f) { f.Step(-1); });
            return 0;
        default:
            return DefWindowProcW(window, WM_KEYDOWN, key, 0);
    }
}

LRESULT OnGetSystemTime(Picker& picker, LPARAM out) {
    auto* time = reinterpret_cast<SYSTEMTIME*>(out);
    if (time == nullptr) return GDT_ERROR;
    *time = picker.fields.Value();
    return GDT_VALID;
}

LRESULT OnSetSystemTime(HWND window, Picker& picker, WPARAM flag, LPARAM in) {
    const auto* time = reinterpret_cast<const SYSTEMTIME*>(in);
    if (flag != GDT_VALID || time == nullptr || !picker.fields.SetValue(*time)) return FALSE;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetRange(HWND window, Picker& picker, WPARAM which, LPARAM in) {
    const auto* limits = reinterpret_cast<const SYSTEMTIME*>(in);
    if (limits == nullptr) return FALSE;
    picker.fields.SetRange((which & GDTR_MIN) ? &limits[0] : nullptr,
                           (which & GDTR_MAX) ? &limits[1] : nullptr);
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT OnSetFormat(HWND window, Picker& picker, LPARAM in) {
    const auto* picture = reinterpret_cast<LPCWSTR>(in);
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    picker.fields.SetPicture(picture ? std::u16string(picture) : LocalePicture(style));
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

LRESULT OnCreate(HWND window, const CREATESTRUCTW* create) {
    auto picker = std::make_unique<Picker>();
    picker->fields.SetPicture(LocalePicture(static_cast<DWORD>(create->style)));
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(picker.release()));
    return 0;
}

// What a segment shows: literal text as it stands, a field by its piece of the picture.
std::u16string SegmentText(const commctrl::PictureSegment& segment, const SYSTEMTIME& value) {
    using commctrl::FieldKind;
    if (segment.kind == FieldKind::Literal) return segment.text;
    const bool time = segment.kind == FieldKind::Hour12 || segment.kind == FieldKind::Hour24 ||
                      segment.kind == FieldKind::Minute || segment.kind == FieldKind::Second ||
                      segment.kind == FieldKind::AmPm;
    WCHAR text[64] = {};
    const int written =
        time ? GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &value, segment.text.c_str(), text, 64)
             : GetDateFormatW(LOCALE_USER_DEFAULT, 0, &value, segment.text.c_str(), text, 64);
    return written > 0 ? std::u16string(text) : std::u16string();
}

HGDIOBJ SelectPickerFont(HDC dc, const Picker& picker) {
    return SelectObject(
        dc, picker.font ? static_cast<HGDIOBJ>(picker.font) : GetStockObject(SYSTEM_FONT));
}

RECT Inside(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
}

// Where each segment's text stands, one after the other from the left, inside the frame; the
// font is the one selected into `dc`.
std::vector<RECT> SegmentBoxes(HDC dc, const Picker& picker, const RECT& inside,
                               std::vector<std::u16string>* texts = nullptr) {
    std::vector<RECT> boxes;
    int x = inside.left + 2;
    for (const commctrl::PictureSegment& segment : picker.fields.Segments()) {
        const std::u16string text = SegmentText(segment, picker.fields.Value());
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        boxes.push_back(
            {x, inside.top, std::min<LONG>(x + extent.cx, inside.right), inside.bottom});
        if (texts != nullptr) texts->push_back(text);
        x += extent.cx;
    }
    return boxes;
}

// A frame, and the text one segment after the other, the focused field in the highlight
// colours while the picker has the focus.
void Paint(HWND window, const Picker& picker) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    commctrl::FillColour(dc, client, commctrl::kTextColour);
    const RECT inside = Inside(window);
    commctrl::FillColour(dc, inside, commctrl::kWindowColour);
    HGDIOBJ previousFont = SelectPickerFont(dc, picker);
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == window;
    std::vector<std::u16string> texts;
    const std::vector<RECT> boxes = SegmentBoxes(dc, picker, inside, &texts);
    for (std::size_t i = 0; i < boxes.size() && boxes[i].left < inside.right; ++i) {
        RECT box = boxes[i];
        const bool marked = focused && static_cast<int>(i) == picker.fields.FocusedSegment();
        if (marked) commctrl::FillColour(dc, box, commctrl::kHighlightColour);
        SetTextColor(dc, marked ? commctrl::kHighlightTextColour : commctrl::kTextColour);
        DrawTextW(dc, texts[i].c_str(), static_cast<int>(texts[i].size()), &box,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, previousFont);
    EndPaint(window, &paint);
}

// A tap takes the focus and picks the field under the pen (past the text: the last field).
LRESULT OnTap(HWND window, Picker& picker, LPARAM where) {
    const int x = static_cast<SHORT>(LOWORD(where));
    HDC dc = GetDC(window);
    HGDIOBJ previousFont = SelectPickerFont(dc, picker);
    const std::vector<RECT> boxes = SegmentBoxes(dc, picker, Inside(window));
    SelectObject(dc, previousFont);
    ReleaseDC(window, dc);
    int hit = static_cast<int>(boxes.size()) - 1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (x < boxes[i].right) {
            hit = static_cast<int>(i);
            break;
        }
    }
    if (GetFocus() != window) SetFocus(window);
    picker.fields.FocusSegment(hit);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT CALLBACK PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Picker* picker = PickerOf(window);
    if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<CREATESTRUCTW*>(lParam));
    if (picker == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case DTM_GETSYSTEMTIME:
            return OnGetSystemTime(*picker, lParam);
        case DTM_SETSYSTEMTIME:
            return OnSetSystemTime(window, *picker, wParam, lParam);
        case DTM_SETRANGE:
            return OnSetRange(window, *picker, wParam, lParam);
        case DTM_SETFORMATW:
            return OnSetFormat(window, *picker, lParam);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            return OnKeyDown(window, *picker, wParam);
        case WM_CHAR:
            if (wParam >= u'0' && wParam <= u'9') {
                const int digit = static_cast<int>(wParam - u'0');
                Edited(window, *picker, [digit](commctrl::DateFields& f) { f.TypeDigit(digit); });
            }
            return 0;
        case WM_LBUTTONDOWN:
            return OnTap(window, *picker, lParam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_SETFONT:
            picker->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(picker->font);
        case WM_PAINT:
            Paint(window, *picker);
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, 0, 0);
            delete picker;
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

namespace commctrl {

bool RegisterDatePicker() {
    return RegisterControlClass(DATETIMEPICK_CLASSW, PickerProc, sizeof(LONG_PTR));
}

}  // namespace commctrl
