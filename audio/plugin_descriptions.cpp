#include "audio/plugin_descriptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "base/setup.h"

namespace ax_io {
namespace {

const char kCacheHeader[] = "plugin-records 1";

// What makes a file the same file: a changed plug-in gets described again.
struct FileKey {
    long long size = 0, mtime_ns = 0, ctime_ns = 0, inode = 0;
    bool operator==(const FileKey &other) const = default;
};

struct Entry {
    FileKey key;
    PluginDescription description;
};

// Process-wide; guarded by lock. loaded: the file was read; changed: an
// entry was added since.
constinit std::mutex lock;
std::map<std::string, Entry> entries;
bool loaded = false;
bool changed = false;

bool keyOf(const char *path, FileKey *key)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    key->size = info.st_size;
    key->mtime_ns = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    key->ctime_ns = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    key->inode = static_cast<long long>(info.st_ino);
    return true;
}

std::string programStem()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    const char *slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// ${XDG_CACHE_HOME:-~/.cache}/<application>, or "" when there is no home.
std::string cacheFolder()
{
    const char *xdg = getenv("XDG_CACHE_HOME");
    std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : "";
    if (base.empty()) {
        const char *home = axGetHomeDir();
        if (home == nullptr || home[0] != '/') return "";
        base = std::string(home) + "/.cache";
    }
    const char *name = axGetApplicationName();
    std::string application = name != nullptr && name[0] != '\0' ? name : programStem();
    if (application.empty() || application.find('/') != std::string::npos) return "";
    return base + "/" + application;
}

std::string cacheFile()
{
    std::string folder = cacheFolder();
    return folder.empty() ? "" : folder + "/plugin-records";
}

// Lines of "size mtime ctime inode priority device kind<TAB>id<TAB>path";
// anything else is passed over.
void loadEntries()
{
    loaded = true;
    std::string path = cacheFile();
    FILE *fp = path.empty() ? nullptr : fopen(path.c_str(), "re");
    if (fp == nullptr) return;
    char line[8192];
    bool header =
        fgets(line, sizeof line, fp) != nullptr && strncmp(line, kCacheHeader, strlen(kCacheHeader)) == 0;
    while (header && fgets(line, sizeof line, fp) != nullptr) {
        Entry entry;
        int kind = 0, consumed = 0;
        if (sscanf(line, "%lld %lld %lld %lld %d %d %d\t%n", &entry.key.size, &entry.key.mtime_ns,
                   &entry.key.ctime_ns, &entry.key.inode, &entry.description.priority,
                   &entry.description.device_type, &kind, &consumed) != 7 ||
            kind < 0 || kind > static_cast<int>(IoKind::Rw)) {
            continue;
        }
        std::string rest = line + consumed;
        if (!rest.empty() && rest.back() == '\n') rest.pop_back();
        size_t tab = rest.find('\t');
        if (tab == std::string::npos || rest.size() == tab + 1) continue;
        entry.description.kind = static_cast<IoKind>(kind);
        entry.description.id = rest.substr(0, tab);
        entries[rest.substr(tab + 1)] = entry;
    }
    fclose(fp);
}

PluginDescription describeLoaded(AxPlugin *plugin)
{
    const char *id = axGetPluginId(plugin);
    return {.priority = axGetPluginPriority(plugin),
            .device_type = axGetPluginDeviceType(plugin),
            .kind = kindOf(plugin),
            .id = id != nullptr ? id : ""};
}

bool fitsCacheLine(const std::string &name, const PluginDescription &description)
{
    auto plain = [](const std::string &text) { return text.find_first_of("\t\n") == std::string::npos; };
    return plain(name) && plain(description.id) && name.size() < 4000 && description.id.size() < 200;
}

// Known: described before, and the file is unchanged since.
int isKnownPluginFile(const char *path)
{
    FileKey key;
    if (!keyOf(path, &key)) return 0;
    std::lock_guard<std::mutex> hold(lock);
    if (!loaded) loadEntries();
    auto found = entries.find(path);
    return found != entries.end() && found->second.key == key ? 1 : 0;
}

// Every program that opens sound files through this library lists its
// plug-in files from the descriptions. A program that has the library only
// through a plug-in unloads it with that plug-in, and the hook goes with it.
struct KnownFilesHook {
    KnownFilesHook() { axSetKnownPluginFileFunc(isKnownPluginFile); }
    ~KnownFilesHook() { axSetKnownPluginFileFunc(nullptr); }
};
const KnownFilesHook known_files_hook;

} // namespace

bool describePlugin(const char *name, PluginDescription *out)
{
    FileKey key;
    bool is_file = name != nullptr && keyOf(name, &key);
    if (is_file) {
        std::lock_guard<std::mutex> hold(lock);
        if (!loaded) loadEntries();
        auto found = entries.find(name);
        if (found != entries.end() && found->second.key == key) {
            *out = found->second.description;
            return true;
        }
    }
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin == nullptr) return false;
    *out = describeLoaded(plugin);
    axFreePlugin(plugin);
    if (is_file && fitsCacheLine(name, *out)) {
        std::lock_guard<std::mutex> hold(lock);
        entries[name] = Entry{key, *out};
        changed = true;
    }
    return true;
}

void saveDescriptions()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!changed) return;
    }
    // A run that had to describe anything describes every plug-in file, so
    // that the next runs load none that they do not use.
    for (int i = 0;; i++) {
        char *name = xaxSearchPluginFile(i);
        if (name == nullptr) break;
        PluginDescription unused;
        describePlugin(name, &unused);
        axFree(name);
    }
    std::lock_guard<std::mutex> hold(lock);
    changed = false;
    std::string folder = cacheFolder();
    if (folder.empty() || axCreateDirRecursive(folder.c_str(), 0700) == 0) return;
    std::ostringstream text;
    text << kCacheHeader << '\n';
    for (const auto &[path, entry] : entries) {
        const FileKey &k = entry.key;
        const PluginDescription &d = entry.description;
        text << k.size << ' ' << k.mtime_ns << ' ' << k.ctime_ns << ' ' << k.inode << ' ' << d.priority << ' '
             << d.device_type << ' ' << static_cast<int>(d.kind) << '\t' << d.id << '\t' << path << '\n';
    }
    const std::string bytes = text.str();
    // A cache that cannot be written only costs the next run some time.
    axReplaceFileContents((folder + "/plugin-records").c_str(), bytes.data(), bytes.size(), 0600, nullptr);
}

void _forgetDescriptions()
{
    std::lock_guard<std::mutex> hold(lock);
    entries.clear();
    loaded = false;
    changed = false;
}

} // namespace ax_io
