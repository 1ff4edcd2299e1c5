#pragma once
// Components: the part every component shares, the component tree and the
// window list, ids, creation and destruction, sense levels, sizes, and the
// entry points of callbacks.

#include "toolkit/core/object.h"

struct AxComponentPart {
    int32_t component_id;
    int32_t current_level;
    AxComponent *content_component;
    AxComponent *window;
    AxComponent *parent;
    AxComponent *first_child;
    AxComponent *last_child;
    AxComponent *next_sibling;
    AxComponent *prev_sibling;
    AxComponent *radio_head;
    int32_t radio_group;
    AxComponent *radio_group_parent; // PRadioGroupParent
    AxComponent *next_radio;
    AxComponent *prev_radio;
    int32_t x, y;
    int32_t current_width, current_height;
    int32_t prev_width, prev_height;
    int32_t initial_width, initial_height; // iInitialWidth, iInitialHeight: required size
    int32_t client_width, client_height;
    int32_t percentage_width, percentage_height;
    int32_t border_width;
    int32_t top_inset, bottom_inset, left_inset, right_inset;
    int32_t layout_mark;
    int32_t spacing_on; // bSpacingOn
    int32_t visible;    // bVisible
    int32_t sensitive;
    int32_t disable_initial_scaling;
    int32_t call_reason;
    char *title;           // STitle
    char *description;     // SDescription
    char *help_path;       // SHelpPath
    int32_t sense_level;   // lSenseLevel
    int32_t group_id;      // lGroupId
    void *user_data;       // PUserData
    int32_t orientation;   // eOrientation: 1 stacked, 0 side by side
    int32_t width, height; // iWidth, iHeight: requested size
    int32_t margin_width, margin_height, spacing;
    AxCallbackFunc callback_func; // FCallbackFunc
    void *callback_data;          // PCallbackData
    // Our own: a serial number never reused (liveness checks) and the flag of
    // a destruction in progress.
    uint64_t serial;
    int32_t destroying;
    // A box that scrolls its contents once they do not fit: their full
    // size (0 until it is kept) and how far they are scrolled.
    int32_t scrolls_contents;
    int32_t content_width, content_height;
    int32_t scroll_x, scroll_y;
};

struct AxComponent {
    AxObject object;
    AxComponentPart component;
};

struct AxComponentList {
    int32_t sense_initialized;
    int32_t next_id;
    int32_t destroying_id; // the component last handed to axDestroyComponent
    AxComponent *first_window;
    AxComponent *last_window;
};

#define AX_COMPONENT(c) (&reinterpret_cast<AxComponent *>(c)->component)

extern AxClassRec axComponentClassRec;
extern AxClassRec *axComponentClass;

// Component ids fit the 16 bits of a command id; freed ids come back to a
// pool once the fresh ones are used up.
#define AX_MAX_COMPONENT_ID 0xFFFF

AxComponentList *axGetComponentList(void);

AxComponent *axCreateComponentArg(AxClassRec *klass, const char *kind, const char *name, AxComponent *parent,
                                  const AxArg *args, int count);
int axDestroyComponent(AxComponent *component, int quit_flag);
int axDeleteComponent(AxComponent *component);
int axDestroyWindow(AxComponent *component);
void axDestroyAllWindow(void);
void axFreeComponent(AxComponent *component);

// Liveness: a component pointer with the serial it had when it was taken.
int axIsComponentAlive(const AxComponent *component, uint64_t serial);
uint64_t axGetComponentSerial(const AxComponent *component);
// 1 while the component's destruction runs.
int axIsComponentDestroying(const AxComponent *component);

AxComponent *axGetParent(AxComponent *component);
AxComponent *axGetNextSibling(AxComponent *component);
AxComponent *axGetPrevSibling(AxComponent *component);
AxComponent *axGetWindow(AxComponent *component);
AxComponent *axGetComponent(AxComponent *component);
AxComponent *axGetChild(AxComponent *component);
AxComponent *axGetLastChild(AxComponent *component);
AxComponent *axGetNextVisibleSibling(AxComponent *component);
AxComponent *axGetPrevVisibleSibling(AxComponent *component);
int axGetNumChildren(AxComponent *component);
int axGetComponentId(AxComponent *component);
int axIsAncestor(AxComponent *component, AxComponent *target);
int axIsInside(AxComponent *component, AxComponent *container);
const char *axGetName(AxComponent *component);
const char *axGetTitle(AxComponent *component);
int axIsKindOf(AxComponent *component, const char *name);
int axIsKindOfEx(AxComponent *component, const char *name);
int axIsOwnKind(AxComponent *component, const char *name);
int axIsCreated(AxComponent *component);
int axIsWindow(AxComponent *component);
int axIsCompositeComponent(AxComponent *component);
int axIsLaidOut(AxComponent *component);
int axIsPrimitive(AxComponent *component);
int axIsCanvas(AxComponent *component);
int axIsTabBox(AxComponent *component);
int axIsToolBar(AxComponent *component);
int axIsStatusBar(AxComponent *component);
int axIsPluginCanvas(AxComponent *component);
int axIsMainFrame(AxComponent *component);
int axIsFrame(AxComponent *component);
void *axGetCallbackData(AxComponent *component);
int axGetSenseLevel(AxComponent *component);
int axSetSenseLevel(AxComponent *component, int level);
int axSetRequiredSize(AxComponent *component, int width, int height);
int axIsSpacingOn(AxComponent *component);
int axGetGroupCurrentLevel(AxComponent *component, int group);

int axSetParams(void *object, ...);
int axGetParams(void *object, ...);
int axSetParamsArg(void *object, const AxArg *args, int count);
int axGetParamsArg(void *object, const AxArg *args, int count);
// Reads one readable int-sized resource by key; fallback when the class
// has no such resource.
int axGetIntParam(AxComponent *component, const char *key, int fallback);

int axIsVisible(AxComponent *component);
int axIsSensitive(AxComponent *component);
int axSetSensitive(AxComponent *component, int flag);
void *axGetUserData(AxComponent *component);
int axSetUserData(AxComponent *component, void *data);

int axGetSize(AxComponent *component, int *width, int *height);
int axGetClientSize(AxComponent *component, int *width, int *height);
int axGetComponentSize(AxComponent *component, int *width, int *height);
int axSetSize(AxComponent *component, int width, int height);
int axSetComponentSize(AxComponent *component, int width, int height);
int axMapComponent(AxComponent *component);
int axUnmapComponent(AxComponent *component);

AxComponent *axGetNextWindow(AxComponent *component, int with_dialogs);
AxComponent *axGetPrevWindow(AxComponent *component, int with_dialogs);
int axIsLastWindow(AxComponent *component);

int axSetGroupSenseLevel(int group, int level);
int axSetWindowSenseLevel(AxComponent *component, int group, int level);
int axSetInitSenseLevel(void);

int axAddCallback(AxComponent *component, int call_type, AxCallbackFunc function, void *data);
int axAddCallbackPropagate(AxComponent *component, int call_type, AxCallbackFunc function, void *data);
int axRemoveCallback(AxComponent *component, int call_type, AxCallbackFunc function, void *data);
int axGetCallbackReason(AxComponent *component);
int axGetCallbackMousePosition(AxComponent *component, int *x, int *y);
int axGetCallbackKeySym(AxComponent *component, unsigned long *keysym);
int axGetCallbackWheelDelta(AxComponent *component, int *horizontal, int *vertical);
int axGetCallbackString(AxComponent *component, char *buffer, int size, int *cut);

// Class methods found along the chain.
const AxComponentMethods *axFindMethods(AxComponent *component);
template <typename Slot> Slot axFindMethod(AxComponent *component, Slot AxComponentMethods::*slot)
{
    for (AxClassRec *k = component ? component->object.klass : nullptr; k; k = k->superclass)
        if (k->methods.*slot) return k->methods.*slot;
    return nullptr;
}

// The application's quit step, called when the last window goes (set by the
// top level; a seam so that components need not know it).
typedef void (*AxQuitHook)(int code);
void axSetComponentQuitHook(AxQuitHook hook);
