// The message list screen.
#include "list_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "composer_screen.h"
#include "draft_check.h"
#include "message_list.h"
#include "reader_screen.h"
#include "screen_frame.h"
#include "sms_messages.h"
#include "store_watch.h"
#include "tmail_ids.h"

namespace {

// Runs the message list dialog and carries out its commands on the SMS store. Deleting, moving and
// sending leave the rows alone; the store's change message then leads to Reload, which reads the
// folder and fills the list control again. A request from a start waits in screen.pending until a
// posted message runs it with no child screen open. The functions share the one `screen`, so one
// list can run at a time.
constexpr UINT WM_TMAIL_STORE_CHANGED = WM_APP + 20;
constexpr UINT WM_TMAIL_RUN_PENDING = WM_APP + 21;
constexpr std::size_t kPreviewLength = 40;

struct ListScreen {
    HINSTANCE instance = nullptr;
    HWND dialog = nullptr;
    SmsFolder folder = SmsFolder::kInbox;
    // In row order: row i of the list control shows messages[i], which is what Selected relies on.
    std::vector<SmsMessage> messages;
    // Room for one request; a later one takes its place.
    std::optional<TmailRequest> pending;
};

ListScreen screen;

HWND List() {
    return GetDlgItem(screen.dialog, IDC_MESSAGES);
}

// The first words of a text, on one line.
std::u16string Preview(const std::u16string& text) {
    std::u16string line;
    for (char16_t c : text) {
        if (line.size() >= kPreviewLength) break;
        line += (c == u'\n' || c == u'\r' || c == u'\t') ? u' ' : c;
    }
    // Each character of the text adds one to the line, so a shorter line means the loop stopped at
    // the limit: 41 characters give 40 and an ellipsis, 40 give no ellipsis.
    return line.size() < text.size() ? line + u"\u2026" : line;
}

// The other party: the sender of a message received, the recipients of one of our own.
std::u16string Party(const SmsMessage& message) {
    if (!message.sender.empty()) return message.sender;
    if (message.recipients.empty()) return u"(no recipient)";
    return JoinRecipients(message.recipients);
}

const SmsMessage* Selected() {
    const int index = MessageListSelection(List());
    // The control reports -1 when it has no rows. The pointer returned goes stale at the next
    // Reload, which replaces the vector.
    if (index < 0 || static_cast<std::size_t>(index) >= screen.messages.size()) return nullptr;
    return &screen.messages[static_cast<std::size_t>(index)];
}

int UnreadCount() {
    return static_cast<int>(std::count_if(screen.messages.begin(), screen.messages.end(),
                                          [](const SmsMessage& m) { return !m.read; }));
}

std::u16string Number(int value) {
    std::u16string text;
    for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
    return text;
}

void ShowFolderTitle() {
    std::u16string title = u"\u25C2  ";
    title += SmsFolderTitle(screen.folder);
    // Unread before total: 2 unread among 5 messages reads (2/5).
    title += u" (" + Number(UnreadCount()) + u"/" +
             Number(static_cast<int>(screen.messages.size())) + u")  \u25B8";
    SetDlgItemTextW(screen.dialog, IDC_FOLDER, title.c_str());
}

// Reads the folder again; the selection stays on its message where it is still there.
void Reload() {
    std::optional<EntryId> kept;
    // The id is copied because the next line replaces the messages that `selected` points into.
    if (const SmsMessage* selected = Selected()) kept = selected->id;
    screen.messages = ListSmsFolder(screen.folder);
    std::vector<ListRow> rows;
    // The fallback when the kept message is gone: the same row number, so after row 3 is deleted
    // the message that followed it is selected. SelectMessageListRow brings a number past the end
    // back to the last row.
    int select = MessageListSelection(List());
    for (std::size_t i = 0; i < screen.messages.size(); ++i) {
        const SmsMessage& message = screen.messages[i];
        rows.push_back(
            {Party(message), ShortMessageTime(message.time), Preview(message.text), !message.read});
        if (kept && message.id == *kept) select = static_cast<int>(i);
    }
    SetMessageListRows(List(), std::move(rows));
    SelectMessageListRow(List(), select);
    ShowFolderTitle();
}

void SwitchFolder(SmsFolder folder) {
    screen.folder = folder;
    // Emptying the control first makes its selection -1, so Reload keeps no message of the old
    // folder and the new one starts at its first row.
    SetMessageListRows(List(), {});
    Reload();
    SelectMessageListRow(List(), 0);
}

void Compose(const Composition& start) {
    RunComposerScreen(screen.instance, screen.dialog, start);
}

void Reply(const SmsMessage& message) {
    Composition start;
    // One of our own messages has no sender; the reply then goes to its recipients again.
    start.to = message.sender.empty() ? JoinRecipients(message.recipients) : message.sender;
    Compose(start);
}

void Delete(const SmsMessage& message) {
    // Outside Deleted Items a delete is a move there, without a question. Inside it the message is
    // removed for good, so the user is asked first.
    if (screen.folder != SmsFolder::kDeletedItems) {
        MoveSms(screen.folder, message.id, SmsFolder::kDeletedItems);
        return;
    }
    if (MessageBoxW(screen.dialog, u"Delete this message for good?", kMessageBoxCaption,
                    MB_YESNO | MB_ICONQUESTION) == IDYES) {
        DeleteSms(screen.folder, message.id);
    }
}

void MoveToDrafts(const SmsMessage& message) {
    if (screen.folder != SmsFolder::kDrafts) MoveSms(screen.folder, message.id, SmsFolder::kDrafts);
}

// Sends a draft as it stands, or says why it cannot be sent.
void SendDraft(const SmsMessage& draft) {
    const std::u16string problem = DraftProblem(draft.recipients, draft.text);
    if (!problem.empty()) {
        MessageBoxW(screen.dialog, problem.c_str(), kMessageBoxCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Sending is a move from Drafts to the Outbox, so the caller must make sure that the folder
    // shown is Drafts.
    if (!MoveSms(SmsFolder::kDrafts, draft.id, SmsFolder::kOutbox)) {
        MessageBoxW(screen.dialog, u"The message could not be sent. It stays in Drafts.",
                    kMessageBoxCaption, MB_OK | MB_ICONEXCLAMATION);
    }
}

void EmptyDeletedItems() {
    if (MessageBoxW(screen.dialog, u"Delete every message in Deleted Items for good?",
                    kMessageBoxCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Works on Deleted Items whichever folder is shown.
        EmptySmsFolder(SmsFolder::kDeletedItems);
    }
}

// The action key: a draft opens in the composer, any other message in the reader.
void Open(const SmsMessage& message) {
    if (screen.folder == SmsFolder::kDrafts) {
        // The draft's id goes along, where a new message passes none.
        Compose({message.id, JoinRecipients(message.recipients), message.text});
        return;
    }
    // The reader returns a choice and the action runs here, after it has closed, so a reply opens
    // its composer over the list.
    switch (RunReaderScreen(screen.instance, screen.dialog, message)) {
        case ReaderChoice::kReply:
            Reply(message);
            break;
        case ReaderChoice::kDelete:
            Delete(message);
            break;
        case ReaderChoice::kMoveToDrafts:
            MoveToDrafts(message);
            break;
        case ReaderChoice::kDone:
            break;
    }
}

void RunPending() {
    // With a child screen open the request stays stored; ResumePending posts it again later.
    if (!screen.pending || OpenChildScreen() != nullptr) return;
    const TmailRequest request = *screen.pending;
    // Cleared before the composer opens, so that a request arriving meanwhile can be stored and
    // this one does not run twice.
    screen.pending.reset();
    if (!request.compose) {
        SetFocus(List());
        return;
    }
    // The subject serves as the text when the request has no body.
    Compose({std::nullopt, request.to, request.body.empty() ? request.subject : request.body});
}

// A request handed over while a child screen was open runs once it has closed.
void ResumePending() {
    // The dialog may have been destroyed while the command ran. Posting, not calling, lets that
    // command return first.
    if (screen.pending && screen.dialog != nullptr && OpenChildScreen() == nullptr) {
        PostMessageW(screen.dialog, WM_TMAIL_RUN_PENDING, 0, 0);
    }
}

void OnCommand(WORD id, WORD code) {
    // A copy: the list is read again whenever the store changes, also while a message box or a
    // screen opened from here is up.
    std::optional<SmsMessage> selected;
    if (const SmsMessage* shown = Selected()) selected = *shown;
    switch (id) {
        case IDC_MESSAGES:
            if (code == LIST_PREVIOUS_FOLDER) SwitchFolder(PreviousSmsFolder(screen.folder));
            if (code == LIST_NEXT_FOLDER) SwitchFolder(NextSmsFolder(screen.folder));
            break;
        case IDOK:
            if (selected) Open(*selected);
            break;
        case IDM_NEW:
            Compose({});
            break;
        case IDM_REPLY:
            if (selected) Reply(*selected);
            break;
        case IDM_DELETE:
            if (selected) Delete(*selected);
            break;
        case IDM_MOVE_TO_DRAFTS:
            if (selected) MoveToDrafts(*selected);
            break;
        case IDM_SEND_DRAFT:
            // Checked here as well as in the menu, because SendDraft moves the message out of
            // Drafts by name.
            if (selected && screen.folder == SmsFolder::kDrafts) SendDraft(*selected);
            break;
        case IDM_EMPTY_DELETED:
            EmptyDeletedItems();
            break;
        default:
            break;
    }
}

void EnableItem(HMENU menu, UINT id, bool enabled) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Runs as a menu opens, so the items follow the current selection and folder.
void OnInitMenuPopup(HMENU menu) {
    const bool any = Selected() != nullptr;
    const bool drafts = screen.folder == SmsFolder::kDrafts;
    EnableItem(menu, IDM_REPLY, any);
    EnableItem(menu, IDM_DELETE, any);
    EnableItem(menu, IDM_MOVE_TO_DRAFTS, any && !drafts);
    EnableItem(menu, IDM_SEND_DRAFT, any && drafts);
}

void Layout() {
    RECT client{};
    GetClientRect(screen.dialog, &client);
    const int title = ScaledPixels(22);
    MoveWindow(GetDlgItem(screen.dialog, IDC_FOLDER), 0, ScaledPixels(3), client.right,
               title - ScaledPixels(3), TRUE);
    // The list takes what is left below the title; a client area lower than the title gives height
    // 0, not a negative one.
    MoveWindow(List(), 0, title, client.right, std::max<LONG>(0, client.bottom - title), TRUE);
}

BOOL OnInitDialog(HWND dialog) {
    screen.dialog = dialog;
    if (!MakeScreen(dialog, screen.instance, IDR_LIST)) {
        // The 1 becomes the result of RunListScreen; leaving with Back gives 0.
        EndDialog(dialog, 1);
        return TRUE;
    }
    Layout();
    // Watching starts before the first read, so a change during that read leads to another Reload.
    WatchSmsStore(dialog, WM_TMAIL_STORE_CHANGED);
    Reload();
    SetFocus(List());
    // Posted so that the composer opens after the dialog has finished its initialisation.
    if (screen.pending) PostMessageW(dialog, WM_TMAIL_RUN_PENDING, 0, 0);
    return FALSE;  // the focus is set
}

INT_PTR CALLBACK ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_SIZE:
            Layout();
            return TRUE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            // The command may have had a child screen open, and a request may have come in during
            // that time.
            ResumePending();
            return TRUE;
        case WM_INITMENUPOPUP:
            OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
            return TRUE;
        case WM_TMAIL_STORE_CHANGED:
            SmsStoreChangeHandled();
            Reload();
            return TRUE;
        case WM_TMAIL_RUN_PENDING:
            RunPending();
            ResumePending();
            return TRUE;
        case WM_HOTKEY:
            // The high word of lParam holds the key of the hotkey.
            if (HIWORD(lParam) == VK_TBACK) EndDialog(dialog, 0);
            return TRUE;
        case WM_DESTROY:
            StopWatchingSmsStore();
            // From here on HandRequestToList and ResumePending see that there is no list to post
            // to.
            screen.dialog = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

int RunListScreen(HINSTANCE instance, const TmailRequest& first) {
    screen.instance = instance;
    // A start without a new message needs nothing more than the list itself.
    if (first.compose) screen.pending = first;
    return static_cast<int>(
        DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LIST), nullptr, ListProc, 0));
}

void HandRequestToList(const TmailRequest& request) {
    if (screen.dialog == nullptr) {  // still starting: the request waits for the list
        if (request.compose) screen.pending = request;
        return;
    }
    SetForegroundWindow(screen.dialog);
    // Stored before anything is posted, since RunPending takes it from here. A request without a
    // new message is stored too; it just puts the focus on the list.
    screen.pending = request;
    if (HWND child = OpenChildScreen()) {
        // The child is asked to leave; once it has closed, ListProc calls ResumePending, which
        // posts the stored request.
        PostMessageW(child, WM_TMAIL_LEAVE, 0, 0);
        return;
    }
    PostMessageW(screen.dialog, WM_TMAIL_RUN_PENDING, 0, 0);
}
