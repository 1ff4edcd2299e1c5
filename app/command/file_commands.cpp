#include "app/command/file_commands.h"

#include <vector>

#include "app/window/top_level.h"
#include "app/window/window_rec.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"

int ovGetPluginNames(const char *const **, const char *const **, const char *const **) { return 0; }
char *xovGetSaveFileName(AxComponent *, OvWindowRec *, const char *, char **, char **) { return nullptr; }
void ovOpenFile(AxComponent *, OvWindowRec *, int) {}
void ovSaveAs(AxComponent *, OvWindowRec *) {}

void ovOpenCB(AxComponent *, void *) {}
void ovOpenNewCB(AxComponent *, void *) {}
void ovSaveCB(AxComponent *, void *) {}
void ovSaveAsCB(AxComponent *, void *) {}

void ovCloseCB(AxComponent *, void *window) { ovCloseWindowAlways(static_cast<OvWindowRec *>(window), 1); }

void ovQuitCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !axQuitPrompt()) return;
    // The ring changes while windows close: take its order first.
    std::vector<OvWindowRec *> others;
    for (OvWindowRec *w = ovGetNextWindow(window); w && w != window; w = ovGetNextWindow(w))
        others.push_back(w);
    for (OvWindowRec *other : others)
        if (!ovCloseWindowAlways(other, 0)) return;
    ovCloseWindowAlways(window, 0);
}

void ovDestroyWindowCB(AxComponent *, void *window) { ovDestroyWindow(static_cast<OvWindowRec *>(window)); }
