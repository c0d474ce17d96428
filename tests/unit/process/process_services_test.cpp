// Process services on a real device program (the probe, installed as a link): CreateProcessW,
// GetModuleFileNameW through the link, the command line, Tool Help snapshots, OpenProcess,
// TerminateProcess, GetExitCodeProcess and waiting; and a program started from elsewhere.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/install.h"
#include "device/resources.h"
#include "device/root.h"
#include "device/utf16.h"
#include "errhandlingapi.h"
#include "handleapi.h"
#include "libloaderapi.h"
#include "process_fixture.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "tlhelp32.h"
#include "winerror.h"

namespace {

// Installs the probe on a temporary device and drives it through the process API, from creation to
// exit code. The probe reports through a host file or a FIFO outside the device root, and the
// tests compare that with what the handles and snapshots say. A regular file is read only after
// waiting for the process to end, while a FIFO makes the test wait until the probe is running.
// Most handles are closed by the test that received them.
constexpr char16_t kProbe[] = u"\\Program Files\\Probe\\probe.exe";

std::vector<std::string> ReadLines(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ProcessServicesTest : public process_test::ProcessTest {
  protected:
    // The base has to make the device before anything can be installed on it. The ASSERT on the
    // path matters because kProbe is the default program of Start.
    void SetUp() override {
        TempDeviceTest::SetUp();
        std::string error;
        const auto installed =
            device::InstallProgram(PROBE_PROGRAM, u"\\Program Files\\Probe", "", &error);
        ASSERT_TRUE(installed) << error;
        ASSERT_EQ(*installed, kProbe);
    }
    // Lies beside the device root, not in it, so the test's own files never show up on the device.
    std::filesystem::path Output(const char* name) const { return root().parent_path() / name; }

    // Starts the probe; `arguments` follow the output path.
    PROCESS_INFORMATION Start(const std::filesystem::path& output, const std::u16string& arguments,
                              LPCWSTR program = kProbe) {
        std::u16string line = u"\"" + device::ToUtf16(output.string()) + u"\" " + arguments;
        PROCESS_INFORMATION info{};
        // CreateProcessW takes a writable command line, hence the local string and data(). Both
        // handles in the result pass to the caller, who closes them.
        EXPECT_TRUE(CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, nullptr, &info))
            << GetLastError();
        return info;
    }
    // A FIFO the probe writes to; reading it waits for the probe without polling.
    std::filesystem::path MakeFifo(const char* name) const {
        const std::filesystem::path fifo = Output(name);
        // Opening a FIFO for writing blocks until someone opens it for reading, which holds the
        // probe at that point until the test is ready.
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        return fifo;
    }
};

TEST_F(ProcessServicesTest, TheStartedProgramKnowsItsDevicePathAndCommandLine) {
    ::setenv("DEVICE_ROOT", "/nonexistent", 1);  // the child gets the caller's device root
    const auto output = Output("report.txt");
    PROCESS_INFORMATION info = Start(output, u"report -service \"SMS\" -to \"\"");
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_NE(info.dwProcessId, 0u);
    // Needed before both checks that follow: until the program has ended the exit code is
    // STILL_ACTIVE, and the report may be incomplete.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    std::ifstream in(output);
    const auto lines = ReadLines(in);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\\Program Files\\Probe\\probe.exe");
    // With the program named separately, the whole line reaches WinMain, its quotes untouched.
    EXPECT_EQ(lines[1], "\"" + output.string() + "\" report -service \"SMS\" -to \"\"");
    EXPECT_EQ(lines[2], "same");
    // The variable was set to /nonexistent in this process, so the value must come from the device
    // root in use, not from the inherited environment.
    EXPECT_EQ(lines[3], root().string());
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(CloseHandle(info.hProcess));
}

TEST_F(ProcessServicesTest, ProgramFromTheCommandLineAndNamesIgnoringCase) {
    const auto output = Output("report.txt");
    // The name differs from the installed one in case and lacks ".exe"; both have to be resolved.
    std::u16string line =
        u"\"\\program files\\PROBE\\Probe\" \"" + device::ToUtf16(output.string()) + u"\" report";
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    std::ifstream in(output);
    const auto lines = ReadLines(in);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\\Program Files\\Probe\\probe.exe");  // the spelling on the device
    // Here the program came from the line itself, so its name is taken off and only the arguments
    // arrive.
    EXPECT_EQ(lines[1], "\"" + output.string() + "\" report");
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST_F(ProcessServicesTest, ANameAloneMeansTheWindowsFolderAndDotExe) {
    std::string error;
    // A second copy in \Windows, since the fixture's copy in \Program Files is not where a bare
    // name is looked up.
    ASSERT_TRUE(device::InstallProgram(PROBE_PROGRAM, u"\\Windows", "", &error)) << error;
    const auto output = Output("report.txt");
    PROCESS_INFORMATION info = Start(output, u"report", u"probe");
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    std::ifstream in(output);
    const auto lines = ReadLines(in);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "\\Windows\\probe.exe");
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// Stream buffer iterators take every byte, blanks and line ends included. A file that cannot be
// opened gives an empty string.
std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ProcessServicesTest, TheProgramCarriesTheResourcesTheResourceCompilerWrote) {
    const auto output = Output("resources.bin");
    PROCESS_INFORMATION info = Start(output, u"resources");
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // Starts at 1, so the 0 expected below can only come from the call.
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 0u);
    const std::string written = ReadFileBytes(PROBE_RES);
    // Also rules out that two empty reads compare equal further down.
    ASSERT_GT(written.size(), 32u);  // more than the empty entry every .res starts with
    // Compared inside EXPECT_TRUE, so a mismatch prints the message and not two binary images.
    EXPECT_TRUE(ReadFileBytes(output) == written) << "the embedded image is not the .res file";
    EXPECT_TRUE(device::ProgramResourceImage().empty()) << "this test program has no resources";
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST_F(ProcessServicesTest, MissingProgramsFailWithTheirErrors) {
    struct Case {
        const char16_t* program;
        DWORD error;
    };
    const Case cases[] = {
        {u"\\Program Files\\Probe\\missing.exe", ERROR_FILE_NOT_FOUND},
        {u"\\No Such Folder\\probe.exe", ERROR_PATH_NOT_FOUND},
        {u"\\Program Files\\Probe\\notes.txt", ERROR_ACCESS_DENIED},  // not a program
        {u"\\Program Files\\Probe", ERROR_FILE_NOT_FOUND},            // ".exe" is assumed
    };
    // A file made by a stream gets no execute permission. It exists by the time the cases run, so
    // its error is about access and not about a missing file.
    std::ofstream(*device::ToHostPath(u"\\Program Files\\Probe\\notes.txt")) << "text";
    for (const Case& c : cases) {
        std::u16string line = u"x";
        PROCESS_INFORMATION info{};
        // Cleared for each case, so an error left by the one before cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessW(c.program, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, nullptr, &info));
        EXPECT_EQ(GetLastError(), c.error) << device::ToUtf8(c.program);
    }
    // With neither a program nor a command line there is nothing to start.
    EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The result points into `entries`, so it is valid only as long as that vector is; from a
// temporary snapshot it may only be compared with null.
const PROCESSENTRY32* FindEntry(const std::vector<PROCESSENTRY32>& entries, DWORD pid) {
    for (const auto& entry : entries) {
        if (entry.th32ProcessID == pid) return &entry;
    }
    return nullptr;
}

std::vector<PROCESSENTRY32> Snapshot() {
    std::vector<PROCESSENTRY32> entries;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // The size has to be filled in before the first call, which refuses other values.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        entries.push_back(entry);
    }
    // Tells the normal end of the list from a failure halfway. Read before CloseHandle, which
    // could change the last error.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    CloseHandle(snapshot);
    return entries;
}

TEST_F(ProcessServicesTest, SnapshotListsDeviceProcessesAndTerminateEndsOne) {
    const auto fifo = MakeFifo("sleep.fifo");
    PROCESS_INFORMATION info = Start(fifo, u"sleep");
    // This open releases the probe from its own open of the FIFO; the line it then writes shows
    // that it is running.
    std::ifstream ready(fifo);
    std::string line;
    ASSERT_TRUE(std::getline(ready, line));
    ASSERT_EQ(line, "ready");

    auto entries = Snapshot();
    const PROCESSENTRY32* probe = FindEntry(entries, info.dwProcessId);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(std::u16string(probe->szExeFile), u"probe.exe");
    // The creator counts as the parent, which here is the test process itself.
    EXPECT_EQ(probe->th32ParentProcessID, GetCurrentProcessId());
    const PROCESSENTRY32* self = FindEntry(entries, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(std::u16string(self->szExeFile), u"proctest.exe");

    // A second handle to the same process, opened by pid, to compare with the one from its
    // creation.
    HANDLE opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, info.dwProcessId);
    ASSERT_NE(opened, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateProcess(opened, 3));
    // No wait comes between: the process must be off the list as soon as TerminateProcess returns.
    EXPECT_EQ(FindEntry(Snapshot(), info.dwProcessId), nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, 3u);
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));  // the creator's handle agrees
    EXPECT_EQ(code, 3u);
    EXPECT_FALSE(TerminateProcess(opened, 4));  // already ended
    // Two handles to the ended process are still open, yet its pid can no longer be opened.
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, info.dwProcessId), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    for (HANDLE h : {opened, info.hProcess, info.hThread}) CloseHandle(h);
}

TEST_F(ProcessServicesTest, WaitUntilRegisteredSeesAStartedProgramOrItsEnd) {
    const auto fifo = MakeFifo("sleep.fifo");
    PROCESS_INFORMATION info = Start(fifo, u"sleep");
    // The probe registers before it opens the FIFO, which it cannot get past yet.
    EXPECT_TRUE(device::WaitUntilRegistered(info.dwProcessId, 30000));
    // Ends the probe while it is still stuck at the FIFO, which this test never opens for reading.
    EXPECT_TRUE(TerminateProcess(info.hProcess, 0));
    const pid_t plain = process_test::ForkChild([] { return 0; });  // never registers
    // The child is reaped only after this call, so its pid cannot pass to another process in the
    // meantime.
    EXPECT_FALSE(device::WaitUntilRegistered(DWORD(plain), 30000));
    process_test::WaitChild(plain);
    for (HANDLE h : {info.hProcess, info.hThread}) CloseHandle(h);
}

TEST_F(ProcessServicesTest, OnlyDeviceProcessesCanBeOpened) {
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 1), nullptr);  // a host process
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(self, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    CloseHandle(self);
    // Uses the handle GetCurrentProcess returns, which needs no closing, unlike the one from
    // OpenProcess.
    ASSERT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
}

TEST_F(ProcessServicesTest, SnapshotChecksTheRecordSize) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // Zero, four bytes too few and four too many: the size must match exactly, so a larger record
    // is refused as well.
    for (DWORD size : {DWORD(0), DWORD(sizeof entry - 4), DWORD(sizeof entry + 4)}) {
        entry.dwSize = size;
        EXPECT_FALSE(Process32First(snapshot, &entry));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // Written as a number and not as sizeof, so that a change to the record's layout fails here.
    entry.dwSize = 564;
    EXPECT_TRUE(Process32First(snapshot, &entry));
    CloseHandle(snapshot);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0), INVALID_HANDLE_VALUE);
}

TEST_F(ProcessServicesTest, ModuleFileNameFollowsTheDocumentedTruncation) {
    const std::u16string full = u"\\Windows\\proctest.exe";  // the fixture's registration
    struct Case {
        DWORD size;
        DWORD result;
        std::u16string text;
        bool insufficient;
    };
    // The full path has 21 units. A size of 22 fits it with its zero and returns 21; a size of 21
    // returns 21 too but holds only 20 units and the zero. The result cannot tell these two apart,
    // only the last error can. A size of 5 leaves the four units `\Win`.
    const Case cases[] = {
        {MAX_PATH, DWORD(full.size()), full, false},
        {DWORD(full.size() + 1), DWORD(full.size()), full, false},
        {DWORD(full.size()), DWORD(full.size()), full.substr(0, full.size() - 1), true},
        {5, 5, u"\\Win", true},
        {1, 1, u"", true},
    };
    for (const Case& c : cases) {
        // Filled with '#', so a missing terminating zero would show up as extra characters in the
        // text.
        std::vector<WCHAR> buffer(MAX_PATH, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), c.size), c.result) << c.size;
        EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.size;
        EXPECT_EQ(GetLastError() == ERROR_INSUFFICIENT_BUFFER, c.insufficient) << c.size;
    }
    WCHAR buffer[8];
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), buffer, 8), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    // The module is found by its file name alone, in any case, and gives the same handle as null
    // does.
    EXPECT_EQ(GetModuleHandleW(u"PROCTEST.EXE"), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
}

TEST_F(ProcessServicesTest, AProgramStartedFromElsewhereEndsWithInstallAdvice) {
    const auto errors = Output("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 of the child goes to a file, as its error output is what this test reads.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // argv wants writable character pointers, so the strings are named variables that outlive the
    // spawn call.
    std::string program = PROBE_PROGRAM;
    std::string output = Output("never.txt").string();
    std::string mode = "report";
    char* argv[] = {program.data(), output.data(), mode.data(), nullptr};
    pid_t pid = 0;
    // Starts the built file directly instead of through CreateProcessW and the installed link.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(process_test::WaitChild(pid), 1);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("devicectl install"), std::string::npos) << text.str();
    // WinMain opens its output file before it looks at the mode, so a missing file shows that the
    // program ended before that point.
    EXPECT_FALSE(std::filesystem::exists(Output("never.txt")));
}

}  // namespace
