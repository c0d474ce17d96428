// The store tests' device root, clock, counter path and fake set-up and checks.
#include "store_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "accounting/billing_period.h"
#include "accounting/counter_record.h"
#include "accounting/platform_code.h"
#include "accounting/screen_hooks.h"
#include "app/platform_id.h"
#include "counter_place.h"
#include "device/mapi_buffers.h"
#include "device/root.h"
#include "store/app_context.h"
#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store/store_session.h"

namespace fs = std::filesystem;

// The two variables stand at namespace scope because the hooks that use them are lambdas without
// captures. SetUp resets both for each test.
int mainWindowRefreshes = 0;
bool mainWindowOpen = false;

// Gives noon of the chosen day. The day is not range-checked, and wDayOfWeek stays 0 whatever the
// day is.
SYSTEMTIME StoreTestDay(int day) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = static_cast<WORD>(day);
    t.wHour = 12;
    return t;
}

NOTIFICATION MovedNotification(const fake::Bytes& message, const fake::Bytes* newParent,
                               const fake::Bytes* oldParent, ULONG objectType) {
    // The notification's pointers are not const, hence the cast. A null parent becomes a null
    // pointer here and a length of 0 below, so the two stay consistent.
    auto id = [](const fake::Bytes* bytes) {
        return bytes == nullptr ? nullptr
                                : reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(bytes->data()));
    };
    NOTIFICATION notification{};
    notification.ulEventType = fnevObjectMoved;
    OBJECT_NOTIFICATION& object = notification.info.obj;
    object.ulObjType = objectType;
    object.cbEntryID = static_cast<ULONG>(message.size());
    object.lpEntryID = id(&message);
    object.cbParentID = newParent == nullptr ? 0 : static_cast<ULONG>(newParent->size());
    object.lpParentID = id(newParent);
    object.cbOldParentID = oldParent == nullptr ? 0 : static_cast<ULONG>(oldParent->size());
    object.lpOldParentID = id(oldParent);
    return notification;
}

void StoreTest::SetUp() {
    TempDeviceTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be asked
    // for here before the device is used.
    if (HasFatalFailure()) return;
    UseProfile("smartphone5");
    device().FreezeClock(StoreTestDay());
    counterRecord = CounterRecord{};
    SetDefaults(&counterRecord);
    timeUpdateInProgress = false;
    mainWindowRefreshes = 0;
    mainWindowOpen = false;
    SetScreenHooks(ScreenHooks{});
    // The session, folder table and context are globals shared by all tests of the process.
    // Assigning empty values releases nothing; giving objects back is the job of the test before.
    storeSession = StoreSession{};
    folderTable = FolderTable{};
    appContext = AppContext{};
    fake::Reset();
    fake::UseStandardStore();
    // The buffer count belongs to the whole process, so TearDown compares against this value
    // rather than against 0.
    buffersAtStart_ = device::LiveMapiBuffers();
}

// The checks are EXPECTs, so a failing one does not skip the clean-up after them, and they come
// before fake::Reset because they ask the fake for its state.
void StoreTest::TearDown() {
    EXPECT_EQ(storeSession.store, nullptr) << "the test left the store open";
    EXPECT_EQ(storeSession.session, nullptr) << "the test left the session open";
    EXPECT_EQ(appContext.changeSink, nullptr) << "the test left the sink";
    EXPECT_EQ(fake::LiveObjects(), 0) << "an interface was not released";
    EXPECT_EQ(device::LiveMapiBuffers(), buffersAtStart_) << "a buffer was not freed";
    for (const std::string& error : fake::Errors()) ADD_FAILURE() << error;
    EXPECT_EQ(fake::AdvisedSink(), nullptr) << "the sink is still subscribed";
    fake::Reset();
    SetScreenHooks(ScreenHooks{});
    TempDeviceTest::TearDown();
}

void StoreTest::UseProfile(std::string_view profileName) {
    // A failed ASSERT leaves only this helper; the calling test runs on with the old platform code
    // and counter path.
    ASSERT_TRUE(device().UseProfile(profileName)) << device().error();
    platformCode = ReadPlatformCode();  // as start-up does
    test_support::PlaceCounterFile(u"\\counter.dat");
}

void StoreTest::StartOnStandardStore() {
    ASSERT_TRUE(StartMessaging());
    fake::ClearLog();
}

// The refresh hook counts each call without looking at mainWindowOpen; asking that first is up to
// whoever calls the hooks.
void StoreTest::InstallMainWindowHooks() {
    ScreenHooks hooks{};
    hooks.mainWindowOpen = [] { return mainWindowOpen; };
    hooks.refreshMainWindow = [] { ++mainWindowRefreshes; };
    SetScreenHooks(hooks);
}

// The file name has to agree with the one UseProfile passes to PlaceCounterFile.
fs::path StoreTest::CounterHostPath() const {
    return device::FileSystemRoot() / "counter.dat";
}
