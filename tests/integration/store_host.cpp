// The headless store host: device root, counter file, messaging start and stop, the message
// loop, devicectl runs, and messages made and moved through the messaging interfaces.
#include "store_host.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "accounting/counter_file.h"
#include "accounting/counter_record.h"
#include "accounting/platform_code.h"
#include "accounting/screen_hooks.h"
#include "app/platform_id.h"
#include "counter_place.h"
#include "device/mapi_buffers.h"
#include "device/message_store.h"
#include "device/root.h"
#include "store/app_context.h"
#include "store/folder_statistics.h"
#include "store/folder_table.h"
#include "store/start_messaging.h"
#include "store/store_session.h"
#include "windows.h"

// Lets a test run the program's messaging layer without a screen and act on its store from two
// sides. SetUp resets the program's global state before StartMessaging, and TearDown stops
// messaging and checks that nothing is left over. RunDevicectl changes the device from a child
// process and keeps the message loop turning meanwhile, while ComposeWithAllColumns and
// MoveMessage work on the open store session directly and do not run the loop. The loop's state is
// shared at file level, so one wait must end before the next begins.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Limits each wait separately: RunDevicectl waits once for the child and once for the store, so it
// may take about 40 seconds.
constexpr auto kSettleLimit = std::chrono::seconds(20);

// The message loop of the host: GetMessageW runs the process channel, so the store's change
// signals reach the sink from inside it, as in the program. A timer ends it once `loopDone`
// holds or the time limit has passed.
std::function<bool()> loopDone;
std::chrono::steady_clock::time_point loopDeadline;
bool loopSettled = false;

// DispatchMessageW calls this on each timer tick. The condition is tested before the deadline, so
// one that holds on a late tick still counts as settled.
void CALLBACK CheckLoop(HWND, UINT, UINT_PTR, DWORD) {
    if (loopDone()) {
        loopSettled = true;
        PostQuitMessage(0);
    } else if (std::chrono::steady_clock::now() > loopDeadline) {
        PostQuitMessage(0);
    }
}

bool RunMessageLoopUntil(const std::function<bool()>& done) {
    if (done()) return true;
    loopDone = done;
    loopDeadline = std::chrono::steady_clock::now() + kSettleLimit;
    loopSettled = false;
    // Without a window the id passed in is ignored; KillTimer needs the id returned here.
    UINT_PTR timer = SetTimer(nullptr, 0, 20, CheckLoop);
    if (timer == 0) return false;
    MSG message;
    // Zero means WM_QUIT and -1 an error; both end the loop, and after an error loopSettled is
    // still false.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, timer);
    // Drops the copied condition, whose captures may refer to locals of the caller.
    loopDone = nullptr;
    return loopSettled;
}

}  // namespace

void StoreHostTest::SetUp() {
    TempDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    test_support::PlaceCounterFile(u"\\Program Files\\Quorvel\\counter.dat");
    // These globals outlive a single test in the same process, so each test starts them from their
    // defaults.
    counterRecord = CounterRecord{};
    storeSession = StoreSession{};
    folderTable = FolderTable{};
    appContext = AppContext{};
    SetScreenHooks(ScreenHooks{});
    LoadCounter();
    platformCode = ReadPlatformCode();
    // Counted before StartMessaging, so a buffer that messaging allocates and never frees shows up
    // as a difference in TearDown.
    buffersAtStart_ = device::LiveMapiBuffers();
    ASSERT_TRUE(StartMessaging());
}

void StoreHostTest::TearDown() {
    StopMessaging();
    EXPECT_EQ(storeSession.store, nullptr);
    EXPECT_EQ(storeSession.session, nullptr);
    EXPECT_EQ(appContext.changeSink, nullptr);
    EXPECT_EQ(device::LiveMapiObjects(), 0);
    EXPECT_EQ(device::LiveMapiBuffers(), buffersAtStart_);
    SetScreenHooks(ScreenHooks{});
    TempDeviceTest::TearDown();
}

bool StoreHostTest::PumpUntil(const std::function<bool()>& done) {
    return RunMessageLoopUntil(done);
}

// Returns the child's exit code, or -1 if it could not be started, ran out of time or was ended by
// a signal. If `settled` never holds, the test fails but the exit code is still returned.
int StoreHostTest::RunDevicectl(const std::vector<std::string>& words,
                                const std::function<bool()>& settled) {
    std::vector<std::string> all = {DEVICECTL, "--root", root().string()};
    all.insert(all.end(), words.begin(), words.end());
    // The pointers lead into the strings of `all`, which must not change until the child is
    // spawned.
    std::vector<char*> argv;
    for (std::string& word : all) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, DEVICECTL, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    bool exited = false;
    PumpUntil([&] {
        // WNOHANG gives 0 while the child runs, so the loop is not blocked. Once reaped, the child
        // must not be waited for again, hence the test of `exited` first.
        exited = exited || waitpid(child, &status, WNOHANG) == child;
        return exited;
    });
    if (!exited) {
        kill(child, SIGKILL);
        // Reaps the killed child so that no zombie remains.
        waitpid(child, &status, 0);
        return -1;
    }
    EXPECT_TRUE(PumpUntil(settled)) << "the store's notifications did not arrive";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Index 2 reads bytes 8 to 11; a missing or too short file gives nullopt.
std::optional<std::int32_t> StoreHostTest::CounterFileWord(int index) const {
    std::ifstream file(device::FileSystemRoot() / "Program Files" / "Quorvel" / "counter.dat",
                       std::ios::binary);
    unsigned char bytes[4];
    file.seekg(index * 4);
    if (!file.read(reinterpret_cast<char*>(bytes), 4)) return std::nullopt;
    // Little-endian: 78 56 34 12 gives 0x12345678. The top byte is widened to unsigned first,
    // since shifting 0x80 or more by 24 would overflow an int.
    return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

namespace {

// Recipients as an address list of PR_EMAIL_ADDRESS_W and PR_RECIPIENT_TYPE rows.
LPADRLIST AddressList(std::vector<std::u16string>& addresses) {
    LPVOID memory = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(addresses.size())), &memory) != S_OK)
        return nullptr;
    auto* list = static_cast<LPADRLIST>(memory);
    list->cEntries = static_cast<ULONG>(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        LPVOID row = nullptr;
        // Each row is its own allocation because FreePadrlist frees the rows one by one, then the
        // list.
        MAPIAllocateBuffer(2 * sizeof(SPropValue), &row);
        auto* values = static_cast<LPSPropValue>(row);
        values[0].ulPropTag = PR_EMAIL_ADDRESS_W;
        // Not copied: the caller's strings must outlive the list.
        values[0].Value.lpszW = addresses[i].data();
        values[1].ulPropTag = PR_RECIPIENT_TYPE;
        values[1].Value.l = MAPI_TO;
        list->aEntries[i] = ADRENTRY{0, 2, values};
    }
    return list;
}

std::vector<std::uint8_t> EntryIdOf(IMessage* message) {
    SPropTagArray tags = {1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    std::vector<std::uint8_t> id;
    // A missing property gives a warning code instead of S_OK, so the id stays empty.
    if (message->GetProps(&tags, MAPI_UNICODE, &count, &values) == S_OK)
        id.assign(values[0].Value.bin.lpb, values[0].Value.bin.lpb + values[0].Value.bin.cb);
    MAPIFreeBuffer(values);
    return id;
}

}  // namespace

std::vector<std::uint8_t> StoreHostTest::ComposeWithAllColumns(
    const std::u16string& subject, const std::vector<std::u16string>& to) {
    IMAPIFolder* drafts = nullptr;
    if (!OpenFolder(storeSession.store, Drafts, &drafts)) return {};
    IMessage* message = nullptr;
    std::vector<std::uint8_t> id;
    if (drafts->CreateMessage(nullptr, 0, &message) == S_OK) {
        std::u16string text = subject;
        std::u16string sender = u"+15550100";
        SPropValue props[4] = {};
        props[0].ulPropTag = PR_SUBJECT_W;
        props[0].Value.lpszW = text.data();
        props[1].ulPropTag = PR_SENDER_EMAIL_ADDRESS_W;
        props[1].Value.lpszW = sender.data();
        props[2].ulPropTag = PR_MESSAGE_DELIVERY_TIME;
        // The low half comes first, making 0x01DC000000000000. Messages composed here share this
        // delivery time, so it cannot order them.
        props[2].Value.ft = FILETIME{0, 0x01DC0000};
        props[3].ulPropTag = PR_MESSAGE_FLAGS;
        props[3].Value.ul = MSGFLAG_READ;
        std::vector<std::u16string> addresses = to;
        LPADRLIST list = AddressList(addresses);
        // The entry id is read only after a successful save; a failed step leaves it empty.
        if (message->SetProps(4, props, nullptr) == S_OK &&
            message->ModifyRecipients(MODRECIP_ADD, list) == S_OK &&
            message->SaveChanges(0) == S_OK) {
            id = EntryIdOf(message);
        }
        FreePadrlist(list);
        message->Release();
    }
    drafts->Release();
    return id;
}

bool StoreHostTest::MoveMessage(const std::vector<std::uint8_t>& entryId, int fromSlot,
                                int toSlot) {
    IMAPIFolder* from = nullptr;
    IMAPIFolder* to = nullptr;
    bool moved = false;
    if (OpenFolder(storeSession.store, static_cast<FolderSlot>(fromSlot), &from) &&
        OpenFolder(storeSession.store, static_cast<FolderSlot>(toSlot), &to)) {
        // SBinary takes a non-const pointer, so the id is copied.
        std::vector<std::uint8_t> id = entryId;
        SBinary binary = {static_cast<ULONG>(id.size()), id.data()};
        ENTRYLIST list = {1, &binary};
        // MESSAGE_MOVE makes the copy a move. A partial completion is not S_OK and counts as not
        // moved.
        moved = from->CopyMessages(&list, nullptr, to, 0, nullptr, MESSAGE_MOVE) == S_OK;
    }
    if (to != nullptr) to->Release();
    if (from != nullptr) from->Release();
    return moved;
}
