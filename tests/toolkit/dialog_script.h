#pragma once
// A scripted user for modal dialogs: each time the dialog's loop would
// wait, the next step runs on the innermost modal frame. A script that runs
// out closes the dialog, so that a wrong expectation never hangs the test.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "native/testing.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/primitive.h"
#include "toolkit/widgets/text_field.h"

struct DialogScript {
    std::vector<std::function<void(AxComponent *frame)>> steps;
    size_t next = 0;
    bool ran_out = false;
    int depth_seen = 0;
    // "title: message" of every message box shown; each is answered OK.
    std::vector<std::string> boxes;
};

inline int runDialogScript(HWND, int depth, void *data)
{
    DialogScript *script = static_cast<DialogScript *>(data);
    NativeTestDialog box;
    if (nativeTestGetDialog(&box) && box.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX) {
        script->boxes.push_back(std::string(box.title ? box.title : "") + ": " + (box.text ? box.text : ""));
        return nativeTestAnswerMessageBox(IDOK);
    }
    AxComponent *frame = axGetModalFrame();
    if (!frame) return 0;
    if (depth > script->depth_seen) script->depth_seen = depth;
    if (script->next < script->steps.size()) {
        script->steps[script->next++](frame);
        return 1;
    }
    script->ran_out = true;
    axPopdownWindow(frame);
    return 1;
}

// Runs body with the script answering its modal loops.
template <typename Body> void withDialogScript(DialogScript *script, Body body)
{
    nativeTestSetResponder(runDialogScript, script);
    body();
    nativeTestSetResponder(nullptr, nullptr);
}

// The component of that name below root (depth first), or NULL.
inline AxComponent *findNamed(AxComponent *root, const char *name)
{
    if (!root) return nullptr;
    if (root->object.name && strcmp(root->object.name, name) == 0) return root;
    for (AxComponent *c = root->component.first_child; c; c = c->component.next_sibling)
        if (AxComponent *found = findNamed(c, name)) return found;
    return nullptr;
}

inline std::string textOf(AxComponent *component)
{
    const char *text = component ? axGetTextString(component) : nullptr;
    return text ? text : "(none)";
}

inline HWND handleOf(AxComponent *component) { return axGetWindowHandleWin(component); }

// A click in the middle of a control, as the user does it.
inline void clickOn(AxComponent *component)
{
    RECT r{};
    GetClientRect(handleOf(component), &r);
    nativeTestClick(handleOf(component), (r.right - r.left) / 2, (r.bottom - r.top) / 2, 0);
}

inline void clickNamed(AxComponent *frame, const char *name) { clickOn(findNamed(frame, name)); }

// Replaces a field's text by typing, as the user does it.
inline void typeInto(AxComponent *field, const char *text)
{
    SetFocus(handleOf(field));
    axSelectAllText(field);
    nativeTestType(text);
}

// A key pressed with the keyboard focus on the component.
inline void keyOn(AxComponent *component, UINT key)
{
    SetFocus(handleOf(component));
    nativeTestKeyPress(key, 0);
}
