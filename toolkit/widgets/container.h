#pragma once
// Container (kind "Box"): the layout box that groups components, with an
// optional border or title; also the page of a tab box.

#include "toolkit/core/primitive.h"

struct AxContainerPart {
    int32_t title_height;
    int32_t border_on;       // bBorderOn
    int32_t title_on;        // bTitleOn
    int32_t use_text_height; // bUseTextHeight
    int32_t size;            // iSize
};

struct AxContainer {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxContainerPart container;
};

#define AX_CONTAINER(c) (&reinterpret_cast<AxContainer *>(c)->container)

extern AxClassRec axContainerClassRec;
extern AxClassRec *axContainerClass;

AxComponent *axCreateBox(AxComponent *parent, const char *name, int size, ...);
// The title height of a titled Container (0 for anything else).
int axContainerTitleHeight(AxComponent *component);
// The native side.
int axContainerCreateArch(AxComponent *container);
int drawContainer(AxComponent *container, HDC dc, int fill);
void axContainerExposeCB(AxComponent *container, void *data);
int axDrawContainerWin(AxComponent *container, int fill);
