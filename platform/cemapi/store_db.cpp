// The message store database: connection set-up (WAL, busy timeout), the schema and the first
// stores and folders of a device, the statement cache and write transactions with retries.
#include "store_db.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "device/process_reset.h"
#include "device/profile.h"
#include "device/root.h"
#include "device/shared_counters.h"
#include "folder_roles.h"
#include "mapicode.h"

namespace cemapi {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kBeginAttempts = 200;
constexpr int kYieldingRetries = 32;
constexpr auto kLongestBusySleep = std::chrono::microseconds(500);

// While another connection holds the lock: yield first (the holder is usually done within
// microseconds), then sleep in short steps, for at most kBusyTimeoutMs in all. SQLite's own
// handler sleeps a whole millisecond at the first collision.
int ShortBusyWait(void* start, int retries) {
    auto* began = static_cast<std::chrono::steady_clock::time_point*>(start);
    auto now = std::chrono::steady_clock::now();
    if (retries == 0) *began = now;
    if (now - *began > std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
    if (retries < kYieldingRetries) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::min<std::chrono::microseconds>(
            std::chrono::microseconds(20) * (retries - kYieldingRetries + 1), kLongestBusySleep));
    }
    return 1;
}

// A passive checkpoint once the log holds kCheckpointFrames pages, as SQLite's own automatic
// checkpoint does; but while readers keep it from copying the whole log back (so that the log
// is never started afresh), not again at every commit: only after another kCheckpointStep.
constexpr int kCheckpointFrames = 1000;
constexpr int kCheckpointStep = 1000;

int CheckpointNowAndThen(void* next, sqlite3* db, const char* name, int frames) {
    int& due = *static_cast<int*>(next);
    if (frames < kCheckpointFrames) due = kCheckpointFrames;
    if (frames < due) return SQLITE_OK;
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    due = frames + kCheckpointStep;
    return SQLITE_OK;
}

// The tables; then (once the columns an older store lacks are added) the indexes and triggers.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS stores(id INTEGER PRIMARY KEY, position INTEGER NOT NULL,"
    " name BLOB NOT NULL)",
    // `message_count`: the folder's rows in messages, kept by the triggers below.
    "CREATE TABLE IF NOT EXISTS folders(id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL,"
    " role INTEGER NOT NULL, name BLOB NOT NULL, message_count INTEGER NOT NULL DEFAULT 0)",
    // `flags` mirrors the message's PR_MESSAGE_FLAGS row of props (NULL without one), kept by
    // the triggers below, so that a walk of a folder's flags reads one index and nothing else.
    "CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " folder_id INTEGER NOT NULL, flags INTEGER)",
    "CREATE TABLE IF NOT EXISTS props(message_id INTEGER NOT NULL, tag INTEGER NOT NULL,"
    " ival INTEGER, bval BLOB, PRIMARY KEY(message_id, tag)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS recipients(message_id INTEGER NOT NULL, row INTEGER NOT NULL,"
    " tag INTEGER NOT NULL, ival INTEGER, bval BLOB, PRIMARY KEY(message_id, row, tag))"
    " WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS notifications(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " store_id INTEGER NOT NULL, event INTEGER NOT NULL, obj_type INTEGER NOT NULL,"
    " entry_id BLOB, parent_id BLOB, old_parent_id BLOB)",
    "CREATE TABLE IF NOT EXISTS subscriptions(pid INTEGER NOT NULL, stamp INTEGER NOT NULL,"
    " cursor INTEGER NOT NULL, signaled INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(pid, stamp))",
    "CREATE TABLE IF NOT EXISTS sends(message_id INTEGER PRIMARY KEY, due_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
};

// 235339779 is PR_MESSAGE_FLAGS.
const char* const kIndexesAndTriggers[] = {
    "CREATE INDEX IF NOT EXISTS messages_by_folder_flags ON messages(folder_id, id, flags)",
    "CREATE TRIGGER IF NOT EXISTS message_flags_added AFTER INSERT ON props"
    " WHEN NEW.tag = 235339779 BEGIN"
    " UPDATE messages SET flags = NEW.ival WHERE id = NEW.message_id; END",
    "CREATE TRIGGER IF NOT EXISTS message_flags_changed AFTER UPDATE ON props"
    " WHEN NEW.tag = 235339779 OR OLD.tag = 235339779 BEGIN"
    " UPDATE messages SET flags = (SELECT ival FROM props WHERE message_id = messages.id"
    " AND tag = 235339779) WHERE id IN (OLD.message_id, NEW.message_id); END",
    "CREATE TRIGGER IF NOT EXISTS message_flags_removed AFTER DELETE ON props"
    " WHEN OLD.tag = 235339779 BEGIN"
    " UPDATE messages SET flags = NULL WHERE id = OLD.message_id; END",
    "CREATE TRIGGER IF NOT EXISTS folder_count_added AFTER INSERT ON messages BEGIN"
    " UPDATE folders SET message_count = message_count + 1 WHERE id = NEW.folder_id; END",
    "CREATE TRIGGER IF NOT EXISTS folder_count_removed AFTER DELETE ON messages BEGIN"
    " UPDATE folders SET message_count = message_count - 1 WHERE id = OLD.folder_id; END",
    "CREATE TRIGGER IF NOT EXISTS folder_count_moved AFTER UPDATE OF folder_id ON messages"
    " WHEN OLD.folder_id != NEW.folder_id BEGIN"
    " UPDATE folders SET message_count = message_count - 1 WHERE id = OLD.folder_id;"
    " UPDATE folders SET message_count = message_count + 1 WHERE id = NEW.folder_id; END",
};

bool HasColumn(Database& db, const char* query) {
    Statement has = db.Prepare(query);
    return has.Step() && has.Int(0) > 0;
}

// A store made before messages carried their flags and folders their counts: the columns
// added and filled in. (Each check's statement is reset before ALTER, which needs none running.)
bool AddDerivedColumns(Database& db) {
    bool flagsThere =
        HasColumn(db, "SELECT COUNT(*) FROM pragma_table_info('messages') WHERE name = 'flags'");
    if (!flagsThere && !(db.Prepare("ALTER TABLE messages ADD COLUMN flags INTEGER").Run() &&
                         db.Prepare("UPDATE messages SET flags = (SELECT ival FROM props"
                                    " WHERE message_id = messages.id AND tag = 235339779)")
                             .Run())) {
        return false;
    }
    bool countThere = HasColumn(
        db, "SELECT COUNT(*) FROM pragma_table_info('folders') WHERE name = 'message_count'");
    return countThere ||
           (db.Prepare("ALTER TABLE folders ADD COLUMN message_count INTEGER NOT NULL DEFAULT 0")
                .Run() &&
            db.Prepare("UPDATE folders SET message_count ="
                       " (SELECT COUNT(*) FROM messages WHERE folder_id = folders.id)")
                .Run());
}

std::span<const std::uint8_t> Utf16Bytes(std::u16string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * sizeof(char16_t)};
}

// The stores of the profile, in order; the SMS store is added at the end if the list lacks it.
std::vector<std::u16string> ProfileStores() {
    const device::Profile& profile = device::CurrentProfile();
    std::vector<std::u16string> names = profile.stores;
    bool hasSms = false;
    for (const auto& name : names) hasSms = hasSms || name == profile.smsStore;
    if (!hasSms) names.push_back(profile.smsStore.empty() ? u"SMS" : profile.smsStore);
    return names;
}

bool CreateStores(Database& db) {
    Statement count = db.Prepare("SELECT COUNT(*) FROM stores");
    if (!count.Step() || count.Int(0) > 0) return !count.Failed();
    std::int64_t position = 0;
    for (const auto& name : ProfileStores()) {
        if (!db.Prepare("INSERT INTO stores(position, name) VALUES(?, ?)")
                 .Bind(1, position++)
                 .Bind(2, Utf16Bytes(name))
                 .Run()) {
            return false;
        }
        std::int64_t storeId = db.LastInsertId();
        for (int role = 0; role < kFolderRoleCount; ++role) {
            if (!db.Prepare("INSERT INTO folders(store_id, role, name) VALUES(?, ?, ?)")
                     .Bind(1, storeId)
                     .Bind(2, role)
                     .Bind(3, Utf16Bytes(FolderRoleName(role)))
                     .Run()) {
                return false;
            }
        }
    }
    return true;
}

// Marks a commit that changes the folder's messages as under way in the device's shared
// counters (readers that cache rows look at them), holding the write lock: no other writer is
// between its marks now, so a mark left open by a writer that died before its end mark is
// closed first. The end mark to store.
std::uint64_t MarkFolderWriteBegun(std::int64_t folderId) {
    const device::SharedCounter begunCounter = device::FolderWritesBegun(folderId);
    std::uint64_t begun = device::ReadCounter(begunCounter);
    device::StoreCounter(device::FolderWritesEnded(folderId), begun);
    device::StoreCounter(begunCounter, begun + 1);
    return begun + 1;
}

struct FolderMark {
    std::int64_t folderId;
    std::uint64_t mark;
};

// Folders whose counters are one pair are marked once.
std::vector<FolderMark> MarkFolderWritesBegun(const std::vector<std::int64_t>& folders) {
    std::vector<FolderMark> marks;
    for (std::int64_t folderId : folders) {
        const device::SharedCounter begun = device::FolderWritesBegun(folderId);
        bool marked = std::any_of(marks.begin(), marks.end(), [begun](const FolderMark& m) {
            return device::FolderWritesBegun(m.folderId) == begun;
        });
        if (!marked) marks.push_back({folderId, MarkFolderWriteBegun(folderId)});
    }
    return marks;
}

void MarkFolderWritesEnded(const std::vector<FolderMark>& marks) {
    for (const FolderMark& m : marks) {
        device::StoreCounter(device::FolderWritesEnded(m.folderId), m.mark);
    }
}

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

// The first SQLite error of this thread's running (or last) write transaction.
thread_local int lastFailure = SQLITE_OK;

void NoteFailure(int code) {
    if (lastFailure == SQLITE_OK && code != SQLITE_OK) lastFailure = code;
}

struct ThreadConnection {
    std::unique_ptr<Database> db;
    pid_t owner = 0;          // the process that opened it; a forked child must not use it
    unsigned generation = 0;  // device::ResetGeneration() when it was opened
};
thread_local ThreadConnection connection;

}  // namespace

Statement::~Statement() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Statement& Statement::Check(int code) {
    if (code != SQLITE_OK && !failed_) {
        failed_ = true;
        lastCode_ = code;
        NoteFailure(code);
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (stmt_ == nullptr) return Check(SQLITE_MISUSE);
    return Check(sqlite3_bind_int64(stmt_, index, value));
}

Statement& Statement::Bind(int index, std::span<const std::uint8_t> bytes) {
    if (stmt_ == nullptr) return Check(SQLITE_MISUSE);
    // A zero-length blob must stay a blob, not NULL: give SQLite a valid pointer.
    static const std::uint8_t kEmpty = 0;
    const void* data = bytes.empty() ? &kEmpty : bytes.data();
    return Check(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT));
}

Statement& Statement::BindText(int index, std::string_view text) {
    if (stmt_ == nullptr) return Check(SQLITE_MISUSE);
    return Check(
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::BindNull(int index) {
    if (stmt_ == nullptr) return Check(SQLITE_MISUSE);
    return Check(sqlite3_bind_null(stmt_, index));
}

bool Statement::Step() {
    if (stmt_ == nullptr || failed_) {
        Check(SQLITE_MISUSE);
        return false;
    }
    lastCode_ = sqlite3_step(stmt_);
    if (lastCode_ == SQLITE_ROW) return true;
    if (lastCode_ != SQLITE_DONE) failed_ = true;
    if (failed_) NoteFailure(lastCode_);
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return !failed_;
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::vector<std::uint8_t> Statement::Bytes(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return {data, data + size};
}

std::string Statement::Text(int column) const {
    const auto* data = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

Database::Database(const std::filesystem::path& file) : file_(file), serial_(NextSerial()) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    db_ = db;
    sqlite3_busy_handler(db_, ShortBusyWait, &busySince_);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxValueBytes));
    sqlite3_wal_hook(db_, CheckpointNowAndThen, &checkpointDue_);
    bool ready =
        Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") && InitializeSchema();
    if (!ready) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Database::~Database() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_ != nullptr) sqlite3_close(db_);
}

bool Database::Exec(const char* sql) {
    for (int attempt = 0; attempt < kBeginAttempts; ++attempt) {
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt % 10));
    }
    return false;
}

// True when every table and index of the schema is there and the stores have been made: then
// set-up needs no write (and so never waits for another process's write transaction).
bool SchemaIsComplete(Database& db) {
    Statement objects = db.Prepare(
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('stores', 'folders', 'messages',"
        " 'messages_by_folder_flags', 'message_flags_added', 'message_flags_changed',"
        " 'message_flags_removed', 'folder_count_added', 'folder_count_removed',"
        " 'folder_count_moved', 'props', 'recipients', 'notifications', 'subscriptions',"
        " 'sends', 'settings')");
    if (!objects.Step() || objects.Int(0) != 16) return false;
    Statement stores = db.Prepare("SELECT EXISTS (SELECT 1 FROM stores)");
    return stores.Step() && stores.Int(0) == 1;
}

bool Database::InitializeSchema() {
    if (SchemaIsComplete(*this)) return true;
    return Write([](Database& db) {
        for (const char* sql : kTables) {
            if (!db.Exec(sql)) return false;
        }
        if (!AddDerivedColumns(db)) return false;
        for (const char* sql : kIndexesAndTriggers) {
            if (!db.Exec(sql)) return false;
        }
        return CreateStores(db);
    });
}

Statement Database::Prepare(const char* sql) {
    auto found = cache_.find(sql);
    if (found != cache_.end()) return Statement(found->second);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Statement(nullptr);
    }
    cache_.emplace(sql, stmt);
    return Statement(stmt);
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::Changes() const {
    return sqlite3_changes(db_);
}

void Database::AfterCommit(std::function<void()> action) {
    afterCommit_.push_back(std::move(action));
}

void Database::MarkFolderWritten(std::int64_t folderId) {
    if (std::find(foldersWritten_.begin(), foldersWritten_.end(), folderId) ==
        foldersWritten_.end()) {
        foldersWritten_.push_back(folderId);
    }
}

bool Database::Write(const std::function<bool(Database&)>& body) {
    if (db_ == nullptr) return false;
    if (sqlite3_get_autocommit(db_) == 0) return body(*this);  // already inside a transaction
    if (!Exec("BEGIN IMMEDIATE")) return false;
    ++transaction_;
    lastFailure = SQLITE_OK;
    foldersWritten_.clear();
    bool committed = body(*this);
    if (committed) {
        std::vector<FolderMark> marks = MarkFolderWritesBegun(foldersWritten_);
        committed = Exec("COMMIT");
        if (!committed) {
            NoteFailure(sqlite3_errcode(db_));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        MarkFolderWritesEnded(marks);
    } else {
        NoteFailure(sqlite3_errcode(db_));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!committed) {
        afterCommit_.clear();
        return false;
    }
    std::vector<std::function<void()>> actions;
    actions.swap(afterCommit_);
    for (auto& action : actions) action();
    return true;
}

Database* Db() {
    if (connection.db && connection.generation == device::ResetGeneration()) {
        return connection.db.get();
    }
    if (connection.db && connection.owner != ::getpid()) {
        // Inherited through fork: SQLite connections must not cross into a child, not even to
        // be closed, so it is left alone and a new one is opened.
        static auto* inherited = new std::vector<Database*>;  // kept, never closed
        inherited->push_back(connection.db.release());
    }
    connection.owner = ::getpid();
    connection.generation = device::ResetGeneration();
    connection.db.reset();
    connection.db = std::make_unique<Database>(device::StoreDatabasePath());
    if (!connection.db->Ok()) {
        connection.db.reset();
        return nullptr;
    }
    return connection.db.get();
}

int LastStoreFailure() {
    return lastFailure;
}

HRESULT FailureResult() {
    switch (lastFailure) {
        case SQLITE_TOOBIG:
            return MAPI_E_TOO_BIG;
        case SQLITE_NOMEM:
            return MAPI_E_NOT_ENOUGH_MEMORY;
        default:
            return MAPI_E_CALL_FAILED;
    }
}

void CloseDb() {
    connection.db.reset();
}

}  // namespace cemapi
