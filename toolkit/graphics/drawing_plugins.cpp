// The installed drawing plug-ins: a list made once by loading every plug-in
// the core knows, for the print-target menu; and the registration of the
// drawing plug-ins linked into the program.

#include <cstring>

#include "base/memory.h"
#include "toolkit/graphics/plugin_canvas.h"

namespace {

// Loads every plug-in file the first time a lookup needs it, keeps copies of the names, texts and
// type of the drawing plug-ins, and answers later lookups from those copies alone. Lookups go by
// position under a type mask or by exact name, and the pointers they return stay good until a
// negative index drops the list. Apart from that, it adds and removes the records of linked-in
// plug-ins; these must be set before they are registered, and they never enter the list
// themselves.
struct DrawingPluginEntry {
    char *name;
    char *description;
    char *information;
    uint32_t drawing_type;
};

// The list grows by this many entries at a time.
constexpr int kListStep = 8;

struct DrawingPluginList {
    DrawingPluginEntry *entries;
    int count;
    int room;
    // Nonzero once a search has run, even one that found nothing, so an empty result is not
    // searched for again.
    int built;
};
DrawingPluginList g_list;

AxBuiltinDrawingPluginRecs g_builtin;
// What the last registration listed, so that it is also what is removed.
AxBuiltinDrawingPluginRecs g_registered;
int g_registered_flag;

void appendEntry(AxPlugin *plugin, const char *name)
{
    // Room goes 0, 8, 16: the ninth entry finds count 8 and room 8 and makes room for 16 first.
    if (g_list.count >= g_list.room) {
        g_list.room += kListStep;
        g_list.entries = static_cast<DrawingPluginEntry *>(
            xaxRealloc(g_list.entries, int(sizeof(DrawingPluginEntry)) * g_list.room));
    }
    // The texts are cloned because buildList frees both the plug-in and the name straight after
    // this call.
    g_list.entries[g_list.count++] = DrawingPluginEntry{
        .name = xaxStrClone(name),
        .description = xaxStrClone(axGetPluginDescription(plugin)),
        .information = xaxStrClone(axGetPluginInformation(plugin)),
        .drawing_type = axGetDrawingPluginType(plugin),
    };
}

void buildList(void)
{
    g_list.built = 1;
    for (int index = 0;; index++) {
        char *name = xaxSearchPluginFile(index);
        if (!name) break;
        AxPlugin *plugin = axLoadPlugin(name);
        if (plugin && axIsDrawingPlugin(plugin)) appendEntry(plugin, name);
        axFreePlugin(plugin);
        axFree(name);
    }
}

void freeList(void)
{
    for (int i = 0; i < g_list.count; i++) {
        axFree(g_list.entries[i].name);
        axFree(g_list.entries[i].description);
        axFree(g_list.entries[i].information);
    }
    axFree(g_list.entries);
    // Clearing built as well makes the next lookup load the plug-ins afresh.
    g_list = DrawingPluginList{};
}

const DrawingPluginEntry *findEntry(const char *name)
{
    if (!name || !name[0]) return nullptr;
    if (!g_list.built) buildList();
    for (int i = 0; i < g_list.count; i++)
        if (g_list.entries[i].name && strcmp(g_list.entries[i].name, name) == 0) return &g_list.entries[i];
    return nullptr;
}

int addRec(AxDrawingPluginRec *rec, const char *name)
{
    return rec ? axAddBuiltinPluginRec(&rec->header, name) : 0;
}

int removeRec(AxDrawingPluginRec *rec) { return rec ? axRemovePluginRecList(&rec->header) : 0; }

} // namespace

const char *axGetDrawingPluginName(int index, uint32_t type_mask)
{
    if (index < 0) {
        freeList();
        return nullptr;
    }
    if (!g_list.built) buildList();
    for (int i = 0; i < g_list.count; i++) {
        const DrawingPluginEntry &entry = g_list.entries[i];
        // Entries outside the mask do not use up the index. With types 1, 2, 1, mask 1 and index
        // 1, the first entry lowers index to 0, the second is skipped and the third is returned. A
        // mask of 0 takes every entry.
        if (type_mask && !(entry.drawing_type & type_mask)) continue;
        if (index-- == 0) return entry.name;
    }
    return nullptr;
}

char *xaxGetDrawingPluginName(int index, uint32_t type_mask)
{
    const char *name = axGetDrawingPluginName(index, type_mask);
    return name ? xaxStrClone(name) : nullptr;
}

const char *axGetDrawingPluginDescription(const char *name)
{
    const DrawingPluginEntry *entry = findEntry(name);
    return entry ? entry->description : nullptr;
}

char *xaxGetDrawingPluginDescription(const char *name)
{
    const char *text = axGetDrawingPluginDescription(name);
    return text ? xaxStrClone(text) : nullptr;
}

const char *axGetDrawingPluginInformation(const char *name)
{
    const DrawingPluginEntry *entry = findEntry(name);
    return entry ? entry->information : nullptr;
}

char *xaxGetDrawingPluginInformation(const char *name)
{
    const char *text = axGetDrawingPluginInformation(name);
    return text ? xaxStrClone(text) : nullptr;
}

void axSetBuiltinDrawingPluginRecs(const AxBuiltinDrawingPluginRecs *recs)
{
    // Only the pointers are copied, so the records must outlive their registration.
    g_builtin = recs ? *recs : AxBuiltinDrawingPluginRecs{};
}

void axRegisterBuiltinDrawingPlugins(void)
{
    if (g_registered_flag) return;
    int printer = addRec(g_builtin.printer, "Printer");
    int postscript = addRec(g_builtin.postscript, "Postscript");
    int emf = addRec(g_builtin.emf, "EMF");
    // If nothing was added the flag stays 0, and a later call tries again.
    if (printer || postscript || emf) {
        g_registered = g_builtin;
        g_registered_flag = 1;
    }
}

int axUnregisterBuiltinDrawingPlugins(void)
{
    // A snapshot is used because g_builtin may have been set anew since registration; without a
    // registration, the current records are tried.
    AxBuiltinDrawingPluginRecs recs = g_registered_flag ? g_registered : g_builtin;
    int postscript = removeRec(recs.postscript);
    int printer = removeRec(recs.printer);
    int emf = removeRec(recs.emf);
    g_registered = AxBuiltinDrawingPluginRecs{};
    g_registered_flag = 0;
    return postscript == 1 || printer == 1 || emf == 1 ? 1 : 0;
}
