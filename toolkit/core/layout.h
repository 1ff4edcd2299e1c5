#pragma once
// The box layout: optimum sizes of a component tree along each axis,
// margins and spacing, and the pass that gives native windows their sizes.

#include "toolkit/core/component.h"

int isMarginRequired(AxComponent *parent, AxComponent *child);
int getOptimumWidth(AxComponent *component);
int getOptimumHeight(AxComponent *component);
int getOptimumSize(AxComponent *component);
void setComponentsSize(AxComponent *component);
int axAdjustComponentSize(AxComponent *component);
int axAdjustWindowSize(AxComponent *component, int reset);
int axAllocateSize(AxComponent *component, int width, int height);
