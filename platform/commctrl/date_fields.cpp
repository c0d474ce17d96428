// The date and time picker's field model; see date_fields.h.
#include "date_fields.h"

#include <chrono>
#include <tuple>

#include "sysinfoapi.h"

namespace commctrl {

namespace {

// The picture letters and what a run of them stands for; d with three or more letters is the
// name of the day, which is shown but not edited.
FieldKind KindOf(char16_t letter, std::size_t count) {
    switch (letter) {
        case u'd':
            return count >= 3 ? FieldKind::DayName : FieldKind::Day;
        case u'M':
            return FieldKind::Month;
        case u'y':
            return FieldKind::Year;
        case u'h':
            return FieldKind::Hour12;
        case u'H':
            return FieldKind::Hour24;
        case u'm':
            return FieldKind::Minute;
        case u's':
            return FieldKind::Second;
        case u't':
            return FieldKind::AmPm;
        // Separators such as / and : end up here, and so does a letter with no case above, so a
        // picture cannot fail to parse; what is not known is shown as it stands.
        default:
            return FieldKind::Literal;
    }
}

// Merges neighbouring literal text, so the list holds no empty literal and no two literals side by
// side. The two runs of ", " thus become one segment.
void AppendLiteral(std::vector<PictureSegment>& segments, std::u16string_view text) {
    if (text.empty()) return;
    if (!segments.empty() && segments.back().kind == FieldKind::Literal) {
        segments.back().text += text;
    } else {
        segments.push_back({FieldKind::Literal, std::u16string(text)});
    }
}

// Text in single quotes is literal; two quotes in a row stand for one quote, inside or out.
std::size_t TakeQuoted(std::u16string_view picture, std::size_t at, std::u16string& out) {
    // `at` is the opening quote. The result is the index just past the closing one, or the
    // picture's end when the quote is left open: the rest is then literal.
    std::size_t i = at + 1;
    while (i < picture.size()) {
        if (picture[i] == u'\'') {
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            return i + 1;
        }
        out += picture[i++];
    }
    return i;
}

// The most digits that typing puts into a field; 0 for a kind that takes none, which TypeDigit
// then ignores.
int FieldLimit(FieldKind kind) {
    switch (kind) {
        case FieldKind::Year:
            return 4;
        case FieldKind::AmPm:
        case FieldKind::DayName:
        case FieldKind::Literal:
            return 0;
        default:
            return 2;
    }
}

}  // namespace

// Cuts the picture into runs of one repeated character, apart from quoted text. "h:mm tt" gives
// Hour12 "h", literal ":", Minute "mm", literal " ", AmPm "tt". A field keeps its piece of the
// picture, because its length decides how the field is formatted.
std::vector<PictureSegment> ParsePicture(const std::u16string& picture) {
    std::vector<PictureSegment> segments;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        // Tested before the single quote below: there the pair in h''mm would pass for empty
        // quoted text and vanish.
        if (c == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'') {
            AppendLiteral(segments, u"'");  // two quotes in a row stand for one
            i += 2;
            continue;
        }
        if (c == u'\'') {
            std::u16string literal;
            i = TakeQuoted(picture, i, literal);
            AppendLiteral(segments, literal);
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        const FieldKind kind = KindOf(c, run);
        if (kind == FieldKind::Literal) {
            AppendLiteral(segments, std::u16string_view(picture).substr(i, run));
        } else {
            segments.push_back({kind, picture.substr(i, run)});
        }
        i += run;
    }
    return segments;
}

// The 0 for a bad month makes IsRealDateTime refuse the date, since no day from 1 up fits in it,
// and tells WithField to leave the day alone.
int DaysOfMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    using namespace std::chrono;
    // The library resolves `last` by the Gregorian leap rule: February 2024 gives 29, February
    // 2023 gives 28.
    const year_month_day_last last{std::chrono::year{year} /
                                   std::chrono::month{static_cast<unsigned>(month)} /
                                   std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// The day of the week is not looked at, so a caller may leave it stale; Apply works it out anew.
bool IsRealDateTime(const SYSTEMTIME& value) {
    return value.wYear >= 1601 && value.wYear <= 30827 && value.wMonth >= 1 && value.wMonth <= 12 &&
           value.wDay >= 1 && value.wDay <= DaysOfMonth(value.wYear, value.wMonth) &&
           value.wHour < 24 && value.wMinute < 60 && value.wSecond < 60 &&
           value.wMilliseconds < 1000;
}

int CompareDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    const auto key = [](const SYSTEMTIME& t) {
        // The tuple compares its parts from left to right, so they must stand from the largest
        // unit to the smallest. It holds references into `t`, which outlive the comparison.
        return std::tie(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    };
    if (key(a) < key(b)) return -1;
    return key(b) < key(a) ? 1 : 0;
}

DateFields::DateFields() {
    GetLocalTime(&value_);
    // The third number is the day of the week, which SYSTEMTIME keeps between the month and the
    // day; the comparisons ignore it.
    minimum_ = SYSTEMTIME{1601, 1, 0, 1, 0, 0, 0, 0};
    maximum_ = SYSTEMTIME{9999, 12, 0, 31, 23, 59, 59, 999};
}

void DateFields::SetPicture(const std::u16string& picture) {
    segments_ = ParsePicture(picture);
    // The focus is an index into the segments just replaced, so it has to be found again. The
    // value stays as it was.
    FocusFirst();
}

// Also the bounds check for the focus: with focused_ at -1 it answers false, and Step and
// TypeDigit do nothing.
bool DateFields::Editable(int segment) const {
    return segment >= 0 && segment < static_cast<int>(segments_.size()) &&
           segments_[static_cast<std::size_t>(segment)].kind != FieldKind::Literal &&
           segments_[static_cast<std::size_t>(segment)].kind != FieldKind::DayName;
}

void DateFields::FocusFirst() {
    focused_ = -1;
    typedDigits_ = 0;
    for (int i = 0; i < static_cast<int>(segments_.size()); ++i) {
        if (Editable(i)) {
            focused_ = i;
            return;
        }
    }
}

// With no field further on the focus stays where it is; the picker compares the index before and
// after to know when to leave for the next control. Half-typed digits are forgotten either way.
void DateFields::FocusNext() {
    for (int i = focused_ + 1; i < static_cast<int>(segments_.size()); ++i) {
        if (Editable(i)) {
            focused_ = i;
            break;
        }
    }
    typedDigits_ = 0;
}

void DateFields::FocusPrevious() {
    for (int i = focused_ - 1; i >= 0; --i) {
        if (Editable(i)) {
            focused_ = i;
            break;
        }
    }
    typedDigits_ = 0;
}

// An index outside the picture is ignored, such as the -1 a tap gives on a picker with no
// segments. In "dd MMM yyyy" a tap on the first space, segment 1, picks the month, segment 2.
void DateFields::FocusSegment(int segment) {
    const int count = static_cast<int>(segments_.size());
    if (segment < 0 || segment >= count) return;
    int chosen = -1;
    for (int i = segment; i < count && chosen < 0; ++i) {
        if (Editable(i)) chosen = i;
    }
    for (int i = segment - 1; i >= 0 && chosen < 0; --i) {
        if (Editable(i)) chosen = i;
    }
    if (chosen < 0) return;
    focused_ = chosen;
    typedDigits_ = 0;
}

// Past the constructor, value_ is assigned here alone, so each edit passes both checks. A refused
// candidate leaves value_ untouched, which Step and TypeDigit rely on to try something else.
bool DateFields::Apply(SYSTEMTIME candidate) {
    candidate.wMilliseconds = 0;
    if (!IsRealDateTime(candidate)) return false;
    if (CompareDateTime(candidate, minimum_) < 0 || CompareDateTime(candidate, maximum_) > 0) {
        return false;
    }
    // Recomputed because an edited field leaves the old weekday behind. It comes after the check
    // for a real date, as the conversion needs one. The encoding counts from Sunday as 0, as
    // SYSTEMTIME does: 29 February 2024 gives 4, a Thursday.
    candidate.wDayOfWeek = static_cast<WORD>(std::chrono::weekday{
        std::chrono::sys_days{std::chrono::year{candidate.wYear} / candidate.wMonth /
                              candidate.wDay}}.c_encoding());
    value_ = candidate;
    return true;
}

bool DateFields::SetValue(const SYSTEMTIME& value) {
    SYSTEMTIME candidate = value;
    return Apply(candidate);
}

void DateFields::SetRange(const SYSTEMTIME* minimum, const SYSTEMTIME* maximum) {
    // A null or impossible limit keeps the one already set, so either end can be changed alone.
    if (minimum != nullptr && IsRealDateTime(*minimum)) minimum_ = *minimum;
    if (maximum != nullptr && IsRealDateTime(*maximum)) maximum_ = *maximum;
    if (CompareDateTime(value_, minimum_) < 0) Apply(minimum_);
    if (CompareDateTime(value_, maximum_) > 0) Apply(maximum_);
}

int DateFields::FieldValue(FieldKind kind) const {
    switch (kind) {
        case FieldKind::Day:
            return value_.wDay;
        case FieldKind::Month:
            return value_.wMonth;
        case FieldKind::Year:
            return value_.wYear;
        // Both hour kinds answer 0 to 23, so stepping a 12-hour field can cross noon.
        case FieldKind::Hour12:
        case FieldKind::Hour24:
            return value_.wHour;
        case FieldKind::Minute:
            return value_.wMinute;
        case FieldKind::Second:
            return value_.wSecond;
        case FieldKind::AmPm:
            return value_.wHour >= 12 ? 1 : 0;
        default:
            return 0;
    }
}

// The value with one field replaced; a month change keeps the day inside the new month.
SYSTEMTIME DateFields::WithField(FieldKind kind, int number) const {
    SYSTEMTIME next = value_;
    const auto word = [](int n) { return static_cast<WORD>(n); };
    switch (kind) {
        case FieldKind::Day:
            next.wDay = word(number);
            break;
        case FieldKind::Month:
            next.wMonth = word(number);
            // 31 January moved to month 4 becomes 30 April; without this Apply would refuse the
            // move. For a month such as 0 the day is left alone and Apply refuses the whole.
            if (const int days = DaysOfMonth(next.wYear, number); next.wDay > days && days > 0) {
                next.wDay = word(days);
            }
            break;
        case FieldKind::Year:
            next.wYear = word(number);
            // Matters for 29 February: moved from 2024 to 2023 it becomes the 28th.
            if (const int days = DaysOfMonth(number, next.wMonth); next.wDay > days && days > 0) {
                next.wDay = word(days);
            }
            break;
        case FieldKind::Hour12:
        case FieldKind::Hour24:
            next.wHour = word(number);
            break;
        case FieldKind::Minute:
            next.wMinute = word(number);
            break;
        case FieldKind::Second:
            next.wSecond = word(number);
            break;
        case FieldKind::AmPm:
            // Keeps the hour within its half of the day: 15 becomes 3 for 0, and hour 0 becomes 12
            // for 1.
            next.wHour = word(value_.wHour % 12 + (number ? 12 : 0));
            break;
        default:
            break;
    }
    return next;
}

namespace {

// The values a field steps through: [low, high].
std::pair<int, int> StepRange(FieldKind kind, const SYSTEMTIME& value, const SYSTEMTIME& minimum,
                              const SYSTEMTIME& maximum) {
    switch (kind) {
        case FieldKind::Day:
            return {1, DaysOfMonth(value.wYear, value.wMonth)};
        case FieldKind::Month:
            return {1, 12};
        case FieldKind::Year:
            return {minimum.wYear, maximum.wYear};
        case FieldKind::Hour12:
        case FieldKind::Hour24:
            return {0, 23};
        case FieldKind::Minute:
        case FieldKind::Second:
            return {0, 59};
        case FieldKind::AmPm:
            return {0, 1};
        default:
            return {0, 0};
    }
}

}  // namespace

// Tries the following values of the field in turn until Apply takes one, so values outside the
// picker's range are skipped. With a minimum of 10 March, a step down from the 10th passes over 9
// to 1 and lands on the 31st if the maximum allows it.
void DateFields::Step(int delta) {
    if (!Editable(focused_)) return;
    typedDigits_ = 0;
    const FieldKind kind = segments_[static_cast<std::size_t>(focused_)].kind;
    auto [low, high] = StepRange(kind, value_, minimum_, maximum_);
    const int span = high - low + 1;
    if (span <= 0) return;
    int number = FieldValue(kind);
    // A 12-hour field steps the hour through the day the same way; its half of the day changes
    // when it passes 11 or 12 o'clock.
    for (int tries = 0; tries < span; ++tries) {
        // The second "+ span" is needed because % keeps the sign of a negative number. Down from
        // day 1 in a month of 30: -1 % 30 is -1, plus 30 is 29, plus low is 30.
        number = low + ((number - low + delta) % span + span) % span;
        if (Apply(WithField(kind, number))) return;
    }
}

// Each digit extends the number typed so far and is applied at once, except in an unfinished year.
// A number that cannot stand is dropped and its last digit begins a new one: in the month, 1 then
// 3 gives January, then March.
void DateFields::TypeDigit(int digit) {
    if (!Editable(focused_) || digit < 0 || digit > 9) return;
    const FieldKind kind = segments_[static_cast<std::size_t>(focused_)].kind;
    const int limit = FieldLimit(kind);
    if (limit == 0) return;
    // The field is full, so this digit begins a new number.
    if (typedDigits_ >= limit) typedDigits_ = 0;
    int number = typedDigits_ == 0 ? digit : typed_ * 10 + digit;
    int digits = typedDigits_ + 1;
    int candidate = number;
    // A typed hour stays in the current half of the day: at 14:00 a 3 means 15. Twelve is the
    // exception: it stays 12 after noon, and before noon the next line turns it into hour 0.
    if (kind == FieldKind::Hour12 && value_.wHour >= 12 && number < 12) candidate = number + 12;
    if (kind == FieldKind::Hour12 && value_.wHour < 12 && number == 12) candidate = 0;
    // The first three digits of a year are only remembered: 2, 20 and 202 leave the value alone,
    // and the fourth digit applies 2024.
    const bool partialYear = kind == FieldKind::Year && digits < limit;
    const bool noHour12 = kind == FieldKind::Hour12 && (number == 0 || number > 12);
    // Apply runs inside this condition, so when the number is accepted the value has already
    // changed here.
    if (!partialYear && (noHour12 || !Apply(WithField(kind, candidate)))) {
        // The digits so far make no such value: the new digit starts the field afresh.
        number = digit;
        digits = 1;
        if (kind == FieldKind::Hour12 && digit == 0) {
            digits = 0;  // no hour of a 12-hour clock starts with 0 alone
        } else if (kind != FieldKind::Year) {
            // This may be refused too, as for day 0, but the 0 still counts as typed, so a 5 after
            // it makes day 5.
            Apply(WithField(kind,
                            kind == FieldKind::Hour12 && value_.wHour >= 12 ? digit + 12 : digit));
        }
    }
    typed_ = number;
    typedDigits_ = digits;
}

}  // namespace commctrl
