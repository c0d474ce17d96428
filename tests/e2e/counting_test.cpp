// Counting while resident: sends moved from Drafts to the Outbox by the device's transport are
// booked into counter.dat by the resident meter on every profile and screen density, and a
// store that cannot be opened leaves a meter that is still resident and still found.
#include <fstream>
#include <string>

#include "meter_fixture.h"

namespace e2e {
namespace {

class CountingTest : public MeterTest, public ::testing::WithParamInterface<const char*> {
  protected:
    CountingTest() : MeterTest(GetParam()) {}
};

// 161 GSM characters take two parts; 71 characters outside GSM take two as well.
const std::string kTwoGsmParts(161, 'a');
std::string TwoUnicodeParts() {
    std::string text;
    for (int i = 0; i < 71; ++i) text += "\xd0\x96";  // CYRILLIC CAPITAL LETTER ZHE
    return text;
}

TEST_P(CountingTest, SendsAreCountedWhileResident) {
    const unsigned pid = Launch();
    ASSERT_EQ(AwaitResident(), pid);
    SendSms("Hello");
    ASSERT_TRUE(AwaitLifetimeTotal(1)) << "one part to one recipient";
    SendSms(kTwoGsmParts, {"+15550100", "+15550101"});
    ASSERT_TRUE(AwaitLifetimeTotal(5)) << "two parts to two recipients";
    SendSms(TwoUnicodeParts());
    ASSERT_TRUE(AwaitLifetimeTotal(7)) << "two 70-character parts";
    const auto record = Counter();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->periodTotal, 7);
    // A second launch shows the totals.
    const auto main = OpenMainWindow();
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->pid, pid);
    EXPECT_TRUE(AwaitText(pid, "Lifetime: 7"));
    EXPECT_TRUE(AwaitText(pid, "Month: 7 / 500"));
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, CountingTest,
                         ::testing::Values("smartphone3", "smartphone4", "smartphone5", "pocketpc4",
                                           "pocketpc5", "unknown", "smartphone3-131",
                                           "smartphone4-131", "smartphone5-131", "pocketpc4-131",
                                           "pocketpc5-131", "unknown-131", "smartphone3-192",
                                           "smartphone4-192", "smartphone5-192", "pocketpc4-192",
                                           "pocketpc5-192", "unknown-192"));

// Counting goes on whatever the main window is doing: closed again, or open under a message box.
TEST_F(MeterTest, SendsAreCountedWithTheMainWindowClosedAndUnderAMessageBox) {
    const unsigned pid = Launch();
    ASSERT_EQ(AwaitResident(), pid);
    auto main = OpenMainWindow();
    ASSERT_TRUE(main.has_value());
    const auto done = Devicectl({"key", "softleft"});  // Done
    ASSERT_EQ(done.status, 0) << done.err;
    ASSERT_TRUE(Await([&] { return WindowsTitled("Quorvel").empty(); }))
        << "Done did not close the main window";
    SendSms("closed");
    ASSERT_TRUE(AwaitLifetimeTotal(1));

    main = OpenMainWindow();
    ASSERT_TRUE(main.has_value());
    ChooseMenuItem(2);  // Reset Counter: "Are you sure ...?"
    ASSERT_TRUE(Await([&] { return !OwnedWindows(main->handle).empty(); }));
    SendSms("under a message box");
    ASSERT_TRUE(AwaitLifetimeTotal(2));
    EXPECT_TRUE(AwaitText(pid, "Lifetime: 2")) << "the main window was refreshed";
    EXPECT_FALSE(OwnedWindows(main->handle).empty()) << "the message box stays";
}

// Sent the way a person sends one: composed and sent in the SMS application.
TEST_F(MeterTest, AMessageSentInTheSmsApplicationIsCounted) {
    const unsigned pid = Launch();
    ASSERT_EQ(AwaitResident(), pid);
    SendInTmail("+15550100", "Sent from the SMS application");
    EXPECT_TRUE(AwaitLifetimeTotal(1)) << Devicectl({"sms", "list"}).out;
}

// A device whose profile offers no SMS store: message store access fails at start-up.
class NoStoreTest : public MeterTest {
  protected:
    void SetUp() override {
        MeterTest::SetUp();
        if (HasFatalFailure()) return;
        std::string kept, line;
        {
            std::ifstream in(root() / "profile");
            while (std::getline(in, line)) {
                if (!line.starts_with("store=")) kept += line + "\n";
            }
        }
        std::ofstream(root() / "profile", std::ios::trunc) << kept << "store=ActiveSync\n";
    }
};

TEST_F(NoStoreTest, TheMeterStaysResidentIsFoundByItsReceiverAndClearsNothing) {
    const unsigned pid = Launch();
    ASSERT_EQ(AwaitResident(), pid);
    const auto main = OpenMainWindow();
    ASSERT_TRUE(main.has_value()) << "the receiver was not found";
    EXPECT_EQ(main->pid, pid);
    EXPECT_EQ(Meters().size(), 1u);
    EXPECT_TRUE(AwaitText(pid, "Inbox: (0 / 0)")) << "the held counts";
    // The Inbox row, then Clear Messages and Yes: nothing can be deleted without a store.
    ASSERT_EQ(Devicectl({"key", "down"}).status, 0);
    ChooseMenuItem(1);
    ASSERT_TRUE(AwaitText(
        pid, "Are you sure you want to permanently delete all messages in the \"Inbox\" folder?"));
    ASSERT_EQ(Devicectl({"key", "softleft"}).status, 0);
    EXPECT_TRUE(AwaitText(pid, "0 messages deleted."));
}

}  // namespace
}  // namespace e2e
