// Drawing: device contexts, brushes, pens, fonts and bitmaps, filling, lines, block transfers,
// text output and measurement, icons and the screen's device capabilities.
//
// The resource compiler reads the constants (plain numbers); the rest stands inside
// #ifndef RC_INVOKED.
//
// The window manager's drawing calls that work on a device context (FillRect, DrawTextW,
// DrawIconEx, DestroyIcon) are declared here with the rest of drawing. Colours are COLORREF
// values 0x00BBGGRR; the device draws 24-bit colour into 32-bit surfaces.
#pragma once

#include "windef.h"

#ifndef ERROR_BUSY
#define ERROR_BUSY 170
#endif

// ---- Colours ---------------------------------------------------------------------------------
#define CLR_INVALID 0xFFFFFFFF

// ---- Stock objects (GetStockObject) ----------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// ---- Object types (GetObjectType) ------------------------------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// ---- Brushes and pens ------------------------------------------------------------------------
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

#define PS_SOLID 0
#define PS_NULL 5

// ---- Fonts -----------------------------------------------------------------------------------
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// ---- Background modes, raster operations -----------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

// Ternary raster operations: the high word's low byte is the result for each combination of
// pattern (P), source (S) and destination (D) bits.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// ---- Device capabilities (GetDeviceCaps) -----------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90

#define DT_RASDISPLAY 1

// ---- Clipping (the results of IntersectClipRect, ExcludeClipRect, GetClipBox) ---------------
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RC_BITBLT 0x0001
#define RC_STRETCHBLT 0x0800

// ---- Fonts and text --------------------------------------------------------------------------
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_END_ELLIPSIS 0x00008000

// ---- Stretching, icons -----------------------------------------------------------------------
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

#ifndef RC_INVOKED
// ---- Colours ---------------------------------------------------------------------------------
#define RGB(r, g, b)                                                         \
    (static_cast<COLORREF>(static_cast<BYTE>(r) |                            \
                           (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c)&0xff))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xff))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xff))

// ---- Brushes and pens ------------------------------------------------------------------------
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
typedef LOGBRUSH* LPLOGBRUSH;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  // x is the width; y is not used
    COLORREF lopnColor;
};
typedef LOGPEN* LPLOGPEN;

// ---- Bitmaps ---------------------------------------------------------------------------------
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

// ---- Fonts -----------------------------------------------------------------------------------
// lfHeight < 0: the character height in pixels; > 0: the cell height (character height plus
// internal leading); 0: the default height.
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW* LPLOGFONTW;
typedef LOGFONTW LOGFONT;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC;

// ---- Device contexts and objects -------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ GetStockObject(int object);
// The object of the same kind that was selected before; NULL when `dc` or `object` is not valid
// or a bitmap cannot be selected (it is selected into another context, or `dc` is not a memory
// context).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// FALSE for an object still selected into a context: deselect it first. Stock objects are not
// deleted, and deleting one answers TRUE.
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
int GetDeviceCaps(HDC dc, int index);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF color);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of 1 or 32 bits per pixel; `bits` (rows of WORD-aligned scan lines, top row first)
// may be NULL for a bitmap of zeros.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

// ---- Colours and modes of a context ----------------------------------------------------------
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// ---- Pixels, filling, lines ------------------------------------------------------------------
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// Fills `rect` without its right and bottom edges; an empty or inverted rectangle fills nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A frame of the selected pen around (left, top) to (right - 1, bottom - 1), filled with the
// selected brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line of the selected pen from the current position up to, not including, (x, y).
BOOL LineTo(HDC dc, int x, int y);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);

// ---- Clipping and the logical origin --------------------------------------------------------
// The clip is cut to the rectangle, or the rectangle cut out of it (logical coordinates).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bounds of what is visible, in logical coordinates.
int GetClipBox(HDC dc, LPRECT rect);
// Where logical (0, 0) lies in the context's device coordinates (a window's client area).
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);

// The context's objects (but its bitmap), colours, modes, position, origin and clip, kept on a
// stack: SaveDC answers the new depth; RestoreDC takes back the state saved at `level`, or
// with a negative level that many states back, dropping the later ones. An object deleted
// since it was saved is replaced by the stock one.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);

// ---- Frames ----------------------------------------------------------------------------------
// A one-pixel frame of `brush` just inside `rect`.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverts the colours inside `rect`.
BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted frame just inside `rect`, drawn by inverting every other pixel: drawn twice, it is
// gone.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// ---- Fonts and text --------------------------------------------------------------------------
HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
int GetTextFaceW(HDC dc, int count, LPWSTR face);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// Text at (x, y), placed by the text alignment; ETO_OPAQUE fills `rect` with the background
// colour first, ETO_CLIPPED keeps the text inside it. `dx`, if given, holds the advance of each
// character.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx);
// Text formatted into `rect`: `count` -1 for a terminated text. The height of the text drawn;
// with DT_VCENTER or DT_BOTTOM the distance from rect->top to the bottom of the text. Without
// DT_NOPREFIX "&x" underlines x and "&&" stands for "&". DT_CALCRECT draws nothing and sets the
// rectangle's right and bottom to what the text needs.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

// ---- Stretching, icons -----------------------------------------------------------------------
// Each destination pixel takes the source pixel nearest its centre; a negative width or height
// on one side mirrors the picture.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

// The icon at (x, y), stretched to cx x cy; 0 for both takes the icon's own size, or with
// DI_DEFAULTSIZE the screen's icon size. DI_MASK ANDs the mask in, DI_IMAGE XORs the colours
// (an icon with alpha is blended instead). A brush, if given, fills the rectangle first.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH brush,
                UINT flags);
// DrawIconEx at the screen's icon size (32 pixels at 96 dpi, scaled with the dots per inch).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);
#endif  // RC_INVOKED
