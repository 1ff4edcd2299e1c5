#pragma once
// Images: components of kind "Image" with no window of their own (they
// share their parent's) that own an off-screen surface. The application
// draws into it through its draw function (FCallbackFunc with
// PCallbackData), or the surface holds a bitmap file (SDescription names
// it); either is then copied onto a canvas.

#include "toolkit/core/primitive.h"

AxComponent *axCreateImage(AxComponent *parent, const char *name, int width, int height, ...);
AxComponent *axCreateImageFromFile(AxComponent *parent, const char *filename, ...);

// Resizes (for a positive size other than the cached client size) and
// redraws an Image or a Canvas; nothing for NULL.
int axRedrawImage(AxComponent *image, int width, int height);
// Clears (unless it holds a file, or is a canvas without background) and
// redraws a drawable component through its draw function and callbacks.
int axDrawImage(AxComponent *component);
// axRedrawImage unless the size equals the cached client size.
int axResizeImage(AxComponent *image, int width, int height);
int axIsImage(AxComponent *component);

// The create step of the kind "Image" (from the Primitive's create slot).
int axImageCreate(AxComponent *image);
// Installs the Image's create step into the Primitive's seams (done by
// the creators; again when another class replaced the seam since).
void axInstallImageSeams(void);
