// StartMessaging: the start of message store access.
#pragma once

// OpenSession, OpenSmsStore, SubscribeChangeSink, LoadFolderTable and
// RefreshAllFolderStatistics, in this order; the first failure runs StopMessaging and gives
// false.
bool StartMessaging();
