// The host-wide list of the file types that the I/O plug-ins offer, which
// the file dialogs walk, and the list of plug-in names by type.

#include <mutex>
#include <type_traits>

#include "audio/io_access.h"
#include "audio/io_plugin.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/path.h"

using namespace ax_io;

namespace {

struct FileTypeNode {
    char *plugin_name;
    char *plugin_type;
    int device_type;
    char *file_type;
    char *description;
    char *filter;
    FileTypeNode *prev;
    FileTypeNode *next;
};

// The list is built once, at the first search, and freed at exit;
// g_file_types_lock guards g_file_types and g_file_types_built.
constinit std::mutex g_file_types_lock;
static_assert(std::is_trivially_destructible_v<std::mutex>);
FileTypeNode *g_file_types = nullptr;
bool g_file_types_built = false;

// The name under which the plug-in loads again: the base name without suffix.
char *pluginNameOf(const char *file_name)
{
    char *name = xaxGetBaseName(file_name);
    axRemoveSuffix(name, nullptr);
    return name;
}

FileTypeNode *appendNode(FileTypeNode **tail, const char *file_name, AxPlugin *plugin)
{
    auto *node = static_cast<FileTypeNode *>(xaxMalloc(sizeof(FileTypeNode)));
    *node = FileTypeNode{};
    node->plugin_name = pluginNameOf(file_name);
    node->plugin_type = xaxStrClone(plugin->rec->type);
    node->device_type = axGetPluginDeviceType(plugin);
    node->prev = *tail;
    if (*tail != nullptr)
        (*tail)->next = node;
    else
        g_file_types = node;
    *tail = node;
    return node;
}

// One node per file type of an I/O plug-in and one trailing node without;
// any other plug-in gives one node without a file type.
void appendPluginNodes(FileTypeNode **tail, const char *file_name, AxPlugin *plugin)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    for (int i = 0;; i++) {
        FileTypeNode *node = appendNode(tail, file_name, plugin);
        if (rec == nullptr || rec->get_file_type == nullptr) return;
        const char *type = listEntry(rec->file_type_list, i);
        if (type == nullptr) return;
        node->file_type = xaxStrClone(type);
        node->description = xaxStrClone(listEntry(rec->file_desc_list, i));
        node->filter = xaxStrClone(listEntry(rec->file_filter_list, i));
    }
}

void freeFileTypes(void *)
{
    std::lock_guard<std::mutex> lock(g_file_types_lock);
    for (FileTypeNode *node = g_file_types; node != nullptr;) {
        FileTypeNode *next = node->next;
        axFree(node->plugin_name);
        axFree(node->plugin_type);
        axFree(node->file_type);
        axFree(node->description);
        axFree(node->filter);
        axFree(node);
        node = next;
    }
    g_file_types = nullptr;
    g_file_types_built = false; // a later search builds the list again
}

void buildFileTypes(AxPluginHostData *host_data)
{
    FileTypeNode *tail = nullptr;
    for (int i = 0;; i++) {
        const char *file_name = axSearchPluginFile(host_data, i);
        if (file_name == nullptr) break;
        AxPlugin *plugin = axLoadPluginFromHostData(host_data, file_name);
        if (plugin == nullptr) continue;
        appendPluginNodes(&tail, file_name, plugin);
        axFreePlugin(plugin);
    }
    axAddExitCallback(freeFileTypes, nullptr);
}

void copyOut(char *dst, int size, const char *src)
{
    if (dst != nullptr) axStrCopy(dst, size, src != nullptr ? src : "");
}

// The index-th node of that plug-in type and device type; with
// need_file_type only nodes that carry a file type count.
const FileTypeNode *findNode(AxPluginHostData *host_data, int index, const char *plugin_type, int device_type,
                             bool need_file_type)
{
    if (host_data == nullptr || index < 0 || plugin_type == nullptr) return nullptr;
    if (!g_file_types_built) {
        buildFileTypes(host_data);
        g_file_types_built = true;
    }
    for (const FileTypeNode *node = g_file_types; node != nullptr; node = node->next) {
        if (node->plugin_type == nullptr || axEqPluginTypeString(node->plugin_type, plugin_type) != 1)
            continue;
        if (node->device_type != device_type || (need_file_type && node->file_type == nullptr)) continue;
        if (index-- == 0) return node;
    }
    return nullptr;
}

} // namespace

void axForgetPluginFileTypes(void) { freeFileTypes(nullptr); }

int axSearchPluginFileType(int index, const char *plugin_type, int device_type, char *plugin_name,
                           char *file_type, char *description, char *filter)
{
    return axSearchPluginFileTypeFromHostData(axGetPluginHostData(), index, plugin_type, device_type,
                                              plugin_name, file_type, description, filter);
}

int axSearchPluginFileTypeFromHostData(AxPluginHostData *host_data, int index, const char *plugin_type,
                                       int device_type, char *plugin_name, char *file_type, char *description,
                                       char *filter)
{
    std::lock_guard<std::mutex> lock(g_file_types_lock);
    const FileTypeNode *node = findNode(host_data, index, plugin_type, device_type, true);
    if (node == nullptr) return 0;
    copyOut(plugin_name, 256, node->plugin_name);
    copyOut(file_type, 32, node->file_type);
    copyOut(description, 128, node->description);
    copyOut(filter, 32, node->filter);
    return 1;
}

int axSearchPluginName(int index, const char *plugin_type, int device_type, char *plugin_name)
{
    return axSearchPluginNameFromHostData(axGetPluginHostData(), index, plugin_type, device_type,
                                          plugin_name);
}

int axSearchPluginNameFromHostData(AxPluginHostData *host_data, int index, const char *plugin_type,
                                   int device_type, char *plugin_name)
{
    std::lock_guard<std::mutex> lock(g_file_types_lock);
    const FileTypeNode *node = findNode(host_data, index, plugin_type, device_type, false);
    if (node == nullptr) return 0;
    copyOut(plugin_name, 256, node->plugin_name);
    return 1;
}
