// Hand-over between starts of the SMS application.
#include "hand_over.h"

#include <string>

#include "fileapi.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"

namespace {

constexpr LPCWSTR kMutexName = u"TMAIL_SINGLE_INSTANCE";
constexpr LPCWSTR kReceiverClass = u"TMailHandOver";
constexpr LPCWSTR kHandOverFolder = u"\\Temp";
constexpr UINT WM_TMAIL_HAND_OVER = WM_APP + 1;  // wParam: the sender's process id
constexpr DWORD kReceiverWaitMs = 10000;
constexpr DWORD kReceiverPollMs = 50;
constexpr DWORD kLongestLine = 64 * 1024;

HANDLE instanceMutex = nullptr;
RequestHandler handler = nullptr;

std::u16string HandOverFile(DWORD pid) {
    std::u16string name = kHandOverFolder;
    name += u"\\tmail-";
    for (char c : std::to_string(pid)) name += static_cast<char16_t>(c);
    return name + u".cmd";
}

bool WriteHandOver(DWORD pid, const std::u16string& line) {
    CreateDirectoryW(kHandOverFolder, nullptr);  // fails harmlessly when it exists
    HANDLE file = CreateFileW(HandOverFile(pid).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const auto bytes = static_cast<DWORD>(line.size() * sizeof(char16_t));
    DWORD written = 0;
    const bool ok = WriteFile(file, line.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(file);
    return ok;
}

std::optional<std::u16string> ReadHandOver(DWORD pid) {
    const std::u16string name = HandOverFile(pid);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const DWORD size = GetFileSize(file, nullptr);
    std::optional<std::u16string> line;
    if (size != INVALID_FILE_SIZE && size <= kLongestLine * sizeof(char16_t)) {
        std::u16string text(size / sizeof(char16_t), u'\0');
        DWORD read = 0;
        if (ReadFile(file, text.data(), size, &read, nullptr) && read == size) line = text;
    }
    CloseHandle(file);
    DeleteFileW(name.c_str());
    return line;
}

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TMAIL_HAND_OVER) {
        std::optional<std::u16string> line = ReadHandOver(static_cast<DWORD>(wParam));
        if (line && handler != nullptr) handler(ParseTmailCommandLine(*line));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes the single-instance name afresh: true when no other process holds it (any more).
bool TakeInstanceName() {
    if (instanceMutex != nullptr) CloseHandle(instanceMutex);
    instanceMutex = CreateMutexW(nullptr, TRUE, kMutexName);
    return instanceMutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace

// While the holder of the name is still starting there is no receiver yet; while it is ending
// there is none any more and the name comes free, and this start becomes the instance.
bool HandOverToRunningInstance(const std::u16string& commandLine) {
    for (DWORD waited = 0;; waited += kReceiverPollMs) {
        if (TakeInstanceName()) return false;
        if (HWND receiver = FindWindowW(kReceiverClass, nullptr)) {
            const DWORD pid = GetCurrentProcessId();
            if (WriteHandOver(pid, commandLine)) {
                PostMessageW(receiver, WM_TMAIL_HAND_OVER, pid, 0);
            }
            return true;
        }
        if (waited >= kReceiverWaitMs) return true;  // an instance that never comes up
        Sleep(kReceiverPollMs);
    }
}

bool CreateHandOverReceiver(HINSTANCE instance, RequestHandler onRequest) {
    handler = onRequest;
    WNDCLASSW wc{};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = instance;
    wc.lpszClassName = kReceiverClass;
    if (RegisterClassW(&wc) == 0) return false;
    return CreateWindowExW(0, kReceiverClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                           nullptr) != nullptr;
}
