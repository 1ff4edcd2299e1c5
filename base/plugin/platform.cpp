// The platform operations of the plug-in loader: reading folders and
// loading shared libraries.

#include <dirent.h>
#include <dlfcn.h>

#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/plugin/plugin.h"

// Reads folders through dirent and loads libraries through dlfcn. axOpenDir only notes the folder;
// the first axReadDir opens it, so a folder that cannot be opened looks like an empty one. A name
// returned by axReadDir lies in the AxDir and lasts until the next read or axCloseDir.
#define AX_DIR_ENTRY_SIZE 1024

struct AxDir {
    char *folder;
    DIR *stream;
    bool started;
    char name[AX_DIR_ENTRY_SIZE];
    int length;
};

AxDir *axOpenDir(const char *folder)
{
    if (folder == nullptr) return nullptr;
    auto *dir = static_cast<AxDir *>(xaxMalloc(sizeof(AxDir)));
    memset(dir, 0, sizeof(*dir));
    dir->folder = xaxStrClone(folder);
    return dir;
}

const char *axReadDir(AxDir *dir)
{
    if (dir == nullptr) return nullptr;
    if (!dir->started) {
        // Set before the attempt, so a failed opendir is not repeated by later reads.
        dir->started = true;
        dir->stream = opendir(dir->folder);
    }
    if (dir->stream == nullptr) return nullptr;
    struct dirent *entry = readdir(dir->stream);
    if (entry == nullptr) return nullptr;
    axStrCopy(dir->name, AX_DIR_ENTRY_SIZE, entry->d_name);
    dir->length = static_cast<int>(strlen(dir->name));
    return dir->name;
}

int axCloseDir(AxDir *dir)
{
    if (dir == nullptr) return -1;
    if (dir->stream != nullptr) closedir(dir->stream);
    axFree(dir->folder);
    axFree(dir);
    return 0;
}

void *axOpenLibrary(const char *file_name)
{
    if (file_name == nullptr) return nullptr;
    // RTLD_NOW makes missing symbols fail here and not in a later call; RTLD_LOCAL keeps the
    // equally named exports of different plug-ins apart.
    void *library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Reading the message also clears it, so it is fetched once.
        const char *message = dlerror();
        axDebug(10, "axOpenLibrary", "load library error: %s\n", message != nullptr ? message : file_name);
    }
    return library;
}

void *axGetSymbolAddress(void *library, const char *symbol)
{
    if (library == nullptr || symbol == nullptr) return nullptr;
    dlerror();
    void *address = dlsym(library, symbol);
    if (address == nullptr) axDebug(10, "axGetSymbolAddress", "GetProcAddress of %s failed\n", symbol);
    return address;
}

int axCloseLibrary(void *library)
{
    if (library == nullptr) return 0;
    return dlclose(library) == 0 ? 1 : 0;
}
