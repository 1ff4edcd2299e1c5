// Loading plug-in libraries: the file lookup by name, the version check,
// and the search path that the lookup and the plug-in file list walk.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/plugin/plugin.h"
#include "base/plugin/registry.h"

namespace {

// Turns a plug-in name into a handle. axLoadPlugin tries the listed records under the given name,
// then resolves the name to a file and tries the records again under that, and opens a library
// only when both miss. The file lookup walks the folders from _axGetPluginFolders, which end with
// the entries of the cached search path. Changing that path replaces the whole string, so a
// pointer from axGetPluginSearchPath lasts only until the next change. Functions here call each
// other while holding AxPluginLock, so the lock must allow nesting.
const char *const kPluginSuffix = ".so";
const char *const kPluginPathVariable = "AX_PLUGIN_PATH";
const char *const kDefaultSearchPath =
    "~/ax_plugins:~/.ax_plugins:/usr/local/lib/ax/plugins:/usr/lib/ax/plugins";

// The cached search path; guarded by the plug-in lock (registry.h).
char *search_path = nullptr;

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && folder.back() == AX_DIR_SEPARATOR) return folder + name;
    return folder + AX_DIR_SEPARATOR + name;
}

bool isPluginCandidate(const std::string &path) { return axIsFile(path.c_str()) != 0; }

std::string exactName(const std::string &path)
{
    char *exact = xaxGetExactName(path.c_str());
    // Falls back to the path as given when no exact name is returned.
    std::string result = exact != nullptr ? exact : path;
    axFree(exact);
    return result;
}

char *findInFolders(const char *name)
{
    std::vector<std::string> folders;
    _axGetPluginFolders(folders);
    for (const std::string &folder : folders) {
        // Both forms are tried in one folder before the next, so an earlier folder wins: "foo" in
        // folders A and B is tried as A/foo.so, A/foo, B/foo.so, B/foo.
        for (const std::string &file : {joinPath(folder, name) + kPluginSuffix, joinPath(folder, name)}) {
            std::string exact = exactName(file);
            axDebug(60, "xgetExactPluginName", "trying %s\n", exact.c_str());
            if (isPluginCandidate(exact)) return xaxStrClone(exact.c_str());
        }
    }
    return nullptr;
}

// The system version first: a library without it predates the check of
// the supported version.
bool hasAcceptedVersions(void *library)
{
    auto system_version =
        reinterpret_cast<AxPluginVersionFunc>(axGetSymbolAddress(library, "axPluginSystemVersion"));
    // A library that lacks the function is checked with -1 as its system version.
    int32_t system = system_version != nullptr ? system_version() : -1;
    if (!_axCheckPluginVersions(system, AX_PLUGIN_HOST_VERSION)) return false;
    auto supported_version =
        reinterpret_cast<AxPluginVersionFunc>(axGetSymbolAddress(library, "axPluginSupportedVersion"));
    // A library that states no supported version is checked with the largest 32-bit value instead.
    int32_t supported = supported_version != nullptr ? supported_version() : INT32_MAX;
    return _axCheckPluginVersions(system, supported) != 0;
}

AxPlugin *loadLibraryPlugin(const char *file_name)
{
    void *library = axOpenLibrary(file_name);
    if (library == nullptr) return nullptr;
    auto get_rec = reinterpret_cast<AxGetPluginRecFunc>(axGetSymbolAddress(library, "axGetPluginRec"));
    // Each failure up to the record closes the library; after that it is handed to _axAllocPlugin
    // together with the record.
    if (get_rec == nullptr || !hasAcceptedVersions(library)) {
        axCloseLibrary(library);
        return nullptr;
    }
    // The record layout is shared with the library, so the getter is called only after the
    // versions have been accepted.
    AxPluginRec *rec = get_rec();
    if (rec == nullptr) {
        axDebug(10, "axLoadPlugin", "no plugin record in %s\n", file_name);
        axCloseLibrary(library);
        return nullptr;
    }
    // The same library reached under another name is already held by the
    // handle that made its host record; this load adds no reference.
    if (rec->host_data != nullptr) {
        // The dynamic loader counts the opens of a library, so this undoes only the open above and
        // the record stays mapped.
        axCloseLibrary(library);
        library = nullptr;
    }
    AxPlugin *plugin = _axAllocPlugin(rec, file_name, library);
    if (plugin == nullptr) axDebug(10, "axLoadPlugin", "allocPlugin error\n");
    return plugin;
}

// A handle for the listed record that the name denotes, in *plugin (NULL
// when its init fails); false when no listed record has that name.
bool loadListed(const char *name, AxPlugin **plugin)
{
    AxPluginHostData *host_data = _axPeekPluginHostData();
    if (host_data == nullptr || host_data->rec_list == nullptr) return false;
    AxPluginRecList *node = _axFindPluginRecNode(host_data, name, 0);
    if (node == nullptr) return false;
    *plugin = _axAllocPlugin(node->rec, name, nullptr);
    return true;
}

char *concatenated(const char *first, const char *separator, const char *second)
{
    std::string text = std::string(first) + separator + second;
    return xaxStrClone(text.c_str());
}

} // namespace

void _axFreePluginSearchPath(void)
{
    AxPluginLock lock;
    axFree(search_path);
    // The next axGetPluginSearchPath reads the environment variable again.
    search_path = nullptr;
}

void _axGetPluginFolders(std::vector<std::string> &folders)
{
    // Held for the whole walk, because rest points into the cached string.
    AxPluginLock lock;
    std::string program_folder = axGetApplicationLibDir();
    folders.push_back(program_folder);
    folders.push_back(joinPath(program_folder, "plugins"));
    const char *rest = axGetPluginSearchPath();
    while (rest != nullptr && rest[0] != '\0') {
        // For "a:b" the first round finds 1, takes "a" and moves to "b"; the second finds -1,
        // takes "b" and ends the loop.
        int end = _axFindFirstByte(rest, AX_PATH_LIST_SEPARATOR);
        std::string entry = end < 0 ? std::string(rest) : std::string(rest, static_cast<size_t>(end));
        // An empty entry would mean the current folder: never searched.
        if (!entry.empty()) folders.push_back(exactName(entry));
        rest = end < 0 ? nullptr : rest + end + 1;
    }
}

char *xaxGetPluginFolder(int index)
{
    std::vector<std::string> folders;
    // The list is built anew for each call, so an index keeps its meaning only while the search
    // path is unchanged.
    _axGetPluginFolders(folders);
    if (index < 0 || static_cast<size_t>(index) >= folders.size()) return nullptr;
    return xaxStrClone(folders[static_cast<size_t>(index)].c_str());
}

char *xgetExactPluginName(const char *name)
{
    if (name == nullptr || name[0] == '\0') return nullptr;
    if (axIsAbsolutePath(name)) {
        if (isPluginCandidate(name)) return xaxStrClone(name);
        std::string with_suffix = std::string(name) + kPluginSuffix;
        if (isPluginCandidate(with_suffix)) return xaxStrClone(with_suffix.c_str());
        // An absolute name that is no file, with or without the suffix, is looked up once more by
        // its base name: "/x/foo" ends as a search for "foo".
        name = axGetBaseName(name);
        if (name == nullptr) return nullptr;
    }
    char *found = findInFolders(name);
    if (found != nullptr) return found;
    // The result is not proof that a file exists. A name without a slash is left for dlopen to
    // find in its own library paths.
    return concatenated(name, "", kPluginSuffix);
}

AxPlugin *axLoadPlugin(const char *name)
{
    if (name == nullptr || name[0] == '\0') return nullptr;
    AxPluginLock lock;
    AxPlugin *plugin = nullptr;
    // A listed record whose init fails ends the load here with null; no file of that name is
    // tried.
    if (loadListed(name, &plugin)) return plugin;
    char *file_name = xgetExactPluginName(name);
    if (file_name == nullptr) return nullptr;
    // The second search catches a record that is listed under its file name while the caller gave
    // a short one.
    if (!loadListed(file_name, &plugin)) plugin = loadLibraryPlugin(file_name);
    axFree(file_name);
    return plugin;
}

const char *axGetPluginSearchPath(void)
{
    AxPluginLock lock;
    if (search_path == nullptr) {
        const char *variable = getenv(kPluginPathVariable);
        // The variable replaces the default instead of adding to it; set but empty, it leaves just
        // the program's own folders.
        search_path = xaxStrClone(variable != nullptr ? variable : kDefaultSearchPath);
    }
    return search_path;
}

const char *axSetPluginSearchPath(const char *list)
{
    AxPluginLock lock;
    axFree(search_path);
    // Null drops the cached path and returns null, and the next read starts from the environment
    // or the default. The list must not point into the old path, which is already freed here.
    search_path = list != nullptr ? xaxStrClone(list) : nullptr;
    return search_path;
}

int axAppendPluginSearchPath(const char *list)
{
    if (list == nullptr || list[0] == '\0') {
        axDebug(10, "axAppendPluginSearchPath", "list not updated\n");
        return 0;
    }
    AxPluginLock lock;
    const char *separator = list[0] == AX_PATH_LIST_SEPARATOR ? "" : ":";
    // Built before the old path is freed, since it is read here. Path "a" becomes "a:b" with
    // either "b" or ":b".
    char *updated = concatenated(axGetPluginSearchPath(), separator, list);
    axFree(search_path);
    search_path = updated;
    return 1;
}

int axPrependPluginSearchPath(const char *list)
{
    if (list == nullptr || list[0] == '\0') {
        axDebug(10, "axPrependPluginSearchPath", "list not updated\n");
        return 0;
    }
    AxPluginLock lock;
    size_t length = strlen(list);
    // The list is not empty at this point, so length - 1 is a valid index.
    const char *separator = list[length - 1] == AX_PATH_LIST_SEPARATOR ? "" : ":";
    char *updated = concatenated(list, separator, axGetPluginSearchPath());
    axFree(search_path);
    search_path = updated;
    return 1;
}

int axIsPluginFile(const char *file_name)
{
    if (file_name == nullptr || !isPluginCandidate(file_name)) return 0;
    const char *suffix = axGetSuffix(file_name);
    if (suffix == nullptr || axStrCaseCmp(suffix, kPluginSuffix) != 0) return 0;
    // Loading is the real test, so the cheap checks of file and suffix come first.
    AxPlugin *plugin = axLoadPlugin(file_name);
    if (plugin == nullptr) return 0;
    axFreePlugin(plugin);
    return 1;
}
