// The message reader: the re-read of a moved message's identifier, and pricing — which texts
// are measured on which platform, the body cut, recipient counting, and every failure.
#include "store/message_reader.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>

#include "store/store_session.h"
#include "store_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Holds what one PriceMessage call gave back: its return flag and the two counts written through
// its pointers.
struct Price {
    bool success;
    int32_t segments;
    int32_t recipients;
};

Price PriceById(FolderSlot slot, const fake::Bytes& id) {
    // Both counts start at -1, a value no case expects, so a count that PriceMessage left
    // unwritten would show up as a mismatch.
    Price price{false, -1, -1};
    price.success = PriceMessage(storeSession.store, slot, static_cast<ULONG>(id.size()), id.data(),
                                 &price.segments, &price.recipients);
    return price;
}

// The reference returned points into the folder's vector, so it holds only until the next message
// is added to the Outbox.
fake::Message& AddToOutbox(fake::Message message) {
    std::vector<fake::Message>& list = fake::FolderNamed("Outbox").messages;
    list.push_back(std::move(message));
    return list.back();
}

// Each recipient gets a number that differs in its last character, u'0' + i, so a count of 3 ends
// in 0, 1 and 2. Keep the count at 10 or less: from index 10 on the character is no longer a
// digit.
fake::Message WithRecipients(fake::Message message, int count) {
    for (int i = 0; i < count; ++i)
        message.recipients.push_back(fake::Recipient(u"+1555010" + std::u16string(1, u'0' + i)));
    return message;
}

}  // namespace

// One row of the failure table: a change to the message, a failing call or neither, and the
// outcome expected from PriceMessage.
struct PricingCase {
    const char* what;
    const char* profile;
    std::function<void(fake::Message&)> script;  // changes to the priced message
    const char* fault;                           // log prefix of a failing call, or null
    // Which matching call fails, counted from 1. With 3 on the recipients' QueryRows two rows are
    // still read, hence the 2 recipients expected there. It is 0 and unused where fault is null.
    int faultOccurrence;
    Price expected;
};

// GoogleTest finds this overload by the parameter's type, so it must stay in the same namespace as
// PricingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PricingCase& c, std::ostream* out) {
    *out << c.what << " on " << c.profile;
}

class PricingTest : public StoreTest, public ::testing::WithParamInterface<PricingCase> {};

// Subject of 161 GSM characters: 2 segments; body of 100 GSM characters on 21 and 32.
TEST_P(PricingTest, GivesTheFlagAndCountsOfTheFailureTable) {
    const PricingCase& c = GetParam();
    UseProfile(c.profile);
    StartOnStandardStore();
    // 161 is one character more than the 160 that fit in a single GSM message, which gives the 2
    // segments of the readable case.
    fake::Message message = WithRecipients(fake::SmsMessage("m", std::u16string(161, u'a')), 3);
    message.body = std::u16string(100, u'b');
    // The copy is taken before the script runs and before the message is moved away, so the
    // "message" case can change the stored identifier and leave the priced one unknown to the
    // folder.
    fake::Bytes id = message.entryId;
    if (c.script) c.script(message);
    AddToOutbox(std::move(message));
    // Set only after the start, because StartMessaging itself makes "store GetProps" and "store
    // OpenEntry" calls and would fail on them before any pricing took place.
    if (c.fault != nullptr) fake::Fail(c.fault, E_FAIL, c.faultOccurrence);

    Price price = PriceById(Outbox, id);
    EXPECT_EQ(price.success, c.expected.success) << c.what;
    EXPECT_EQ(price.segments, c.expected.segments) << c.what;
    EXPECT_EQ(price.recipients, c.expected.recipients) << c.what;
    // TearDown expects the store, the session and the sink to be gone, so each test that starts
    // messaging also has to stop it.
    StopMessaging();
}

// The rows fall into two groups. A failure up to and including the read of the message's
// properties gives false, 1 segment and 0 recipients, and a single absent property is enough for
// that. A later failure keeps the flag true and costs only its own part: a failed stream leaves
// the subject's 2 segments, a failed recipient table leaves 0 recipients, and a failed third row
// leaves the 2 already counted.
INSTANTIATE_TEST_SUITE_P(
    Failures, PricingTest,
    ::testing::Values(
        PricingCase{"readable", "smartphone5", nullptr, nullptr, 0, {true, 2, 3}},
        PricingCase{"folder", "smartphone5", nullptr, "store OpenEntry", 1, {false, 1, 0}},
        PricingCase{"folder id", "smartphone5", nullptr, "store GetProps", 1, {false, 1, 0}},
        PricingCase{"message",
                    "smartphone5",
                    [](fake::Message& m) {
                        // The message stays in the Outbox but under another identifier than the
                        // one copied by the test, so it is the opening of the message that fails.
                        m.entryId = fake::Id("x");
                        m.props[PR_ENTRYID] = fake::Id("x");
                    },
                    nullptr,
                    0,
                    {false, 1, 0}},
        PricingCase{"GetProps", "smartphone5", nullptr, "message:m GetProps", 1, {false, 1, 0}},
        PricingCase{"warning",
                    "smartphone5",
                    [](fake::Message& m) { m.props.erase(PR_SENDER_EMAIL_ADDRESS_W); },
                    nullptr,
                    0,
                    {false, 1, 0}},
        PricingCase{"stream", "pocketpc4", nullptr, "message:m OpenProperty", 1, {true, 2, 3}},
        PricingCase{"no body",
                    "smartphone3",
                    [](fake::Message& m) { m.body.reset(); },
                    nullptr,
                    0,
                    {true, 2, 3}},
        PricingCase{"with body", "smartphone3", nullptr, nullptr, 0, {true, 2, 3}},
        PricingCase{"recipient table",
                    "smartphone5",
                    nullptr,
                    "message:m GetRecipientTable",
                    1,
                    {true, 2, 0}},
        PricingCase{
            "recipient row", "smartphone5", nullptr, "recipients:m QueryRows", 3, {true, 2, 2}},
        PricingCase{"subject error",
                    "smartphone3",
                    [](fake::Message& m) {
                        m.props[PR_SUBJECT_W] = fake::Error{MAPI_E_NOT_ENOUGH_MEMORY};
                        // With S_OK as the result the read counts as successful, unlike the
                        // "warning" case, and the error sits in the subject's value alone. The
                        // subject then adds no text, and the 100-character body gives 1 segment.
                        m.getPropsResult = S_OK;
                    },
                    nullptr,
                    0,
                    {true, 1, 3}},
        PricingCase{"subject error, no body",
                    "smartphone5",
                    [](fake::Message& m) {
                        m.props[PR_SUBJECT_W] = fake::Error{MAPI_E_NOT_ENOUGH_MEMORY};
                        // Here the platform does not read the body either, so there is no text at
                        // all, and the count is still 1 rather than 0.
                        m.getPropsResult = S_OK;
                    },
                    nullptr,
                    0,
                    {true, 1, 3}},
        PricingCase{"no recipients",
                    "smartphone5",
                    [](fake::Message& m) { m.recipients.clear(); },
                    nullptr,
                    0,
                    {true, 2, 0}}));

// The freeing named in the title is checked by TearDown, which compares the number of live MAPI
// buffers with the number at the start.
TEST_F(StoreTest, AnUnreadableMessageReadsNoRecipientsAndFreesTheValues) {
    StartOnStandardStore();
    fake::Message message = WithRecipients(fake::SmsMessage("m", u"hello"), 2);
    // Six properties are requested, and the lack of this one makes the whole message unreadable.
    message.props.erase(PR_MESSAGE_DELIVERY_TIME);
    AddToOutbox(message);
    Price price = PriceById(Outbox, message.entryId);
    EXPECT_FALSE(price.success);
    // The list is exact: the release follows the property read directly, with no recipient table
    // and no body stream in between. Asking for a further property, or in another order, changes
    // the expected text.
    EXPECT_THAT(fake::LogLinesStartingWith("message:m "),
                ElementsAre("message:m GetProps "
                            "0FFF0102,0037001F,30080040,0E060040,0C1F001F,0E070003 80000000",
                            "message:m Release"));
    StopMessaging();
}

// Pairs a device profile with whether the body stream is opened there.
struct BodyCase {
    const char* profile;
    bool bodyRead;
};

void PrintTo(const BodyCase& c, std::ostream* out) {
    *out << c.profile;
}

class BodyPlatformTest : public StoreTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyPlatformTest, TheBodyIsMeasuredOnlyOnTwentyOneAndThirtyTwo) {
    UseProfile(GetParam().profile);
    StartOnStandardStore();
    // The subject is empty, so a count above 1 can only come from the body.
    fake::Message message = WithRecipients(fake::SmsMessage("m", u""), 1);
    message.body = std::u16string(300, u'b');
    AddToOutbox(message);

    Price price = PriceById(Outbox, message.entryId);
    EXPECT_TRUE(price.success);
    // 300 characters exceed one message and need 2 segments; where the body is ignored, the empty
    // subject alone counts as 1.
    EXPECT_EQ(price.segments, GetParam().bodyRead ? 2 : 1);
    if (GetParam().bodyRead) {
        EXPECT_THAT(fake::LogLinesStartingWith("message:m OpenProperty"),
                    ElementsAre("message:m OpenProperty 1000001F IStream 0 0"));
        // 3998 bytes are 1999 UTF-16 units of two bytes. The body is fetched by one single read of
        // that size, and the stream is released afterwards.
        EXPECT_THAT(fake::LogLinesStartingWith("body:m"),
                    ElementsAre("body:m Read 3998", "body:m Release"));
    } else {
        // On the other platforms the stream is not even opened, which the count alone would not
        // show.
        EXPECT_THAT(fake::LogLinesStartingWith("message:m OpenProperty"), IsEmpty());
        EXPECT_THAT(fake::LogLinesStartingWith("body:m"), IsEmpty());
    }
    StopMessaging();
}

INSTANTIATE_TEST_SUITE_P(
    ByPlatformCode, BodyPlatformTest,
    ::testing::Values(BodyCase{"smartphone3", true}, BodyCase{"pocketpc4", true},
                      BodyCase{"smartphone4", false}, BodyCase{"smartphone5", false},
                      BodyCase{"pocketpc5", false}, BodyCase{"unknown", false}));

// Describes a body by its real length and by what the stream claims about it, so that the two can
// disagree.
struct BodyLengthCase {
    size_t units;
    // Text that the stream delivers after the body's terminating zero.
    std::u16string trailer;
    // The byte count the read reports; without a value the test sets no count of its own.
    std::optional<ULONG> reportedBytes;
    int32_t segments;  // 70 units a part: the body is Cyrillic
};

void PrintTo(const BodyLengthCase& c, std::ostream* out) {
    *out << c.units << " units";
}

class BodyLengthTest : public StoreTest, public ::testing::WithParamInterface<BodyLengthCase> {};

TEST_P(BodyLengthTest, TheBodyEndsAtItsZeroAndAtNineteenNinetyNineUnits) {
    UseProfile("pocketpc4");
    StartOnStandardStore();
    fake::Message message = WithRecipients(fake::SmsMessage("m", u""), 1);
    // This letter is outside the GSM alphabet, so the text is counted at 70 units a part: 70 units
    // give 1 part and 71 give 2. For 1999 units, 28 full parts cover 1960 and the remaining 39
    // need a 29th.
    message.body = std::u16string(GetParam().units, u'ж');
    // In the first case 70 units are followed by a zero and 1500 more, with 3998 bytes reported.
    // Measuring by the reported size would give 29 parts instead of 1.
    message.bodyTrailer = GetParam().trailer;
    message.reportedReadBytes = GetParam().reportedBytes;
    AddToOutbox(message);
    EXPECT_EQ(PriceById(Outbox, message.entryId).segments, GetParam().segments);
    StopMessaging();
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, BodyLengthTest,
    ::testing::Values(
        // Own length, whatever the read reports or delivers behind the zero.
        BodyLengthCase{70, std::u16string(1500, u'x'), 3998, 1}, BodyLengthCase{71, {}, 3998, 2},
        BodyLengthCase{1998, {}, std::nullopt, 29},
        // 1999 units and more are measured by their first 1999: 29 parts, not 36.
        BodyLengthCase{1999, {}, std::nullopt, 29}, BodyLengthCase{2500, {}, std::nullopt, 29}));

TEST_F(StoreTest, EveryRecipientRowCountsWhateverItsType) {
    StartOnStandardStore();
    fake::Message message = fake::SmsMessage("m", u"hi");
    message.recipients = {fake::Recipient(u"a", MAPI_TO), fake::Recipient(u"b", MAPI_CC),
                          fake::Recipient(u"c", MAPI_BCC)};
    AddToOutbox(message);
    EXPECT_EQ(PriceById(Outbox, message.entryId).recipients, 3);
    // Rows are read one at a time, so three recipients take four reads: the last one finds no row
    // and ends the count.
    EXPECT_THAT(fake::LogLinesStartingWith("recipients:m"),
                ElementsAre("recipients:m QueryRows 1 0", "recipients:m QueryRows 1 0",
                            "recipients:m QueryRows 1 0", "recipients:m QueryRows 1 0",
                            "recipients:m Release"));
    EXPECT_THAT(fake::LogLinesStartingWith("message:m GetRecipientTable"),
                ElementsAre("message:m GetRecipientTable 80000000"));
    StopMessaging();
}

TEST_F(StoreTest, LocateReplacesTheIdentifierByTheOneTheMessageReports) {
    StartOnStandardStore();
    fake::Message message = fake::SmsMessage("m", u"hi");
    // The message is opened under "tmp-1" but reports "msg-final" as its PR_ENTRYID; the two
    // differ so that the replacement can be seen.
    message.entryId = fake::Id("tmp-1");
    message.props[PR_ENTRYID] = fake::Id("msg-final");
    AddToOutbox(message);

    BYTE id[kEntryIdCapacity] = {};
    std::memcpy(id, "tmp-1", 5);
    // The length goes in as 5 and comes back as 9. Identifiers are counted bytes without a
    // terminating zero, so length and buffer have to change together.
    ULONG length = 5;
    LocateMovedMessage(Outbox, &length, id);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(std::memcmp(id, "msg-final", 9), 0);
    // The start cleared the log, so these are all the calls of LocateMovedMessage. The folder's
    // identifier is read from the store again rather than taken from folderTable, and the message
    // is released before its folder.
    EXPECT_THAT(
        fake::Log(),
        ElementsAre("store GetProps 35E20102 80000000", "store OpenEntry fld-outbox null 10",
                    "folder:Outbox OpenEntry tmp-1 null 10", "message:m GetProps 0FFF0102 80000000",
                    "message:m Release", "folder:Outbox Release"));
    StopMessaging();
}

struct LocateCase {
    const char* what;
    fake::Bytes reported;  // the PR_ENTRYID the message gives
    const char* fault;
};

void PrintTo(const LocateCase& c, std::ostream* out) {
    *out << c.what;
}

class LocateKeepsTest : public StoreTest, public ::testing::WithParamInterface<LocateCase> {};

// Whatever step fails, LocateMovedMessage has no result to test, so the check is that neither the
// length nor a byte of the buffer has changed.
TEST_P(LocateKeepsTest, LeavesTheIdentifierAsItCame) {
    StartOnStandardStore();
    fake::Message message = fake::SmsMessage("m", u"hi");
    message.entryId = fake::Id("tmp-1");
    message.props[PR_ENTRYID] = GetParam().reported;
    AddToOutbox(message);
    if (GetParam().fault != nullptr) fake::Fail(GetParam().fault);

    BYTE id[kEntryIdCapacity] = {};
    std::memcpy(id, "tmp-1", 5);
    ULONG length = 5;
    LocateMovedMessage(Outbox, &length, id);
    EXPECT_EQ(length, 5u) << GetParam().what;
    EXPECT_EQ(std::memcmp(id, "tmp-1", 5), 0) << GetParam().what;
    // The bytes behind the identifier must still be zero, which would reveal a longer identifier
    // copied in part before being refused.
    for (size_t i = 5; i < kEntryIdCapacity; ++i) EXPECT_EQ(id[i], 0) << GetParam().what;
    StopMessaging();
}

// In the 65-byte case each call succeeds and the length alone is the reason to refuse. The others
// report a 9-byte identifier that would fit, and fail at the property read, the opening of the
// message and the opening of the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateKeepsTest,
    ::testing::Values(LocateCase{"65 bytes", fake::Bytes(65, 0xEE), nullptr},
                      LocateCase{"GetProps fails", fake::Id("msg-final"), "message:m GetProps"},
                      LocateCase{"no message", fake::Id("msg-final"), "folder:Outbox OpenEntry"},
                      LocateCase{"no folder", fake::Id("msg-final"), "store OpenEntry"}));

// No message called "gone" is in the Outbox. The identifier therefore survives the re-read, and
// pricing it gives the same false, 1 and 0 as the early failures of the pricing table.
TEST_F(StoreTest, AMessageTheNewFolderCannotOpenKeepsItsIdentifierAndPricesAtZero) {
    StartOnStandardStore();
    BYTE id[kEntryIdCapacity] = {'g', 'o', 'n', 'e'};
    ULONG length = 4;
    LocateMovedMessage(Outbox, &length, id);
    EXPECT_EQ(length, 4u);
    int32_t segments = -1;
    int32_t recipients = -1;
    EXPECT_FALSE(PriceMessage(storeSession.store, Outbox, length, id, &segments, &recipients));
    EXPECT_EQ(segments, 1);
    EXPECT_EQ(recipients, 0);
    StopMessaging();
}
