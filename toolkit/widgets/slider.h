#pragma once
// Slider: the toolkit's value control, a stand-alone scroll bar
// ("ScrollBar") or a track bar ("TrackBar") with an integer value between
// a minimum and a maximum.

#include "toolkit/core/primitive.h"

struct AxSliderPart {
    int32_t show_scale;        // bShowScale
    int32_t show_value;        // bShowValue
    int32_t track_callback_on; // bTrackCallbackOn
    int32_t value;             // iValue
    int32_t minimum;           // iMinimum
    int32_t maximum;           // iMaximum
    int32_t page_size;         // iPageSize
    int32_t increment;         // iIncrement
    int32_t page_increment;    // iPageIncrement
    int32_t wheel_increment;   // iWheelIncrement
    int32_t decimal_points;    // iDecimalPoints
    int32_t reversed;          // bReversed
    int32_t divisor;           // what values are divided by before they reach the control
};

struct AxSlider {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxSliderPart slider;
};

#define AX_SLIDER(c) (&reinterpret_cast<AxSlider *>(c)->slider)

extern AxClassRec axSliderClassRec;
extern AxClassRec *axSliderClass;

AxComponent *axCreateScrollBar(AxComponent *parent, const char *name, ...);
AxComponent *axCreateTrackBar(AxComponent *parent, const char *name, ...);
AxComponent *axCreateSliderArg(const char *kind, AxComponent *parent, const char *name, const AxArg *args,
                               int count);
int axGetSliderValue(AxComponent *component, int *value);
int axSetSliderValue(AxComponent *component, int value);
int axIsSlider(AxComponent *component);
int axIsTrackBar(AxComponent *component);
int axGetDefaultScrollBarWidth(void);
int axReverseSliderValue(AxComponent *slider, int value);
void axClampSliderValue(int *value, int minimum, int maximum, int page_size);
int axSliderSetDefaultSize(AxComponent *slider);
// The Slider itself or the Slider a composite stands for; NULL otherwise.
AxComponent *axFindSlider(AxComponent *component);
// Real-valued access through iDecimalPoints.
double axGetSliderRealValue(AxComponent *component);
int axSetSliderRealValue(AxComponent *component, double value);
int axRealToSliderValue(double value, int decimal_points);
double axSliderValueToReal(int value, int decimal_points);
int axIsTrackBarComponent(AxComponent *component);
