// InitApplication: the process-wide state made ready in the order the program relies on.
#include "app/init_application.h"

#include "accounting/counter_file.h"
#include "accounting/platform_code.h"
#include "app/platform_id.h"
#include "screens/screen_hook_setup.h"
#include "screens/screen_metrics.h"
#include "store/app_context.h"
#include "store/start_messaging.h"
#include "store/store_session.h"

// Start-up calls run one after another on process-wide variables. The counter path is the module's
// own path cut at its last backslash, so \Quorvel.exe gives \counter.dat, and it is built before
// the counter is loaded.
void BuildCounterPath() {
    WCHAR directory[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, directory, MAX_PATH);
    WCHAR* lastBackslash = nullptr;
    for (WCHAR* c = directory; *c; ++c) {
        if (*c == u'\\') lastBackslash = c;
    }
    if (lastBackslash) *lastBackslash = u'\0';
    wsprintfW(counterPath, u"%s%s", directory, u"\\counter.dat");
}

void InitApplication(HINSTANCE instance) {
    InitScreenMetrics();
    appContext.instance = instance;
    BuildCounterPath();
    LoadCounter();
    platformCode = ReadPlatformCode();
    InstallScreenHooks();
    // WinMain calls StopMessaging again when its loop ends, so after a failure here it runs twice.
    if (!StartMessaging()) StopMessaging();
}
