#pragma once
// Internal to the native layer: the test API's hold on the headless back
// end.

#include "native/win_types.h"

typedef int (*NativeHeadlessResponder)(void *data);
void nativeHeadlessSetResponder(NativeHeadlessResponder responder, void *data);
void nativeHeadlessSetDisplay(int width, int height, double scale);
void nativeHeadlessSetWorkArea(const RECT &area);
