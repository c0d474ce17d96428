// The date and time picker as a window: its messages, editing by keys, the parent told of every
// change, and the keys that carry the dialog's focus on past its first and last field.
#include <vector>

#include "commctrl_fixture.h"

namespace {

std::vector<SYSTEMTIME> changes;
std::vector<WPARAM> focusMoves;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
        if (change->nmhdr.code == DTN_DATETIMECHANGE) changes.push_back(change->st);
        return 0;
    }
    if (message == WM_NEXTDLGCTL) {
        focusMoves.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class DatePickerTest : public CommctrlTest {
  protected:
    void SetUp() override {
        CommctrlTest::SetUp();
        changes.clear();
        focusMoves.clear();
        SetWindowLongPtrW(Parent(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
    }
    static void Key(HWND picker, WPARAM key) { SendMessageW(picker, WM_KEYDOWN, key, 0); }
    static void Type(HWND picker, const char* digits) {
        for (; *digits; ++digits) SendMessageW(picker, WM_CHAR, static_cast<WPARAM>(*digits), 0);
    }
    static SYSTEMTIME Value(HWND picker) {
        SYSTEMTIME value{};
        EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value)),
                  GDT_VALID);
        return value;
    }
};

TEST_F(DatePickerTest, StartsAtTheDeviceClock) {
    device().FreezeClock({2007, 3, 0, 14, 10, 20, 30, 0});
    HWND picker = Control(DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_APPCANPARSE);
    const SYSTEMTIME value = Value(picker);
    EXPECT_EQ(value.wYear, 2007);
    EXPECT_EQ(value.wMonth, 3);
    EXPECT_EQ(value.wDay, 14);
    EXPECT_EQ(value.wHour, 10);
    EXPECT_EQ(value.wMinute, 20);
    EXPECT_EQ(value.wSecond, 30);
}

TEST_F(DatePickerTest, ATimePictureIsEditedFieldByFieldAndEveryChangeIsTold) {
    device().FreezeClock({2007, 3, 0, 14, 10, 20, 30, 0});
    HWND picker = Control(DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_APPCANPARSE);
    ASSERT_TRUE(SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"HH:mm:ss")));
    Key(picker, VK_LEFT);  // already on the first field: the focus moves to the previous control
    Type(picker, "23");
    Key(picker, VK_RIGHT);
    Key(picker, VK_DOWN);
    Key(picker, VK_RIGHT);
    Type(picker, "7");
    Key(picker, VK_RIGHT);  // past the last field: on to the next control
    const SYSTEMTIME value = Value(picker);
    EXPECT_EQ(value.wHour, 23);
    EXPECT_EQ(value.wMinute, 19);
    EXPECT_EQ(value.wSecond, 7);
    EXPECT_EQ(value.wDay, 14);  // the date part is the clock's
    EXPECT_EQ(focusMoves, (std::vector<WPARAM>{1, 0}));
    ASSERT_EQ(changes.size(), 4u);  // 2, 23, 19 minutes, 7 seconds
    EXPECT_EQ(changes.back().wSecond, 7);
}

TEST_F(DatePickerTest, SetSystemTimeRefusesAnImpossibleDateAndTheRangeClamps) {
    HWND picker = Control(DATETIMEPICK_CLASSW, WS_TABSTOP);
    SYSTEMTIME february{2007, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&february)));
    SYSTEMTIME march{2007, 3, 0, 31, 8, 0, 0, 0};
    EXPECT_TRUE(
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&march)));
    EXPECT_EQ(Value(picker).wDay, 31);
    const SYSTEMTIME range[2] = {{2007, 1, 0, 1, 0, 0, 0, 0}, {2007, 2, 0, 28, 0, 0, 0, 0}};
    EXPECT_TRUE(SendMessageW(picker, DTM_SETRANGE, GDTR_MAX, reinterpret_cast<LPARAM>(range)));
    EXPECT_EQ(Value(picker).wMonth, 2);  // pulled back to the new upper limit
    EXPECT_EQ(Value(picker).wDay, 28);
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
}

}  // namespace
