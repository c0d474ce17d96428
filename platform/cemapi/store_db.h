// The message store database: one SQLite connection per thread, prepared statements with bound
// parameters, and write transactions that retry while another process holds the write lock.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "windef.h"

namespace cemapi {

// One prepared statement, reset and cleared when the Statement goes out of scope. Parameters
// are numbered from 1, columns from 0.
class Statement {
  public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::span<const std::uint8_t> bytes);
    Statement& BindText(int index, std::string_view text);
    Statement& BindNull(int index);

    // A bind that fails (a value above kMaxValueBytes, say) fails the statement: Step and Run
    // give false without running it.
    // True while a row is there; false at the end or on an error (see Failed()).
    bool Step();
    // Runs the statement to its end; true when it completed without error.
    bool Run();
    bool Failed() const { return failed_; }
    int LastCode() const { return lastCode_; }

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::vector<std::uint8_t> Bytes(int column) const;
    std::string Text(int column) const;

  private:
    Statement& Check(int code);

    sqlite3_stmt* stmt_;
    bool failed_ = false;
    int lastCode_ = SQLITE_OK;
};

// The largest value (text or binary) the store keeps, in bytes; a larger one fails its write
// with SQLITE_TOOBIG (MAPI_E_TOO_BIG).
constexpr std::size_t kMaxValueBytes = std::size_t{16} * 1024 * 1024;

class Database {
  public:
    explicit Database(const std::filesystem::path& file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool Ok() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }
    // A statement from this connection's cache; `sql` must be a string literal.
    Statement Prepare(const char* sql);
    std::int64_t LastInsertId() const;
    int Changes() const;

    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT, retrying while the database is busy.
    // `body` returns false to roll back. True when the transaction committed.
    bool Write(const std::function<bool(Database&)>& body);
    // Queues work to run once the current transaction has committed (dropped on rollback).
    void AfterCommit(std::function<void()> action);
    // Inside a write transaction: it changes the messages of folder `folderId` (their rows or
    // properties). Every such write says so: the commit then marks the folder's shared
    // counters, which tell the tables that read ahead when their rows may be out of date.
    void MarkFolderWritten(std::int64_t folderId);
    // A number that changes with every transaction this connection begins.
    std::uint64_t Transaction() const { return transaction_; }
    // A number of this connection, never given to another one of this process.
    std::uint64_t Serial() const { return serial_; }

  private:
    bool Exec(const char* sql);
    bool InitializeSchema();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
    std::vector<std::function<void()>> afterCommit_;
    std::vector<std::int64_t> foldersWritten_;  // by the running transaction
    std::uint64_t transaction_ = 0;
    std::uint64_t serial_;
    std::chrono::steady_clock::time_point busySince_;
    int checkpointDue_ =
        0;  // the log's size in pages at which to checkpoint next  // of the busy wait under way
};

// This thread's connection to the current device's store (device::StoreDatabasePath()),
// opened on first use and again whenever the device root changes. Null if it cannot be opened.
Database* Db();

// The first SQLite error of this thread's last write transaction (SQLITE_OK for none), and the
// platform's error code for it.
int LastStoreFailure();
HRESULT FailureResult();

// Closes this thread's connection (a thread that ends closes its own anyway).
void CloseDb();

}  // namespace cemapi
