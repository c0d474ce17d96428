// The device root's layout, and the mapping between device paths and host paths.
#include <sys/stat.h>

#include <fstream>

#include "device/profile.h"
#include "device/root.h"
#include "device/utf16.h"
#include "temp_root.h"

namespace fs = std::filesystem;

namespace {

// Checks how a device root is created, refused and made private, and how device paths and host
// paths map to each other below its fs directory. The root is a setting of the whole process:
// UseRoot chooses it, RootFault tells why it can't be used, and Root, CurrentProfile and the path
// functions then work on it. Path lookups ignore case but return the spelling found on disk, so
// the tests first create files with known names. Permissions are compared through Mode, which
// gives 0 when the path can't be read and so can't be mistaken for an expected mode.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

using DeviceRootTest = TempRootTest;

TEST_F(DeviceRootTest, FirstUseCreatesTheDefaultDevice) {
    EXPECT_EQ(device::Root(), root());
    EXPECT_TRUE(fs::is_directory(root() / "fs" / "Windows"));
    EXPECT_TRUE(fs::is_directory(root() / "fs" / "Program Files"));
    // Owner only, so other users of the host can't enter the directories.
    EXPECT_EQ(Mode(root() / "run"), 0700u);
    EXPECT_EQ(Mode(root() / "fs"), 0700u);
    EXPECT_TRUE(fs::is_regular_file(device::ProfilePath()));
    EXPECT_TRUE(fs::is_regular_file(device::ClockOffsetPath()));
    // The profile a device gets when none is named.
    EXPECT_EQ(device::CurrentProfile().name, "smartphone5");
}

// A directory holding files of its own is never made a device, in this process either.
TEST_F(DeviceRootTest, ADirectoryWithOtherFilesIsLeftAlone) {
    const fs::path home = device().base() / "home";
    fs::create_directories(home);
    std::ofstream(home / "notes.txt") << "mine";
    // Set explicitly so that the umask plays no part; the check for 0755 further down would show
    // any tightening to 0700.
    chmod(home.c_str(), 0755);
    device::UseRoot(home);
    // The refused directory remains the chosen root; the refusal is reported by RootFault and does
    // not bring back the former root.
    EXPECT_EQ(device::Root(), home);
    EXPECT_NE(device::RootFault().find("is not a device"), std::string::npos);
    std::string error;
    EXPECT_FALSE(device::CreateDevice(home, "smartphone5", &error));
    EXPECT_NE(error.find("new or empty directory"), std::string::npos) << error;
    EXPECT_EQ(Mode(home), 0755u);
    // Only notes.txt is there, so neither UseRoot nor CreateDevice left anything behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home), {}), 1);
    // A plain file can't become a device, while a path that doesn't exist yet is vacant and can.
    EXPECT_EQ(device::InspectRoot(home / "notes.txt").kind, device::RootKind::kRefused);
    EXPECT_EQ(device::InspectRoot(home / "absent").kind, device::RootKind::kVacant);
}

// The files of an older device are made the user's alone when it is next used.
TEST_F(DeviceRootTest, UsingADeviceMakesItsFilesPrivate) {
    ASSERT_TRUE(device::RootFault().empty()) << device::RootFault();
    for (const char* name : {"profile", "store.db", "store.db-wal", "clock_offset"}) {
        // Append mode creates a file that is missing and keeps the contents of one that exists, so
        // the profile remains readable for the second UseRoot.
        std::ofstream(root() / name, std::ios::app).flush();
        // Readable by everyone, the state that the next use has to correct to 0600.
        chmod((root() / name).c_str(), 0644);
    }
    // Choosing the root that is already in use must still go over its files again.
    device::UseRoot(root());
    ASSERT_TRUE(device::RootFault().empty());
    for (const char* name : {"profile", "store.db", "store.db-wal", "clock_offset"}) {
        EXPECT_EQ(Mode(root() / name), 0600u) << name;
    }
}

TEST_F(DeviceRootTest, CreateDeviceWritesTheNamedProfile) {
    std::string error;
    fs::path other = root() / "other";
    ASSERT_TRUE(device::CreateDevice(other, "pocketpc4-192", &error)) << error;
    std::ifstream profile(other / "profile");
    std::string text((std::istreambuf_iterator<char>(profile)), {});
    // The newline belongs to the search text, so a longer value such as dpi=1920 wouldn't match
    // the line below.
    EXPECT_NE(text.find("platformType=PocketPC\n"), std::string::npos);
    EXPECT_NE(text.find("dpi=192\n"), std::string::npos);
    // Until this call the process still uses the fixture's root; creating a device doesn't select
    // it.
    device::UseRoot(other);
    EXPECT_EQ(device::CurrentProfile().name, "pocketpc4-192");
    EXPECT_TRUE(device::CurrentProfile().smsTextInBody);
}

TEST_F(DeviceRootTest, CreateDeviceRejectsAnUnknownProfile) {
    std::string error;
    EXPECT_FALSE(device::CreateDevice(root() / "other", "smartphone9", &error));
    // The message has to repeat the refused name.
    EXPECT_NE(error.find("smartphone9"), std::string::npos);
}

TEST_F(DeviceRootTest, DefaultRootFollowsTheEnvironment) {
    // Copied into a string before HOME is changed, because setenv may invalidate the pointer from
    // getenv, and checked for null, from which a string can't be built.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/h", 1);
    setenv("XDG_DATA_HOME", "/xdg", 1);
    // All three variables are set at first and then taken away one by one, which shows the order:
    // DEVICE_ROOT, then XDG_DATA_HOME, then HOME.
    setenv("DEVICE_ROOT", "/dev-root", 1);
    EXPECT_EQ(device::DefaultRootPath(), fs::path("/dev-root"));
    unsetenv("DEVICE_ROOT");
    EXPECT_EQ(device::DefaultRootPath(), fs::path("/xdg/quorvel-device"));
    // An empty value counts as unset, so the path falls back to .local/share below HOME and
    // doesn't become /quorvel-device.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(device::DefaultRootPath(), fs::path("/h/.local/share/quorvel-device"));
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(device::Root(), root());  // the root chosen by UseRoot stays
}

struct PathCase {
    const char16_t* device;
    // An empty string stands for fs itself and is an accepted result, unlike null.
    const char* host;  // relative to fs/; null when rejected
};

// Defined beside PathCase so that gtest finds it through the type's namespace; a null host needs
// its own word because it can't be streamed.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << '"' << device::ToUtf8(c.device) << "\" -> " << (c.host ? c.host : "rejected");
}

class ToHostPathTest : public TempRootTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ToHostPathTest, MapsIgnoringCaseAndRejectsEscapes) {
    // Both files are created for each case, so the paths in other case have names on disk to
    // match, also beyond ASCII.
    MakeHostFile("Program Files/Quorvel/counter.dat");
    MakeHostFile("Program Files/Ärger/Übung.txt");
    const PathCase& c = GetParam();
    std::optional<fs::path> host = device::ToHostPath(c.device);
    if (!c.host) {
        EXPECT_FALSE(host.has_value());
        return;
    }
    ASSERT_TRUE(host.has_value());
    fs::path expected = device::FileSystemRoot();
    // Appending an empty path would add a trailing slash, and fs/ doesn't compare equal to fs.
    if (*c.host) expected /= c.host;
    EXPECT_EQ(*host, expected);
}

// Parts found on disk take the spelling there, and missing ones keep the spelling given:
// \windows\New File.txt becomes Windows/New File.txt. Doubled separators and single dots drop out,
// and a forward slash works like a backslash. An empty path, one without a leading separator and
// one holding ".." are refused, even \Windows\.. which would not leave fs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToHostPathTest,
    ::testing::Values(
        PathCase{u"\\Program Files\\Quorvel\\counter.dat", "Program Files/Quorvel/counter.dat"},
        PathCase{u"\\PROGRAM FILES\\quorvel\\COUNTER.DAT", "Program Files/Quorvel/counter.dat"},
        PathCase{u"\\program files\\äRGER\\übung.TXT", "Program Files/Ärger/Übung.txt"},
        PathCase{u"\\windows\\New File.txt", "Windows/New File.txt"},
        PathCase{u"\\Missing\\Deeper\\x.txt", "Missing/Deeper/x.txt"},
        PathCase{u"\\Program Files\\\\Quorvel\\.\\counter.dat",
                 "Program Files/Quorvel/counter.dat"},
        PathCase{u"/Windows/a.txt", "Windows/a.txt"}, PathCase{u"\\", ""}, PathCase{u"", nullptr},
        PathCase{u"Windows\\a.txt", nullptr}, PathCase{u"\\..\\profile", nullptr},
        PathCase{u"\\Windows\\..\\..\\x", nullptr}, PathCase{u"\\Windows\\..", nullptr}));

// A change to the directories below fs/ between two lookups of the same device path, made on
// the host as another process would make it.
struct DirectoryChange {
    // Also used as the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Gets the host path of fs. A plain function pointer is enough, as the lambdas below capture
    // nothing.
    void (*change)(const fs::path& fs);
    const char* host;  // what the second lookup gives, relative to fs/
};

void PrintTo(const DirectoryChange& c, std::ostream* out) {
    *out << c.name;
}

class DirectoryChangeTest : public TempRootTest,
                            public ::testing::WithParamInterface<DirectoryChange> {};

TEST_P(DirectoryChangeTest, LookupFollowsDirectoriesChangedSinceTheLastOne) {
    MakeHostFile("Program Files/Quorvel/counter.dat");
    const char16_t* path = u"\\program files\\QUORVEL\\counter.dat";
    // The first lookup comes before the change, so anything remembered from it would be out of
    // date at the second.
    ASSERT_EQ(device::ToHostPath(path),
              device::FileSystemRoot() / "Program Files" / "Quorvel" / "counter.dat");
    GetParam().change(device::FileSystemRoot());
    // The device path is unchanged, so a different result can come only from what is now on disk.
    EXPECT_EQ(device::ToHostPath(path), device::FileSystemRoot() / GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryChangeTest,
    ::testing::Values(DirectoryChange{"DirectoryRenamedAndAnotherCaseMade",
                                      [](const fs::path& fs) {
                                          // The old directory lives on as Old with counter.dat
                                          // inside, so a lookup that held on to the directory
                                          // itself and not its name would go wrong.
                                          fs::rename(fs / "Program Files" / "Quorvel",
                                                     fs / "Program Files" / "Old");
                                          // The new directory is empty; the last part of the
                                          // result is therefore the spelling asked for.
                                          fs::create_directory(fs / "Program Files" / "quorvel");
                                      },
                                      "Program Files/quorvel/counter.dat"},
                      DirectoryChange{"DirectoryDeleted",
                                      [](const fs::path& fs) {
                                          // Nothing matches the middle part any more, so it comes
                                          // back as QUORVEL, the way the caller wrote it, while
                                          // the parent keeps its spelling from disk.
                                          fs::remove_all(fs / "Program Files" / "Quorvel");
                                      },
                                      "Program Files/QUORVEL/counter.dat"},
                      DirectoryChange{"ParentRenamedAndMadeAgain",
                                      [](const fs::path& fs) {
                                          // The change is one level higher: the parent must be
                                          // matched afresh too, not only the last directory.
                                          fs::rename(fs / "Program Files", fs / "Programs");
                                          fs::create_directories(fs / "PROGRAM FILES" / "quorVel");
                                      },
                                      "PROGRAM FILES/quorVel/counter.dat"},
                      DirectoryChange{"DirectoryReplacedByAFile",
                                      [](const fs::path& fs) {
                                          // The name still matches, now as a file. The mapping
                                          // only spells the path and returns it, although nothing
                                          // can exist below a file.
                                          fs::remove_all(fs / "Program Files" / "Quorvel");
                                          std::ofstream(fs / "Program Files" / "quorvel") << "x";
                                      },
                                      "Program Files/quorvel/counter.dat"},
                      DirectoryChange{"FileRenamedInAKeptDirectory",
                                      [](const fs::path& fs) {
                                          // Both directories stay as they are and only the file's
                                          // spelling changes, so the last part has to be looked up
                                          // again as well.
                                          fs::rename(
                                              fs / "Program Files" / "Quorvel" / "counter.dat",
                                              fs / "Program Files" / "Quorvel" / "Counter.DAT");
                                      },
                                      "Program Files/Quorvel/Counter.DAT"}),
    [](const ::testing::TestParamInfo<DirectoryChange>& info) { return info.param.name; });

TEST_F(DeviceRootTest, NulInsidePathIsRejected) {
    std::u16string path = u"\\Windows\\a";
    // Added separately because a string built from a literal alone would end at the NUL. A host
    // call taking a C string would stop there too and reach \Windows\a, a different file.
    path.push_back(u'\0');
    path += u"b";
    EXPECT_FALSE(device::ToHostPath(path).has_value());
}

TEST_F(DeviceRootTest, ToDevicePathReversesTheMapping) {
    MakeHostFile("Program Files/Quorvel/counter.dat");
    fs::path host = device::FileSystemRoot() / "Program Files" / "Quorvel" / "counter.dat";
    EXPECT_EQ(device::ToDevicePath(host), u"\\Program Files\\Quorvel\\counter.dat");
    // The top of fs is a single backslash, the counterpart of the "\" case in the table above.
    EXPECT_EQ(device::ToDevicePath(device::FileSystemRoot()), u"\\");
    // This test creates no such file; the mapping works on the path and doesn't need the file to
    // exist.
    EXPECT_EQ(device::ToDevicePath(device::FileSystemRoot() / "Windows" / "Ü.txt"),
              u"\\Windows\\Ü.txt");
    // There and back must give the same host path, which holds because the spelling in it is the
    // one on disk.
    std::optional<fs::path> back = device::ToHostPath(*device::ToDevicePath(host));
    EXPECT_EQ(back, host);
}

TEST_F(DeviceRootTest, ToDevicePathRefusesHostPathsOutsideFs) {
    EXPECT_FALSE(device::ToDevicePath(root() / "profile").has_value());
    EXPECT_FALSE(device::ToDevicePath("/etc/passwd").has_value());
    // The path begins with fs but leaves it through "..", so comparing the beginning alone would
    // wrongly accept it.
    EXPECT_FALSE(device::ToDevicePath(device::FileSystemRoot() / ".." / "run").has_value());
}

}  // namespace
