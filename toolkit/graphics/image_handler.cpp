// The image handler list and the choice of a handler for a file.

#include "toolkit/graphics/image_handler.h"

#include <algorithm>
#include <cstring>

#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/path.h"

namespace {

// The process's list; built and released on the GUI thread.
AxDIBitmapHandlerList *g_list_head = nullptr;
AxDIBitmapHandlerList *g_list_tail = nullptr;
bool g_exit_callback_added = false;

char *cloneOrNull(const char *text) { return text != nullptr ? xaxStrClone(text) : nullptr; }

void freeListAtExit(void *) { axFreeAllDIBitmapHandlerList(); }

int numHandlers(const AxDIBitmapHandlerTable *table)
{
    return table->get_num_handler != nullptr ? table->get_num_handler() : 1;
}

const char *handlerName(const AxDIBitmapHandlerTable *table, int index)
{
    return table->get_handler_name != nullptr ? table->get_handler_name(index) : "default";
}

int priorityOf(const AxDIBitmapHandlerTable *table, void *instance)
{
    return table->get_priority != nullptr ? table->get_priority(instance) : AX_DIB_LOWEST_PRIORITY;
}

const char *entryOf(const char *const *list, int index) { return list != nullptr ? list[index] : nullptr; }

void appendNode(const AxDIBitmapHandlerList &fields)
{
    auto *node = static_cast<AxDIBitmapHandlerList *>(xaxMalloc(sizeof(AxDIBitmapHandlerList)));
    *node = fields;
    node->prev = g_list_tail;
    node->next = nullptr;
    if (g_list_tail != nullptr)
        g_list_tail->next = node;
    else
        g_list_head = node;
    g_list_tail = node;
    if (!g_exit_callback_added) {
        axAddExitCallback(freeListAtExit, nullptr);
        g_exit_callback_added = true;
    }
}

void addHandlerNodes(const AxDIBitmapHandlerTable *table, int index, const char *name, void *instance)
{
    int priority = priorityOf(table, instance);
    axDebug(80, "createAllDIBitmapHandlerList", "priority = %d\n", priority);
    const char *const *types = table->get_file_type_list ? table->get_file_type_list(instance) : nullptr;
    const char *const *descriptions =
        table->get_file_description_list ? table->get_file_description_list(instance) : nullptr;
    const char *const *filters =
        table->get_file_filter_list ? table->get_file_filter_list(instance) : nullptr;
    for (int i = 0; types != nullptr && types[i] != nullptr; i++) {
        bool accepted = table->set_file_type_index == nullptr || table->set_file_type_index(instance, i) == 1;
        uint32_t caps = accepted && table->get_caps != nullptr ? table->get_caps(instance) : 0;
        axDebug(80, "createAllDIBitmapHandlerList", "caps = %lx, file_type_list[%d] = %s\n",
                static_cast<unsigned long>(caps), i, types[i]);
        appendNode(AxDIBitmapHandlerList{.table = table,
                                         .name = xaxStrClone(name),
                                         .handler_index = index,
                                         .priority = priority,
                                         .caps = caps,
                                         .file_type_index = i,
                                         .file_type = cloneOrNull(types[i]),
                                         .file_description = cloneOrNull(entryOf(descriptions, i)),
                                         .file_filter = cloneOrNull(entryOf(filters, i)),
                                         .prev = nullptr,
                                         .next = nullptr});
    }
}

void addTable(const AxDIBitmapHandlerTable *table)
{
    if (table == nullptr || table->init_instance == nullptr) return;
    int count = numHandlers(table);
    for (int i = 0; i < count; i++) {
        axDebug(80, "createAllDIBitmapHandlerList", "i = %d, handler_count = %d\n", i, count);
        const char *name = handlerName(table, i);
        if (name == nullptr) continue;
        void *instance = table->init_instance(name);
        if (instance == nullptr) {
            axDebug(10, "createAllDIBitmapHandlerList", "init_instance failed\n");
            continue;
        }
        addHandlerNodes(table, i, name, instance);
        if (table->free_instance != nullptr) table->free_instance(instance);
    }
}

// A node passed over under option 0x4 (memory bitmaps only).
bool excludesMemory(const AxDIBitmapHandlerList *node, bool writing)
{
    if (writing) return (node->caps & AX_DIB_CAPS_NO_MEMORY_WRITE) != 0;
    return (node->caps & (AX_DIB_CAPS_NO_MEMORY_READ | AX_DIB_CAPS_MAKES_NATIVE)) != 0;
}

bool isWriteMode(const char *mode) { return mode != nullptr && mode[0] == 'w'; }

// What is_supported sees: the file itself for reading, its suffix for
// writing (a file that is yet to be written cannot be looked into).
const char *supportedName(const char *file_name, const char *mode)
{
    if (file_name == nullptr || !isWriteMode(mode)) return file_name;
    return axGetSuffix(file_name);
}

uint32_t requiredCaps(uint32_t caps, const char *file_name, const char *mode)
{
    if (file_name != nullptr) return caps | (isWriteMode(mode) ? AX_DIB_CAPS_WRITE : AX_DIB_CAPS_READ);
    return caps | (isWriteMode(mode) ? AX_DIB_CAPS_WRITE : 0);
}

// name: what is_supported sees; NULL with has_file means a file to be
// written that has no suffix, which no handler can tell it supports.
AxDIBitmapHandler *tryNode(const AxDIBitmapHandlerList *node, uint32_t caps, bool has_file, const char *name)
{
    const AxDIBitmapHandlerTable *table = node->table;
    void *instance = table->init_instance(node->name);
    if (instance == nullptr) {
        axDebug(10, "axGetDIBitmapSupportedHandler", "init_instance failed\n");
        return nullptr;
    }
    if (table->set_file_type_index != nullptr) table->set_file_type_index(instance, node->file_type_index);
    int supported = 0;
    if ((caps & node->caps) == caps) {
        if (!has_file)
            supported = 1;
        else if (name != nullptr && table->is_supported != nullptr)
            supported = table->is_supported(instance, name) == 1 ? 1 : 0;
    }
    axDebug(80, "axGetDIBitmapSupportedHandler", "supported = %d\n", supported);
    if (!supported) {
        if (table->free_instance != nullptr) table->free_instance(instance);
        return nullptr;
    }
    auto *handler = static_cast<AxDIBitmapHandler *>(xaxMalloc(sizeof(AxDIBitmapHandler)));
    *handler = AxDIBitmapHandler{.table = table,
                                 .name = xaxStrClone(node->name),
                                 .caps = node->caps,
                                 .file_type_index = node->file_type_index,
                                 .instance = instance,
                                 .file_info = AxDIBInfo{}};
    return handler;
}

} // namespace

int createAllDIBitmapHandlerList(uint32_t)
{
    if (g_list_head != nullptr) return 1;
    addTable(axGetDIBitmapArchHandlerTable());
    addTable(axGetDIBitmapPluginHandlerTable());
    return 1;
}

AxDIBitmapHandlerList *axGetDIBitmapHandlerList(void)
{
    if (g_list_head == nullptr) createAllDIBitmapHandlerList(0);
    return g_list_head;
}

void axFreeAllDIBitmapHandlerList(void)
{
    for (AxDIBitmapHandlerList *node = g_list_head; node != nullptr;) {
        AxDIBitmapHandlerList *next = node->next;
        axFree(node->name);
        axFree(node->file_type);
        axFree(node->file_description);
        axFree(node->file_filter);
        axFree(node);
        node = next;
    }
    g_list_head = g_list_tail = nullptr;
}

AxDIBitmapHandler *axGetDIBitmapSupportedHandler(uint32_t caps, uint32_t options, const char *file_name,
                                                 const char *mode, int *priority)
{
    if (g_list_head == nullptr) createAllDIBitmapHandlerList(caps);
    uint32_t required = requiredCaps(caps, file_name, mode);
    const char *name = supportedName(file_name, mode);
    bool writing = isWriteMode(mode);
    int start = priority != nullptr ? std::max(0, *priority) : 0;
    AxDIBitmapHandler *handler = nullptr;
    int found_priority = AX_DIB_LOWEST_PRIORITY;
    for (int p = start; p <= AX_DIB_LOWEST_PRIORITY && handler == nullptr; p++) {
        for (AxDIBitmapHandlerList *node = g_list_head; node != nullptr && handler == nullptr;
             node = node->next) {
            if ((options & AX_DIB_OPTION_MEMORY_ONLY) && excludesMemory(node, writing)) continue;
            if (node->priority != p) continue;
            handler = tryNode(node, required, file_name != nullptr, name);
            found_priority = p;
        }
    }
    if (priority != nullptr) *priority = handler != nullptr ? found_priority + 1 : AX_DIB_LOWEST_PRIORITY + 1;
    axDebug(80, "axGetDIBitmapSupportedHandler", "done: handler = %p\n", static_cast<void *>(handler));
    return handler;
}

int axIsDIBitmapSupportedByHandler(AxDIBitmapHandler *handler, uint32_t caps, uint32_t, const char *file_name,
                                   const char *mode)
{
    if (handler == nullptr || handler->table == nullptr) return 0;
    const char *name = file_name;
    if (mode != nullptr && (mode[0] == 'w' || mode[0] == 'r')) {
        if (file_name == nullptr) return 0;
        caps |= mode[0] == 'w' ? AX_DIB_CAPS_WRITE : AX_DIB_CAPS_READ;
        if (mode[0] == 'w') name = axGetSuffix(file_name);
    }
    if ((caps & handler->caps) != caps) return 0;
    if (file_name == nullptr) return 1;
    const AxDIBitmapHandlerTable *table = handler->table;
    return name != nullptr && table->is_supported != nullptr &&
                   table->is_supported(handler->instance, name) == 1
               ? 1
               : 0;
}
