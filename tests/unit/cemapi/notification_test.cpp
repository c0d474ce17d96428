// Change notifications (in this process, in another process, under concurrent writers) and
// the SMS transport.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "change_delivery.h"
#include "device/channel.h"
#include "device/message_store.h"
#include "stack_sink.h"
#include "store_fixture.h"

// POSIX leaves it to the program to declare this; Spawn reads it to hand the environment on to the
// peer.
extern char** environ;

namespace cemapi_test {
namespace {

constexpr ULONG kAllEvents =
    fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved;

// SizedSPropTagArray declares a separate struct with room for a fixed number of tags but the same
// layout, so its address has to be cast for GetProps.
LPSPropTagArray Tags(void* sized) {
    return reinterpret_cast<LPSPropTagArray>(sized);
}

// Writes a change as five fields with spaces between them: event, object type, entry, new parent,
// old parent. An empty id becomes "-", so the number of fields stays the same: a creation ends in
// "-" because it has no old parent. The lines the peer program writes are compared with these
// character for character, so the format must change in both places together.
std::string Line(ULONG event, const Bytes& entry, const Bytes& parent, const Bytes& oldParent) {
    auto hex = [](const Bytes& b) { return b.empty() ? std::string("-") : Hex(b); };
    std::ostringstream out;
    out << event << ' ' << MAPI_MESSAGE << ' ' << hex(entry) << ' ' << hex(parent) << ' '
        << hex(oldParent);
    return out.str();
}

// The object type in these lines is the constant that Line writes, not the one the sink received;
// a case that cares about it has to look at objType itself.
std::vector<std::string> Lines(const RecordingSink& sink) {
    std::vector<std::string> lines;
    for (const auto& s : sink.seen) lines.push_back(Line(s.event, s.entry, s.parent, s.oldParent));
    return lines;
}

// Adds what the cases below share: subscribing a sink to the store, and running a peer program on
// the same device root, with files as the way to learn that the peer is ready and what it saw.
class Notifications : public StoreTest {
  protected:
    // Passing no entry id subscribes to the whole store rather than to one folder or message. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    ULONG Advise(RecordingSink& sink, ULONG mask = kAllEvents) {
        ULONG connection = 0;
        EXPECT_EQ(store_->Advise(0, nullptr, mask, &sink, &connection), S_OK);
        EXPECT_NE(connection, 0u);
        return connection;
    }

    // Starts the peer program with this case's device root.
    pid_t Spawn(const std::vector<std::string>& args) {
        // The case's own root is put in first and an inherited DEVICE_ROOT is skipped, so the peer
        // finds exactly one value and cannot end up on another device root.
        std::vector<std::string> env{"DEVICE_ROOT=" + root().string()};
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("DEVICE_ROOT=", 0) != 0) env.emplace_back(*e);
        }
        // The array only borrows the characters of the arguments, which must stay alive until
        // posix_spawn returns. It has to end with a null pointer, as envp does.
        std::vector<char*> argv{const_cast<char*>(STORE_PEER)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Filled only once env is complete: adding a string later could move the others and leave
        // these pointers dangling.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, STORE_PEER, nullptr, nullptr, argv.data(), envp.data()), 0);
        return pid;
    }

    // Gives the exit status, or -1 if the process did not end by itself. The cases that kill a
    // peer expect that -1. Waiting also reaps the child, so each pid can be waited for once.
    static int Wait(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // Looks 1000 times with 10 ms between, so it gives up after about ten seconds instead of
    // hanging when the peer never gets ready.
    static bool AwaitFile(const std::filesystem::path& file) {
        for (int i = 0; i < 1000; ++i) {
            if (std::filesystem::exists(file)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A file that cannot be opened gives an empty list, so a peer that wrote nothing shows up as a
    // failed comparison.
    static std::vector<std::string> ReadLines(const std::filesystem::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(Notifications, ComeFromTheMessageLoopNeverInsideTheWritersCall) {
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"m");
    // Subscribed only after the message was made, so its creation is not among the events and the
    // move is the first one.
    ULONG connection = Advise(sink);
    ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID), S_OK);
    // The move has returned, but no message loop has run since, so the sink must not have been
    // called yet.
    EXPECT_TRUE(sink.seen.empty());
    ASSERT_TRUE(PumpUntil([&] { return !sink.seen.empty(); }));
    // PumpUntil stops at the first event. Pumping once more gives a wrongly repeated one the
    // chance to arrive before the count is checked.
    PumpPending();
    ASSERT_EQ(sink.seen.size(), 1u);
    const auto& seen = sink.seen[0];
    EXPECT_EQ(seen.event, fnevObjectMoved);
    EXPECT_EQ(seen.objType, MAPI_MESSAGE);
    EXPECT_EQ(seen.entry, id);
    EXPECT_EQ(seen.parent, FolderId(PR_IPM_WASTEBASKET_ENTRYID));
    EXPECT_EQ(seen.oldParent, FolderId(PR_CE_IPM_DRAFTS_ENTRYID));
    EXPECT_EQ(sink.batchSizes, std::vector<ULONG>{1});
    EXPECT_EQ(store_->Unadvise(connection), S_OK);
}

TEST_F(Notifications, EveryKindOfChangeInCommitOrder) {
    ULONG connection = Advise(sink);
    Bytes drafts = FolderId(PR_CE_IPM_DRAFTS_ENTRYID);
    Bytes inbox = FolderId(PR_CE_IPM_INBOX_ENTRYID);
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"first");
    IMessage* message = OpenMessage(id);
    // lpszW points to characters that are not const, so the text needs a buffer of its own, which
    // must last until SetProps has returned.
    std::u16string subject = u"second";
    SPropValue value{};
    value.ulPropTag = PR_SUBJECT_W;
    value.Value.lpszW = subject.data();
    ASSERT_EQ(message->SetProps(1, &value, nullptr), S_OK);
    ASSERT_EQ(message->SaveChanges(0), S_OK);
    // Clearing the read flag is a change of its own, apart from the saved subject; that is why two
    // equal Modified lines are expected.
    ASSERT_EQ(message->SetReadFlag(CLEAR_READ_FLAG), S_OK);
    message->Release();
    ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID), S_OK);
    IMAPIFolder* folder = OpenFolder(PR_CE_IPM_INBOX_ENTRYID);
    // Points into id without copying, so id must stay unchanged until DeleteMessages has returned.
    SBinary binary{static_cast<ULONG>(id.size()), id.data()};
    ENTRYLIST list{1, &binary};
    ASSERT_EQ(folder->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    folder->Release();

    // A move names the new folder first and the old one second. The deletion names the Inbox,
    // where the message lay last, and not the Drafts folder it was made in.
    std::vector<std::string> expected = {
        Line(fnevObjectCreated, id, drafts, {}), Line(fnevObjectModified, id, drafts, {}),
        Line(fnevObjectModified, id, drafts, {}), Line(fnevObjectMoved, id, inbox, drafts),
        Line(fnevObjectDeleted, id, inbox, {})};
    ASSERT_TRUE(PumpUntil([&] { return sink.seen.size() >= expected.size(); }));
    PumpPending();
    EXPECT_EQ(Lines(sink), expected);
    store_->Unadvise(connection);
}

TEST_F(Notifications, OnlyTheEventsOfTheMask) {
    ULONG moveConnection = Advise(sink, fnevObjectMoved);
    ULONG createConnection = Advise(second, fnevObjectCreated);
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"m");
    ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_CE_IPM_INBOX_ENTRYID), S_OK);
    // Waits for both sinks, since neither subscription promises to be served before the other; the
    // counts below then show that each got only its own kind of event.
    ASSERT_TRUE(PumpUntil([&] { return !sink.seen.empty() && !second.seen.empty(); }));
    PumpPending();
    ASSERT_EQ(sink.seen.size(), 1u);
    EXPECT_EQ(sink.seen[0].event, fnevObjectMoved);
    ASSERT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(second.seen[0].event, fnevObjectCreated);
    store_->Unadvise(moveConnection);
    store_->Unadvise(createConnection);
}

TEST_F(Notifications, TheStoreHoldsTheSinkUntilUnadvise) {
    ULONG connection = Advise(sink);
    // The sink counts one reference for itself, so anything above 1 is held by the store.
    EXPECT_GT(sink.refs, 1);
    EXPECT_EQ(store_->Unadvise(connection), S_OK);
    EXPECT_EQ(sink.refs, 1);
    // A connection number is used up by the first Unadvise; giving it again is reported and must
    // not release the sink a second time.
    EXPECT_EQ(store_->Unadvise(connection), MAPI_E_NOT_FOUND);
    MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"after");
    PumpPending();
    EXPECT_TRUE(sink.seen.empty());

    Advise(sink);  // left registered: released with the store
    store_->Release();
    // Cleared because the reference was given up just above, so nothing may use or release the
    // store through this pointer again.
    store_ = nullptr;
    EXPECT_EQ(sink.refs, 1);
}

// A sink that runs a nested message loop inside its first notification, as a modal dialog does.
class NestingSink final : public test_support::StackSink {
  public:
    // The entry is noted before the inner loop starts, so the order shows when each call began.
    // Only the first call pumps: it sees a size of 1, the calls nested in it see 2 and 3 and
    // return at once, which ends the inner loop. A delivery that marked a change as done only
    // after the sink returned would hand the first one out again inside that loop.
    ULONG OnNotify(ULONG, LPNOTIFICATION notifications) override {
        order.push_back(
            Hex(BytesOf(notifications[0].info.obj.cbEntryID, notifications[0].info.obj.lpEntryID)));
        if (order.size() == 1) {
            PumpUntil([this] { return order.size() >= 3; });
        }
        return 0;
    }
    std::vector<std::string> order;
};

TEST_F(Notifications, NestedLoopsDeliverEachChangeOnceInOrder) {
    static NestingSink nesting;  // outlives the store, whatever happens
    NestingSink& sink = nesting;
    sink.order.clear();  // a repeated run finds the last run's order
    ULONG connection = 0;
    ASSERT_EQ(store_->Advise(0, nullptr, fnevObjectCreated, &sink, &connection), S_OK);
    std::vector<std::string> made;
    // All three are made before any loop runs, so the other two are still waiting when the first
    // notification arrives.
    for (int i = 0; i < 3; ++i) made.push_back(Hex(MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"n")));
    ASSERT_TRUE(PumpUntil([&] { return sink.order.size() >= 3; }));
    PumpPending();
    EXPECT_EQ(sink.order, made);
    store_->Unadvise(connection);
}

TEST_F(Notifications, ALostSignalOnlyDelaysTheNotification) {
    ULONG connection = Advise(sink);
    // Swallow the next change signal, as the channel does when the writer is just ending.
    device::SetDatagramHandler(device::datagram::kStoreChanged, [](DWORD, auto) {});
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"m");
    PumpPending();
    EXPECT_TRUE(sink.seen.empty());
    // The usual handler is put back before the next ASSERT, which could leave the case early. The
    // signal for the message has already been swallowed and no further change is made, so the loop
    // has to find the change without a new signal.
    device::SetDatagramHandler(device::datagram::kStoreChanged,
                               [](DWORD, auto) { cemapi::DeliverPendingChanges(); });
    ASSERT_TRUE(PumpUntil([&] { return !sink.seen.empty(); }));
    PumpPending();
    ASSERT_EQ(sink.seen.size(), 1u);
    EXPECT_EQ(sink.seen[0].entry, id);
    store_->Unadvise(connection);
}

// More changes than this process's channel queue has room for, made before it looks: once it
// has handled the datagrams that found room, it has been told of every change, in order.
TEST_F(Notifications, ChangesWhoseSignalFoundTheQueueFullComeWithTheOthers) {
    ULONG connection = Advise(sink, fnevObjectCreated);
    std::vector<Bytes> made;
    for (int i = 0; i < 40; ++i) made.push_back(MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"m"));
    // Handles what is queued in one go, without waiting as PumpUntil would, so a later catch-up
    // cannot hide a change that was left out.
    device::DispatchPendingDatagrams();
    std::vector<Bytes> told;
    for (const auto& seen : sink.seen) told.push_back(seen.entry);
    EXPECT_EQ(told, made);
    store_->Unadvise(connection);
}

TEST_F(Notifications, SubscriberInAnotherProcessSeesTheWritersChangesExactly) {
    auto output = root() / "seen.txt";
    auto ready = root() / "ready";
    Bytes drafts = FolderId(PR_CE_IPM_DRAFTS_ENTRYID);
    Bytes outbox = FolderId(PR_IPM_OUTBOX_ENTRYID);
    Bytes sent = FolderId(PR_IPM_SENTMAIL_ENTRYID);
    Bytes deleted = FolderId(PR_IPM_WASTEBASKET_ENTRYID);
    // The peer is told to expect 6 changes: two creations, three moves and one deletion. The
    // number must be kept in step with the changes made below, as the case waits for the peer to
    // end.
    pid_t peer = Spawn({"subscribe", output.string(), ready.string(), "6"});
    // Changes made before the peer has subscribed would be missing from its output, so nothing is
    // written until the ready file is there.
    ASSERT_TRUE(AwaitFile(ready));

    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"to send", {u"+1"});
    ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID), S_OK);
    // The transport moves it on to Sent Items; wait for that in this process's store.
    ASSERT_TRUE(PumpUntil([&] { return EntriesOf(PR_IPM_SENTMAIL_ENTRYID).size() == 1; }));
    ASSERT_EQ(Move(id, PR_IPM_SENTMAIL_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID), S_OK);
    IMAPIFolder* folder = OpenFolder(PR_IPM_WASTEBASKET_ENTRYID);
    SBinary binary{static_cast<ULONG>(id.size()), id.data()};
    ENTRYLIST list{1, &binary};
    ASSERT_EQ(folder->DeleteMessages(&list, 0, nullptr, 0), S_OK);
    folder->Release();
    Bytes other = MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"later");

    // The output is read only after the peer has ended, when it is complete.
    ASSERT_EQ(Wait(peer), 0);
    EXPECT_EQ(
        ReadLines(output),
        (std::vector<std::string>{
            Line(fnevObjectCreated, id, drafts, {}), Line(fnevObjectMoved, id, outbox, drafts),
            Line(fnevObjectMoved, id, sent, outbox), Line(fnevObjectMoved, id, deleted, sent),
            Line(fnevObjectDeleted, id, deleted, {}),
            Line(fnevObjectCreated, other, FolderId(PR_CE_IPM_INBOX_ENTRYID), {})}));
}

TEST_F(Notifications, TwoWritersThousandMovesEachNoneLost) {
    constexpr int kMoves = 1000;
    auto output = root() / "seen.txt";
    auto ready = root() / "ready";
    // Each mover makes one message and moves it 1000 times, so the peer waits for 2 * (1000 + 1) =
    // 2002 changes.
    pid_t peer =
        Spawn({"subscribe", output.string(), ready.string(), std::to_string(2 * (kMoves + 1))});
    ASSERT_TRUE(AwaitFile(ready));
    pid_t firstMover = Spawn({"mover", std::to_string(kMoves)});
    pid_t secondMover = Spawn({"mover", std::to_string(kMoves)});
    EXPECT_EQ(Wait(firstMover), 0);
    EXPECT_EQ(Wait(secondMover), 0);
    ASSERT_EQ(Wait(peer), 0);

    std::string drafts = Hex(FolderId(PR_CE_IPM_DRAFTS_ENTRYID));
    std::string deleted = Hex(FolderId(PR_IPM_WASTEBASKET_ENTRYID));
    // The two writers may interleave in any way, so only the order within one message is fixed;
    // the lines are sorted by entry before they are checked.
    std::map<std::string, std::vector<std::string>> byMessage;
    auto lines = ReadLines(output);
    EXPECT_EQ(lines.size(), 2u * (kMoves + 1));
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string event, type, entry, rest;
        in >> event >> type >> entry;
        // Takes the remainder with its leading space, so event and rest join to "event parent
        // oldParent", without the type and the entry.
        std::getline(in, rest);
        byMessage[entry].push_back(event + rest);
    }
    ASSERT_EQ(byMessage.size(), 2u);
    for (const auto& [entry, events] : byMessage) {
        ASSERT_EQ(events.size(), kMoves + 1u) << entry;
        EXPECT_EQ(events[0], std::to_string(fnevObjectCreated) + " " + drafts + " -");
        for (int i = 0; i < kMoves; ++i) {
            // The mover goes to and fro: move 0 leads from Drafts to Deleted Items, move 1 back
            // again, and so on. The creation stands at index 0, so move i is found at i + 1.
            bool out = i % 2 == 0;
            std::string expected = std::to_string(fnevObjectMoved) + " " +
                                   (out ? deleted + " " + drafts : drafts + " " + deleted);
            ASSERT_EQ(events[i + 1], expected) << "move " << i << " of " << entry;
        }
    }
}

TEST_F(Notifications, WriterKilledMidRunLosesNothingCommittedAndCorruptsNothing) {
    ULONG connection = Advise(sink);
    // Given far more moves than it can make before 200 changes have been seen, so that the kill
    // hits it while it is writing.
    pid_t mover = Spawn({"mover", "1000000"});
    ASSERT_TRUE(PumpUntil([&] { return sink.seen.size() >= 200; }));
    ASSERT_EQ(kill(mover, SIGKILL), 0);
    EXPECT_EQ(Wait(mover), -1);
    // Changes are delivered in commit order: once this one arrives, every change the mover
    // committed has arrived before it.
    Bytes marker = MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"marker");
    ASSERT_TRUE(PumpUntil([&] { return !sink.seen.empty() && sink.seen.back().entry == marker; }));
    // At least the creation, one move and the marker.
    ASSERT_GE(sink.seen.size(), 3u);
    EXPECT_EQ(sink.seen.front().event, fnevObjectCreated);
    Bytes moved = sink.seen.front().entry;
    // Everything but the creation at the front and the marker at the back is a move.
    std::size_t moves = sink.seen.size() - 2;
    for (std::size_t i = 1; i <= moves; ++i) {
        ASSERT_EQ(sink.seen[i].event, fnevObjectMoved) << i;
        ASSERT_EQ(sink.seen[i].entry, moved) << i;
    }
    // The message lies where its last committed move put it, and nowhere else.
    ULONG lastFolder = moves % 2 == 1 ? PR_IPM_WASTEBASKET_ENTRYID : PR_CE_IPM_DRAFTS_ENTRYID;
    // The number of moves seen tells where the message must be. With 203 changes there are 201
    // moves, an odd number, so it lies in Deleted Items and Drafts is empty; with 202 it would be
    // the other way round.
    ULONG otherFolder = moves % 2 == 1 ? PR_CE_IPM_DRAFTS_ENTRYID : PR_IPM_WASTEBASKET_ENTRYID;
    EXPECT_EQ(EntriesOf(lastFolder), std::vector<Bytes>{moved});
    EXPECT_TRUE(EntriesOf(otherFolder).empty());
    sqlite3* db = nullptr;
    // Opened past the store's own code, so that SQLite itself judges the file. The integrity check
    // answers with the single word "ok" if it finds no damage.
    ASSERT_EQ(sqlite3_open((root() / "store.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
    store_->Unadvise(connection);
}

// A subscriber killed after it was told of a change and before it read it: the writers find it
// gone and keep no log for it.
TEST_F(Notifications, ADeadSubscriberIsForgottenAndTheLogKeptShort) {
    constexpr int kMoves = 400;
    auto ready = root() / "ready";
    // Asks for so many changes that the peer does not end by itself before it is killed.
    pid_t peer = Spawn({"subscribe", (root() / "seen.txt").string(), ready.string(), "1000000"});
    ASSERT_TRUE(AwaitFile(ready));
    ASSERT_EQ(kill(peer, SIGSTOP), 0);  // told, but never reading
    MakeMessage(PR_CE_IPM_INBOX_ENTRYID, u"told");
    ASSERT_EQ(kill(peer, SIGKILL), 0);
    // Reaps the peer before the mover starts, so that its pid does not linger as that of a zombie
    // process.
    EXPECT_EQ(Wait(peer), -1);
    // One creation and 400 moves make 401 changes, enough to pass the pruning interval of 64
    // several times.
    EXPECT_EQ(Wait(Spawn({"mover", std::to_string(kMoves)})), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root() / "store.db").c_str(), &db), SQLITE_OK);
    // Stays at -1 if the query cannot be run, so a missing table is not taken for an empty one
    // where 0 is expected. Finalizing is done in either case, as SQLite accepts a null statement.
    auto count = [db](const char* sql) {
        sqlite3_stmt* query = nullptr;
        std::int64_t n = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            n = sqlite3_column_int64(query, 0);
        }
        sqlite3_finalize(query);
        return n;
    };
    // This case subscribes no sink of its own, so the dead peer's subscription is the one that
    // could be left.
    EXPECT_EQ(count("SELECT COUNT(*) FROM subscriptions"), 0);
    // Pruned every 64 changes: far fewer rows than the mover's changes.
    EXPECT_LE(count("SELECT COUNT(*) FROM notifications"), 64);
    sqlite3_close(db);
}

using Transport = Notifications;

TEST_F(Transport, SentMessageMovesOnToSentItemsWithADeliveryTime) {
    ULONG connection = Advise(sink, fnevObjectMoved);
    Bytes id = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"hello", {u"+1"});
    ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID), S_OK);
    // Two moves are awaited although the case makes only one: the second, from Outbox to Sent
    // Items, is the transport's.
    ASSERT_TRUE(PumpUntil([&] { return sink.seen.size() >= 2; }));
    EXPECT_EQ(Lines(sink),
              (std::vector<std::string>{Line(fnevObjectMoved, id, FolderId(PR_IPM_OUTBOX_ENTRYID),
                                             FolderId(PR_CE_IPM_DRAFTS_ENTRYID)),
                                        Line(fnevObjectMoved, id, FolderId(PR_IPM_SENTMAIL_ENTRYID),
                                             FolderId(PR_IPM_OUTBOX_ENTRYID))}));
    IMessage* message = OpenMessage(id);
    ASSERT_NE(message, nullptr);
    // The values come back in the order of the tags, so values[0] is the delivery time and
    // values[1] the flags.
    SizedSPropTagArray(2, tags) = {2, {PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    ASSERT_EQ(message->GetProps(Tags(&tags), MAPI_UNICODE, &count, &values), S_OK);
    EXPECT_NE(values[0].Value.ft.dwHighDateTime, 0u);
    EXPECT_EQ(values[1].Value.ul & MSGFLAG_UNSENT, 0u);
    // GetProps allocated the array, and the caller has to give it back with MAPIFreeBuffer.
    MAPIFreeBuffer(values);
    message->Release();
    store_->Unadvise(connection);
}

TEST_F(Transport, FailedSendGoesBackToDraftsOnlyAsOftenAsTold) {
    ASSERT_TRUE(device::SetSmsFailNext(1, nullptr));
    Bytes first = MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"fails");
    ASSERT_EQ(Move(first, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID), S_OK);
    // An empty Outbox means the transport is done with the message whichever way it went; waiting
    // for Sent Items would never end here.
    ASSERT_TRUE(PumpUntil([&] { return EntriesOf(PR_IPM_OUTBOX_ENTRYID).empty(); }));
    EXPECT_EQ(EntriesOf(PR_CE_IPM_DRAFTS_ENTRYID), std::vector<Bytes>{first});
    // The failure used up the count, so the same message goes through when it is moved to the
    // Outbox again.
    EXPECT_EQ(device::SmsFailNext(), 0);
    ASSERT_EQ(Move(first, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return EntriesOf(PR_IPM_OUTBOX_ENTRYID).empty(); }));
    EXPECT_EQ(EntriesOf(PR_IPM_SENTMAIL_ENTRYID), std::vector<Bytes>{first});
}

// More sends than the worker completes in one transaction: each is completed once, in the order
// they were queued, the failures taken by the first.
TEST_F(Transport, ABurstOfSendsIsCompletedOnceEachInQueueOrder) {
    constexpr int kSends = 40;
    constexpr int kFailing = 3;
    ULONG connection = Advise(sink, fnevObjectMoved);
    std::vector<Bytes> ids;
    for (int i = 0; i < kSends; ++i) ids.push_back(MakeMessage(PR_CE_IPM_DRAFTS_ENTRYID, u"burst"));
    ASSERT_TRUE(device::SetSmsFailNext(kFailing, nullptr));
    for (const Bytes& id : ids) {
        ASSERT_EQ(Move(id, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID), S_OK);
    }
    // A failed send is also moved twice, to the Outbox and back to Drafts, so all 40 give two
    // events each, 80 together.
    ASSERT_TRUE(PumpUntil([&] { return sink.seen.size() >= 2 * kSends; }));
    // Lets a send that was completed twice show itself as an event beyond the 80.
    PumpPending();
    EXPECT_EQ(sink.seen.size(), 2u * kSends);
    EXPECT_TRUE(EntriesOf(PR_IPM_OUTBOX_ENTRYID).empty());
    // The first three queued take the three failures and the other 37 are sent. Comparing whole
    // lists checks the order too, not just which messages are in each folder.
    EXPECT_EQ(EntriesOf(PR_CE_IPM_DRAFTS_ENTRYID),
              std::vector<Bytes>(ids.begin(), ids.begin() + kFailing));
    EXPECT_EQ(EntriesOf(PR_IPM_SENTMAIL_ENTRYID),
              std::vector<Bytes>(ids.begin() + kFailing, ids.end()));
    EXPECT_EQ(device::SmsFailNext(), 0);
    store_->Unadvise(connection);
}

TEST_F(Transport, SendOfAProcessThatLeftAtOnceIsCompletedByAnother) {
    // The peer has already ended when the wait below begins, so whatever it left in the Outbox has
    // to be completed without it.
    ASSERT_EQ(Wait(Spawn({"send"})), 0);
    ASSERT_TRUE(PumpUntil([&] { return EntriesOf(PR_IPM_SENTMAIL_ENTRYID).size() == 1; }));
    EXPECT_TRUE(EntriesOf(PR_IPM_OUTBOX_ENTRYID).empty());
}

}  // namespace
}  // namespace cemapi_test
