// MessageBoxW: a modal dialog over the whole screen below the title bar, which shows its
// caption; the icon (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION) at
// the top left and the text beside it, word-wrapped. On a Smartphone the answers sit on the two
// soft keys, drawn by the box itself as labels in a bar of the profile's soft-key height at the
// bottom: the first answer on the left key (VK_TSOFT1), the second on the right (VK_TSOFT2).
// Back (VK_TBACK, Escape) gives the third answer of a three-answer box (Cancel of
// MB_YESNOCANCEL), else Cancel, else No, and OK for MB_OK. The action key gives the default
// answer (MB_DEFBUTTON1..3). On a Pocket PC the answers are push buttons in a row at the bottom,
// the default one focused. The owner is disabled while the box is open, and its loop dispatches
// whatever arrives meanwhile.
#include <algorithm>
#include <string>
#include <vector>

#include "device/profile.h"
#include "wingdi.h"
#include "winuser.h"

namespace {

// The ids of the box's own static controls must differ from the answer ids, because Layout finds
// controls by id and OnCommand matches command ids against the answers.
constexpr int kTextId = 0xFFFF;
constexpr int kLeftKeyId = 0x7F01;
constexpr int kRightKeyId = 0x7F02;

struct Answer {
    int id;
    const char16_t* label;
};

// Everything one open box needs. It lives in MessageBoxW's frame and the dialog holds only a
// pointer to it, which works because the modal call returns only after the box has ended.
struct Request {
    LPCWSTR text;
    LPCWSTR caption;
    UINT type;
    // The order carries meaning: the first two entries belong to the left and right soft keys, and
    // MB_DEFBUTTON counts into this list.
    std::vector<Answer> answers;
    int defaultAnswer;
    int backAnswer;
    bool softKeys;
    // Created when a soft-key label first asks for its colours and deleted by MessageBoxW after
    // the dialog is gone.
    HBRUSH barBrush = nullptr;
};

// The list has at least one entry for any type, since unknown types fall back to OK. The other
// functions index it and call front() without checking.
std::vector<Answer> AnswersOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
        case MB_YESNOCANCEL:
            return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
        case MB_YESNO:
            return {{IDYES, u"Yes"}, {IDNO, u"No"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
        default:
            return {{IDOK, u"OK"}};
    }
}

// With three answers the position decides, so MB_ABORTRETRYIGNORE yields Ignore. With fewer, the
// outer loop runs over the wanted ids so that Cancel wins over No wherever it stands in the list;
// a lone OK reaches the last line.
int BackAnswerOf(const std::vector<Answer>& answers) {
    if (answers.size() == 3) return answers[2].id;
    for (int wanted : {IDCANCEL, IDNO}) {
        for (const Answer& answer : answers) {
            if (answer.id == wanted) return wanted;
        }
    }
    return answers.front().id;
}

int DefaultAnswerOf(const std::vector<Answer>& answers, UINT type) {
    // The default-button number sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives index 1. An
    // index past the list is cut to the last answer, so MB_DEFBUTTON3 on a Yes/No box selects No.
    std::size_t index = (type & MB_DEFMASK) >> 8;
    return answers[std::min(index, answers.size() - 1)].id;
}

bool UsesSoftKeys() {
    return device::CurrentProfile().platformType != u"PocketPC";
}

// A DIALOG template built in memory, DWORD-aligned item by item.
class TemplateWriter {
  public:
    // `count` must equal the number of Item calls that follow. Position and size are left zero
    // because Layout places the window on WM_INITDIALOG.
    void Header(DWORD style, WORD count) {
        Dword(style);
        Dword(0);
        words_.push_back(count);
        for (int i = 0; i < 4; ++i) words_.push_back(0);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the dialog class
        words_.push_back(0);  // no title: set at WM_INITDIALOG
    }
    void Item(DWORD style, WORD id, WORD classOrdinal, const char16_t* title) {
        // Each item must start on a DWORD boundary. The header takes 12 words, so the first item
        // needs no padding; an item with an empty title takes 13, so the one after it gets a
        // filler word.
        if (words_.size() % 2 != 0) words_.push_back(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (int i = 0; i < 4; ++i) words_.push_back(0);
        words_.push_back(id);
        // This marker says that the next word is a class ordinal and not the first letter of a
        // class name.
        words_.push_back(0xFFFF);
        words_.push_back(classOrdinal);
        for (const char16_t* c = title; *c != 0; ++c) words_.push_back(*c);
        words_.push_back(0);
        words_.push_back(0);  // no creation data
    }
    // Copies the words into DWORD storage so that the template itself is DWORD-aligned. The
    // pointer belongs to this writer and holds until the next Data call or the writer's end.
    LPCDLGTEMPLATEW Data() {
        bytes_.assign(words_.size() / 2 + 1, 0);
        std::copy(words_.begin(), words_.end(), reinterpret_cast<WORD*>(bytes_.data()));
        return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data());
    }

  private:
    void Dword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    std::vector<WORD> words_;
    std::vector<DWORD> bytes_;
};

int Scaled(int pixels) {
    // Multiplying before dividing keeps the fraction until the end: 8 pixels at 131 dpi give 1048
    // / 96, cut to 10.
    return pixels * device::CurrentProfile().dpi / 96;
}

// Shared by Layout and PaintIcon, so the text begins clear of the painted icon. At 96 dpi the icon
// spans 8 to 40 and the text starts at 48.
RECT IconRect() {
    int margin = Scaled(8);
    return RECT{margin, margin, margin + Scaled(32), margin + Scaled(32)};
}

void Layout(HWND box, const Request& request) {
    const device::Profile& profile = device::CurrentProfile();
    int width = profile.screenWidth, height = profile.screenHeight - profile.captionHeight;
    MoveWindow(box, 0, profile.captionHeight, width, height, FALSE);
    int margin = Scaled(8);
    int textLeft = (request.type & MB_ICONMASK) ? IconRect().right + margin : margin;
    // `bottom` is the lower limit of the text area: the top of the soft-key bar, or a strip that
    // holds the button row and its margin.
    int bottom = height - (request.softKeys ? profile.softKeyBarHeight : Scaled(32));
    MoveWindow(GetDlgItem(box, kTextId), textLeft, margin, width - textLeft - margin,
               bottom - 2 * margin, FALSE);
    if (request.softKeys) {
        int bar = profile.softKeyBarHeight;
        MoveWindow(GetDlgItem(box, kLeftKeyId), 0, height - bar, width / 2, bar, FALSE);
        // The right label takes the remainder, so an odd width leaves no gap: 175 pixels split
        // into 87 and 88.
        MoveWindow(GetDlgItem(box, kRightKeyId), width / 2, height - bar, width - width / 2, bar,
                   FALSE);
        return;
    }
    int count = static_cast<int>(request.answers.size());
    int buttonWidth = Scaled(60), gap = Scaled(6), buttonHeight = Scaled(20);
    // Centres the row. Three buttons at 96 dpi on a width of 240 leave 240 - 180 - 12 = 48, so
    // they start at 24, 90 and 156.
    int x = (width - count * buttonWidth - (count - 1) * gap) / 2;
    for (const Answer& answer : request.answers) {
        MoveWindow(GetDlgItem(box, answer.id), x, height - margin - buttonHeight, buttonWidth,
                   buttonHeight, FALSE);
        x += buttonWidth + gap;
    }
}

// Usable only after OnInitDialog has stored the pointer in DWL_USER.
Request& RequestOf(HWND box) {
    return *reinterpret_cast<Request*>(GetWindowLongPtrW(box, DWL_USER));
}

INT_PTR OnInitDialog(HWND box, LPARAM lParam) {
    auto& request = *reinterpret_cast<Request*>(lParam);
    SetWindowLongPtrW(box, DWL_USER, lParam);
    SetWindowTextW(box, request.caption == nullptr ? u"Error" : request.caption);
    SetDlgItemTextW(box, kTextId, request.text == nullptr ? u"" : request.text);
    // Set by id rather than through a button, so a soft-key box, which has no push buttons, has a
    // default answer too.
    SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(request.defaultAnswer), 0);
    Layout(box, request);
    // TRUE leaves the focus to the dialog manager; FALSE below tells it that the focus has already
    // been set here.
    if (request.softKeys) return TRUE;
    HWND focus = GetDlgItem(box, request.defaultAnswer);
    SetFocus(focus);
    return FALSE;
}

COLORREF IconColour(UINT icon) {
    switch (icon) {
        case MB_ICONHAND:
            return RGB(200, 0, 0);
        case MB_ICONEXCLAMATION:
            return RGB(230, 170, 0);
        default:
            return RGB(0, 90, 200);
    }
}

const char16_t* IconGlyph(UINT icon) {
    switch (icon) {
        case MB_ICONHAND:
            return u"X";
        case MB_ICONQUESTION:
            return u"?";
        case MB_ICONEXCLAMATION:
            return u"!";
        default:
            return u"i";
    }
}

// The icon: a coloured square with its sign in white, in a bold font three quarters its height.
void PaintIcon(HDC dc, UINT icon) {
    RECT area = IconRect();
    HBRUSH badge = CreateSolidBrush(IconColour(icon));
    FillRect(dc, &area, badge);
    DeleteObject(badge);
    LOGFONTW description{};
    // A negative height asks for the character height without internal leading: a 32-pixel square
    // gives -24.
    description.lfHeight = -(area.bottom - area.top) * 3 / 4;
    description.lfWeight = FW_BOLD;
    std::u16string face = u"Tahoma";
    // copy() writes no terminator; the zero-initialised structure supplies it.
    face.copy(description.lfFaceName, face.size());
    HFONT sign = CreateFontIndirectW(&description);
    HGDIOBJ oldFont = SelectObject(dc, sign);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, IconGlyph(icon), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(sign);
}

// Paints only the icon, since the text and the labels are child controls that draw themselves.
INT_PTR OnPaint(HWND box) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(box, &paint);
    if (dc == nullptr) return TRUE;
    UINT icon = RequestOf(box).type & MB_ICONMASK;
    if (icon != 0) PaintIcon(dc, icon);
    EndPaint(box, &paint);
    return TRUE;
}

INT_PTR OnKeyDown(HWND box, WPARAM key) {
    Request& request = RequestOf(box);
    if (key == VK_TSOFT1) EndDialog(box, request.answers[0].id);
    // A one-answer box has an empty right label, and its key does nothing.
    if (key == VK_TSOFT2 && request.answers.size() > 1) EndDialog(box, request.answers[1].id);
    return TRUE;
}

INT_PTR OnCommand(HWND box, WORD id) {
    Request& request = RequestOf(box);
    for (const Answer& answer : request.answers) {
        if (answer.id == id) {
            EndDialog(box, id == IDCANCEL ? request.backAnswer : id);
            return TRUE;
        }
    }
    // Cancel can arrive in a box that offers no such answer. It then becomes the back answer: No
    // for MB_YESNO, OK for MB_OK. Other unknown ids leave the box open.
    if (id == IDCANCEL) EndDialog(box, request.backAnswer);
    return TRUE;
}

// The soft-key labels: white on the bar's dark grey.
INT_PTR OnControlColour(HWND box, WPARAM wParam, LPARAM lParam) {
    int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    // The message text keeps the default colours.
    if (id != kLeftKeyId && id != kRightKeyId) return FALSE;
    Request& request = RequestOf(box);
    if (request.barBrush == nullptr) request.barBrush = CreateSolidBrush(RGB(48, 48, 48));
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
    return reinterpret_cast<INT_PTR>(request.barBrush);
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(box, lParam);
        case WM_PAINT:
            return OnPaint(box);
        case WM_KEYDOWN:
            return OnKeyDown(box, wParam);
        case WM_COMMAND:
            // BN_CLICKED is zero, so commands that carry no notification code pass here as well as
            // button clicks.
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            return OnCommand(box, LOWORD(wParam));
        case WM_CTLCOLORSTATIC:
            return OnControlColour(box, wParam, lParam);
        default:
            return FALSE;
    }
}

LPCDLGTEMPLATEW BuildTemplate(TemplateWriter& writer, const Request& request) {
    // One text control plus the answers. The soft-key form writes two labels even for a single
    // answer, so that the bar is filled across its whole width.
    WORD count = static_cast<WORD>(1 + (request.softKeys ? 2 : request.answers.size()));
    writer.Header(WS_POPUP | WS_CAPTION | WS_VISIBLE, count);
    writer.Item(SS_LEFT | SS_NOPREFIX, kTextId, 0x0082, u"");
    if (request.softKeys) {
        const Answer& left = request.answers[0];
        const char16_t* right = request.answers.size() > 1 ? request.answers[1].label : u"";
        writer.Item(SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, kLeftKeyId, 0x0082, left.label);
        writer.Item(SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, kRightKeyId, 0x0082, right);
        return writer.Data();
    }
    for (const Answer& answer : request.answers) {
        DWORD style = answer.id == request.defaultAnswer ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        writer.Item(style | WS_TABSTOP, static_cast<WORD>(answer.id), 0x0080, answer.label);
    }
    return writer.Data();
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    Request request{text, caption, type, AnswersOf(type), 0, 0, UsesSoftKeys()};
    // Both derived answers need the finished list, so they are filled in before the template is
    // built, which marks the default button.
    request.defaultAnswer = DefaultAnswerOf(request.answers, type);
    request.backAnswer = BackAnswerOf(request.answers);
    // Owns the template memory, so it has to outlive the dialog call below.
    TemplateWriter writer;
    LPCDLGTEMPLATEW dialogTemplate = BuildTemplate(writer, request);
    INT_PTR answer = DialogBoxIndirectParamW(nullptr, dialogTemplate, owner, MessageBoxProc,
                                             reinterpret_cast<LPARAM>(&request));
    if (request.barBrush != nullptr) DeleteObject(request.barBrush);
    // Answer ids are positive; a dialog that could not be created gives zero or less, which is
    // reported as 0.
    return answer > 0 ? static_cast<int>(answer) : 0;
}
