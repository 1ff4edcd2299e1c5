#pragma once
// The native side of sliders: scroll bars and track bars, the divisor that
// keeps large ranges inside the controls, and the scroll arithmetic shared
// with scrolled canvases.

#include "native/windows.h"

struct AxComponent;

int axGetScrollDivisorWin(int maximum);
// The divisor for a whole range: from the larger magnitude of its ends, so
// that negative minimums fit the control as well.
int axGetScrollRangeDivisorWin(int minimum, int maximum);
int axSliderCreateArch(AxComponent *slider);
int axSliderSetParamsArch(AxComponent *slider);
int axTrackBarCreateArch(AxComponent *slider);
int axTrackBarSetParamsArch(AxComponent *slider);
int axSetSliderValueArch(AxComponent *slider);
int axSetTrackBarValueWin(AxComponent *slider);
int axSetSliderValueWin(AxComponent *component);
int axGetSliderValueArch(AxComponent *slider);
int axDrawTrackBarValueWin(AxComponent *slider, HDC dc);
int axUpdateHScrollValueWin(int *value, WPARAM wparam, int minimum, int maximum, int page_size, int increment,
                            int page_increment, int divisor, double factor, int track);
int axUpdateVScrollValueWin(int *value, WPARAM wparam, int minimum, int maximum, int page_size, int increment,
                            int page_increment, int divisor, double factor, int track);
int axUpdateScrollValueWin(int *value, UINT message, WPARAM wparam, int minimum, int maximum, int page_size,
                           int increment, int page_increment, double factor, int divisor, int track);
int axMakeScrollInfoWin(SCROLLINFO *info, int *value, int minimum, int maximum, int page_size, int divisor);
// The scroll request of a Slider's own control (the window procedure's
// scroll seam): 0 when iValue changed, 1 when nothing happened.
int axProcessSliderScrollWin(AxComponent *slider, WPARAM wparam);
// Installs the sliders' seams into the window procedure and primitives.
void axInstallSliderSeamsWin(void);
