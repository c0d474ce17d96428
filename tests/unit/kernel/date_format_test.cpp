// GetDateFormatW and GetTimeFormatW: pictures, the locale's own formats and flags, the buffer
// rules and the refusals, with the default profile's locale (en-US) and another one.
#include <string>

#include "temp_root.h"
#include "windows.h"

namespace {

// Formats three fixed times through GetDateFormatW and GetTimeFormatW and compares the text, the
// returned lengths and the error codes. Date and Time wrap the calls for the user's default locale
// and turn a refusal into "<failed>", so the tables can hold plain strings; buffer sizes and
// refusals are tested on the calls directly. The default locale comes from the device profile,
// which is why the tests run on a temporary device root, and the last test replaces that profile
// to change words and formats. The weekday here says Sunday although 5 March 2027 is a Friday.
constexpr SYSTEMTIME kFriday = {2027, 3, 0, 5, 9, 7, 3, 0};  // wDayOfWeek left wrong on purpose
// An afternoon hour for PM and the 24-hour forms; the 999 ms show that seconds are cut and not
// rounded up, as 17:45:30 is expected.
constexpr SYSTEMTIME kEvening = {2026, 12, 5, 18, 17, 45, 30, 999};
// Hour 0 must become 12 on a 12-hour clock, and a year ending in 09 tells the pictures y and yy
// apart.
constexpr SYSTEMTIME kMidnight = {2009, 1, 4, 1, 0, 5, 0, 0};

std::u16string Date(const SYSTEMTIME& date, DWORD flags, LPCWSTR picture) {
    WCHAR text[80];
    const int length = GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, picture, text, 80);
    // The returned length counts the terminator. An empty picture therefore returns 1 and gives an
    // empty string, which stays distinct from the 0 of a failure.
    return length > 0 ? std::u16string(text, static_cast<std::size_t>(length - 1)) : u"<failed>";
}

std::u16string Time(const SYSTEMTIME& time, DWORD flags, LPCWSTR picture) {
    WCHAR text[80];
    const int length = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, picture, text, 80);
    return length > 0 ? std::u16string(text, static_cast<std::size_t>(length - 1)) : u"<failed>";
}

struct Case {
    const SYSTEMTIME* when;
    DWORD flags;
    // Null asks for the locale's own format, which the flags then choose or trim.
    LPCWSTR picture;
    std::u16string expected;
};

using DateFormatTest = TempRootTest;

TEST_F(DateFormatTest, DatePictures) {
    // More than four letters act like four, and yyy already gives the full year. Inside quotes a
    // doubled quote is one quote character, so 'it''s' gives it's; outside them '' is a quote as
    // well, so ''d'' gives '5'. H and m mean nothing in a date picture and are copied. Each Friday
    // comes from the date, not from the weekday field.
    const Case cases[] = {
        {&kFriday, 0, u"dd MMM", u"05 Mar"},
        {&kFriday, 0, u"d/M/yy", u"5/3/27"},
        {&kFriday, 0, u"ddd, dddd, ddddd", u"Fri, Friday, Friday"},
        {&kFriday, 0, u"MMMM MMMMM MM", u"March March 03"},
        {&kFriday, 0, u"y yy yyy yyyy", u"7 27 2027 2027"},
        {&kMidnight, 0, u"y yy yyyy", u"9 09 2009"},
        {&kEvening, 0, u"dddd d MMMM", u"Friday 18 December"},
        {&kFriday, 0, u"'Day' d, 'it''s' ''d''", u"Day 5, it's '5'"},
        {&kFriday, 0, u"'dd MM", u"dd MM"},  // an unclosed quote runs to the end
        {&kFriday, 0, u"HH:mm dd", u"HH:mm 05"},
        {&kFriday, 0, u"gg yyyy", u"A.D. 2027"},
        {&kFriday, 0, nullptr, u"3/5/2027"},
        {&kFriday, DATE_SHORTDATE, nullptr, u"3/5/2027"},
        {&kFriday, DATE_LONGDATE, nullptr, u"Friday, March 05, 2027"},
        {&kFriday, 0, u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Date(*c.when, c.flags, c.picture), c.expected)
            << (c.picture ? std::string(c.picture,
                                        c.picture + std::char_traits<char16_t>::length(c.picture))
                          : "null");
    }
}

TEST_F(DateFormatTest, TimePicturesAndFlags) {
    // Date letters are copied in a time picture, while "at" needs its quotes because t is the time
    // marker. A part removed by a flag takes its separator along: HH:mm:ss without seconds is
    // 17:45 with no trailing colon, and tt h:mm without the marker is 5:45 with no leading blank.
    const Case cases[] = {
        {&kFriday, 0, u"HH:mm:ss", u"09:07:03"},
        {&kFriday, 0, u"H:m:s", u"9:7:3"},
        {&kEvening, 0, u"hh:mm tt", u"05:45 PM"},
        {&kMidnight, 0, u"h t hh", u"12 A 12"},
        {&kEvening, 0, u"dd 'at' HH", u"dd at 17"},
        {&kFriday, 0, nullptr, u"9:07:03 AM"},
        {&kFriday, TIME_NOSECONDS, nullptr, u"9:07 AM"},
        {&kFriday, TIME_NOMINUTESORSECONDS, nullptr, u"9 AM"},
        {&kFriday, TIME_NOTIMEMARKER, nullptr, u"9:07:03"},
        {&kEvening, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, nullptr, u"17:45:30"},
        {&kEvening, TIME_NOSECONDS, u"HH:mm:ss", u"17:45"},
        {&kEvening, TIME_NOTIMEMARKER, u"tt h:mm", u"5:45"},
    };
    for (const Case& c : cases) EXPECT_EQ(Time(*c.when, c.flags, c.picture), c.expected);
}

TEST_F(DateFormatTest, BufferRules) {
    WCHAR text[16] = {};
    // A size of 0 writes nothing and asks for the length needed: six characters and the terminator
    // make 7.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, u"dd MMM", nullptr, 0), 7);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, u"dd MMM", text, 7), 7);
    EXPECT_EQ(std::u16string(text), u"05 Mar");
    SetLastError(0);
    // One character too few is refused outright with 0; the text is not returned cut.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, u"dd MMM", text, 6), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, u"HH:mm:ss", nullptr, 0), 9);
    // Cleared again, because the refused date call above left the same code behind.
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, u"HH:mm:ss", text, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kFriday, u"HH:mm:ss", text, 9), 9);
    EXPECT_EQ(std::u16string(text), u"09:07:03");
}

TEST_F(DateFormatTest, RefusalsSayWhy) {
    WCHAR text[32];
    // One call that must return 0, with the error code it has to leave.
    struct Refusal {
        bool date;  // else time
        LCID locale;
        DWORD flags;
        SYSTEMTIME when;
        LPCWSTR picture;
        int size;
        DWORD error;
    };
    // Each row has a single fault, so its error code can be tied to it. 2027 has no 29 February,
    // and 1600 lies before the first year accepted. Bad fields, sizes and locales give
    // ERROR_INVALID_PARAMETER. Two formats asked at once, a format flag beside a picture, or a
    // flag of the other call give ERROR_INVALID_FLAGS.
    const Refusal cases[] = {
        {true,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 13, 0, 1, 0, 0, 0, 0},
         u"d",
         32,
         ERROR_INVALID_PARAMETER},
        {true,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 2, 0, 29, 0, 0, 0, 0},
         u"d",
         32,
         ERROR_INVALID_PARAMETER},
        {true,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 4, 0, 0, 0, 0, 0, 0},
         u"d",
         32,
         ERROR_INVALID_PARAMETER},
        {true,
         LOCALE_USER_DEFAULT,
         0,
         {1600, 4, 0, 1, 0, 0, 0, 0},
         u"d",
         32,
         ERROR_INVALID_PARAMETER},
        {true, LOCALE_USER_DEFAULT, 0, kFriday, u"d", -1, ERROR_INVALID_PARAMETER},
        {true, 0x0411, 0, kFriday, u"d", 32, ERROR_INVALID_PARAMETER},
        {true, LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, kFriday, nullptr, 32,
         ERROR_INVALID_FLAGS},
        {true, LOCALE_USER_DEFAULT, DATE_SHORTDATE, kFriday, u"d", 32, ERROR_INVALID_FLAGS},
        {true, LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, kFriday, nullptr, 32,
         ERROR_INVALID_FLAGS},
        {false,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 3, 0, 5, 24, 0, 0, 0},
         u"H",
         32,
         ERROR_INVALID_PARAMETER},
        {false,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 3, 0, 5, 1, 60, 0, 0},
         u"H",
         32,
         ERROR_INVALID_PARAMETER},
        {false,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 3, 0, 5, 1, 0, 60, 0},
         u"H",
         32,
         ERROR_INVALID_PARAMETER},
        {false,
         LOCALE_USER_DEFAULT,
         0,
         {2027, 3, 0, 5, 1, 0, 0, 1000},
         u"H",
         32,
         ERROR_INVALID_PARAMETER},
        {false, LOCALE_USER_DEFAULT, DATE_LONGDATE << 8, kFriday, u"H", 32, ERROR_INVALID_FLAGS},
    };
    for (const Refusal& c : cases) {
        // Without this a row could pass on the code left by the row before it.
        SetLastError(0);
        const int result =
            c.date ? GetDateFormatW(c.locale, c.flags, &c.when, c.picture, text, c.size)
                   : GetTimeFormatW(c.locale, c.flags, &c.when, c.picture, text, c.size);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetLastError(), c.error)
            << c.when.wYear << "-" << c.when.wMonth << "-" << c.when.wDay;
    }
    // The time of a SYSTEMTIME whose date is out of range is still a valid time, and the other
    // way round.
    const SYSTEMTIME badDate = {0, 0, 0, 0, 23, 59, 59, 999};
    // Month 0 and day 0 would be refused by GetDateFormatW, so this shows that the time call
    // checks only the time fields.
    EXPECT_EQ(Time(badDate, 0, u"HH:mm:ss"), u"23:59:59");
    // 2028 is a leap year, so the date is valid while all the time fields are out of range.
    const SYSTEMTIME badTime = {2028, 2, 0, 29, 99, 99, 99, 9999};
    EXPECT_EQ(Date(badTime, 0, u"d MMM yyyy"), u"29 Feb 2028");
}

TEST_F(DateFormatTest, TheProfilesLocaleGivesTheWordsAndFormats) {
    // Replaced before the first lookup in this test; the calls below run in the same process and
    // must already follow the new locale.
    ASSERT_TRUE(device().ReplaceProfile("locale=de-DE\n"));
    EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
    EXPECT_EQ(Date(kFriday, 0, nullptr), u"05.03.2027");
    EXPECT_EQ(Date(kFriday, DATE_LONGDATE, nullptr), u"Freitag, 5. M\u00E4rz 2027");
    EXPECT_EQ(Date(kFriday, 0, u"ddd dd MMM"), u"Fr 05 Mrz");
    EXPECT_EQ(Time(kEvening, 0, nullptr), u"17:45:30");
    // German has no time marker, so tt becomes empty but the blank before it stays.
    // TIME_NOTIMEMARKER, by contrast, removes the blank as well.
    EXPECT_EQ(Time(kEvening, 0, u"h:mm tt"), u"5:45 ");
    WCHAR text[32];
    // A locale named in the call wins over the profile's, so the month is English here.
    ASSERT_GT(GetDateFormatW(0x0409, 0, &kFriday, u"MMMM", text, 32), 0);  // another locale asked
    EXPECT_EQ(std::u16string(text), u"March");
    // Day names count from Monday as 1, unlike wDayOfWeek, where Sunday is 0.
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1, text, 32), 0);
    EXPECT_EQ(std::u16string(text), u"Montag");
    // The same picture that produced 05.03.2027 above, where neither picture nor flag was given.
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, text, 32), 0);
    EXPECT_EQ(std::u16string(text), u"dd.MM.yyyy");
}

}  // namespace
