// The message log and its recording procedures.
#include "message_log.h"

namespace test_support {

// Keeps one log for the whole process, filled by RecordingProc and filtered by Only. A message is
// logged before its default handling, so messages sent during that handling come after it in the
// log.
std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<Received> Only(std::initializer_list<UINT> messages) {
    std::vector<Received> picked;
    for (const Received& r : Log()) {
        for (UINT m : messages) {
            if (r.message == m) picked.push_back(r);
        }
    }
    return picked;
}

}  // namespace test_support
