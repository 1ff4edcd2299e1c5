// The native layer at work: a frame window with a child that draws a test
// pattern (lines, rectangles, an XOR rectangle, rotated Latin and Japanese
// text). With the headless back end (AX_NATIVE_BACKEND=headless) it saves
// the frame as a PNG file (first argument, "native-demo.png" by default)
// and ends; with a display it runs until the window is closed.
#include <cstdio>
#include <cstring>

#include "native/testing.h"
#include "native/windows.h"

namespace {

// Matched by index with kPenStyles. drawLines walks both with a fixed bound of 5, so a change in
// the number of entries must reach both tables and that loop.
const COLORREF kLineColours[] = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 140, 0), RGB(0, 0, 200),
                                 RGB(160, 0, 160)};
const int kPenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};

void drawLines(HDC dc)
{
    // Line i lies at y = 10 + i * 8, so the five run from y 10 to y 42 and stay above the wide
    // diagonal that starts at y 60.
    for (int i = 0; i < 5; i++) {
        HPEN pen = CreatePen(kPenStyles[i], 1, kLineColours[i]);
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(pen));
        MoveToEx(dc, 10, 10 + i * 8, nullptr);
        LineTo(dc, 150, 10 + i * 8);
        // The previous pen goes back first, because a GDI object must not be deleted while it is
        // selected into a device context.
        SelectObject(dc, old);
        DeleteObject(HGDIOBJ(pen));
    }
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 120, 200));
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(wide));
    MoveToEx(dc, 10, 60, nullptr);
    LineTo(dc, 150, 110);
    SelectObject(dc, old);
    DeleteObject(HGDIOBJ(wide));
}

void drawRectangles(HDC dc)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
    HGDIOBJ old_brush = SelectObject(dc, HGDIOBJ(yellow));
    Rectangle(dc, 170, 10, 260, 70);
    RECT filled = {200, 40, 300, 110};
    HBRUSH green = CreateSolidBrush(RGB(0, 170, 90));
    // FillRect takes its brush as an argument, so the green one is never selected and the yellow
    // one stays current.
    FillRect(dc, &filled, green);
    // XOR over both: drawn twice it would vanish.
    int old_rop = SetROP2(dc, R2_XORPEN);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old_pen = SelectObject(dc, HGDIOBJ(white));
    // The return value can be dropped, since old_brush already holds the brush to restore. The XOR
    // mode applies to the interior as well as the outline: white over yellow (255, 220, 0) gives
    // (0, 35, 255).
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 185, 25, 285, 95);
    SetROP2(dc, old_rop);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(HGDIOBJ(white));
    DeleteObject(HGDIOBJ(yellow));
    DeleteObject(HGDIOBJ(green));
}

// Draws one string with a font made for this call alone. The escapement counts tenths of a degree
// counter-clockwise, so 450 slants the text upwards at 45 degrees and 900 runs it straight up from
// (x, y).
void drawText(HDC dc, const char *text, const char *face, int escapement, int x, int y)
{
    LOGFONTA font = {};
    // A negative height asks for the character height, without the internal leading that a
    // positive cell height includes.
    font.lfHeight = -18;
    font.lfEscapement = escapement;
    font.lfOrientation = escapement;
    font.lfWeight = FW_NORMAL;
    // The copy stops one byte short of the array, and the zeroed structure supplies the terminator
    // even for a face name that is too long.
    strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
    HFONT handle = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(handle));
    TextOutA(dc, x, y, text, int(strlen(text)));
    SelectObject(dc, old);
    DeleteObject(HGDIOBJ(handle));
}

void drawPattern(HDC dc)
{
    drawLines(dc);
    drawRectangles(dc);
    // Both settings stay on the device context for all the drawText calls below. In opaque mode
    // each string would also fill its background box.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(20, 20, 20));
    drawText(dc, "Latin text", "DejaVu Sans", 0, 10, 130);
    drawText(dc, "rotated 45", "DejaVu Sans", 450, 150, 230);
    drawText(dc, "vertical", "DejaVu Sans", 900, 280, 250);
    drawText(dc, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE5\xAD\x97", "IPAGothic", 0,
             10, 160);
    drawText(dc, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "IPAGothic", 900, 310, 250);
}

LRESULT patternProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
    if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wparam, lparam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    drawPattern(dc);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT frameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool registerClasses(void)
{
    WNDCLASSA frame = {};
    frame.lpfnWndProc = frameProc;
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class brush may be a system colour index plus one; the addition keeps index 0 distinct
    // from a null brush.
    frame.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame.lpszClassName = "NativeDemoFrame";
    WNDCLASSA pattern = {};
    pattern.lpfnWndProc = patternProc;
    pattern.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    pattern.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    pattern.lpszClassName = "NativeDemoPattern";
    return RegisterClassA(&frame) && RegisterClassA(&pattern);
}

} // namespace

int main(int argc, char **argv)
{
    if (!nativeInitialize()) return 1;
    if (!registerClasses()) return 1;
    HWND frame =
        CreateWindowExA(0, "NativeDemoFrame", "Native layer demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60,
                        60, 380, 300, nullptr, nullptr, nullptr, nullptr);
    HWND pattern = CreateWindowExA(WS_EX_CLIENTEDGE, "NativeDemoPattern", "", WS_CHILD | WS_VISIBLE, 10, 10,
                                   350, 270, frame, nullptr, nullptr, nullptr);
    if (!frame || !pattern) return 1;
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    if (strcmp(nativeBackendName(), "headless") == 0) {
        // Handles the messages still waiting, so that painting is done before the window is saved.
        nativeTestPumpUntilIdle();
        const char *path = argc > 1 ? argv[1] : "native-demo.png";
        if (!nativeTestSaveWindowPng(frame, path)) {
            fprintf(stderr, "cannot write %s\n", path);
            return 1;
        }
        printf("wrote %s\n", path);
        DestroyWindow(frame);
        return 0;
    }
    MSG msg;
    // GetMessageA returns 0 for WM_QUIT, which frameProc posts on destruction, and -1 on failure;
    // the comparison ends the loop for both.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return int(msg.wParam);
}
