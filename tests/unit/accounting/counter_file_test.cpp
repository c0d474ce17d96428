// counter.dat on real files in a device root: byte layout, first start, the tail of a longer
// file, signs, retries on a held file, a save that is killed, and the repair of damaged files.
#include "accounting/counter_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "accounting/billing_period.h"
#include "accounting/send_ledger.h"
#include "accounting_fixture.h"
#include "platform_call_log.h"

namespace {

class CounterFileTest : public AccountingTest {
  protected:
    void SetUp() override {
        AccountingTest::SetUp();
        // The log is cleared after the base set-up, so platform calls made there do not enter the
        // counts of a test.
        CallLog() = PlatformCallLog{};
    }
};

// Spelled out by hand rather than through SetDefaults, so the file tests do not rest on the code
// they check. Fields not named here are zero.
CounterRecord Defaults(const SYSTEMTIME& today) {
    CounterRecord record{};
    record.year = today.wYear;
    record.month = today.wMonth;
    record.day = today.wDay;
    record.billingDay = 1;
    record.monthlyAllowance = 500;
    return record;
}

// The file is 40 little-endian 32-bit words: three for the date, 31 day totals from offset 12, and
// six more from offset 136. The year 2007 is 0x07D7 and so starts with D7 07. Day 31 has index 30
// and sits at 12 + 30 * 4 = 132.
TEST_F(CounterFileTest, WritesTheKnownBytes) {
    CounterRecord record = RecordOn(2007, 3, 15, 31);
    // A negative total shows two's complement on disk: -2 becomes FE FF FF FF.
    record.dayTotals[30] = -2;
    // Four different bytes make a wrong byte order visible; the last word has to come out as 04 03
    // 02 01.
    record.monthlyAllowance = 0x01020304;
    ASSERT_TRUE(WriteCounterFile(counterPath, &record, 5));
    const auto bytes = CounterBytes();
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 160u);
    const std::vector<uint8_t> head(bytes->begin(), bytes->begin() + 16);
    EXPECT_EQ(head,
              (std::vector<uint8_t>{0xD7, 0x07, 0, 0, 3, 0, 0, 0, 15, 0, 0, 0, 100, 0, 0, 0}));
    const std::vector<uint8_t> day31(bytes->begin() + 132, bytes->begin() + 136);
    EXPECT_EQ(day31, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    const std::vector<uint8_t> tail(bytes->begin() + 136, bytes->end());
    EXPECT_EQ(tail,
              (std::vector<uint8_t>{0xD2, 0x04, 0, 0, 0x09, 0x03, 0, 0, 0xCD, 0x81, 0x01, 0,
                                    42,   0,    0, 0, 31,   0,    0, 0, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(*bytes, LittleEndianBytes(record));
}

TEST_F(CounterFileTest, FirstStartDefaultsAndCreatesA160ByteFile) {
    // The last millisecond of a leap day: the defaults take the date as it stands, without
    // rounding to 1 March.
    SetClock(At(2008, 2, 29, 23, 59, 59, 999));
    LoadCounter();
    const CounterRecord expected = Defaults(At(2008, 2, 29));
    EXPECT_TRUE(SameRecord(counterRecord, expected));
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(expected));
    EXPECT_TRUE(CallLog().sleeps.empty()) << "a missing file is not retried";
}

void ExpectOpen(const CreateFileCall& call, DWORD access, DWORD disposition) {
    EXPECT_EQ(call.path, std::u16string(counterPath));
    EXPECT_EQ(call.access, access);
    // A share mode of zero means no other handle may be opened while this one is, so a reader
    // cannot meet a half-finished write.
    EXPECT_EQ(call.shareMode, 0u);
    EXPECT_FALSE(call.securityAttributes);
    EXPECT_EQ(call.disposition, disposition);
    EXPECT_EQ(call.flags, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(call.templateFile);
}

// Unshared opens, and each save one WriteFile of the whole record; the first one writes it
// aside and moves it into place.
TEST_F(CounterFileTest, OpensWithoutSharingAndWritesOnce) {
    LoadCounter();
    // The three opens are the failed read, the failed attempt to write in place, and the creation
    // of the file aside. OPEN_EXISTING never creates a file, which is how the save learns that it
    // must take the longer route.
    ASSERT_EQ(CallLog().opens.size(), 3u);
    ExpectOpen(CallLog().opens[0], GENERIC_READ, OPEN_EXISTING);
    ExpectOpen(CallLog().opens[1], GENERIC_WRITE, OPEN_EXISTING);
    EXPECT_EQ(CallLog().opens[2].path, std::u16string(counterPath) + u".new");
    EXPECT_EQ(CallLog().opens[2].disposition, static_cast<DWORD>(CREATE_ALWAYS));
    EXPECT_EQ(CallLog().writes, std::vector<DWORD>{160});
    EXPECT_EQ(CallLog().moves, std::vector<std::u16string>{counterPath});
    // Cleared so that the second load is counted on its own.
    CallLog() = PlatformCallLog{};
    LoadCounter();
    ASSERT_EQ(CallLog().opens.size(), 1u);
    ExpectOpen(CallLog().opens[0], GENERIC_READ, OPEN_EXISTING);
    EXPECT_TRUE(CallLog().writes.empty()) << "a file that was read is not written back";
    ResetCounter();
    ASSERT_EQ(CallLog().opens.size(), 2u);
    // The log was not cleared after the load, so the save's open is the second entry.
    // OPEN_EXISTING does not truncate, so the file keeps its length throughout the write.
    ExpectOpen(CallLog().opens[1], GENERIC_WRITE, OPEN_EXISTING);
    EXPECT_EQ(CallLog().writes, std::vector<DWORD>{160});
    EXPECT_TRUE(CallLog().moves.empty()) << "an existing file is written in place";
}

// Wherever a process dies during a save, counter.dat is missing or holds a whole record: its
// size is sampled before and after every platform call of the save.
TEST_F(CounterFileTest, FileIsNeverShorterThanARecord) {
    const CounterRecord record = RecordOn(2007, 3, 15, 10);
    std::vector<long> sizes;
    // The callback records the file's size around each platform call, with -1 for a missing file.
    // The first save covers creation and the second an overwrite in place.
    CallLog().around = [&] {
        const auto bytes = CounterBytes();
        sizes.push_back(bytes ? static_cast<long>(bytes->size()) : -1);
    };
    RemoveCounterFile();
    ASSERT_TRUE(WriteCounterFile(counterPath, &record, 5));
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(record));
    ASSERT_TRUE(WriteCounterFile(counterPath, &record, 5));
    // The callback refers to locals of this test, so it must be removed before they go out of
    // scope.
    CallLog().around = nullptr;
    // Without any samples the loop below would pass without having checked anything.
    ASSERT_FALSE(sizes.empty());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_TRUE(sizes[i] == -1 || sizes[i] == 160) << "sample " << i << ": " << sizes[i];
    }
}

// A stale file aside (a creation that was killed) and a file another writer created meanwhile.
TEST_F(CounterFileTest, CreationCopesWithLeftoversAndRivals) {
    const CounterRecord record = RecordOn(2007, 3, 15, 10);
    const std::u16string aside = std::u16string(counterPath) + u".new";
    // Leaves four bytes under the name the save uses for its file aside. CREATE_ALWAYS in the save
    // truncates them, so the leftover neither blocks the creation nor ends up in the record.
    HANDLE stale = CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(stale, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(stale, "junk", 4, &written, nullptr);
    // The handle was opened without sharing; left open, it would keep the save from opening the
    // file aside.
    CloseHandle(stale);
    ASSERT_TRUE(WriteCounterFile(counterPath, &record, 5));
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(record));
    // The move renames the file aside, so nothing is left under that name.
    EXPECT_EQ(GetFileAttributesW(aside.c_str()), INVALID_FILE_ATTRIBUTES);

    // A rival creates the file between the failed open and the move: the move refuses to
    // replace it and the record is written into it in place, keeping its tail.
    RemoveCounterFile();
    // Longer than a record, so that writing in place can be told from replacing the file.
    std::vector<uint8_t> rival(200, 0xEE);
    CallLog().around = [&] {
        // The rival steps in once the move has been logged while counter.dat is still missing. The
        // second condition keeps it from writing again over the record saved afterwards.
        if (!CallLog().moves.empty() && !CounterBytes()) WriteCounterBytes(rival);
    };
    ASSERT_TRUE(WriteCounterFile(counterPath, &record, 5));
    CallLog().around = nullptr;
    std::vector<uint8_t> expected = LittleEndianBytes(record);
    // 160 bytes of record followed by the last 40 bytes of the rival file.
    expected.resize(200, 0xEE);
    EXPECT_EQ(CounterBytes(), expected);
    // Falling back to the write in place happens at once and does not use up a wait.
    EXPECT_TRUE(CallLog().sleeps.empty());
    EXPECT_EQ(GetFileAttributesW(aside.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CounterFileTest, MissingFileReadsNothingAndWaitsNot) {
    CounterRecord record = RecordOn(2007, 3, 15, 1);
    const CounterRecord before = record;
    // The last argument is the number of tries. A missing file ends them at the first one, and the
    // caller's record is left as it was.
    EXPECT_FALSE(ReadCounterFile(counterPath, &record, 5));
    EXPECT_TRUE(SameRecord(record, before));
    EXPECT_TRUE(CallLog().sleeps.empty());
}

TEST_F(CounterFileTest, LongerFileKeepsItsTail) {
    const CounterRecord stored = RecordOn(2007, 3, 15, 10);
    std::vector<uint8_t> bytes = LittleEndianBytes(stored);
    // The tail bytes run from 0xA0 to 0xEC, all different, so a shifted or cut tail would show.
    // The file is 237 bytes long in all.
    for (int i = 0; i < 77; ++i) {
        bytes.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    WriteCounterBytes(bytes);
    LoadCounter();
    EXPECT_TRUE(SameRecord(counterRecord, stored));
    counterRecord.periodTotal = 5;
    SaveCounter();
    const std::vector<uint8_t> saved = LittleEndianBytes(counterRecord);
    // Only the first 160 expected bytes change; the 77 after them must survive the save.
    std::copy(saved.begin(), saved.end(), bytes.begin());
    EXPECT_EQ(CounterBytes(), bytes);
}

TEST_F(CounterFileTest, SignsSurvive) {
    // Values at and next to the limits of a 32-bit integer would expose a conversion through an
    // unsigned, narrower or floating type.
    CounterRecord record = RecordOn(2007, 3, 15, 1);
    record.periodTotal = INT32_MIN;
    record.lastPeriodTotal = INT32_MAX;
    record.lifetimeTotal = -1;
    record.reserved = -123456789;
    record.monthlyAllowance = -500;
    record.dayTotals[14] = INT32_MIN + 1;
    ASSERT_TRUE(WriteCounterFile(counterPath, &record, 5));
    CounterRecord read{};
    ASSERT_TRUE(ReadCounterFile(counterPath, &read, 5));
    EXPECT_TRUE(SameRecord(read, record));
}

// A child process that holds counter.dat open without sharing until told to let go.
class HeldFile {
  public:
    // The child reports over the ready pipe whether its open succeeded, and the constructor waits
    // for that byte. When it returns, the file is either held or known not to be, so the test has
    // no race with the child.
    explicit HeldFile(LPCWSTR path) {
        int ready[2];
        int release[2];
        // With no pipes there is no child: child_ stays -1, held() is false and the destructor has
        // nothing to do.
        if (pipe(ready) != 0 || pipe(release) != 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end. Otherwise the pipe would never
            // count as closed and its read below would wait forever.
            close(release[1]);
            HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            const char status = file != INVALID_HANDLE_VALUE ? 'H' : 'F';
            (void)!write(ready[1], &status, 1);
            // No byte is ever sent; the read returns when the parent closes its end, even if that
            // happens because the parent died.
            char ignored;
            (void)!read(release[0], &ignored, 1);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            }
            // Leaves without running destructors or exit handlers inherited from the test process.
            _exit(0);
        }
        // Once the parent has closed its copy, a child that dies before reporting ends the read
        // with 0 bytes instead of hanging it.
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char status = 0;
        held_ = read(ready[0], &status, 1) == 1 && status == 'H';
        close(ready[0]);
    }
    ~HeldFile() {
        if (child_ > 0) {
            // Closing the pipe is the signal to let go. Waiting for the child to exit then
            // guarantees that the file is free before the test goes on.
            close(release_);
            waitpid(child_, nullptr, 0);
        }
    }
    bool held() const { return held_; }

  private:
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = false;
};

TEST_F(CounterFileTest, HeldFileIsRetriedThenDefaultsAreUsed) {
    const CounterRecord stored = RecordOn(2007, 3, 15, 10);
    WriteCounterBytes(LittleEndianBytes(stored));
    {
        // The inner block sets how long the file is held: its end destroys the holder, and the
        // saves after it find the file free.
        HeldFile holder(counterPath);
        ASSERT_TRUE(holder.held());
        LoadCounter();
        // Five failed reads, then five failed saves of the defaults, each followed by 200 ms.
        EXPECT_EQ(CallLog().sleeps, std::vector<DWORD>(10, 200));
        // Ten opens for ten tries: a save that finds the file held does not go on to create one
        // aside, as it does for a missing file.
        EXPECT_EQ(CallLog().opens.size(), 10u);
        EXPECT_TRUE(SameRecord(counterRecord, Defaults(At(2007, 3, 15))));
        CallLog() = PlatformCallLog{};
        // The number of tries is the caller's: three tries give three waits, so the last failure
        // is followed by a wait too.
        EXPECT_FALSE(WriteCounterFile(counterPath, &counterRecord, 3));
        EXPECT_EQ(CallLog().sleeps, std::vector<DWORD>(3, 200));
    }
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(stored)) << "the held file was not written";
    SaveCounter();
    EXPECT_EQ(CounterBytes(), LittleEndianBytes(counterRecord))
        << "the next save writes the change";
}

// A process killed in the middle of its saves leaves one whole record or the other.
TEST_F(CounterFileTest, KilledSaveNeverTearsTheRecord) {
    CounterRecord first = RecordOn(2007, 3, 15, 10);
    // The two records differ in the day totals at the front and in words near the end, so a file
    // mixed from both would match neither.
    CounterRecord second = first;
    for (int32_t& total : second.dayTotals) {
        total = -total;
    }
    second.periodTotal = -1;
    second.lifetimeTotal = INT32_MAX;
    const std::vector<uint8_t> firstBytes = LittleEndianBytes(first);
    const std::vector<uint8_t> secondBytes = LittleEndianBytes(second);
    for (int round = 0; round < 10; ++round) {
        WriteCounterBytes(firstBytes);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves until it is killed and never returns into the test framework.
            for (;;) {
                WriteCounterFile(counterPath, &second, 5);
                WriteCounterFile(counterPath, &first, 5);
            }
        }
        // Let the child get going: wait until the second record has appeared at least once.
        for (int polls = 0; polls < 100000 && CounterBytes() != secondBytes; ++polls) {
            usleep(50);
        }
        // Each round waits a little longer, from 0 to 1233 microseconds, to spread the kills over
        // different points of a save.
        usleep(static_cast<useconds_t>(round * 137));
        kill(child, SIGKILL);
        // The child has to be gone before the file is read, or it could still be writing.
        waitpid(child, nullptr, 0);
        const auto bytes = CounterBytes();
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(*bytes == firstBytes || *bytes == secondBytes) << "round " << round;
    }
}

// The bytes are what lies on disk before the load; expected is both the record in memory and the
// file's contents afterwards.
struct DamageCase {
    std::string name;
    std::vector<uint8_t> bytes;
    CounterRecord expected;
};

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

std::vector<DamageCase> DamageCases() {
    // Must agree with the date the fixture's clock shows, because repaired dates are taken from
    // that clock.
    const SYSTEMTIME today = At(2007, 3, 15);
    // Its date and billing day differ from today's date and the defaults, so each word of a result
    // shows whether it was kept or replaced.
    const CounterRecord good = RecordOn(2006, 11, 20, 25);
    std::vector<DamageCase> cases;
    auto unchanged = [&](const std::string& name, const CounterRecord& record) {
        cases.push_back({name, LittleEndianBytes(record), record});
    };
    unchanged("valid", good);
    unchanged("leap day", RecordOn(2016, 2, 29, 31));
    // The usable years stop one short of the clock's range at both ends, because a period reaches
    // into the year before or after. For 31 December 30826 with billing day 1, the limit is 1
    // February 30827, which the clock can still show. The list of bad dates below has 1601 and
    // 30827 themselves.
    unchanged("earliest usable year", RecordOn(1602, 1, 1, 31));
    unchanged("latest usable year", RecordOn(30826, 12, 31, 1));
    CounterRecord negative = good;
    negative.periodTotal = -7;
    negative.lifetimeTotal = INT32_MIN;
    negative.monthlyAllowance = -1;
    unchanged("negative totals", negative);

    cases.push_back({"empty file", {}, Defaults(today)});
    // Eight bytes hold the year and the month but no day. A date is taken whole or not at all, so
    // all three parts become today's.
    cases.push_back({"date cut short", Truncated(LittleEndianBytes(good), 8), Defaults(today)});
    CounterRecord partial = Defaults(today);
    partial.year = good.year;
    partial.month = good.month;
    partial.day = good.day;
    // 100 bytes are 25 words: three of date and 22 day totals. The words that were not read keep
    // their defaults.
    for (int i = 0; i < 22; ++i) {
        partial.dayTotals[i] = good.dayTotals[i];
    }
    cases.push_back({"100 bytes", Truncated(LittleEndianBytes(good), 100), partial});
    CounterRecord nearlyWhole = good;
    // 158 bytes end in the middle of the last word. Its two bytes are dropped rather than combined
    // with anything, so the allowance falls back to 500.
    nearlyWhole.monthlyAllowance = 500;
    cases.push_back({"158 bytes", Truncated(LittleEndianBytes(good), 158), nearlyWhole});
    // 152 bytes are 38 words and stop just before the billing day, so both settings take their
    // defaults while every total survives.
    CounterRecord noSettings = good;
    noSettings.billingDay = 1;
    noSettings.monthlyAllowance = 500;
    cases.push_back({"152 bytes", Truncated(LittleEndianBytes(good), 152), noSettings});

    struct BadDate {
        int32_t year, month, day;
    };
    // One bad part replaces the whole date, even where the others are plausible, but leaves the
    // totals and settings alone. The day is judged by its month and year: 29 February fails in
    // 2007 and also in 2100, which is no leap year. The extreme integers must be rejected without
    // overflowing on the way.
    for (const BadDate& bad :
         {BadDate{2007, 3, 0}, BadDate{2007, 3, 32}, BadDate{2007, 4, 31}, BadDate{2007, 2, 29},
          BadDate{2100, 2, 29}, BadDate{2007, 0, 10}, BadDate{2007, 13, 10}, BadDate{0, 3, 10},
          BadDate{30827, 3, 10}, BadDate{1601, 3, 10}, BadDate{2007, 3, -3},
          BadDate{2007, INT32_MIN, INT32_MAX}}) {
        CounterRecord damaged = good;
        damaged.year = bad.year;
        damaged.month = bad.month;
        damaged.day = bad.day;
        CounterRecord repaired = good;
        repaired.year = today.wYear;
        repaired.month = today.wMonth;
        repaired.day = today.wDay;
        cases.push_back({"date " + std::to_string(bad.year) + "-" + std::to_string(bad.month) +
                             "-" + std::to_string(bad.day),
                         LittleEndianBytes(damaged), repaired});
    }
    // A billing day outside 1 to 31 becomes 1 and is not clamped to the nearer end, so 32 gives 1
    // and not 31.
    for (int32_t billingDay : {0, 32, -5, INT32_MIN, INT32_MAX}) {
        CounterRecord damaged = good;
        damaged.billingDay = billingDay;
        CounterRecord repaired = good;
        repaired.billingDay = 1;
        cases.push_back(
            {"billing day " + std::to_string(billingDay), LittleEndianBytes(damaged), repaired});
    }
    return cases;
}

TEST_F(CounterFileTest, DamagedFilesAreRepairedKeepingTheirTotals) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        WriteCounterBytes(c.bytes);
        // Cleared so that values left by the case before cannot pass for loaded ones.
        counterRecord = CounterRecord{};
        CallLog() = PlatformCallLog{};
        LoadCounter();
        EXPECT_TRUE(SameRecord(counterRecord, c.expected));
        // A repaired record is saved at once, whole; a valid one is left alone.
        const bool damaged = c.bytes != LittleEndianBytes(c.expected);
        // Exactly one write means that the repair went out in a single save and was not repeated.
        EXPECT_EQ(CallLog().writes.size(), damaged ? 1u : 0u);
        EXPECT_EQ(CounterBytes(), LittleEndianBytes(c.expected));
        // The repaired record is one the engine and the ledger can work with.
        BookCharge(MoveKind::Add, 1, 1);
        // The day selects one of 31 slots, so a value outside 1 to 31 would reach past the day
        // totals.
        EXPECT_GE(counterRecord.day, 1);
        EXPECT_LE(counterRecord.day, 31);
    }
}

}  // namespace
