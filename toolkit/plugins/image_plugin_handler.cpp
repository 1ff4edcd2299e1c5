// The plug-in image handler: every "dibitmap 0.1" plug-in (the records
// linked in and the plug-in libraries the plug-in core finds) presented as
// an image handler, the table's slots forwarded to the record.

#include <cstring>

#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin.h"

namespace {

// The names of the image plug-ins, NULL-terminated; made once per process
// on the GUI thread and freed at exit.
char **ax_dibitmap_plugin_name_list = nullptr;
// Number of names in the list, not counting the terminating NULL. It is the bound getHandlerName
// checks an index against, so it has to change together with the list.
int g_name_count = 0;
// Stays true after the list is freed, so a list built again does not add a second exit callback.
bool g_exit_callback_added = false;

// Runs before every count and every build, because axFreeDIBitmapPluginNameList takes both records
// out again and a search made after that would otherwise miss them.
void registerBuiltins(void)
{
    axAddBuiltinPluginRec(&axGetBmpDIBitmapPluginRec()->header, "bmp");
    axAddBuiltinPluginRec(&axGetSusieDIBitmapPluginRec()->header, "susie");
}

// Gives the freeing function the signature that an exit callback needs; the argument is unused.
void freeNameList(void *) { axFreeDIBitmapPluginNameList(); }

} // namespace

// The loop walks to the terminating NULL and is skipped when no list was ever built, so this may
// be called before the first getHandlerName. Name pointers handed out by getHandlerName are dead
// afterwards.
void axFreeDIBitmapPluginNameList(void)
{
    for (int i = 0; ax_dibitmap_plugin_name_list != nullptr && ax_dibitmap_plugin_name_list[i] != nullptr;
         i++)
        axFree(ax_dibitmap_plugin_name_list[i]);
    axFree(ax_dibitmap_plugin_name_list);
    // A null list is what makes the next getHandlerName build a new one.
    ax_dibitmap_plugin_name_list = nullptr;
    g_name_count = 0;
    axRemovePluginRecList(&axGetBmpDIBitmapPluginRec()->header);
    axRemovePluginRecList(&axGetSusieDIBitmapPluginRec()->header);
}

namespace {

int countPlugins(void) { return axSearchSpecificPlugin(axSearchDIBitmapPluginFunc, nullptr); }

// Takes the count first to size the array, then collects the names one search at a time. The array
// takes ownership of each name string, which axFreeDIBitmapPluginNameList frees.
void buildNameList(void)
{
    registerBuiltins();
    int count = countPlugins();
    // One entry more than the count, for the terminating NULL: 3 plug-ins need 4 pointers.
    ax_dibitmap_plugin_name_list = static_cast<char **>(xaxMalloc((count + 1) * int(sizeof(char *))));
    int found = 0;
    // The search gets the address of start and can move it to the place of its hit; the increment
    // then steps past that hit so that the same plug-in is not found twice. Testing found against
    // count keeps the writes inside the array.
    for (int start = 0; found < count; start++) {
        char *name = xaxSearchSpecificPluginFile(&start, axSearchDIBitmapPluginFunc, nullptr);
        if (name == nullptr) break;
        axDebug(80, "getHandlerName", "ax_dibitmap_plugin_name_list[%d] = %s\n", found, name);
        ax_dibitmap_plugin_name_list[found++] = name;
    }
    ax_dibitmap_plugin_name_list[found] = nullptr;
    // The names really found, which is fewer than count when the search ended early.
    g_name_count = found;
    if (!g_exit_callback_added) axAddExitCallback(freeNameList, nullptr);
    g_exit_callback_added = true;
}

AxPlugin *pluginOf(void *instance) { return static_cast<AxPlugin *>(instance); }

// The cast holds because the common header is the first member of the image record, and because
// initInstance refuses a plug-in whose type is not the image type.
AxDIBitmapPluginRec *recOf(void *instance)
{
    return reinterpret_cast<AxDIBitmapPluginRec *>(pluginOf(instance)->rec);
}

// The handler's instance is the AxPlugin itself, while the record's slots expect the instance that
// the plug-in made. Every slot that takes an instance must be given this one.
void *ownInstance(void *instance) { return axGetPluginInstance(pluginOf(instance)); }

// Counts afresh at each call, whereas the names stay as they were when the list was built.
int getNumHandler(void)
{
    registerBuiltins();
    return countPlugins();
}

// Builds the list on first use. An index outside it, negative or too large, gives null; the string
// returned belongs to the list and must not be freed by the caller.
const char *getHandlerName(int index)
{
    if (ax_dibitmap_plugin_name_list == nullptr) buildNameList();
    return index >= 0 && index < g_name_count ? ax_dibitmap_plugin_name_list[index] : nullptr;
}

// Loads the plug-in by name, checks its type and starts its instance. The AxPlugin returned is the
// instance handed to all the other slots, and it is released with freeInstance.
void *initInstance(const char *name)
{
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin == nullptr) {
        axDebug(10, "initInstance", "axLoadPlugin failed\n");
        return nullptr;
    }
    // The type test comes first, so a plug-in of another kind is never asked for an instance.
    // Either failure gives the loaded plug-in back before returning.
    if (!axIsDIBitmapPlugin(plugin) || !axInitPluginInstance(plugin)) {
        axDebug(10, "initInstance", "axIsDIBitmapPlugin or axInitPluginInstance failed\n");
        axFreePlugin(plugin);
        return nullptr;
    }
    axDebug(80, "initInstance", "successfully done\n");
    return plugin;
}

int freeInstance(void *instance)
{
    axFreePlugin(pluginOf(instance));
    return 1;
}

int getPriority(void *instance) { return axGetPluginPriority(pluginOf(instance)); }
const char *const *getFileTypeList(void *instance) { return recOf(instance)->file_type_list; }
const char *const *getFileDescriptionList(void *instance) { return recOf(instance)->file_description_list; }
const char *const *getFileFilterList(void *instance) { return recOf(instance)->file_filter_list; }

// The record's test takes only the name, so the plug-in's own instance is not involved. A null
// name is replaced for the log line alone and reaches the slot unchanged.
int isSupported(void *instance, const char *name)
{
    axDebug(80, "isSupported", "filename = %s\n", name != nullptr ? name : "(null)");
    auto slot = recOf(instance)->is_supported;
    return slot != nullptr ? slot(name) : 0;
}

int setFileTypeIndex(void *instance, int index)
{
    auto slot = recOf(instance)->set_file_type_index;
    return slot != nullptr ? slot(ownInstance(instance), index) : 0;
}

// Without the slot the answer is -1, since 0 could be taken for the first file type.
int getFileTypeIndex(void *instance)
{
    auto slot = recOf(instance)->get_file_type_index;
    return slot != nullptr ? slot(ownInstance(instance)) : -1;
}

uint32_t reservedWord(void *instance) { return recOf(instance)->reserved_word; }

int reservedSlot1(void *instance, void *argument)
{
    auto slot = recOf(instance)->reserved_slot1;
    return slot != nullptr ? slot(ownInstance(instance), argument) : 0;
}

int reservedSlot2(void *instance, void *argument)
{
    auto slot = recOf(instance)->reserved_slot2;
    return slot != nullptr ? slot(ownInstance(instance), argument) : 0;
}

const char *getFileExtension(void *instance)
{
    auto slot = recOf(instance)->get_file_extension;
    return slot != nullptr ? slot(ownInstance(instance)) : nullptr;
}

uint32_t getCaps(void *instance)
{
    auto slot = recOf(instance)->get_caps;
    return slot != nullptr ? slot(ownInstance(instance)) : 0;
}

// Narrows the record's answer to the handler's: only 1 counts as success, so the -2 of a failed
// open becomes 0 and cannot pass for true.
int openFile(void *instance, const char *file_name, const char *mode)
{
    auto slot = recOf(instance)->open_file;
    return slot != nullptr && slot(ownInstance(instance), file_name, mode) == 1 ? 1 : 0;
}

int closeFile(void *instance)
{
    auto slot = recOf(instance)->close_file;
    return slot != nullptr ? slot(ownInstance(instance)) : 0;
}

// This and the three functions after it answer 1 when the slot is empty: a plug-in need not supply
// these steps, and leaving one out must not stop a read or write. The slots that do the real work
// answer 0 or null instead.
int setFileDIBInfo(void *instance, AxDIBInfo *file_info, uint32_t *strict_mask)
{
    auto slot = recOf(instance)->set_file_dib_info;
    return slot != nullptr ? slot(ownInstance(instance), file_info, strict_mask) : 1;
}

int setDIBInfo(void *instance, AxDIBInfo *info)
{
    auto slot = recOf(instance)->set_dib_info;
    return slot != nullptr ? slot(ownInstance(instance), info) : 1;
}

int getFileDIBInfo(void *instance, AxDIBInfo *file_info)
{
    auto slot = recOf(instance)->get_file_dib_info;
    return slot != nullptr ? slot(ownInstance(instance), file_info) : 1;
}

int getDIBInfo(void *instance, AxDIBInfo *info, uint32_t *strict_mask)
{
    auto slot = recOf(instance)->get_dib_info;
    return slot != nullptr ? slot(ownInstance(instance), info, strict_mask) : 1;
}

// The record answers with an int and the handler with a pointer, so 1 turns into block and any
// other answer into null.
void *readDIBData(void *instance, AxDIBitmap *bitmap, void *block)
{
    auto slot = recOf(instance)->read_dib_data;
    if (slot == nullptr || bitmap == nullptr) return nullptr;
    return slot(ownInstance(instance), bitmap, bitmap->data) == 1 ? block : nullptr;
}

int writeDIBData(void *instance, AxDIBitmap *bitmap, void *)
{
    auto slot = recOf(instance)->write_dib_data;
    if (slot == nullptr || bitmap == nullptr) return 0;
    return slot(ownInstance(instance), bitmap, bitmap->data);
}

int readRGBA(void *instance, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a)
{
    auto slot = recOf(instance)->read_rgba;
    return slot != nullptr ? slot(ownInstance(instance), r, g, b, a) : 0;
}

int writeRGBA(void *instance, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    auto slot = recOf(instance)->write_rgba;
    return slot != nullptr ? slot(ownInstance(instance), r, g, b, a) : 0;
}

const AxDIBitmapHandlerTable kPluginTable = {
    .get_num_handler = getNumHandler,
    .get_handler_name = getHandlerName,
    .init_instance = initInstance,
    .free_instance = freeInstance,
    .get_priority = getPriority,
    .get_file_type_list = getFileTypeList,
    .get_file_description_list = getFileDescriptionList,
    .get_file_filter_list = getFileFilterList,
    .is_supported = isSupported,
    .set_file_type_index = setFileTypeIndex,
    .get_file_type_index = getFileTypeIndex,
    .reserved_word = reservedWord,
    .reserved_slot1 = reservedSlot1,
    .reserved_slot2 = reservedSlot2,
    .get_file_extension = getFileExtension,
    .get_caps = getCaps,
    .open_file = openFile,
    .close_file = closeFile,
    .set_file_dib_info = setFileDIBInfo,
    .set_dib_info = setDIBInfo,
    .get_file_dib_info = getFileDIBInfo,
    .get_dib_info = getDIBInfo,
    .read_dib_data = readDIBData,
    .write_dib_data = writeDIBData,
    .read_rgba = readRGBA,
    .write_rgba = writeRGBA,
};

} // namespace

// A null plug-in is answered with 0 before its type is compared.
int axIsDIBitmapPlugin(AxPlugin *plugin)
{
    if (plugin == nullptr || !axEqPluginType(plugin, AX_DIBITMAP_PLUGIN_TYPE)) return 0;
    axDebug(100, "axIsDIBitmapPlugin", "AX_TRUE\n");
    return 1;
}

int axSearchDIBitmapPluginFunc(AxPlugin *plugin, void *)
{
    axDebug(80, "axSearchDIBitmapPluginFunc", "name = %s\n", axGetPluginName(plugin));
    return axIsDIBitmapPlugin(plugin);
}

const AxDIBitmapHandlerTable *axGetDIBitmapPluginHandlerTable(void) { return &kPluginTable; }
