// Files: share modes across handles and processes, dispositions, errors, pointer and size.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "device/utf16.h"
#include "temp_root.h"
#include "windows.h"

namespace {

// Exercises the Win32-style file calls against a temporary device tree and checks the results from
// two sides: through the API's return values and last error, and through the host's own file
// system. A fixture plants one six-byte file before each test, and the offsets and contents
// expected later are derived from it. Sharing rules are tried within one process and across forked
// children. A derived fixture adds symbolic links that lead out of the device tree, to show which
// calls follow them and which are refused. Last error is thread-wide state, so tests read it right
// after the call they examine, often clearing it beforehand.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr const char16_t* kCounter = u"\\Program Files\\Quorvel\\counter.dat";

// Narrows CreateFileW to the four arguments these tests vary. The caller owns the returned handle
// and has to close it, because a handle left open would affect the sharing checks that follow.
HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Exit code 0 when `predicate` holds in a forked child.
template <class Predicate>
int InChild(Predicate predicate) {
    // The child leaves through _exit, so it neither returns into the test runner nor flushes
    // output buffers copied from the parent. Expectations recorded in the child would be lost,
    // which is why the result travels as an exit code: 0 for true, 1 for false, and 99 when the
    // child did not exit normally, for example after a signal.
    pid_t child = fork();
    if (child == 0) _exit(predicate() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// True only if the open fails and for this very reason; a failure with another error code counts
// as false. An open that unexpectedly succeeds is closed again, so that it cannot disturb later
// opens in the same test.
bool OpenFailsWithSharingViolation(const char16_t* path, DWORD access, DWORD share) {
    HANDLE file = Open(path, access, share, OPEN_EXISTING);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

class FileTest : public TempRootTest {
  protected:
    void SetUp() override {
        TempRootTest::SetUp();
        // The base fixture has to run first, since the file is placed in the tree it prepares. The
        // length of six matters: reads, seeks and truncations below count on it.
        MakeHostFile("Program Files/Quorvel/counter.dat", "abcdef");
    }
    // Reads the file through the host rather than through the calls under test, so a mistake
    // shared by WriteFile and ReadFile cannot hide. A file that cannot be opened gives an empty
    // string.
    std::string HostText() {
        std::ifstream in(device::FileSystemRoot() / "Program Files/Quorvel/counter.dat");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

// One pair of opens on the same file. The first open always asks for read and write, so only its
// share mode varies; the second varies in both access and share mode.
struct ShareCase {
    DWORD firstShare;
    DWORD secondAccess;
    DWORD secondShare;
    bool secondSucceeds;
};

void PrintTo(const ShareCase& c, std::ostream* out) {
    *out << "share " << c.firstShare << ", then access " << std::hex << c.secondAccess << " share "
         << c.secondShare;
}

class ShareModeTest : public FileTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareModeTest, SecondOpenInThisProcessAndAnother) {
    const ShareCase& c = GetParam();
    HANDLE first = Open(kCounter, kReadWrite, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    if (c.secondSucceeds) {
        HANDLE second = Open(kCounter, c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_NE(second, INVALID_HANDLE_VALUE);
        CloseHandle(second);
    } else {
        EXPECT_TRUE(OpenFailsWithSharingViolation(kCounter, c.secondAccess, c.secondShare));
        // The same refusal is expected from another process, so the sharing state cannot live only
        // in this process's memory. The parent still holds `first` while the child runs, as
        // InChild waits for it.
        EXPECT_EQ(InChild([&] {
                      return OpenFailsWithSharingViolation(kCounter, c.secondAccess, c.secondShare);
                  }),
                  0);
    }
    ASSERT_TRUE(CloseHandle(first));
    // Once closed, any open succeeds, here and in another process.
    HANDLE again = Open(kCounter, c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    // Read and write with no sharing is the strictest request, so it would be refused if an
    // earlier handle still counted as open. That is why `again` has to be closed before this
    // point.
    EXPECT_EQ(InChild([] {
                  HANDLE file = Open(kCounter, kReadWrite, 0, OPEN_EXISTING);
                  return file != INVALID_HANDLE_VALUE && CloseHandle(file);
              }),
              0);
}

// A share mode of 0 on either side refuses the second open, even when that open asks for no access
// at all (fourth row). When both sides share something, the rows expect success. The last row
// succeeds although the first open holds write access and the second shares reading only, so these
// expectations do not weigh the second share mode against the first open's access.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareModeTest,
    ::testing::Values(ShareCase{0, kReadWrite, 0, false},
                      ShareCase{0, GENERIC_READ, kShareAll, false},
                      ShareCase{0, GENERIC_READ, FILE_SHARE_READ, false},
                      ShareCase{0, 0, kShareAll, false}, ShareCase{kShareAll, kReadWrite, 0, false},
                      ShareCase{FILE_SHARE_READ, GENERIC_READ, 0, false},
                      ShareCase{kShareAll, kReadWrite, kShareAll, true},
                      ShareCase{FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true}));

// Shows that an exclusive open does not outlive its owner. SIGKILL cannot be caught, so no cleanup
// code runs in the child and the release has to come from the system itself.
TEST_F(FileTest, ExclusiveOpenIsReleasedWhenItsProcessDies) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        HANDLE file = Open(kCounter, kReadWrite, 0, OPEN_EXISTING);
        // One byte tells the parent how the open went. Without this handshake the parent could try
        // its own open before the child holds the file.
        char ok = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        // Keeps the process, and with it the exclusive open, alive until the signal arrives.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    EXPECT_TRUE(OpenFailsWithSharingViolation(kCounter, GENERIC_READ, kShareAll));
    kill(child, SIGKILL);
    // Waiting here makes sure the child is really gone; kill only sends the signal, and reopening
    // at once could still meet the old hold.
    waitpid(child, nullptr, 0);
    HANDLE file = Open(kCounter, kReadWrite, 0, OPEN_EXISTING);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    close(ready[0]);
    close(ready[1]);
}

// A single open that has to fail, with the last error it has to leave. The share mode is not part
// of the case, as the test passes 0 throughout.
struct OpenErrorCase {
    const char16_t* path;
    DWORD access;
    DWORD disposition;
    DWORD error;
};

void PrintTo(const OpenErrorCase& c, std::ostream* out) {
    *out << device::ToUtf8(c.path) << " disposition " << c.disposition << " -> " << c.error;
}

class OpenErrorTest : public FileTest, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenErrorTest, FailsWithTheRightLastError) {
    const OpenErrorCase& c = GetParam();
    // Clearing the value first means a code left over from an earlier call cannot satisfy the
    // check.
    SetLastError(0);
    EXPECT_EQ(Open(c.path, c.access, 0, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
}

// The rows separate errors that are easily confused. A missing file in an existing folder gives
// file-not-found, while a missing folder gives path-not-found even for dispositions that create
// files. A folder opened as a file is access-denied. A path without a leading backslash, or one
// climbing above the root with `..`, is an invalid name. The last row uses an existing file, so
// its error can only come from disposition 0, which is outside the valid values 1 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenErrorTest,
    ::testing::Values(
        OpenErrorCase{u"\\Program Files\\Quorvel\\missing.dat", GENERIC_READ, OPEN_EXISTING,
                      ERROR_FILE_NOT_FOUND},
        OpenErrorCase{u"\\Program Files\\Quorvel\\missing.dat", kReadWrite, TRUNCATE_EXISTING,
                      ERROR_FILE_NOT_FOUND},
        OpenErrorCase{u"\\No Such Dir\\counter.dat", GENERIC_READ, OPEN_EXISTING,
                      ERROR_PATH_NOT_FOUND},
        OpenErrorCase{u"\\No Such Dir\\counter.dat", kReadWrite, CREATE_ALWAYS,
                      ERROR_PATH_NOT_FOUND},
        OpenErrorCase{u"\\No Such Dir\\counter.dat", kReadWrite, OPEN_ALWAYS, ERROR_PATH_NOT_FOUND},
        OpenErrorCase{kCounter, kReadWrite, CREATE_NEW, ERROR_FILE_EXISTS},
        OpenErrorCase{u"\\Windows", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        OpenErrorCase{u"counter.dat", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
        OpenErrorCase{u"\\..\\profile", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
        OpenErrorCase{kCounter, GENERIC_READ, 0, ERROR_INVALID_PARAMETER}));

TEST_F(FileTest, OpenAlwaysKeepsContentAndWriteAtStartDoesNotTruncate) {
    // The spelling differs in case from the planted file, so finding the old content also proves
    // that lookup ignores case.
    HANDLE file = Open(u"\\PROGRAM FILES\\quorvel\\Counter.DAT", kReadWrite, 0, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The open succeeded, yet last error is still set: this is how OPEN_ALWAYS tells the caller
    // that the file was already there.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "XY", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    CloseHandle(file);
    // A new handle starts at offset 0, so the two bytes replace `ab` and the remaining four stay:
    // `abcdef` becomes `XYcdef`.
    EXPECT_EQ(HostText(), "XYcdef");
}

TEST_F(FileTest, DispositionsOnNewAndExistingFiles) {
    HANDLE created = Open(u"\\Windows\\new.txt", kReadWrite, 0, OPEN_ALWAYS);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    // A file that OPEN_ALWAYS had to create reports success instead, so callers can tell the two
    // outcomes apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(created);

    HANDLE always = Open(kCounter, kReadWrite, 0, CREATE_ALWAYS);
    ASSERT_NE(always, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(always, nullptr), 0u);
    CloseHandle(always);

    // CREATE_ALWAYS has just emptied the file. Unless it is filled again, the size check after
    // TRUNCATE_EXISTING would pass without any truncation.
    MakeHostFile("Program Files/Quorvel/counter.dat", "abcdef");
    HANDLE truncated = Open(kCounter, GENERIC_WRITE, 0, TRUNCATE_EXISTING);
    ASSERT_NE(truncated, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(truncated, nullptr), 0u);
    CloseHandle(truncated);
}

// The sharing check has to come before the truncation. If the open emptied the file first and was
// refused afterwards, the caller would see an error and the content would be lost all the same.
TEST_F(FileTest, TruncatingOpenRefusedWhileExclusivelyOpenLeavesContent) {
    HANDLE first = Open(kCounter, kReadWrite, 0, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(kCounter, kReadWrite, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(first);
    EXPECT_EQ(HostText(), "abcdef");
}

TEST_F(FileTest, ReadPointerSizeAndEndOfFile) {
    HANDLE file = Open(kCounter, kReadWrite, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    // The buffer is larger than the file, so `got` gives the real length, here 6 of the 16 bytes
    // asked for.
    EXPECT_EQ(std::string(buffer, got), "abcdef");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);  // end of file is not an error

    // Two back from the end of six bytes is offset 4, where `e` stands. Reading one byte moves the
    // pointer to 5, and three back from there is 2.
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 4u);
    ASSERT_TRUE(ReadFile(file, buffer, 1, &got, nullptr));
    EXPECT_EQ(buffer[0], 'e');
    EXPECT_EQ(SetFilePointer(file, -3, nullptr, FILE_CURRENT), 2u);
    // A target before the start of the file is refused, and the query below confirms that the
    // pointer still stands at 2.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 2u);  // unmoved by the failure

    LONG high = 0;
    EXPECT_EQ(SetFilePointer(file, 3, &high, FILE_BEGIN), 3u);
    EXPECT_EQ(high, 0);
    // Cuts the file at the current pointer, which the seek above set to 3, leaving `abc`.
    ASSERT_TRUE(SetEndOfFile(file));
    // Starts at a nonzero value so that the check can tell a written 0 from a variable left alone.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    EXPECT_EQ(HostText(), "abc");
}

TEST_F(FileTest, AccessIsCheckedAndHandlesValidated) {
    HANDLE readOnly = Open(kCounter, GENERIC_READ, kShareAll, OPEN_EXISTING);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    // Starts at 9 to show that a refused write still sets the count to 0.
    DWORD count = 9;
    EXPECT_FALSE(WriteFile(readOnly, "z", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(count, 0u);
    // Changing the length needs write access as much as writing bytes does.
    EXPECT_FALSE(SetEndOfFile(readOnly));
    CloseHandle(readOnly);

    HANDLE writeOnly = Open(kCounter, GENERIC_WRITE, kShareAll, OPEN_EXISTING);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    char c = 0;
    EXPECT_FALSE(ReadFile(writeOnly, &c, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writeOnly);

    // The old handle value has to be recognised as closed, and the error is now invalid-handle
    // where the same call gave access-denied before.
    EXPECT_FALSE(ReadFile(writeOnly, &c, 1, &count, nullptr));  // closed
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(writeOnly));
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, DeleteRefusedWhileOpenAnywhere) {
    HANDLE file = Open(kCounter, GENERIC_READ, kShareAll, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Sharing both reading and writing does not permit deletion; an open handle is enough to
    // refuse it.
    EXPECT_FALSE(DeleteFileW(kCounter));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(file);
    // Works once the handle is closed, and again with a different spelling in upper and lower
    // case.
    EXPECT_TRUE(DeleteFileW(u"\\program files\\QUORVEL\\counter.dat"));
    EXPECT_EQ(GetFileAttributesW(kCounter), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(kCounter));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A folder is not removed by the file call and reports access-denied rather than not-found.
    EXPECT_FALSE(DeleteFileW(u"\\Windows"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Looks through this process's descriptors for the one behind the handle and checks that it
// carries the close-on-exec flag, so a program started by exec does not inherit it.
TEST_F(FileTest, DescriptorsAreClosedOnExec) {
    HANDLE file = Open(kCounter, GENERIC_READ, kShareAll, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::filesystem::path host = *device::ToHostPath(kCounter);
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // The error-code form does not throw when an entry cannot be read; it yields an empty
        // path, which does not match and is skipped.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != host) continue;
        int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        ++found;
    }
    // Without this count the test would pass even if the loop had matched nothing and checked no
    // flag.
    EXPECT_EQ(found, 1);
    CloseHandle(file);
}

TEST_F(FileTest, DirectoriesAndAttributes) {
    EXPECT_TRUE(CreateDirectoryW(u"\\My Documents", nullptr));
    EXPECT_EQ(GetFileAttributesW(u"\\MY DOCUMENTS"), FILE_ATTRIBUTE_DIRECTORY);
    // Differs from the existing folder only in case, so it has to be refused as a duplicate.
    EXPECT_FALSE(CreateDirectoryW(u"\\my documents", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(u"\\No\\Such", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(kCounter), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(u"\\"), FILE_ATTRIBUTE_DIRECTORY);
    // The parent folder is missing too, hence path-not-found; a missing file in an existing folder
    // gives file-not-found instead.
    EXPECT_EQ(GetFileAttributesW(u"\\No\\Such\\file"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Links in the device file system: an installed program (a link to a host file) and a folder
// linked to a host folder. Reading goes through them; nothing that changes files does.
class LinkTest : public FileTest {
  protected:
    void SetUp() override {
        FileTest::SetUp();
        outside_ = device().base() / "outside";
        std::filesystem::create_directories(outside_);
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(outside_ / "prog.exe") << "host program";
        std::filesystem::create_symlink(outside_ / "prog.exe",
                                        device::FileSystemRoot() / "Windows" / "prog.exe");
        std::filesystem::create_directory_symlink(outside_, device::FileSystemRoot() / "Linked");
    }
    // Lists what the linked folder really holds, so that an added, removed or renamed entry shows
    // up. Directory order is unspecified, which does not matter while one name is expected.
    std::vector<std::string> OutsideNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(outside_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string OutsideText() {
        std::ifstream in(outside_ / "prog.exe");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::filesystem::path outside_;
};

TEST_F(LinkTest, NothingThatChangesFilesLeavesTheDevice) {
    struct Case {
        const char* name;
        std::function<BOOL()> call;
    };
    auto opens = [](const char16_t* path, DWORD access, DWORD disposition) {
        // Captures by value because the returned function runs after this lambda's parameters are
        // gone. If the open wrongly succeeds it also writes, so that the damage shows in the host
        // file as well as in the result.
        return [=] {
            HANDLE file = Open(path, access, 0, disposition);
            if (file == INVALID_HANDLE_VALUE) return FALSE;
            DWORD written = 0;
            WriteFile(file, "changed", 7, &written, nullptr);
            CloseHandle(file);
            return TRUE;
        };
    };
    // Each row would change something beyond a link, or might do so. Reading with OPEN_ALWAYS is
    // included because that disposition may create a file, and is refused even where the target
    // exists. Moves are tried in both directions, since taking a file out of the linked folder
    // changes it too.
    const std::vector<Case> cases = {
        {"write the program", opens(u"\\Windows\\prog.exe", GENERIC_WRITE, OPEN_EXISTING)},
        {"rewrite the program", opens(u"\\Windows\\prog.exe", kReadWrite, CREATE_ALWAYS)},
        {"open it always", opens(u"\\Windows\\prog.exe", GENERIC_WRITE, OPEN_ALWAYS)},
        {"truncate it", opens(u"\\Windows\\prog.exe", GENERIC_WRITE, TRUNCATE_EXISTING)},
        {"read it, creating it if missing",
         opens(u"\\Windows\\PROG.EXE", GENERIC_READ, OPEN_ALWAYS)},
        {"write in a linked folder", opens(u"\\Linked\\prog.exe", GENERIC_WRITE, OPEN_EXISTING)},
        {"create in a linked folder", opens(u"\\Linked\\new.txt", GENERIC_WRITE, CREATE_NEW)},
        {"create always there", opens(u"\\Linked\\new.txt", GENERIC_READ, OPEN_ALWAYS)},
        {"delete in a linked folder", [] { return DeleteFileW(u"\\Linked\\prog.exe"); }},
        {"make a folder there", [] { return CreateDirectoryW(u"\\Linked\\sub", nullptr); }},
        {"move out of it",
         [] { return MoveFileW(u"\\Linked\\prog.exe", u"\\Windows\\moved.exe"); }},
        {"move into it", [] { return MoveFileW(kCounter, u"\\Linked\\counter.dat"); }},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.name;
        // Checked after each row rather than once at the end, so the message names the call that
        // did the damage.
        EXPECT_EQ(OutsideText(), "host program") << c.name;
        EXPECT_EQ(OutsideNames(), std::vector<std::string>{"prog.exe"}) << c.name;
    }
    EXPECT_EQ(HostText(), "abcdef");
}

TEST_F(LinkTest, AFolderWrittenInBeforeAndSwappedForALinkIsNotWrittenThrough) {
    // Uses the real folder once before the swap, so anything remembered about it from a successful
    // open is out of date when the link takes its place.
    HANDLE file = Open(kCounter, GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    const std::filesystem::path folder = device::FileSystemRoot() / "Program Files" / "Quorvel";
    std::filesystem::rename(folder, folder.parent_path() / "Kept");
    std::filesystem::create_directory_symlink(outside_, folder);
    // The link target holds no counter.dat, so following the link would give file-not-found for
    // the first disposition and a new host file for the others. Access-denied is expected for all
    // three.
    for (DWORD disposition : {DWORD{OPEN_EXISTING}, DWORD{CREATE_ALWAYS}, DWORD{CREATE_NEW}}) {
        SetLastError(0);
        EXPECT_EQ(Open(kCounter, GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << disposition;
    }
    EXPECT_EQ(OutsideNames(), std::vector<std::string>{"prog.exe"});
}

TEST_F(LinkTest, ReadingFollowsLinksAndDeletingALinkKeepsItsTarget) {
    for (const char16_t* path : {u"\\Windows\\prog.exe", u"\\linked\\PROG.exe"}) {
        HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << device::ToUtf8(path);
        char text[32] = {};
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, text, sizeof text, &read, nullptr));
        EXPECT_EQ(std::string(text, read), "host program");
        CloseHandle(file);
    }
    // Here the link itself lies in a real device folder, so deleting it removes only the link. The
    // refused delete of `\Linked\prog.exe` differs in that its folder is the link.
    EXPECT_TRUE(DeleteFileW(u"\\Windows\\prog.exe"));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\prog.exe"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(OutsideText(), "host program");
}

TEST_F(FileTest, MoveRenamesWithoutReplacing) {
    MakeHostFile("Windows/other.dat", "other");
    struct Case {
        const char16_t* from;
        const char16_t* to;
        DWORD error;  // 0: moves
    };
    // The refused moves come first because they need the file at its old place; the last row
    // really moves it, so a row added after it could not start from kCounter.
    const std::vector<Case> cases = {
        {kCounter, u"\\Windows\\other.dat", ERROR_ALREADY_EXISTS},
        {u"\\Windows\\missing.dat", u"\\Windows\\new.dat", ERROR_FILE_NOT_FOUND},
        {kCounter, u"\\No Such Dir\\counter.dat", ERROR_PATH_NOT_FOUND},
        {kCounter, u"relative.dat", ERROR_INVALID_NAME},
        {kCounter, u"\\program files\\quorvel\\counter.new", 0},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(MoveFileW(c.from, c.to), c.error == 0 ? TRUE : FALSE) << device::ToUtf8(c.to);
        // Last error is compared only for refused moves; what a successful move leaves there is
        // not fixed by this test.
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error) << device::ToUtf8(c.to);
        }
    }
    EXPECT_EQ(GetFileAttributesW(kCounter), INVALID_FILE_ATTRIBUTES);
    // Reads the content under the new name, to show that the refused attempts and the final rename
    // left the bytes intact.
    HANDLE moved = Open(u"\\Program Files\\Quorvel\\counter.new", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(moved, INVALID_HANDLE_VALUE);
    char text[16] = {};
    DWORD read = 0;
    ReadFile(moved, text, sizeof text, &read, nullptr);
    CloseHandle(moved);
    EXPECT_EQ(std::string(text, read), "abcdef");
}

}  // namespace
