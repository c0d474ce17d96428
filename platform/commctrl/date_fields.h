// The editable model behind the date and time picker: a display picture split into literal text
// and fields, the value, which field has the focus, and editing by keys. Every edit leaves a real
// date inside the picker's range: a month with fewer days pulls the day back to its last day, a
// typed day the month does not have is refused.
#pragma once

#include <string>
#include <vector>

#include "windef.h"

namespace commctrl {

enum class FieldKind { Literal, Day, DayName, Month, Year, Hour12, Hour24, Minute, Second, AmPm };

struct PictureSegment {
    FieldKind kind = FieldKind::Literal;
    std::u16string text;  // the picture piece: "dd", "MMM", or the literal text itself
};

// Splits a picture ("dd MMM yyyy", "HH:mm:ss", "h:mm tt", quoted text in '...') into segments.
std::vector<PictureSegment> ParsePicture(const std::u16string& picture);

class DateFields {
  public:
    DateFields();  // the current local date and time, the whole calendar as range

    void SetPicture(const std::u16string& picture);
    const std::vector<PictureSegment>& Segments() const { return segments_; }
    int FocusedSegment() const { return focused_; }  // -1 when the picture has no field

    const SYSTEMTIME& Value() const { return value_; }
    bool SetValue(const SYSTEMTIME& value);  // false (nothing changes) for an impossible date
    void SetRange(const SYSTEMTIME* minimum, const SYSTEMTIME* maximum);

    void FocusNext();      // right
    void FocusPrevious();  // left
    // A tap on `segment`: its field, or for literal text or the day's name the nearest field
    // after it, else the nearest before it.
    void FocusSegment(int segment);
    void Step(int delta);  // up (+1) and down (-1) on the focused field, wrapping inside it
    void TypeDigit(int digit);

  private:
    void FocusFirst();
    bool Editable(int segment) const;
    bool Apply(SYSTEMTIME candidate);  // within the range and a real date: taken
    int FieldValue(FieldKind kind) const;
    SYSTEMTIME WithField(FieldKind kind, int number) const;

    std::vector<PictureSegment> segments_;
    SYSTEMTIME value_{};
    SYSTEMTIME minimum_{};
    SYSTEMTIME maximum_{};
    int focused_ = -1;
    int typed_ = 0;        // digits typed into the focused field so far
    int typedDigits_ = 0;  // how many
};

// Days of the month; 0 for a month outside 1 to 12.
int DaysOfMonth(int year, int month);

// A real date and time of the Gregorian calendar, years 1601 to 30827.
bool IsRealDateTime(const SYSTEMTIME& value);

// -1, 0 or 1 as `a` is earlier than, equal to or later than `b`, milliseconds ignored.
int CompareDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

}  // namespace commctrl
