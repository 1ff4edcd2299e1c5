#pragma once
// Internal to the native layer: the test API's hold on the headless back
// end.

typedef int (*NativeHeadlessResponder)(void *data);
void nativeHeadlessSetResponder(NativeHeadlessResponder responder, void *data);
void nativeHeadlessSetDisplay(int width, int height, double scale);
