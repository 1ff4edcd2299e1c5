#pragma once
// Internal to the native layer: what the window and message modules need
// of painting.

#include <vector>

#include "native/window/window_internal.h"

// Invalidates the whole client area of a window and all its descendants.
void nativeInvalidateTree(NativeWindow *window, bool erase);
// Invalidates the area of a parent's client (parent client coordinates)
// and of every child window of it that meets the area.
void nativeInvalidateArea(NativeWindow *parent, const RECT &area);
// First visible window, top-level windows in z-order and each tree parent
// first, whose update region is not empty.
NativeWindow *nativeNextWindowToPaint(void);
// Drops the update region of a window and of its descendants.
void nativeValidateTree(NativeWindow *window);
// Tells the back end that pixels of the top-level surface changed.
void nativePresentWindow(NativeWindow *window, const RECT *client_rect);
// Default WM_ERASEBKGND: fills the client area with the class background
// (a brush, or a system colour index + 1); 1 when it erased.
LRESULT nativeEraseBackground(NativeWindow *window, HDC dc);
// Default WM_NCPAINT: the client edge and the corner of two scroll bars.
void nativePaintNonClient(NativeWindow *window);
// Releases the device contexts still held for a window that dies.
void nativePaintForgetWindow(HWND hwnd);
// The visible part of a window (client area or whole window) in the pixels
// of its top-level surface: clipped by every ancestor, without children
// (WS_CLIPCHILDREN) and siblings above (WS_CLIPSIBLINGS).
std::vector<RECT> nativeVisibleRects(NativeWindow *window, bool client_only);
// Rectangle lists.
void nativeSubtractRect(std::vector<RECT> *rects, const RECT &cut);
void nativeIntersectRects(std::vector<RECT> *rects, const RECT &keep);
