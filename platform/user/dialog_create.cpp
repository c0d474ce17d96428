// CreateDialogIndirectParamW, MapDialogRect and GetDialogBaseUnits, and the creation of a dialog
// from its template: the window of the template's class ("#32770" unless it names one), sized
// from dialog units by the base units of its font, the controls in template order, each given
// the dialog font with WM_SETFONT, then WM_INITDIALOG. Its wParam is the first tab stop; an
// answer of TRUE gives that control the focus once the dialog shows. A template without
// WS_VISIBLE creates a hidden modeless dialog.
#include "dialog_create.h"

#include <span>

#include "device/profile.h"
#include "dialog_font.h"
#include "dialog_info.h"
#include "dialog_scroll.h"
#include "dialog_support.h"
#include "dialog_template.h"
#include "errhandlingapi.h"
#include "user_state.h"
#include "winerror.h"
#include "wingdi.h"

using namespace user;

namespace {

// A template carries no length; reading stops at its own end, within this bound.
constexpr std::size_t kMaxTemplateBytes = 1 << 20;

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together. Either bit alone gives a one-pixel frame;
// both, or neither, give 0.
int FrameOf(DWORD style) {
    DWORD frame = style & WS_CAPTION;
    return frame == WS_BORDER || frame == WS_DLGFRAME ? 1 : 0;
}

// The template's size is that of the client area, so the frame is added on both sides: a width of
// 200 pixels with WS_BORDER becomes 202. DS_CENTER ignores the template's position and the owner;
// on a screen 240 wide that dialog starts at (240 - 202) / 2 = 19.
RECT DialogRect(const DialogTemplate& dialog, const DialogInfo& info, HWND owner) {
    int frame = FrameOf(dialog.style);
    int width = DialogUnitsToX(dialog.cx, info.baseX) + 2 * frame;
    int height = DialogUnitsToY(dialog.cy, info.baseY) + 2 * frame;
    int x = DialogUnitsToX(dialog.x, info.baseX);
    int y = DialogUnitsToY(dialog.y, info.baseY);
    if (dialog.style & DS_CENTER) {
        const device::Profile& profile = device::CurrentProfile();
        x = (profile.screenWidth - width) / 2;
        y = (profile.screenHeight - height) / 2;
    } else if (owner != nullptr && !(dialog.style & DS_ABSALIGN)) {
        // The position counts from the owner's window corner. With DS_ABSALIGN or no owner it is
        // already in screen coordinates.
        RECT ownerRect{};
        GetWindowRect(owner, &ownerRect);
        x += ownerRect.left;
        y += ownerRect.top;
    }
    return RECT{x, y, x + width, y + height};
}

// An ordinal takes precedence over the name, and the fallback serves only an empty name. Controls
// pass an empty fallback, so a missing class stays empty.
std::u16string ClassOf(const NameOrOrdinal& field, const std::u16string& fallback) {
    if (field.isOrdinal) return PredefinedClassName(field.ordinal);
    return field.name.empty() ? fallback : field.name;
}

// An ordinal title reaches the control as 0xFFFF and the ordinal, as the template holds it.
struct TitleText {
    std::u16string text;
    explicit TitleText(const NameOrOrdinal& field) {
        if (field.isOrdinal) {
            // The text is two units long, so ordinal 101 is stored as 0xFFFF, 101 and the
            // terminator from c_str().
            text = {char16_t{0xFFFF}, static_cast<char16_t>(field.ordinal)};
        } else {
            text = field.name;
        }
    }
};

// Returns false only if the window can't be created; CreateControls decides whether that matters.
// WS_CHILD is added whatever the template says, and the id is cut to 16 bits, so 0xFFFFFFFF
// becomes 65535.
bool CreateControl(HWND dialog, HINSTANCE instance, const DialogItem& item,
                   const DialogInfo& info) {
    std::u16string className = ClassOf(item.className, u"");
    TitleText title(item.title);
    auto data = item.creationData.empty() ? nullptr : const_cast<WORD*>(item.creationData.data());
    HWND control = CreateWindowExW(
        item.exStyle | WS_EX_NOPARENTNOTIFY, className.c_str(), title.text.c_str(),
        item.style | WS_CHILD, DialogUnitsToX(item.x, info.baseX),
        DialogUnitsToY(item.y, info.baseY), DialogUnitsToX(item.cx, info.baseX),
        DialogUnitsToY(item.cy, info.baseY), dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(LOWORD(item.id))), instance, data);
    if (control == nullptr) return false;
    if (info.font != nullptr) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(info.font), FALSE);
    }
    return true;
}

// On failure the font remains the caller's to delete. On success the dialog record owns it.
HWND MakeWindow(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, LPARAM initParam,
                HFONT font) {
    EnsureDialogClass();
    BaseUnits units = MeasureBaseUnits(font);
    // The size must be known before the window exists, but a record can be added only for an
    // existing handle. This temporary one carries the base units to DialogRect.
    DialogInfo probe;
    probe.baseX = units.x;
    probe.baseY = units.y;
    RECT rect = DialogRect(dialog, probe, owner);
    std::u16string className = ClassOf(dialog.className, kDialogClass);
    HWND window = CreateWindowExW(dialog.exStyle, className.c_str(), dialog.title.c_str(),
                                  dialog.style & ~static_cast<DWORD>(WS_VISIBLE), rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, owner,
                                  nullptr, instance, reinterpret_cast<LPVOID>(initParam));
    if (window == nullptr) return nullptr;
    DialogInfo& info = AddDialog(window);
    info.baseX = units.x;
    info.baseY = units.y;
    info.font = font;
    info.ownsFont = font != nullptr;
    return window;
}

bool CreateControls(HWND window, HINSTANCE instance, const DialogTemplate& dialog) {
    for (const DialogItem& item : dialog.items) {
        // Creating a control runs window procedures that may destroy the dialog, so the record is
        // looked up again for each item and once more at the end. DS_NOFAILCREATE lets the loop go
        // on past a control that failed.
        DialogInfo* info = FindDialog(window);
        if (info == nullptr) return false;
        if (!CreateControl(window, instance, item, *info) && !(dialog.style & DS_NOFAILCREATE)) {
            return false;
        }
    }
    return FindDialog(window) != nullptr;
}

// Shows the dialog and places the focus; `focus` is the control WM_INITDIALOG's TRUE chose.
void ShowDialog(HWND window, HWND focus) {
    ShowWindow(window, SW_SHOW);
    // A null focus means WM_INITDIALOG answered FALSE, so the focus is left where it is. It is
    // also left alone when showing the dialog didn't make it the active window.
    if (focus == nullptr || GetActiveWindow() != window) return;
    if (IsChild(window, focus)) SetDialogFocus(window, focus);
}

}  // namespace

namespace user {

// A null template gives an empty span, which CreateDialogFromTemplate reports as
// ERROR_INVALID_PARAMETER. Otherwise the span's size is just the upper bound, not the template's
// length, so only the parser may decide where to stop.
std::span<const std::byte> TemplateBytes(LPCDLGTEMPLATEW dialogTemplate) {
    if (dialogTemplate == nullptr) return {};
    return std::span(reinterpret_cast<const std::byte*>(dialogTemplate), kMaxTemplateBytes);
}

// The order matters: the window, then the procedure, the font, the controls and WM_INITDIALOG, so
// the program can reach all its controls when it initialises. Returns null if any step fails or
// the dialog is destroyed on the way.
HWND CreateDialogFromTemplate(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner,
                              DLGPROC procedure, LPARAM initParam, bool modal) {
    EnsureStarted();
    if (bytes.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(bytes);
    if (!dialog) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HFONT font = CreateDialogFont(dialog->font);
    HWND window = MakeWindow(instance, *dialog, owner, initParam, font);
    if (window == nullptr) {
        if (font != nullptr) DeleteObject(font);
        return nullptr;
    }
    // Stored only now, so the first message the program's procedure can see is WM_SETFONT, or
    // WM_INITDIALOG if no control sends one earlier.
    SetWindowLongPtrW(window, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    if (font != nullptr) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!CreateControls(window, instance, *dialog)) {
        // The font isn't deleted here, since the dialog record has owned it since MakeWindow.
        if (IsWindow(window)) DestroyWindow(window);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    LRESULT answer =
        SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The procedure may have destroyed the dialog in WM_INITDIALOG; the missing record shows it.
    DialogInfo* info = FindDialog(window);
    if (info == nullptr) return nullptr;
    HWND focus = answer ? first : nullptr;
    // Saved before the dialog is shown, so that the activation which showing causes finds this
    // control through FocusTarget. A dialog that stays hidden keeps it for later.
    if (focus != nullptr) info->savedFocus = focus;
    ResetDialogScroll(window);
    // A modal dialog is shown whatever its template says. One that called EndDialog during
    // WM_INITDIALOG is not shown, and RunModalLoop then returns its result without waiting for a
    // message.
    if (!info->ended && (modal || (dialog->style & WS_VISIBLE))) ShowDialog(window, focus);
    return FindLocal(window) != nullptr ? window : nullptr;
}

}  // namespace user

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM initParam) {
    return CreateDialogFromTemplate(instance, TemplateBytes(dialogTemplate), owner, procedure,
                                    initParam, false);
}

// Uses the base units stored for this dialog, so the result fits its own font and can differ from
// GetDialogBaseUnits.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogInfo* info = FindDialog(dialog);
    if (info == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    rect->left = DialogUnitsToX(rect->left, info->baseX);
    rect->right = DialogUnitsToX(rect->right, info->baseX);
    rect->top = DialogUnitsToY(rect->top, info->baseY);
    rect->bottom = DialogUnitsToY(rect->bottom, info->baseY);
    return TRUE;
}

// Measured with no font given; the horizontal unit is in the low word and the vertical one in the
// high word.
LONG GetDialogBaseUnits() {
    BaseUnits units = MeasureBaseUnits(nullptr);
    return MAKELONG(units.x, units.y);
}
