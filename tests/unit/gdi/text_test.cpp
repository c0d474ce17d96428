// Fonts and text: heights for every kind of lfHeight at the device's densities, DrawTextW's
// placement, measuring, wrapping, prefixes and ellipsis, ExtTextOutW, underlines and the
// colours of a new context. Probes look at the ink actually drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "gdi_fixture.h"

namespace {

// Draws text through GDI onto small in-memory surfaces, then reads the pixels back and compares
// them with numbers derived from the font's metrics and extents. A typical case makes a
// TestSurface, selects a font into its context through SelectedFont, measures, draws, and probes
// the result by ink bounds, single pixels or dark rows. Layout numbers are mostly compared
// exactly, while glyph edges get a pixel or more of slack. A surface has to be declared before its
// SelectedFont, because destruction runs backwards and the font must be deselected while the
// context still exists.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The sign of `height` passes through untouched: negative asks for a character height, positive
// for a whole cell height, zero for the default. Fields not set here stay zero from the
// initialiser.
LOGFONTW NinaFont(LONG height, LONG weight = FW_NORMAL, bool underline = false) {
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfUnderline = underline ? 1 : 0;
    // The size of the literal counts its terminator, so five UTF-16 units (10 bytes) are copied.
    std::memcpy(log.lfFaceName, u"Nina", sizeof(u"Nina"));
    return log;
}

// A font selected into a context for the scope of a case.
class SelectedFont {
  public:
    // The font is created in the initialiser list, so `log` is needed only during construction.
    // SelectObject hands back the font it displaces, which is kept for the destructor.
    SelectedFont(HDC dc, const LOGFONTW& log) : dc_(dc), font_(CreateFontIndirectW(&log)) {
        previous_ = SelectObject(dc_, font_);
    }
    // The former font goes back first, since a GDI object must not be deleted while it is selected
    // into a context.
    ~SelectedFont() {
        SelectObject(dc_, previous_);
        DeleteObject(font_);
    }
    HFONT font() const { return font_; }
    // A failed call is recorded with EXPECT, as ASSERT cannot be used in a function returning a
    // value; the case then goes on with whatever the zeroed structure holds.
    TEXTMETRICW Metrics() const {
        TEXTMETRICW metrics{};
        EXPECT_TRUE(GetTextMetricsW(dc_, &metrics));
        return metrics;
    }

  private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_;
};

// Compares the channel sum with 384, that is, a mean below 128. RGB(128, 128, 128) sums to exactly
// 384 and is not dark, while pure red sums to 255 and is.
bool Dark(COLORREF color) {
    return GetRValue(color) + GetGValue(color) + GetBValue(color) < 3 * 128;
}

using TextTest = GdiTest;

struct HeightCase {
    const char* profile;
    int dpi;
};

TEST_F(TextTest, FontHeightsFollowTheSignOfLfHeight) {
    // The dpi only serves to work out the expected default height; the density itself is set by
    // naming the profile.
    const HeightCase densities[] = {
        {"smartphone5", 96}, {"smartphone5-131", 131}, {"pocketpc5-192", 192}};
    const LONG heights[] = {-13, -21, -53, 13, 20, 53, 0};
    for (const HeightCase& density : densities) {
        // The profile is chosen before the surface and the font are made, so both come into being
        // under it.
        UseProfile(density.profile);
        for (LONG height : heights) {
            SCOPED_TRACE(std::string(density.profile) + " lfHeight " + std::to_string(height));
            TestSurface surface(200, 100);
            SelectedFont font(surface.dc(), NinaFont(height));
            TEXTMETRICW metrics = font.Metrics();
            // Internal leading is the part of the cell above the characters proper; taking it off
            // leaves the height that a negative lfHeight asks for.
            int character = metrics.tmHeight - metrics.tmInternalLeading;
            if (height < 0) {
                // With lfHeight -13 the character height is 13 and the cell is taller; with 13 the
                // cell is 13 and the characters are smaller.
                EXPECT_EQ(character, -height);
                EXPECT_GT(metrics.tmHeight, -height);
            } else if (height > 0) {
                EXPECT_EQ(metrics.tmHeight, height);
                EXPECT_LT(character, height);
            } else {
                // Integer division gives 12 pixels at 96 dpi, 16 at 131 (1179 / 72 = 16.375) and
                // 24 at 192.
                EXPECT_EQ(character, 9 * density.dpi / 72) << "the default: 9 points";
            }
            EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
            device::FontDescription description;
            ASSERT_TRUE(device::DescribeFont(font.font(), &description));
            // The description has to report the character height even where the font was asked for
            // by cell height.
            EXPECT_EQ(description.height, character);
            EXPECT_EQ(description.face, u"Nina");
            // The drawn capital stands about 0.73 of the character height (the sans face's
            // cap height), whatever the density.
            SetBkMode(surface.dc(), TRANSPARENT);
            ASSERT_TRUE(ExtTextOutW(surface.dc(), 4, 2, 0, nullptr, u"H", 1, nullptr));
            RECT ink = surface.InkBounds();
            double ratio = double(ink.bottom - ink.top) / character;
            EXPECT_GT(ratio, 0.6);
            EXPECT_LT(ratio, 0.85);
            EXPECT_GE(ink.top, 2);
            // The text is drawn at y = 2, so the baseline lies at 2 + tmAscent; one further row is
            // allowed for a softened edge.
            EXPECT_LE(ink.bottom, 2 + metrics.tmAscent + 1);
        }
    }
}

// What a 13-pixel font of `face` draws of `text`, pixel by pixel.
std::vector<COLORREF> Drawn(const char16_t* face, const char16_t* text) {
    // Every call uses the same surface size, position and height, so two results differ only
    // through the face or the text and can be compared as whole vectors.
    TestSurface surface(160, 24);
    LOGFONTW log = NinaFont(-13);
    // The name set by NinaFont is wiped first. Without this the empty face name would copy nothing
    // and leave "Nina" in place, and longer names would lack a terminator, as only their
    // characters are copied.
    std::fill(std::begin(log.lfFaceName), std::end(log.lfFaceName), u'\0');
    std::char_traits<char16_t>::copy(log.lfFaceName, face,
                                     std::char_traits<char16_t>::length(face));
    SelectedFont font(surface.dc(), log);
    ExtTextOutW(surface.dc(), 2, 2, 0, nullptr, text,
                static_cast<UINT>(std::char_traits<char16_t>::length(text)), nullptr);
    std::vector<COLORREF> pixels;
    // Pixels are stored row by row: (x, y) ends up at index y * 160 + x.
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) pixels.push_back(surface.At(x, y));
    }
    return pixels;
}

struct FaceCase {
    const char16_t* face;
    char family;  // 's' the sans face, 'm' the monospaced one, 'r' the serif one
};

TEST_F(TextTest, FacesMapToTheDevicesSansMonospacedAndSerifFaces) {
    const FaceCase cases[] = {
        {u"System", 's'},          {u"Tahoma", 's'},  {u"", 's'},
        {u"Segoe UI", 's'},        {u"Arial", 's'},   {u"No Such Face Anywhere", 's'},
        {u"Courier New", 'm'},     {u"Courier", 'm'}, {u"Lucida Console", 'm'},
        {u"Times New Roman", 'r'}, {u"Georgia", 'r'},
    };
    // Narrow and wide letters are mixed so that different advances shift the later glyphs and make
    // the faces easy to tell apart.
    const char16_t* text = u"Billing iiiii WWWWW";
    const std::vector<COLORREF> sans = Drawn(u"Nina", text);
    const std::vector<COLORREF> mono = Drawn(u"Courier New", text);
    const std::vector<COLORREF> serif = Drawn(u"Times New Roman", text);
    // The three references have to differ from one another, otherwise matching one of them below
    // would not show which face was chosen.
    EXPECT_NE(sans, mono);
    EXPECT_NE(sans, serif);
    EXPECT_NE(mono, serif);
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)));
        const std::vector<COLORREF>& expected = c.family == 's'   ? sans
                                                : c.family == 'm' ? mono
                                                                  : serif;
        // Equality is exact, down to each pixel: an alias or an unknown name must yield the very
        // same drawing as its family's reference.
        EXPECT_EQ(Drawn(c.face, text), expected);
    }
    // The monospaced face gives every character the same advance; the sans face does not.
    TestSurface surface(10, 10);
    for (const char16_t* face : {u"Courier New", u"Nina"}) {
        LOGFONTW log = NinaFont(-13);
        // The extra unit is the terminator, needed here because the array is not cleared
        // beforehand and still holds "Nina".
        std::char_traits<char16_t>::copy(log.lfFaceName, face,
                                         std::char_traits<char16_t>::length(face) + 1);
        SelectedFont font(surface.dc(), log);
        SIZE narrow{}, wide{};
        GetTextExtentPoint32W(surface.dc(), u"iiiii", 5, &narrow);
        GetTextExtentPoint32W(surface.dc(), u"WWWWW", 5, &wide);
        // Equal widths are expected exactly when the name starts with "C", that is, for Courier
        // New; for Nina the two widths must differ.
        EXPECT_EQ(narrow.cx == wide.cx, face[0] == u'C') << narrow.cx << " / " << wide.cx;
    }
}

TEST_F(TextTest, WeightAndItalicChangeTheDrawing) {
    TestSurface normal(120, 30), bold(120, 30), italic(120, 30);
    LOGFONTW log = NinaFont(-16);
    LOGFONTW heavy = NinaFont(-16, FW_BOLD);
    LOGFONTW slanted = NinaFont(-16);
    slanted.lfItalic = 1;
    auto darkPixels = [](const TestSurface& surface) {
        int dark = 0;
        for (int y = 0; y < surface.height(); ++y) {
            // The bool from Dark adds 0 or 1 to the count.
            for (int x = 0; x < surface.width(); ++x) dark += Dark(surface.At(x, y));
        }
        return dark;
    };
    {
        // The fonts live only in this block; the drawn pixels stay on the surfaces and are counted
        // after the fonts are gone.
        SelectedFont a(normal.dc(), log), b(bold.dc(), heavy), c(italic.dc(), slanted);
        for (HDC dc : {normal.dc(), bold.dc(), italic.dc()}) {
            ExtTextOutW(dc, 2, 2, 0, nullptr, u"Illumination", 12, nullptr);
        }
        EXPECT_EQ(b.Metrics().tmWeight, FW_BOLD);
        EXPECT_EQ(c.Metrics().tmItalic, 1);
    }
    // Bold needs over a quarter more dark pixels: if normal has 400, bold must have at least 501.
    EXPECT_GT(darkPixels(bold), darkPixels(normal) * 5 / 4) << "bold strokes are heavier";
    RECT upright = normal.InkBounds(), leaning = italic.InkBounds();
    // RECT is four LONGs without padding, so comparing its bytes compares all four edges; one
    // differing edge is enough.
    EXPECT_NE(std::memcmp(&upright, &leaning, sizeof upright), 0) << "italic looks different";
    normal.Keep("font_normal");
    bold.Keep("font_bold");
    italic.Keep("font_italic");
}

// The expected sides are spelled out beside the flags because DT_LEFT and DT_TOP are zero and
// cannot be tested for as bits in `format`.
struct PlacementCase {
    const char* name;
    UINT format;
    char horizontal;  // 'l', 'c', 'r'
    char vertical;    // 't', 'c', 'b'
};

TEST_F(TextTest, DrawTextPlacesASingleLineByItsAlignment) {
    const PlacementCase cases[] = {
        {"left top", DT_LEFT | DT_TOP, 'l', 't'},
        {"centre top", DT_CENTER | DT_TOP, 'c', 't'},
        {"right top", DT_RIGHT | DT_TOP, 'r', 't'},
        {"left vcentre", DT_LEFT | DT_VCENTER, 'l', 'c'},
        {"centre vcentre", DT_CENTER | DT_VCENTER, 'c', 'c'},
        {"right vcentre", DT_RIGHT | DT_VCENTER, 'r', 'c'},
        {"left bottom", DT_LEFT | DT_BOTTOM, 'l', 'b'},
        {"centre bottom", DT_CENTER | DT_BOTTOM, 'c', 'b'},
        {"right bottom", DT_RIGHT | DT_BOTTOM, 'r', 'b'},
    };
    // The box starts away from the origin and leaves a margin all round, so a placement that
    // ignored its left or top edge would show.
    const RECT box{10, 5, 130, 55};  // 120 x 50
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSurface surface(140, 60);
        SelectedFont font(surface.dc(), NinaFont(-13));
        TEXTMETRICW metrics = font.Metrics();
        RECT rect = box;
        // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, hence it is added
        // to every case.
        int result = DrawTextW(surface.dc(), u"MWM", -1, &rect, c.format | DT_SINGLELINE);
        RECT ink = surface.InkBounds();
        // With no ink at all the position checks below would mean nothing, so the case ends here.
        ASSERT_GT(ink.right, ink.left);
        int inkCentreX = (ink.left + ink.right) / 2, inkCentreY = (ink.top + ink.bottom) / 2;
        switch (c.horizontal) {
            case 'l':
                EXPECT_NEAR(ink.left, box.left, 2);
                break;
            case 'c':
                EXPECT_NEAR(inkCentreX, (box.left + box.right) / 2, 2);
                break;
            case 'r':
                EXPECT_NEAR(ink.right, box.right, 2);
                break;
        }
        // Capitals without descenders: the ink runs from near the ascent line to the baseline.
        int cellTop = 0;
        // Works out where the text cell should start. For a tmHeight of 16, centring gives (5 + 55
        // - 16) / 2 = 22 and the bottom gives 55 - 16 = 39.
        switch (c.vertical) {
            case 't':
                cellTop = box.top;
                break;
            case 'c':
                cellTop = (box.top + box.bottom - metrics.tmHeight) / 2;
                break;
            case 'b':
                cellTop = box.bottom - metrics.tmHeight;
                break;
        }
        // "MWM" stands on the baseline, which is tmAscent below the top of the cell.
        EXPECT_NEAR(ink.bottom, cellTop + metrics.tmAscent, 1);
        EXPECT_GE(ink.top, cellTop);
        if (c.vertical == 'c') {
            // The slack is wider here because the cell is what gets centred, and capitals do not
            // fill it evenly: there is room for descenders beneath them.
            EXPECT_NEAR(inkCentreY, (box.top + box.bottom) / 2, 4);
        }
        // The result runs from the top of the rectangle to the bottom of the text, not just over
        // the line. With a tmHeight of 16, bottom alignment gives 39 - 5 + 16 = 50, the full box
        // height.
        EXPECT_EQ(result, cellTop - box.top + metrics.tmHeight) << "the height drawn";
        surface.Keep(std::string("placement_") + c.name);
    }
}

TEST_F(TextTest, CalcRectMeasuresWhatIsDrawn) {
    const char16_t* text = u"Billing period total and the lifetime total of sent messages";
    TestSurface surface(120, 200);
    SelectedFont font(surface.dc(), NinaFont(-13));
    TEXTMETRICW metrics = font.Metrics();
    for (UINT format : {DT_WORDBREAK, DT_WORDBREAK | DT_CENTER, DT_SINGLELINE}) {
        SCOPED_TRACE(format);
        // A fresh canvas for each format keeps earlier ink out of the bounds read below.
        TestSurface canvas(600, 200);
        SelectedFont selected(canvas.dc(), NinaFont(-13));
        // The rectangle is 100 wide with no height; DT_CALCRECT has to supply the bottom edge, and
        // for a single line the right edge as well.
        RECT measured{4, 3, 104, 3};
        int height = DrawTextW(canvas.dc(), text, -1, &measured, format | DT_CALCRECT);
        // A right edge of 0 means that no ink was found.
        EXPECT_EQ(canvas.InkBounds().right, 0) << "DT_CALCRECT draws nothing";
        EXPECT_EQ(measured.bottom - measured.top, height);
        EXPECT_EQ(height % metrics.tmHeight, 0) << "whole lines";
        if (format & DT_WORDBREAK) {
            EXPECT_GE(height / metrics.tmHeight, 3) << "the text wraps";
            EXPECT_LE(measured.right, 104);
        } else {
            EXPECT_EQ(height, metrics.tmHeight);
            SIZE extent{};
            EXPECT_TRUE(GetTextExtentPoint32W(
                canvas.dc(), text, static_cast<int>(std::char_traits<char16_t>::length(text)),
                &extent));
            // The two widths can be compared exactly because the text holds no ampersand, which
            // DrawTextW would treat as a prefix and GetTextExtentPoint32W would count.
            EXPECT_EQ(measured.right - measured.left, extent.cx);
        }
        // The text is now really drawn into the rectangle just measured, so measuring and drawing
        // have to agree on line breaks and height.
        RECT drawn = measured;
        EXPECT_EQ(DrawTextW(canvas.dc(), text, -1, &drawn, format), height);
        RECT ink = canvas.InkBounds();
        // One pixel is allowed on either side, as glyph edges may reach slightly past their
        // advances.
        EXPECT_GE(ink.left, measured.left - 1);
        EXPECT_LE(ink.right, measured.right + 1);
        EXPECT_GE(ink.top, measured.top);
        EXPECT_LE(ink.bottom, measured.bottom);
        // Ink has to reach into the last measured line. With three lines of 16 the rectangle ends
        // at 51, so the ink must end below row 35.
        EXPECT_GT(ink.bottom, measured.bottom - metrics.tmHeight) << "the last line is used";
        EXPECT_GT(ink.right, measured.right - metrics.tmAveCharWidth * 3) << "the width is used";
        canvas.Keep("calcrect_" + std::to_string(format));
    }
}

// A `lines` of 0 stands for a wrapped text whose exact line count is left open; it must then take
// three lines or more and stay within the width.
struct LinesCase {
    const char* name;
    const char16_t* text;
    UINT format;
    int lines;
};

TEST_F(TextTest, LinesBreakAtLineEndsAndWordsOnlyWhereAsked) {
    const LinesCase cases[] = {
        {"one line", u"Inbox", 0, 1},
        {"line feed", u"Day\nMonth", 0, 2},
        {"carriage return and line feed", u"Day\r\nMonth\r\nYear", 0, 3},
        {"single line ignores line ends", u"Day\r\nMonth", DT_SINGLELINE, 1},
        {"no word break: one long line", u"aa bb cc dd ee ff gg hh ii jj", 0, 1},
        {"word break", u"aa bb cc dd ee ff gg hh ii jj", DT_WORDBREAK, 0},
    };
    TestSurface surface(60, 200);
    SelectedFont font(surface.dc(), NinaFont(-13));
    TEXTMETRICW metrics = font.Metrics();
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangle is set up anew for each case because DT_CALCRECT writes its result into
        // it.
        RECT rect{0, 0, 60, 200};
        int height = DrawTextW(surface.dc(), c.text, -1, &rect, c.format | DT_CALCRECT);
        if (c.lines > 0) {
            EXPECT_EQ(height, c.lines * metrics.tmHeight);
        } else {
            EXPECT_GE(height, 3 * metrics.tmHeight);
            EXPECT_LE(rect.right, 60);
        }
    }
    // The right edge starts at 50, so finding 0 afterwards proves that the empty text's width was
    // written.
    RECT none{0, 0, 50, 50};
    EXPECT_EQ(DrawTextW(surface.dc(), u"", -1, &none, DT_CALCRECT), 0);
    EXPECT_EQ(none.right, 0);
}

// The x range of dark pixels in row `y`.
std::pair<int, int> DarkRun(const TestSurface& surface, int y) {
    // Both ends are inclusive, and light gaps between them are not noticed. A row without dark
    // pixels gives {-1, -1}.
    int first = -1, last = -1;
    for (int x = 0; x < surface.width(); ++x) {
        if (!Dark(surface.At(x, y))) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

// The lowest row holding dark pixels beneath the baseline, found from the bottom.
int UnderlineRow(const TestSurface& surface, int baseline) {
    // The baseline row itself is not searched, and -1 means nothing dark was found. The text
    // probed must have no descenders, or their ink would be taken for an underline.
    for (int y = surface.height() - 1; y > baseline; --y) {
        if (DarkRun(surface, y).first >= 0) return y;
    }
    return -1;
}

TEST_F(TextTest, PrefixesUnderlineTheNextCharacterUnlessDtNoPrefix) {
    TestSurface prefixed(120, 30), plain(120, 30), doubled(120, 30);
    SelectedFont a(prefixed.dc(), NinaFont(-16)), b(plain.dc(), NinaFont(-16)),
        c(doubled.dc(), NinaFont(-16));
    TEXTMETRICW metrics = a.Metrics();
    RECT rect{0, 0, 120, 30};
    RECT measured = rect;
    DrawTextW(prefixed.dc(), u"&Done", -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    SIZE done{};
    GetTextExtentPoint32W(prefixed.dc(), u"Done", 4, &done);
    // The measured rectangle starts at x = 0, so its right edge is the width itself.
    EXPECT_EQ(measured.right, done.cx) << "the prefix takes no room";
    DrawTextW(prefixed.dc(), u"&Done", -1, &rect, DT_SINGLELINE);
    // "Done" has no descender: anything dark below the baseline is the underline, under "D".
    int row = UnderlineRow(prefixed, metrics.tmAscent);
    // The text is drawn at y = 0, so any row found lies beneath tmAscent; only the -1 for "none"
    // can fail this.
    ASSERT_GT(row, 0) << "no underline";
    auto [first, last] = DarkRun(prefixed, row);
    SIZE letter{};
    GetTextExtentPoint32W(prefixed.dc(), u"D", 1, &letter);
    EXPECT_LE(first, 2);
    // The width of "D" bounds the underline; one running on under "one" would end far to the right
    // of it.
    EXPECT_LE(last, letter.cx + 1) << "only the prefixed character is underlined";
    // With DT_NOPREFIX the ampersand is shown and nothing is underlined.
    DrawTextW(plain.dc(), u"&Done", -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(UnderlineRow(plain, metrics.tmAscent), -1);
    SIZE withAmpersand{};
    GetTextExtentPoint32W(plain.dc(), u"&Done", 5, &withAmpersand);
    // The ink has to reach about as far as all five characters do, so the ampersand takes up room
    // this time.
    EXPECT_NEAR(plain.InkBounds().right, withAmpersand.cx, 2);
    // "&&" stands for one ampersand.
    RECT both = rect;
    // Only measured, not drawn: four characters of input must take the width of the three in
    // "A&B".
    DrawTextW(doubled.dc(), u"A&&B", -1, &both, DT_CALCRECT | DT_SINGLELINE);
    SIZE ab{};
    GetTextExtentPoint32W(doubled.dc(), u"A&B", 3, &ab);
    EXPECT_EQ(both.right, ab.cx);
    prefixed.Keep("prefix");
}

TEST_F(TextTest, AnUnderlinedFontDrawsItsUnderline) {
    TestSurface plain(120, 30), underlined(120, 30);
    SelectedFont a(plain.dc(), NinaFont(-13)), b(underlined.dc(), NinaFont(-13, FW_NORMAL, true));
    TEXTMETRICW metrics = b.Metrics();
    EXPECT_EQ(metrics.tmUnderlined, 1);
    for (HDC dc : {plain.dc(), underlined.dc()}) {
        ExtTextOutW(dc, 3, 2, 0, nullptr, u"Inbox", 5, nullptr);
    }
    // The text starts at y = 2, which moves the baseline down by two. The plain font serves as a
    // control: "Inbox" has no descender, so nothing may be found beneath it.
    EXPECT_EQ(UnderlineRow(plain, 2 + metrics.tmAscent), -1);
    int row = UnderlineRow(underlined, 2 + metrics.tmAscent);
    ASSERT_GT(row, 0);
    SIZE extent{};
    GetTextExtentPoint32W(underlined.dc(), u"Inbox", 5, &extent);
    auto [first, last] = DarkRun(underlined, row);
    EXPECT_LE(first, 4);
    // Text from x = 3 with an extent of 30 covers columns 3 to 32; the last dark column must then
    // be at least 31.
    EXPECT_GE(last, 3 + extent.cx - 2) << "the underline spans the text";
    underlined.Keep("underlined");
}

TEST_F(TextTest, ANewContextDrawsBlackTextOnAnOpaqueWhiteGround) {
    // This grey satisfies none of the three colour tests below, so untouched ground adds nothing
    // to the counts.
    constexpr COLORREF kGrey = RGB(128, 128, 128);
    // No text colour or background mode is set on `opaque`, so what it shows are the defaults of a
    // new context.
    TestSurface opaque(80, 30, kGrey), transparent(80, 30, kGrey), red(80, 30, kGrey);
    SetBkMode(transparent.dc(), TRANSPARENT);
    SetTextColor(red.dc(), RGB(255, 0, 0));
    SetBkMode(red.dc(), TRANSPARENT);
    for (HDC dc : {opaque.dc(), transparent.dc(), red.dc()}) {
        RECT rect{2, 2, 78, 28};
        EXPECT_GT(DrawTextW(dc, u"Wi", -1, &rect, DT_SINGLELINE | DT_NOPREFIX), 0);
    }
    // Taking the test as a std::function lets one counter serve all the colour predicates.
    auto count = [](const TestSurface& surface, const std::function<bool(COLORREF)>& is) {
        int n = 0;
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x) n += is(surface.At(x, y));
        }
        return n;
    };
    auto white = [](COLORREF c) { return c == kWhite; };
    // Text pixels: darker than the grey ground, grey (r = g = b) for black text.
    auto darkGrey = [](COLORREF c) {
        return GetRValue(c) < 100 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
    };
    auto reddish = [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100; };
    EXPECT_GT(count(opaque, white), 20) << "the opaque background is white";
    EXPECT_GT(count(opaque, darkGrey), 5) << "the text is black";
    EXPECT_EQ(count(transparent, white), 0) << "a transparent background leaves the ground";
    EXPECT_GT(count(transparent, darkGrey), 5);
    EXPECT_GT(count(red, reddish), 5);
    // Blending red with the grey ground keeps the red channel at 128 or above, so no edge pixel
    // can pass for black text.
    EXPECT_EQ(count(red, darkGrey), 0);
    opaque.Keep("defaults_opaque");
}

TEST_F(TextTest, EndEllipsisKeepsALongLineInsideItsRectangle) {
    const char16_t* text = u"Deleted Items: 1234 messages, 5678 unread";
    TestSurface clipped(100, 20), ellipsis(100, 20);
    SelectedFont a(clipped.dc(), NinaFont(-13)), b(ellipsis.dc(), NinaFont(-13));
    // The rectangle is 20 pixels narrower than the surface, which leaves columns where text
    // running over its edge would show.
    RECT rect{0, 0, 80, 20};
    DrawTextW(clipped.dc(), text, -1, &rect, DT_SINGLELINE);
    DrawTextW(ellipsis.dc(), text, -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(clipped.InkBounds().right, 80) << "text is clipped to its rectangle";
    EXPECT_LE(ellipsis.InkBounds().right, 80);
    // Guards against cutting the text too early: the dots must end in the last quarter of the
    // rectangle.
    EXPECT_GT(ellipsis.InkBounds().right, 60);
    // The ellipsis ends in dots: the last ink columns hold only a few pixels each.
    RECT ink = ellipsis.InkBounds();
    int lastColumnInk = 0;
    // The right bound of the ink is exclusive, so the last inked column is ink.right - 1. A dot
    // darkens a few rows there, where the stem of a letter would darken more.
    for (int y = 0; y < 20; ++y) lastColumnInk += Dark(ellipsis.At(ink.right - 1, y));
    EXPECT_LE(lastColumnInk, 3);
    ellipsis.Keep("ellipsis");
}

TEST_F(TextTest, ExtTextOutFillsClipsAlignsAndSpaces) {
    TestSurface surface(100, 40, RGB(128, 128, 128));
    SelectedFont font(surface.dc(), NinaFont(-13));
    SetBkColor(surface.dc(), RGB(0, 0, 255));
    // Eight wide letters starting at x = 12 are far too long for this 20 by 20 box, so clipping is
    // really put to work.
    RECT box{10, 10, 30, 30};
    EXPECT_TRUE(
        ExtTextOutW(surface.dc(), 12, 12, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWWWWWW", 8, nullptr));
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 40; ++y) {
            bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            if (!inside) {
                // ASSERT stops at the first stray pixel instead of reporting thousands of them.
                ASSERT_EQ(surface.At(x, y), RGB(128, 128, 128)) << x << "," << y;
            }
        }
    }
    // The corner lies above and to the left of the text origin (12, 12), so its blue comes from
    // the ETO_OPAQUE fill.
    EXPECT_EQ(surface.At(10, 10), RGB(0, 0, 255));
    // Right-aligned text ends at the reference point; advances spread the characters.
    TestSurface right(100, 20), spread(100, 20);
    SelectedFont a(right.dc(), NinaFont(-13)), b(spread.dc(), NinaFont(-13));
    SetTextAlign(right.dc(), TA_RIGHT);
    ExtTextOutW(right.dc(), 90, 0, 0, nullptr, u"ab", 2, nullptr);
    EXPECT_NEAR(right.InkBounds().right, 90, 2);
    // Each advance sets where the next character starts: 0, 30 and 60. The ink thus spans 60
    // pixels plus about one stem, hence the range of 60 to 66; the third advance moves nothing
    // visible.
    const INT advances[] = {30, 30, 30};
    ExtTextOutW(spread.dc(), 0, 0, 0, nullptr, u"lll", 3, advances);
    RECT ink = spread.InkBounds();
    EXPECT_GE(ink.right - ink.left, 60);
    EXPECT_LE(ink.right - ink.left, 66);
}

TEST_F(TextTest, ExtentsAddUpAndHaveTheCellHeight) {
    TestSurface surface(10, 10);
    SelectedFont font(surface.dc(), NinaFont(-13));
    TEXTMETRICW metrics = font.Metrics();
    SIZE a{}, b{}, ab{}, empty{};
    ASSERT_TRUE(GetTextExtentPoint32W(surface.dc(), u"Month", 5, &a));
    ASSERT_TRUE(GetTextExtentPoint32W(surface.dc(), u": 123", 5, &b));
    ASSERT_TRUE(GetTextExtentPoint32W(surface.dc(), u"Month: 123", 10, &ab));
    // The parts are measured separately, so rounding may shift the sum by a pixel.
    EXPECT_NEAR(ab.cx, a.cx + b.cx, 1);
    EXPECT_EQ(ab.cy, metrics.tmHeight);
    ASSERT_TRUE(GetTextExtentPoint32W(surface.dc(), u"", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    WCHAR face[LF_FACESIZE] = {};
    // The count returned is that of "Nina" without its terminator.
    EXPECT_EQ(GetTextFaceW(surface.dc(), LF_FACESIZE, face), 4);
    EXPECT_EQ(std::u16string(face), u"Nina");
}

}  // namespace
