// StartMessaging.
#include "store/start_messaging.h"

#include "store/change_sink.h"
#include "store/folder_statistics.h"
#include "store/folder_table.h"
#include "store/store_session.h"

// Brings up store access in steps that build on what earlier ones left in storeSession; the
// recount comes last because LoadFolderTable zeroes the counts.
bool StartMessaging() {
    bool started = OpenSession() && OpenSmsStore(storeSession.session) &&
                   SubscribeChangeSink(storeSession.store) && LoadFolderTable(storeSession.store) &&
                   RefreshAllFolderStatistics(storeSession.store);
    if (!started) StopMessaging();
    return started;
}
