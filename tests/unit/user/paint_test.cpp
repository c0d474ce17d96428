// Window painting: update regions, when WM_PAINT comes, the background erase and its answer,
// painting order and clipping of a parent with children (read back from the window's shared
// surface), coordinates and system metrics.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/gdi.h"
#include "device/profile.h"
#include "device/root.h"
#include "device/screen_surfaces.h"
#include "user_fixture.h"
#include "wingdi.h"

namespace {

// The tests create windows whose classes paint a plain background, pump the queue until it is
// empty, and then compare one of three things: the messages logged by the recording procedure, the
// update region, or pixels read from the top-level window's surface. Painting happens only when
// WM_PAINT is dispatched, so a test pumps or calls UpdateWindow between a change and its check.
// PaintTest registers the coloured classes and owns their brushes, and its teardown checks that no
// GDI object is left alive. The metrics test needs no window and starts a device of its own for
// each profile.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00,
                        kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Takes an exact position and size, which the pixel and coordinate checks rely on. It records
// nothing for cleanup, so callers add the top-level windows to created_ themselves; children are
// destroyed with their parent.
HWND Make(LPCWSTR className, DWORD style, int x, int y, int width, int height,
          HWND parent = nullptr) {
    return CreateWindowExW(0, className, nullptr, style, x, y, width, height, parent, nullptr,
                           nullptr, nullptr);
}

void PumpUntilIdle() {
    MSG message;
    // A window that is never validated produces WM_PAINT again and again, so the guard stops after
    // 1000 messages where the test would otherwise hang.
    for (int guard = 0; guard < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
        DispatchMessageW(&message);
    }
}

// Coordinates count from the top-level window's corner, and its children are drawn in the same
// surface. A missing surface or a point beyond it gives 0, which matches none of the colour
// constants because they all have 0xFF in the top byte.
std::uint32_t PixelOf(HWND topLevel, int x, int y) {
    std::optional<device::SurfaceMapping> surface = device::SurfaceMapping::Open(topLevel);
    if (!surface || x >= surface->width() || y >= surface->height()) return 0;
    return surface->row(y)[x];
}

// Keeps paint and erase messages in order of arrival and drops their parameters, so a test can
// compare the sequence alone.
std::vector<std::pair<HWND, UINT>> PaintLog() {
    std::vector<std::pair<HWND, UINT>> log;
    for (const Received& r : Only({WM_PAINT, WM_ERASEBKGND})) log.emplace_back(r.window, r.message);
    return log;
}

class PaintTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        RegisterColour(u"PaintRed", RGB(255, 0, 0));
        RegisterColour(u"PaintBlue", RGB(0, 0, 255));
        RegisterColour(u"PaintGreen", RGB(0, 255, 0));
    }
    void TearDown() override {
        // The order matters: a class cannot be unregistered while a window of it exists, and a
        // brush should outlive the class that uses it as background. Only after all three steps
        // can the count of live objects be zero.
        UserTest::TearDown();
        for (LPCWSTR name : {u"PaintRed", u"PaintBlue", u"PaintGreen"})
            UnregisterClassW(name, nullptr);
        for (HBRUSH brush : brushes_) DeleteObject(brush);
        EXPECT_EQ(device::LiveGdiObjects(), 0);
    }
    void RegisterColour(LPCWSTR name, COLORREF colour) {
        // The brush is stored before the class is registered, so teardown deletes it even if
        // registration fails.
        brushes_.push_back(CreateSolidBrush(colour));
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = brushes_.back();
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    std::vector<HBRUSH> brushes_;
};

// A red parent with two children: a blue one with a border, created first and so on top, and
// a green one partly beneath it.
TEST_F(PaintTest, ParentPaintsFirstAndChildrenClipTheirParentAndLowerSiblings) {
    // Read before the first window exists, so that the later wait can tell that drawing has moved
    // the count on.
    const std::uint32_t changes = device::ScreenChangeCount();
    HWND parent = Make(u"PaintRed", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
    created_.push_back(parent);
    HWND blue = Make(u"PaintBlue", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 40, 30, parent);
    HWND green = Make(u"PaintGreen", WS_CHILD | WS_VISIBLE, 30, 20, 40, 30, parent);
    PumpUntilIdle();
    using Step = std::pair<HWND, UINT>;
    // Each erase directly follows its window's WM_PAINT because it is sent while that message is
    // handled, not when the area becomes invalid. The parent comes first, then the children from
    // the top down: blue, created first, before green.
    EXPECT_EQ(PaintLog(), (std::vector<Step>{{parent, WM_PAINT},
                                             {parent, WM_ERASEBKGND},
                                             {blue, WM_PAINT},
                                             {blue, WM_ERASEBKGND},
                                             {green, WM_PAINT},
                                             {green, WM_ERASEBKGND}}));
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    // Blue covers x 10 to 49 and y 10 to 39, with a black border one pixel wide, so (10,10) and
    // (49,39) are black and (11,11) is the first blue pixel. Green covers x 30 to 69 and y 20 to
    // 49. (45,35) lies in both and shows blue, the upper one; (70,50) is just past green's corner
    // and shows the parent.
    const Probe probes[] = {
        {5, 5, kRed},    {99, 79, kRed},   {10, 10, kBlack}, {49, 39, kBlack}, {11, 11, kBlue},
        {45, 35, kBlue}, {60, 30, kGreen}, {35, 45, kGreen}, {69, 49, kGreen}, {70, 50, kRed},
    };
    auto check = [&](const char* when) {
        for (const Probe& p : probes) {
            EXPECT_EQ(PixelOf(parent, p.x, p.y), p.colour) << when << " at " << p.x << "," << p.y;
        }
    };
    check("first paint");
    EXPECT_TRUE(device::WaitForScreenChange(changes, 0));  // the display is told
    // With the current count nothing newer exists, so the answer is no.
    EXPECT_FALSE(device::WaitForScreenChange(device::ScreenChangeCount(), 0));
    struct stat file {};
    ASSERT_EQ(stat(device::SurfacePath(parent).c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);  // the device's user alone reads its windows

    // The parent paints again, and over all of its client area: the children stay as they were.
    Log().clear();
    InvalidateRect(parent, nullptr, TRUE);
    PumpUntilIdle();
    EXPECT_EQ(PaintLog(), (std::vector<Step>{{parent, WM_PAINT}, {parent, WM_ERASEBKGND}}));
    HDC dc = GetDC(parent);
    // The rectangle covers both children too, but the context leaves them out. Only the probes
    // that were red may turn black.
    RECT all{0, 0, 100, 80};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(parent, dc);
    for (const Probe& p : probes) {
        if (p.colour == kRed) {
            EXPECT_EQ(PixelOf(parent, p.x, p.y), kBlack) << p.x << "," << p.y;
        }
    }
    // Only the parent is invalidated, so the children do not paint again. If the black fill had
    // reached them, the check after this pump would find it.
    InvalidateRect(parent, nullptr, TRUE);
    PumpUntilIdle();
    check("parent repainted");

    // Hiding the blue child uncovers the parent and the green child beneath it.
    ShowWindow(blue, SW_HIDE);
    // Hiding only marks the uncovered area invalid; the pump delivers the paints that fill it.
    PumpUntilIdle();
    EXPECT_EQ(PixelOf(parent, 20, 15), kRed);
    // This point was in the overlap, so green now shows. The two red points were covered by blue
    // alone, one by its inside and one by its border.
    EXPECT_EQ(PixelOf(parent, 45, 35), kGreen);
    EXPECT_EQ(PixelOf(parent, 10, 10), kRed);
}

TEST_F(PaintTest, UpdateRegionCollectsInvalidatedPartsInsideTheClientArea) {
    HWND window = Create(u"Region", WS_POPUP | WS_VISIBLE);  // 100 x 50
    PumpUntilIdle();
    struct Case {
        std::vector<RECT> invalidate;  // an all-zero rectangle stands for null: everything
        std::vector<RECT> validate;
        RECT bounds;
        BOOL pending;
    };
    // The bounds enclose all that is left of the region: {10,10,20,20} with {30,5,40,15} gives
    // {10,5,40,20}. Parts beyond the 100 x 50 client area are cut off, and validating the left
    // half of {0,0,50,50} leaves {25,0,50,50}. Two validated halves together empty the region. A
    // rectangle without width, or one wholly outside, adds nothing.
    const Case cases[] = {
        {{{10, 10, 20, 20}, {30, 5, 40, 15}}, {}, {10, 5, 40, 20}, TRUE},
        {{{0, 0, 0, 0}}, {}, {0, 0, 100, 50}, TRUE},
        {{{90, 40, 200, 200}}, {}, {90, 40, 100, 50}, TRUE},
        {{{0, 0, 50, 50}}, {{0, 0, 25, 50}}, {25, 0, 50, 50}, TRUE},
        {{{0, 0, 50, 50}}, {{0, 0, 50, 25}, {0, 25, 50, 50}}, {0, 0, 0, 0}, FALSE},
        {{{0, 0, 10, 10}}, {{0, 0, 0, 0}}, {0, 0, 0, 0}, FALSE},
        {{{5, 5, 5, 20}, {-10, -10, 0, 0}}, {}, {0, 0, 0, 0}, FALSE},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Empties the region, so that nothing carries over from window creation or the previous
        // case.
        ValidateRect(window, nullptr);
        for (const RECT& r : c.invalidate) {
            bool all = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
            InvalidateRect(window, all ? nullptr : &r, FALSE);
        }
        for (const RECT& r : c.validate) {
            bool all = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
            ValidateRect(window, all ? nullptr : &r);
        }
        // Starting from -1 shows that the call writes a zero rectangle when nothing is pending and
        // does not leave the caller's values in place.
        RECT bounds{-1, -1, -1, -1};
        EXPECT_EQ(GetUpdateRect(window, &bounds, FALSE), c.pending) << "case " << i;
        EXPECT_EQ(bounds.left, c.bounds.left) << "case " << i;
        EXPECT_EQ(bounds.top, c.bounds.top) << "case " << i;
        EXPECT_EQ(bounds.right, c.bounds.right) << "case " << i;
        EXPECT_EQ(bounds.bottom, c.bounds.bottom) << "case " << i;
    }
}

TEST_F(PaintTest, PaintComesWhenNothingElseIsQueuedAndStaysUntilValidated) {
    HWND window = Create(u"Queue", WS_POPUP | WS_VISIBLE);
    HWND hidden = Create(u"Hidden", WS_POPUP);
    PumpUntilIdle();
    InvalidateRect(window, nullptr, FALSE);
    // A hidden window may be invalidated but must get no WM_PAINT; the peek filtered to it below
    // finds nothing.
    InvalidateRect(hidden, nullptr, FALSE);
    PostMessageW(window, WM_USER, 1, 2);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    // WM_PAINT is made from the update region at each retrieval, so PM_REMOVE takes nothing away
    // and the same paint comes twice.
    for (int i = 0; i < 2; ++i) {  // taking it does not validate
        ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
        EXPECT_EQ(message.hwnd, window);
    }
    // The paint is still pending, but it falls outside the keyboard range, so the filter holds it
    // back.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&message, hidden, 0, 0, PM_REMOVE));
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    // UpdateWindow paints at once, through the procedure, and validates.
    InvalidateRect(window, nullptr, FALSE);
    Log().clear();
    // The call goes straight to the procedure, past the queue. One logged WM_PAINT and an empty
    // queue afterwards show that the paint happened here and validated the window.
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_EQ(Only({WM_PAINT}).size(), 1u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

// What the procedure answers to WM_ERASEBKGND decides fErase; rcPaint bounds the update region.
struct EraseCase {
    // Passed to InvalidateRect as the request to erase the background.
    BOOL erase;
    LRESULT answer;
    // Whether WM_ERASEBKGND must reach the procedure at all.
    bool erased;
    // What BeginPaint must report: TRUE leaves the erasing to the painter.
    BOOL fErase;
};
// A window procedure has no parameter for test data, so the case goes in and the results come out
// through these globals.
EraseCase currentErase;
PAINTSTRUCT lastPaint;
bool sawErase = false;

LRESULT CALLBACK ErasingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        sawErase = true;
        return currentErase.answer;
    }
    if (message == WM_PAINT) {
        // BeginPaint sends WM_ERASEBKGND back into this same procedure before it returns, so
        // currentErase decides fErase within this call. EndPaint then ends the painting, while
        // lastPaint keeps the values for the test to read.
        BeginPaint(window, &lastPaint);
        EndPaint(window, &lastPaint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(PaintTest, EraseAnswerDecidesWhetherThePainterStillErases) {
    RegisterOnce(u"Erasing", ErasingProc);
    HWND window = Create(u"Erase", WS_POPUP | WS_VISIBLE, nullptr, 0, u"Erasing");
    PumpUntilIdle();
    // A nonzero answer means the procedure has erased, so fErase is FALSE; zero leaves the work to
    // the painter, so it is TRUE. Without a request to erase no message is sent, and the answer in
    // the third case plays no part.
    const EraseCase cases[] = {
        {TRUE, 1, true, FALSE},
        {TRUE, 0, true, TRUE},
        {FALSE, 1, false, FALSE},
    };
    for (const EraseCase& c : cases) {
        // Set before the pump, because the procedure reads it while the paint is dispatched.
        currentErase = c;
        sawErase = false;
        RECT part{5, 6, 30, 20};
        InvalidateRect(window, &part, c.erase);
        PumpUntilIdle();
        EXPECT_EQ(sawErase, c.erased) << c.erase << "/" << c.answer;
        EXPECT_EQ(lastPaint.fErase, c.fErase) << c.erase << "/" << c.answer;
        EXPECT_EQ(lastPaint.rcPaint.left, 5);
        EXPECT_EQ(lastPaint.rcPaint.top, 6);
        EXPECT_EQ(lastPaint.rcPaint.right, 30);
        EXPECT_EQ(lastPaint.rcPaint.bottom, 20);
    }
    UnregisterClassW(u"Erasing", nullptr);
}

// A painter that covers its whole client area with the brush in its window data.
LRESULT CALLBACK CoveringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Fills the entire client area whatever was invalid, so any limit on the result comes from the
    // context that BeginPaint returns. The brush is read at offset 0 of the window's extra bytes,
    // so the class must be registered with room for a pointer there.
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetWindowLongPtrW(window, 0)));
    EndPaint(window, &paint);
    return 0;
}

TEST_F(PaintTest, BeginPaintDrawsOnlyWhereTheWindowWasInvalid) {
    RegisterOnce(u"Covering", CoveringProc, sizeof(LONG_PTR));
    HWND window = Create(u"Cover", WS_POPUP | WS_VISIBLE, nullptr, 0, u"Covering");  // 100 x 50
    // Stored before the pump that delivers the first WM_PAINT, since the procedure has no other
    // source for its brush. Stock brushes need no deletion.
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(GetStockObject(WHITE_BRUSH)));
    PumpUntilIdle();
    ASSERT_EQ(PixelOf(window, 50, 25), kWhite);
    // Changing the brush invalidates nothing; the window stays white until the parts below are
    // painted.
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
    // The two parts do not touch, and their common bounds {10,5,40,20} contain points of neither,
    // such as (25,12). Those must stay white, which shows that drawing is clipped to the region
    // and not just to rcPaint.
    const RECT parts[] = {{10, 10, 20, 20}, {30, 5, 40, 15}};
    for (const RECT& part : parts) InvalidateRect(window, &part, FALSE);
    PumpUntilIdle();
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            bool invalid = false;
            for (const RECT& r : parts) {
                invalid = invalid || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            }
            // An assertion stops at the first wrong pixel; otherwise a clipping error could report
            // up to 5000 failures.
            ASSERT_EQ(PixelOf(window, x, y), invalid ? kBlack : kWhite) << x << "," << y;
        }
    }
    RECT left{};
    EXPECT_FALSE(GetUpdateRect(window, &left, FALSE)) << "EndPaint left it valid";
}

TEST_F(PaintTest, CoordinatesMapThroughBordersAndParents) {
    HWND parent = Make(u"Recording", WS_POPUP | WS_BORDER, 20, 30, 100, 80);
    created_.push_back(parent);
    HWND child = Make(u"Recording", WS_CHILD | WS_BORDER, 5, 6, 40, 30, parent);
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(child, &p));
    // The parent's client area starts at (21,31), one border pixel inside (20,30). The child sits
    // at (5,6) in it, so at (26,37), and its own border moves its client origin to (27,38).
    EXPECT_EQ(p.x, 27);
    EXPECT_EQ(p.y, 38);
    ASSERT_TRUE(ScreenToClient(parent, &p));
    // The point still holds (27,38), and taking off the parent's client origin (21,31) gives
    // (6,7).
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 7);
    POINT points[2] = {{0, 0}, {10, -3}};
    // The result packs the offset added to each point, x in the low word and y in the high word.
    // Adding (6,7) to (10,-3) gives (16,4).
    EXPECT_EQ(MapWindowPoints(child, parent, points, 2), MAKELONG(6, 7));
    EXPECT_EQ(points[1].x, 16);
    EXPECT_EQ(points[1].y, 4);
    // A null source means the screen. Only the first point is mapped, and it already holds (6,7)
    // from the call above, so it becomes (6 - 27, 7 - 38) = (-21,-31). The casts keep each
    // negative offset within its 16-bit half.
    EXPECT_EQ(MapWindowPoints(nullptr, child, points, 1),
              MAKELONG(static_cast<WORD>(-27), static_cast<WORD>(-38)));
    EXPECT_EQ(points[0].x, -21);
    EXPECT_EQ(points[0].y, -31);
    EXPECT_FALSE(ClientToScreen(reinterpret_cast<HWND>(0x7777770), &p));
}

TEST_F(PaintTest, TheScreensContextAnswersForTheProfileAndEveryContextIsReleased) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 320);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    HWND window = Create(u"Contexts", WS_POPUP | WS_VISIBLE);
    // The list is built before the loop starts, so both contexts of the window are open at once
    // and the first is released while the second is still in use.
    for (HDC dc : {GetDC(window), GetWindowDC(window)}) {
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(ReleaseDC(window, dc), 1);
        EXPECT_EQ(ReleaseDC(window, dc), 0);  // already ended
    }
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7777770)), nullptr);
    PAINTSTRUCT paint{};
    EXPECT_EQ(BeginPaint(reinterpret_cast<HWND>(0x7777770), &paint), nullptr);
    // Only the class brushes made in SetUp may be alive at this point, even after the failed calls
    // with a bad handle.
    EXPECT_EQ(device::LiveGdiObjects(), static_cast<int>(brushes_.size()));
}

TEST(SystemMetricsTest, ComeFromTheProfileAndScaleWithItsDensity) {
    struct Case {
        const char* profile;
        int cxScreen, cyScreen, caption, menu, vscroll, icon, smallIcon, edge;
    };
    // The sizes fit the 96 dpi values times the density over 96, rounded to nearest. At 131 a
    // caption of 26 gives 35.5 less a little, so 35; a scroll bar of 13 gives 17.7, so 18; an edge
    // of 2 gives 2.7, so 3. At 192 everything doubles.
    const Case cases[] = {
        {"smartphone5", 240, 320, 26, 26, 13, 32, 16, 2},
        {"smartphone5-131", 240, 320, 35, 35, 18, 44, 22, 3},
        {"pocketpc5-192", 480, 640, 52, 52, 26, 64, 32, 4},
    };
    for (const Case& c : cases) {
        // Created inside the loop, so each device is gone before the next one starts with another
        // profile.
        test_support::TempDevice device({.prefix = "quorvel-metrics", .profile = c.profile});
        ASSERT_TRUE(device.ok()) << device.error();
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.cxScreen) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.cyScreen) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CYMENU), c.menu) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), c.vscroll) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), c.smallIcon) << c.profile;
        EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), c.edge) << c.profile;
        // The border is the exception to scaling and stays one pixel wide at each density.
        EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1) << c.profile;
    }
}

// Whatever the umask, what the window manager keeps in the run-time directory (the window's
// entry and surface, the foreground, the cursor) is the device user's alone.
TEST_F(PaintTest, TheRunTimeFilesOfWindowsAreTheUsersAlone) {
    // With this mask, files created with the usual modes would come out as 0644 and directories as
    // 0755, so the check below fails unless the modes are restricted explicitly. The old mask is
    // kept and put back, since it applies to the whole process.
    const mode_t umask = ::umask(022);
    HWND window = Make(u"PaintRed", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    ASSERT_NE(window, nullptr);
    created_.push_back(window);
    PumpUntilIdle();
    // Setting a cursor makes the process's entry under "cursors" appear; the previous cursor is
    // put back at once.
    HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetCursor(before);
    ::umask(umask);
    const std::filesystem::path run = device::RunDirectory();
    // Window entries and surfaces are named by the handle's value in decimal, the cursor entry by
    // the process id.
    const std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(window));
    for (const std::filesystem::path& made :
         {run / "windows" / handle, run / "surfaces" / handle, run / "foreground",
          run / "cursors" / std::to_string(::getpid())}) {
        // Checked first, because the mode check below looks only at what exists and would pass
        // over a file that was never made.
        EXPECT_TRUE(std::filesystem::exists(made)) << made;
    }
    // Collects each path with a wrong mode, so that one failure names them all.
    std::vector<std::string> wide;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run)) {
        struct stat info {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        // Directories need the execute bit to be entered, files must not have it. The mask 07777
        // also takes in the set-id and sticky bits, so one of those counts as wrong too.
        const unsigned wanted = S_ISDIR(info.st_mode) ? 0700 : 0600;
        if ((info.st_mode & 07777) != wanted) wide.push_back(entry.path().string());
    }
    EXPECT_EQ(wide, std::vector<std::string>{});
}

}  // namespace
