/*
 * Lays out two component classes as structs that start with the same object, component and
 * primitive parts and end with a part of their own, and declares the class records, creators and
 * operations that work on them.
 */
#pragma once
// Labels (a line of static text) and progress bars.

#include "toolkit/core/primitive.h"

struct AxLabelPart {
    int32_t alignment; // eAlignment: 0 left, 1 centred, 2 right
};
// The order of the parts matters: code casts between this struct and AxComponent, so the own part
// has to stay last.
struct AxLabel {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxLabelPart label;
};
#define AX_LABEL(c) (&reinterpret_cast<AxLabel *>(c)->label)

struct AxProgressBarPart {
    int32_t value;     // iValue
    int32_t minimum;   // iMinimum
    int32_t maximum;   // iMaximum
    int32_t increment; // iIncrement
    int32_t segmented; // bSegmentedProgressBar
};
struct AxProgressBar {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxProgressBarPart progress;
};
// An unchecked cast; use it on a component known to be a progress bar, for example after
// axIsProgressBar.
#define AX_PROGRESS_BAR(c) (&reinterpret_cast<AxProgressBar *>(c)->progress)

extern AxClassRec axLabelClassRec;
extern AxClassRec *axLabelClass;
extern AxClassRec axProgressBarClassRec;
extern AxClassRec *axProgressBarClass;

AxComponent *axCreateLabel(AxComponent *parent, const char *name, ...);
AxComponent *axCreateProgressBar(AxComponent *parent, const char *name, ...);
int axIsLabel(AxComponent *component);
int axIsProgressBar(AxComponent *component);
int axIncrementProgressBar(AxComponent *component);
int axSetProgressBarValue(AxComponent *component, int value);
int axGetProgressBarValue(AxComponent *component, int *value);
int axLabelCreate(AxObject *object);
int axLabelSetParams(AxObject *object);
int axProgressBarCreate(AxObject *object);
int axProgressBarCreateArch(AxComponent *bar);
int axProgressBarSetParams(AxObject *object);
