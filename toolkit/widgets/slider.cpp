// The Slider class: scroll bars and track bars with an integer value.
#include "toolkit/widgets/slider.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/numeric.h"
#include "toolkit/core/callback.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/slider_win.h"

namespace {

// Offset of a slider field from the start of the whole AxSlider object, not from its slider part.
#define SP(field) uint32_t(offsetof(AxSlider, slider) + offsetof(AxSliderPart, field))

// Each row ties a keyword to a field and gives its default as text. The values are whole numbers;
// iDecimalPoints says how many of their digits the real-value functions treat as decimals.
const AxParamRec kSliderParams[] = {
    {"bShowScale", AX_PARAM_CREATE | AX_PARAM_GET, SP(show_scale), "0"},
    {"bShowValue", AX_PARAM_CREATE | AX_PARAM_GET, SP(show_value), "0"},
    {"bTrackCallbackOn", 7, SP(track_callback_on), "0"},
    {"iValue", 7, SP(value), "0"},
    {"iMinimum", 7, SP(minimum), "0"},
    {"iMaximum", 7, SP(maximum), "100"},
    {"iPageSize", 7, SP(page_size), "100"},
    {"iIncrement", 7, SP(increment), "10"},
    {"iPageIncrement", 7, SP(page_increment), "100"},
    {"iWheelIncrement", 7, SP(wheel_increment), "5"},
    {"iDecimalPoints", 7, SP(decimal_points), "0"},
    {"bReversed", AX_PARAM_CREATE | AX_PARAM_GET, SP(reversed), "0"},
};

// Sliders start out horizontal (orientation 0). Those not created as "ScrollBar" also get spacing
// and a smaller page step.
void sliderPartInit(AxObject *object)
{
    AxComponent *component = reinterpret_cast<AxComponent *>(object);
    AxSliderPart *s = AX_SLIDER(component);
    component->component.orientation = 0;
    s->divisor = 1;
    if (!axIsOwnKind(component, "ScrollBar")) {
        component->component.spacing_on = 1;
        s->page_increment = 10;
    }
}

// The default size must be filled in before scaling, so that it is scaled too, and both must
// precede the native control, which is created from this geometry. The tool tip and callback are
// added only once that control exists.
int sliderCreate(AxObject *object)
{
    AxComponent *slider = reinterpret_cast<AxComponent *>(object);
    axSliderSetDefaultSize(slider);
    if (!slider->component.disable_initial_scaling) axScaleComponentGeometryWin(slider);
    int ok = axIsOwnKind(slider, "TrackBar") ? axTrackBarCreateArch(slider) : axSliderCreateArch(slider);
    if (!ok) return 0;
    axPrimitiveSetToolTip(slider);
    if (slider->component.callback_func)
        axAddCallback(slider, AX_VALUE_CHANGED_CALLBACK, slider->component.callback_func,
                      slider->component.callback_data);
    return 1;
}

int sliderSetParams(AxObject *object)
{
    AxComponent *slider = reinterpret_cast<AxComponent *>(object);
    return axIsTrackBar(slider) ? axTrackBarSetParamsArch(slider) : axSliderSetParamsArch(slider);
}

// Brings the stored value up to date from the native control, so that a parameter read sees where
// the slider stands now.
int sliderGetParams(AxObject *object)
{
    AxComponent *slider = reinterpret_cast<AxComponent *>(object);
    AX_SLIDER(slider)->value = axGetSliderValueArch(slider);
    return 1;
}

void sliderClassInitialize(AxClassRec *) { axInstallSliderSeamsWin(); }

// Gathers the variable arguments into an array that lives only for this call. The caller keeps the
// va_list and ends it.
AxComponent *createKind(const char *kind, AxComponent *parent, const char *name, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    return axCreateSliderArg(kind, parent, name, args.data(), int(args.size()));
}

} // namespace

// Scroll bars and track bars share this one class and differ by the kind name given at creation.
// With container_flag 0, a slider is itself refused as a parent by axCreateSliderArg.
AxClassRec axSliderClassRec = {
    .name = "Slider",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxSlider)),
    .param_count = int32_t(sizeof(kSliderParams) / sizeof(kSliderParams[0])),
    .params = kSliderParams,
    .part_init = sliderPartInit,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = sliderClassInitialize,
    .reserved = nullptr,
    .create = sliderCreate,
    .destroy = nullptr,
    .set_params = sliderSetParams,
    .get_params = sliderGetParams,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axSliderClass = &axSliderClassRec;

// Returns null unless the parent exists, has been created and is of a container class.
AxComponent *axCreateSliderArg(const char *kind, AxComponent *parent, const char *name, const AxArg *args,
                               int count)
{
    if (!parent || !axIsCreated(parent) || !parent->object.klass->container_flag) return nullptr;
    return axCreateComponentArg(axSliderClass, kind, name, parent, args, count);
}

AxComponent *axCreateScrollBar(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *slider = createKind("ScrollBar", parent, name, &list);
    va_end(list);
    return slider;
}

AxComponent *axCreateTrackBar(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    AxComponent *slider = createKind("TrackBar", parent, name, &list);
    va_end(list);
    return slider;
}

// Accepts a slider or a component whose content is one, such as a ParamField holding a track bar.
// It looks one level down only, and a component that is its own content isn't followed.
AxComponent *axFindSlider(AxComponent *component)
{
    if (!component) return nullptr;
    if (axIsSlider(component)) return component;
    AxComponent *content = component->component.content_component;
    return content && content != component && axIsSlider(content) ? content : nullptr;
}

// Gives the stored value without asking the native control. The value pointer may be null when
// only the presence of a slider matters. Returns 0 and writes nothing if there is none.
int axGetSliderValue(AxComponent *component, int *value)
{
    AxComponent *slider = axFindSlider(component);
    if (!slider) return 0;
    if (value) *value = AX_SLIDER(slider)->value;
    return 1;
}

int axSetSliderValue(AxComponent *component, int value)
{
    AxComponent *slider = axFindSlider(component);
    if (!slider) return 0;
    // Stored first, because axSetSliderValueArch is given only the slider and no value.
    AX_SLIDER(slider)->value = value;
    axSetSliderValueArch(slider);
    return 1;
}

int axIsSlider(AxComponent *component) { return component && axIsKindOf(component, "Slider"); }

int axIsTrackBar(AxComponent *component) { return component && axIsKindOf(component, "TrackBar"); }

// Unlike axIsTrackBar, this also recognises a component whose content is a track bar.
int axIsTrackBarComponent(AxComponent *component)
{
    AxComponent *slider = axFindSlider(component);
    return slider && axIsTrackBar(slider);
}

int axGetDefaultScrollBarWidth(void) { return 15; }

// Mirrors the value within its range when bReversed is 1: from 10 to 20, 12 becomes 18, and a
// second call gives 12 again. The sum is made in 64 bits and saturates at the int limits.
int axReverseSliderValue(AxComponent *slider, int value)
{
    AxSliderPart *s = AX_SLIDER(slider);
    if (s->reversed != 1) return value;
    int64_t reversed = int64_t(s->minimum) + s->maximum - value;
    return int(reversed < INT32_MIN ? INT32_MIN : reversed > INT32_MAX ? INT32_MAX : reversed);
}

// The highest position is the maximum less one page: with 0 to 100 and a page of 10, 95 becomes
// 90. When the page exceeds the range, as with 200, the top falls below the minimum and the
// minimum wins. The 64-bit subtraction can't overflow.
void axClampSliderValue(int *value, int minimum, int maximum, int page_size)
{
    int64_t top = int64_t(maximum) - page_size;
    int64_t v = *value < top ? *value : top;
    *value = int(v > minimum ? v : minimum);
}

int axSliderSetDefaultSize(AxComponent *slider)
{
    AxComponentPart *c = &slider->component;
    AxSliderPart *s = AX_SLIDER(slider);
    int thickness = 15;
    // A track bar is 37 thick without its value shown, and with it 47 when horizontal or 57 when
    // vertical.
    if (axIsOwnKind(slider, "TrackBar")) thickness = s->show_value ? (c->orientation ? 57 : 47) : 37;
    const int length = 200;
    AxComponent *parent = axGetParent(slider);
    // Without a parent the slider is sized as if in a vertical one.
    int parent_orientation = parent ? parent->component.orientation : 1;
    c->x = c->y = 0;
    if (c->orientation == 0) {
        // The default length is filled in only along the parent's own direction and when no
        // percentage is set (negative); otherwise a zero width stays zero.
        if (c->width == 0 && parent_orientation == 0 && c->percentage_width < 0) c->width = length;
        if (c->initial_width <= 0) c->initial_width = c->width > length ? c->width : length;
        if (c->height <= 0 && (parent_orientation == 0 || c->percentage_height < 0)) c->height = thickness;
        // The initial size is the larger of the given and default sizes: for a scroll bar, height
        // 20 stays 20, while 10 becomes 15.
        if (c->initial_height <= 0) c->initial_height = c->height > thickness ? c->height : thickness;
    } else {
        // The same rules with width and height exchanged, for a vertical slider.
        if (c->width <= 0 && (parent_orientation == 1 || c->percentage_width < 0)) c->width = thickness;
        if (c->initial_width <= 0) c->initial_width = c->width > thickness ? c->width : thickness;
        if (c->height == 0 && parent_orientation == 1 && c->percentage_height < 0) c->height = length;
        if (c->initial_height <= 0) c->initial_height = c->height > length ? c->height : length;
    }
    c->current_width = c->width;
    c->current_height = c->height;
    return 1;
}

// Scales by a power of ten and rounds: 2.5 with one decimal becomes 25.
int axRealToSliderValue(double value, int decimal_points)
{
    // Out of the int range the value saturates rather than wrapping.
    double v = axRound(value * std::pow(10.0, decimal_points));
    // Must come before the clamp, which lets a NaN through, and converting a NaN to int is
    // undefined.
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// The inverse of axRealToSliderValue: 25 with one decimal gives 2.5.
double axSliderValueToReal(int value, int decimal_points) { return value / std::pow(10.0, decimal_points); }

// Returns 0.0 when there is no slider, which looks the same as a slider standing at zero.
double axGetSliderRealValue(AxComponent *component)
{
    AxComponent *slider = axFindSlider(component);
    if (!slider) return 0.0;
    return axSliderValueToReal(AX_SLIDER(slider)->value, AX_SLIDER(slider)->decimal_points);
}

// The slider is looked up here for its decimal_points: with two decimals, 1.25 is stored as 125.
int axSetSliderRealValue(AxComponent *component, double value)
{
    AxComponent *slider = axFindSlider(component);
    if (!slider) return 0;
    return axSetSliderValue(slider, axRealToSliderValue(value, AX_SLIDER(slider)->decimal_points));
}
