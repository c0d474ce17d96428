// The date and time picker's fields: pictures, stepping and typing, never an impossible date.
#include "date_fields.h"

#include <gtest/gtest.h>

#include "commctrl_fixture.h"
#include "system_time.h"

namespace {

using commctrl::DateFields;
using commctrl::FieldKind;

// Turns a time into text so that a failed comparison prints both dates readably. The weekday and
// milliseconds are left out, so comparisons through this function don't check them. The buffer
// fits even senseless values: six WORDs of at most five digits, five separators and the null take
// 36 characters.
std::string Show(const SYSTEMTIME& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

TEST(DatePicture, SplitsFieldsLiteralsAndQuotedText) {
    // The plain space, the quoted word and the space after it join into one literal, segment 7.
    // The doubled quote between minutes and seconds stands for a single apostrophe, segment 11.
    const auto segments = commctrl::ParsePicture(u"dddd, dd MMM yyyy 'at' HH:mm''ss tt");
    std::vector<FieldKind> kinds;
    for (const auto& s : segments) kinds.push_back(s.kind);
    EXPECT_EQ(kinds,
              (std::vector<FieldKind>{FieldKind::DayName, FieldKind::Literal, FieldKind::Day,
                                      FieldKind::Literal, FieldKind::Month, FieldKind::Literal,
                                      FieldKind::Year, FieldKind::Literal, FieldKind::Hour24,
                                      FieldKind::Literal, FieldKind::Minute, FieldKind::Literal,
                                      FieldKind::Second, FieldKind::Literal, FieldKind::AmPm}));
    EXPECT_EQ(segments[7].text, u" at ");
    EXPECT_EQ(segments[11].text, u"'");
    EXPECT_EQ(segments[4].text, u"MMM");
}

// Needs the fixture's device because a new DateFields takes its first value from the device clock;
// the picture test above does without one.
class DateFieldsTest : public CommctrlTest {};

// Each edit is a key on the field the previous ones left focused: 'R' right, 'L' left, '+' up,
// '-' down, a digit typed.
struct Edit {
    const char* what;
    const char16_t* picture;
    SYSTEMTIME start;
    // Applied from left to right, starting on the picture's first editable field.
    const char* keys;
    const char* expected;
};

TEST_F(DateFieldsTest, EditsByKeysFormOnlyRealDates) {
    // Digits take effect as they are typed. In the 31 February row, 3 gives day 3, then 31 is
    // impossible, so the 1 starts a new entry and day 1 remains. Minute 61 ends as 1 in the same
    // way. On the 12-hour clock a typed 9 keeps the half day, so 15:00 becomes 21:00. Stepping
    // wraps inside its own field: hour 23 goes to 0 and the date stays put.
    const Edit edits[] = {
        {"day up wraps in the month", u"dd/MM/yyyy", At(2007, 2, 28), "+", "2007-02-01 00:00:00"},
        {"day down wraps in a leap February", u"dd/MM/yyyy", At(2008, 2, 1), "-",
         "2008-02-29 00:00:00"},
        {"month up pulls the day back", u"dd/MM/yyyy", At(2007, 1, 31), "R+",
         "2007-02-28 00:00:00"},
        {"month down wraps to December", u"dd/MM/yyyy", At(2007, 1, 15), "R-",
         "2007-12-15 00:00:00"},
        {"year into a common year keeps a real day", u"dd/MM/yyyy", At(2008, 2, 29), "RR+",
         "2009-02-28 00:00:00"},
        {"typed day", u"dd/MM/yyyy", At(2007, 3, 5), "17", "2007-03-17 00:00:00"},
        {"31 February cannot be typed", u"dd/MM/yyyy", At(2007, 2, 5), "31", "2007-02-01 00:00:00"},
        {"typed month then year", u"dd/MM/yyyy", At(2007, 3, 5), "R12R2010", "2010-12-05 00:00:00"},
        {"right past the last field stays", u"HH:mm:ss", At(2007, 3, 5, 10, 20, 30), "RRR+",
         "2007-03-05 10:20:31"},
        {"left past the first field stays", u"HH:mm:ss", At(2007, 3, 5, 10, 20, 30), "L-",
         "2007-03-05 09:20:30"},
        {"hour wraps", u"HH:mm:ss", At(2007, 3, 5, 23, 0, 0), "+", "2007-03-05 00:00:00"},
        {"typed time", u"HH:mm:ss", At(2007, 3, 5, 1, 2, 3), "14R05R59", "2007-03-05 14:05:59"},
        {"minute 61 cannot be typed", u"HH:mm:ss", At(2007, 3, 5, 1, 2, 3), "R61",
         "2007-03-05 01:01:03"},
        {"12-hour clock in the afternoon", u"h:mm tt", At(2007, 3, 5, 15, 0, 0), "9",
         "2007-03-05 21:00:00"},
        {"am/pm field flips the half day", u"h:mm tt", At(2007, 3, 5, 15, 0, 0), "RR+",
         "2007-03-05 03:00:00"},
        {"the day name is not a field", u"ddd dd", At(2007, 3, 5), "+", "2007-03-06 00:00:00"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // A new object for each row, so neither the focus nor a half-typed number carries over
        // from the row before.
        DateFields fields;
        fields.SetPicture(edit.picture);
        ASSERT_TRUE(fields.SetValue(edit.start));
        for (const char* key = edit.keys; *key; ++key) {
            switch (*key) {
                case 'R':
                    fields.FocusNext();
                    break;
                case 'L':
                    fields.FocusPrevious();
                    break;
                case '+':
                    fields.Step(1);
                    break;
                case '-':
                    fields.Step(-1);
                    break;
                default:
                    // Every character other than the four above lands here, so a row's keys may
                    // hold only those and digits; a stray letter would be passed on as a number
                    // above 9.
                    fields.TypeDigit(*key - '0');
            }
        }
        // Compares the whole date and time, so a row also fails when an edit disturbs a field it
        // should have left alone.
        EXPECT_EQ(Show(fields.Value()), edit.expected);
    }
}

TEST_F(DateFieldsTest, StartsAtTheDeviceClockAndRefusesImpossibleValues) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    DateFields fields;
    // Only the date is compared, since the time of day can move on between the two clock readings.
    EXPECT_EQ(fields.Value().wYear, now.wYear);
    EXPECT_EQ(fields.Value().wMonth, now.wMonth);
    EXPECT_EQ(fields.Value().wDay, now.wDay);
    // 2007 is a common year, so 29 February fails on the day; the next two fail on the month and
    // on the hour, which ends at 23.
    EXPECT_FALSE(fields.SetValue(At(2007, 2, 29)));
    EXPECT_FALSE(fields.SetValue(At(2007, 13, 1)));
    EXPECT_FALSE(fields.SetValue(At(2007, 1, 1, 24)));
    ASSERT_TRUE(fields.SetValue(At(2007, 3, 4)));
    EXPECT_EQ(fields.Value().wDayOfWeek, 0);  // a Sunday
}

TEST_F(DateFieldsTest, TheRangeHoldsEditsIn) {
    DateFields fields;
    fields.SetPicture(u"dd/MM/yyyy");
    ASSERT_TRUE(fields.SetValue(At(2007, 3, 30)));
    // The upper limit carries the last second of 31 March, so any time on that day is still within
    // the range.
    const SYSTEMTIME limits[2] = {At(2007, 1, 1), At(2007, 3, 31, 23, 59, 59)};
    fields.SetRange(&limits[0], &limits[1]);
    fields.Step(1);  // 31 March
    fields.Step(1);  // the day wraps to 1 March
    EXPECT_EQ(Show(fields.Value()), "2007-03-01 00:00:00");
    fields.FocusNext();
    fields.Step(1);  // April to December lie past the range: the month wraps round to January
    EXPECT_EQ(Show(fields.Value()), "2007-01-01 00:00:00");
    // A real date, refused only because it lies past the upper limit: setting a value fails where
    // stepping wraps.
    EXPECT_FALSE(fields.SetValue(At(2008, 1, 1)));
}

}  // namespace
