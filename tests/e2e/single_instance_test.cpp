// One meter per device: the first launch stays resident with nothing shown, later launches hand
// over to it and end, an instance that owns no window is replaced, simultaneous launches leave
// one, and a quit posted from outside ends it with 0.
#include <algorithm>
#include <future>
#include <thread>

#include "meter_fixture.h"

namespace e2e {
namespace {

using SingleInstanceTest = MeterTest;

TEST_F(SingleInstanceTest, TheFirstLaunchStaysResidentWithNoVisibleWindow) {
    const unsigned pid = Launch();
    ASSERT_NE(pid, 0u);
    ASSERT_EQ(AwaitResident(), pid);
    for (const Window& w : Windows()) {
        if (w.pid == pid) {
            EXPECT_FALSE(w.visible) << w.className << " \"" << w.text << "\"";
        }
    }
    EXPECT_EQ(Meters().size(), 1u);
    const auto record = Counter();
    ASSERT_TRUE(record.has_value()) << "start-up saves the defaults beside the executable";
    EXPECT_EQ(record->billingDay, 1);
    EXPECT_EQ(record->monthlyAllowance, 500);
}

TEST_F(SingleInstanceTest, ASecondLaunchEndsAndTheResidentOpensItsMainWindow) {
    const unsigned first = Launch();
    ASSERT_EQ(AwaitResident(), first);
    // The command line is ignored: arguments change nothing.
    const unsigned second = Launch({"-show", "now"});
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(AwaitEnd(second));
    const auto main = AwaitMainWindow();
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->pid, first);
    EXPECT_EQ(Meters().size(), 1u);
}

// The main windows titled "Quorvel": top-level, owned by no window (message boxes carry the
// same title, owned by the main window).
std::vector<Window> MainWindows(const std::vector<Window>& titled) {
    std::vector<Window> mains;
    for (const Window& w : titled) {
        if (w.owner == "null") mains.push_back(w);
    }
    return mains;
}

// A launch while the main window is open behind another program, with a pop-up of its own
// over it: the main window comes back to the front with that pop-up, and no second one opens.
struct PopUpCase {
    const char* what;
    int menuItem;           // chosen in the main window's menu
    const char* popUpText;  // the pop-up's title
};

class LaunchOverPopUpTest : public MeterTest, public ::testing::WithParamInterface<PopUpCase> {};

TEST_P(LaunchOverPopUpTest, BringsTheMainWindowAndItsPopUpToTheFront) {
    const unsigned meter = Launch();
    ASSERT_EQ(AwaitResident(), meter);
    const auto main = OpenMainWindow();
    ASSERT_TRUE(main.has_value());
    ChooseMenuItem(GetParam().menuItem);
    ASSERT_TRUE(Await([&] { return !OwnedWindows(main->handle).empty(); }))
        << GetParam().what << " did not open";
    // Another program comes in front of the meter.
    ASSERT_EQ(Devicectl({"install", TMAIL_PROGRAM, "\\Windows"}).status, 0);
    ASSERT_EQ(Devicectl({"run", "\\Windows\\tmail.exe"}).status, 0);
    ASSERT_TRUE(Await([&] {
        const auto top = VisibleTopLevel();
        return !top.empty() && top.front().pid != meter;
    })) << "the SMS application did not come in front";

    const unsigned launch = Launch();
    ASSERT_NE(launch, 0u);
    EXPECT_TRUE(AwaitEnd(launch));
    EXPECT_TRUE(Await([&] {
        const auto top = VisibleTopLevel();
        return !top.empty() && top.front().pid == meter;
    })) << "the meter's windows are not in front";
    const auto popUps = OwnedWindows(main->handle);
    EXPECT_TRUE(std::any_of(popUps.begin(), popUps.end(),
                            [](const Window& w) { return w.text == GetParam().popUpText; }))
        << GetParam().what << " is gone";
    const auto mains = MainWindows(WindowsTitled("Quorvel"));
    ASSERT_EQ(mains.size(), 1u) << "a second main window opened";
    EXPECT_EQ(mains.front().handle, main->handle);
}

INSTANTIATE_TEST_SUITE_P(PopUps, LaunchOverPopUpTest,
                         ::testing::Values(PopUpCase{"the reset question", 2, "Quorvel"},
                                           PopUpCase{"the Options dialog", 3, "Options"}),
                         [](const auto& info) {
                             return std::string(info.param.menuItem == 2 ? "MessageBox"
                                                                         : "Options");
                         });

TEST_F(SingleInstanceTest, ALaunchWhileTheMainWindowIsOpenOpensNoSecondOne) {
    const unsigned first = Launch();
    ASSERT_EQ(AwaitResident(), first);
    const auto main = OpenMainWindow();
    ASSERT_TRUE(main.has_value());
    const unsigned third = Launch();
    EXPECT_TRUE(AwaitEnd(third));
    const auto mains = MainWindows(WindowsTitled("Quorvel"));
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(mains.front().handle, main->handle);
}

// An instance that holds the mutex but owns no window, under any case of the file name.
class StaleInstanceTest : public MeterTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StaleInstanceTest, IsTerminatedAndTheLaunchTakesItsPlace) {
    const std::filesystem::path holder = device().base() / GetParam();
    std::filesystem::copy_file(MUTEX_HOLDER_PROGRAM, holder);
    ASSERT_EQ(Devicectl({"install", holder.string(), "\\Program Files\\Old"}).status, 0);
    const auto started = Devicectl({"run", std::string("\\Program Files\\Old\\") + GetParam()});
    ASSERT_EQ(started.status, 0) << started.err;
    const unsigned stale = static_cast<unsigned>(std::stoul(started.out));
    ASSERT_EQ(Meters().size(), 1u);

    const unsigned launch = Launch();
    ASSERT_NE(launch, 0u);
    EXPECT_TRUE(AwaitEnd(stale));
    EXPECT_EQ(AwaitResident(), launch);
    const auto meters = Meters();
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters.front().pid, launch);
}

INSTANTIATE_TEST_SUITE_P(AnyCase, StaleInstanceTest,
                         ::testing::Values("quorvel.EXE", "QUORVEL.exe", "Quorvel.exe"));

TEST_F(SingleInstanceTest, TenLaunchesAtOnceLeaveOneResident) {
    constexpr int kLaunches = 10;
    std::vector<std::future<test_support::ToolRun>> runs;
    for (int i = 0; i < kLaunches; ++i) {
        const auto dir = device().base() / ("launch" + std::to_string(i));
        std::filesystem::create_directory(dir);
        runs.push_back(std::async(std::launch::async, [dir] {
            return test_support::RunTool(
                {DEVICECTL_PROGRAM, "run", "\\Program Files\\Quorvel\\Quorvel.exe"}, dir);
        }));
    }
    for (auto& run : runs) EXPECT_EQ(run.get().status, 0);
    // Every launch that found no window replaced the one before it; the others handed over.
    ASSERT_TRUE(Await([&] { return Meters().size() == 1; })) << Meters().size() << " meters";
    const unsigned resident = AwaitResident();
    EXPECT_EQ(resident, Meters().front().pid);
    EXPECT_EQ(WindowsTitled("Quorvel Recv Message").size(), 1u);
}

TEST_F(SingleInstanceTest, AQuitPostedFromOutsideEndsTheMeterWithZero) {
    const auto dir = device().base() / "waiting";
    std::filesystem::create_directory(dir);
    auto run = std::async(std::launch::async, [dir] {
        return test_support::RunTool(
            {DEVICECTL_PROGRAM, "run", "--wait", "\\Program Files\\Quorvel\\Quorvel.exe"}, dir);
    });
    const unsigned pid = AwaitResident();
    ASSERT_NE(pid, 0u);
    const auto quit = Devicectl({"quit", std::to_string(pid)});
    EXPECT_EQ(quit.status, 0) << quit.err;
    const auto ended = run.get();
    EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
    EXPECT_NE(ended.out.find("exit code 0"), std::string::npos) << ended.out;
    EXPECT_TRUE(Meters().empty());
    EXPECT_TRUE(WindowsTitled("Quorvel Recv Message").empty());
    // The mutex went with the process: the next launch is a first launch again.
    const unsigned next = Launch();
    EXPECT_EQ(AwaitResident(), next);
    EXPECT_TRUE(WindowsTitled("Quorvel").empty());
}

}  // namespace
}  // namespace e2e
