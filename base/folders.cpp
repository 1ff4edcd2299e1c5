/*
 * Finds and caches the folders a program works with: its own, home, temp, settings, a private temp
 * folder and the user's folders for pictures, music and the like. The cached getters compute a
 * folder on first use and return pointers into static buffers, while the xax forms return clones.
 * The private temp folder holds a lock file kept locked while the process lives, by which a later
 * start tells abandoned folders from live ones. An exit callback gives up the lock and removes the
 * folder if it is empty. Text that does not fit a buffer is refused, not cut short.
 */
#include "base/folders.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/debug.h"
#include "base/exit.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/setup.h"

extern char **environ;

namespace {

const int kFolderSize = PATH_MAX;

// The cached folders; filled on first use during start-up (GUI thread),
// no lock. An empty text means "not computed yet".
struct FolderCache {
    char program[kFolderSize];
    char home[kFolderSize];
    char temp[kFolderSize];
    char application[kFolderSize];
    char version[kFolderSize];
    char application_temp[kFolderSize];
    char private_temp[kFolderSize];
    // 1 when the application folder is one of its own under the settings folder, 0 when the home
    // folder stands in for it.
    int application_flag;
};
FolderCache cache;
char current_dir[kFolderSize];

// Strictly less, to leave room for the terminator: a size of 5 takes four characters. Testing size
// first keeps a negative one from turning huge in the cast.
bool fits(const std::string &text, int size) { return size > 0 && text.size() < static_cast<size_t>(size); }

bool store(char *buf, int size, const std::string &text)
{
    // A refused text leaves buf as it was, which callers rely on to keep or replace the old
    // content.
    if (buf == nullptr || !fits(text, size)) return false;
    memcpy(buf, text.c_str(), text.size() + 1);
    return true;
}

// "/home/u//" becomes "/home/u", but the root "/" keeps its only slash.
std::string withoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string join(const std::string &dir, const std::string &name)
{
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + '/' + name;
}

bool isWritableDir(const char *path) { return axIsDir(path) && access(path, R_OK | W_OK | X_OK) == 0; }

std::string programPath()
{
    char path[kFolderSize];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the whole
    // space is treated as cut and refused.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(path)) - 1) return "";
    return std::string(path, static_cast<size_t>(length));
}

std::string programStem()
{
    std::string path = programPath();
    const char *base = axGetBaseName(path.c_str());
    if (base == nullptr) return "";
    std::string stem = base;
    int dot = _axFindLastByte(stem.c_str(), '.');
    // A dot in first place is part of the name: "tool.bin" gives "tool", while ".tool" stays
    // whole.
    if (dot > 0) stem.resize(static_cast<size_t>(dot));
    return stem;
}

// An environment value that names an absolute folder (XDG rules: relative
// values are ignored), or "".
std::string absoluteEnv(const char *name)
{
    const char *value = getenv(name);
    if (value == nullptr || value[0] != '/') return "";
    return withoutTrailingSeparator(value);
}

std::string passwordHome()
{
    char buffer[4096];
    struct passwd entry, *result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) != 0 || result == nullptr) {
        return "";
    }
    // pw_dir points into the local buffer, so it must be copied into a string before returning.
    return result->pw_dir != nullptr ? result->pw_dir : "";
}

std::string configHome()
{
    std::string value = absoluteEnv("XDG_CONFIG_HOME");
    return value.empty() ? join(axGetHomeDir(), ".config") : value;
}

std::string cacheHome()
{
    std::string value = absoluteEnv("XDG_CACHE_HOME");
    return value.empty() ? join(axGetHomeDir(), ".cache") : value;
}

std::string applicationName()
{
    const char *name = axGetApplicationName();
    if (name != nullptr && name[0] != '\0') return name;
    std::string stem = programStem();
    return stem.empty() ? "ax" : stem;
}

// Each private folder holds this file, flock'ed by its process for as
// long as the process lives: a folder whose lock is free belongs to a
// process that is gone (killed, crashed) and is removed at the next start.
constexpr const char *kLockName = ".lock";
// The lock of this process's private folder, or -1.
int private_lock = -1;
// The process that made the private folder: a child forked without a new
// program shares the folder but must not remove it when it exits.
pid_t private_owner = -1;

std::string lockPath(const std::string &folder) { return join(folder, kLockName); }

// Holds the private folder's lock. The lock is taken under another name
// and renamed into place, so that no other process finds the lock file
// before it is held.
void lockPrivateFolder(const std::string &folder)
{
    const std::string fresh = join(folder, ".lock.new");
    // O_EXCL refuses a name that already exists. O_CLOEXEC keeps programs started later from
    // inheriting the descriptor, which would hold the lock after this process has ended.
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Failing here is not fatal: the folder can be used, but without a lock file removeIfDead
    // leaves it alone.
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), lockPath(folder).c_str()) != 0) {
        unlink(fresh.c_str());
        close(fd);
        return;
    }
    // Kept open from here on, because closing the descriptor gives up the lock.
    private_lock = fd;
}

bool holdsOnlyItsLock(const char *folder)
{
    DIR *dir = opendir(folder);
    // A folder that cannot be read counts as not empty and is therefore kept.
    if (dir == nullptr) return false;
    bool only_lock = true;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && strcmp(name, kLockName) != 0) {
            only_lock = false;
            break;
        }
    }
    closedir(dir);
    return only_lock;
}

// At exit: an empty folder goes; one that still holds files keeps its
// lock file, now free, so that the next start removes it.
void removePrivateTemp(void *)
{
    if (cache.private_temp[0] != '\0' && private_owner == getpid() && holdsOnlyItsLock(cache.private_temp)) {
        // The lock file has to go first, since rmdir takes only an empty folder.
        unlink(lockPath(cache.private_temp).c_str());
        rmdir(cache.private_temp);
    }
    // In a forked child this closes only the child's copy; the parent's descriptor still holds the
    // lock.
    if (private_lock >= 0) close(private_lock);
    private_lock = -1;
    cache.private_temp[0] = '\0';
}

// What cannot be removed stays; the walk goes on with the rest.
int removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    // FTW_DEPTH reports a folder after its contents, as FTW_DP, so it is empty by now unless
    // something in it could not be removed.
    if (type == FTW_DP) {
        rmdir(path);
    } else {
        unlink(path);
    }
    return 0;
}

// Removes folder (a private folder of this user, not a link) when its
// lock file is there and free.
void removeIfDead(const std::string &folder)
{
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return;
    int fd = open(lockPath(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // No lock file may mean that the folder was made a moment ago and its process has not yet
    // renamed the lock into place, so it is left alone.
    if (fd < 0) return;
    // LOCK_NB fails at once while the owner lives. Once gained, the lock is held through the
    // removal, so a second process starting now skips this folder.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        axDebug(10, "axGetApplicationTempDir", "removing %s of a finished process\n", folder.c_str());
        // FTW_PHYS removes symbolic links themselves without following them, and FTW_MOUNT stays
        // on one file system. At most 16 folders are held open at a time.
        nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }
    close(fd);
}

// Removes the private folders in parent (named prefix + six characters,
// as mkdtemp makes them) whose processes are gone.
void removeDeadPrivateFolders(const std::string &parent, const std::string &prefix)
{
    DIR *dir = opendir(parent.c_str());
    if (dir == nullptr) return;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // With the prefix "tool-" only names of 11 characters such as "tool-aB3xY9" pass. With an
        // empty prefix any name of six characters does, and the checks in removeIfDead decide.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name == "." || name == "..") continue;
        removeIfDead(join(parent, name));
    }
    closedir(dir);
}

// A private folder (mode 0700) made by mkdtemp from template prefix.
bool makePrivateFolder(const std::string &prefix)
{
    std::string pattern = prefix + "XXXXXX";
    if (!fits(pattern, kFolderSize)) return false;
    char name[kFolderSize];
    // mkdtemp writes the chosen characters over the X's, so it needs a writable array.
    memcpy(name, pattern.c_str(), pattern.size() + 1);
    if (mkdtemp(name) == nullptr) return false;
    // private_temp records what this process made and may delete; application_temp is what callers
    // are given, and axSetApplicationTempDir can point it elsewhere.
    memcpy(cache.private_temp, name, strlen(name) + 1);
    memcpy(cache.application_temp, name, strlen(name) + 1);
    lockPrivateFolder(name);
    // Set after mkdtemp has succeeded; removePrivateTemp compares it with the current process
    // before deleting.
    private_owner = getpid();
    axAddExitCallback(removePrivateTemp, nullptr);
    return true;
}

// One value of ${XDG_CONFIG_HOME}/user-dirs.dirs ("$HOME/..." or an
// absolute path), or "".
std::string userDir(const char *key)
{
    FILE *file = fopen(join(configHome(), "user-dirs.dirs").c_str(), "re");
    if (file == nullptr) return "";
    std::string prefix = std::string(key) + "=\"";
    std::string result;
    char line[kFolderSize];
    while (fgets(line, sizeof(line), file) != nullptr) {
        // Comments and other keys fail this test. If a key occurs twice, the later complete line
        // wins.
        if (strncmp(line, prefix.c_str(), prefix.size()) != 0) continue;
        std::string value = line + prefix.size();
        size_t quote = value.find('"');
        if (quote == std::string::npos) continue;
        value.resize(quote);
        // With the home folder /home/u, a value of $HOME/Music becomes /home/u/Music.
        if (value.compare(0, 5, "$HOME") == 0) value = axGetHomeDir() + value.substr(5);
        // A relative value is dropped. For an empty one, value[0] is the terminator, so it gives
        // "" as well.
        result = value[0] == '/' ? withoutTrailingSeparator(value) : "";
    }
    fclose(file);
    return result;
}

std::string documentsDir()
{
    std::string documents = userDir("XDG_DOCUMENTS_DIR");
    // A missing entry arrives as "", which is not a folder, so the home folder takes its place.
    return axIsDir(documents.c_str()) ? documents : std::string(axGetHomeDir());
}

struct SpecialDir {
    int type;
    const char *xdg_key;
    // Where to look when the kind itself is not found: 0 tries kDocumentNames, a positive number
    // is the type of another entry, and -1 goes straight to the documents folder.
    int fallback_type;
    // Unused places are null and end the search, so an entry may hold at most 11 names; the one
    // for type 40 is full.
    const char *names[12];
};

const char *const kDocumentNames[] = {"Documents", "documents", "docs", "doc", nullptr};

const SpecialDir kSpecialDirs[] = {
    {1, nullptr, 0, {"Sources", "sources", "source", "srcs", "src"}},
    {2, nullptr, 0, {"Configs", "configs", "config", "etc"}},
    {3, nullptr, 0, {"Include", "Includes", "include", "includes"}},
    {10, "XDG_PICTURES_DIR", -1, {"My Pictures", "Pictures", "pictures", "picture", "pic"}},
    {11, nullptr, 10, {"My Figures", "Figures", "figures", "figure", "fig"}},
    {20, "XDG_MUSIC_DIR", -1, {"My Music", "Music", "music"}},
    {21, nullptr, 20, {"My Sounds", "My Sound", "Sounds", "Sound", "sounds", "sound"}},
    {25, "XDG_VIDEOS_DIR", -1, {"My Movies", "My Movie", "Movies", "movies", "movie"}},
    {30,
     nullptr,
     -1,
     {"My Applications", "My Application", "Applications", "applications", "Application", "application",
      "bin"}},
    {31, nullptr, -1, {"Libraries", "Library", "libraries", "library", "lib"}},
    {40,
     "XDG_DOWNLOAD_DIR",
     -1,
     {"Downloads", "Download", "downloads", "download", "Archives", "Archive", "archive", "Tools", "Tool",
      "tools", "tool"}},
    {50,
     nullptr,
     -1,
     {"My Sites", "My Site", "Sites", "Site", "URIs", "URI", "URLs", "URL", "Sites", "Site"}},
};

const SpecialDir *findSpecialDir(int type)
{
    for (const SpecialDir &entry : kSpecialDirs) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

// Searches names inside the documents folder, then inside home.
bool searchRoots(const char *const *names, const std::string &documents, std::string &found)
{
    std::string roots[] = {documents, axGetHomeDir()};
    for (const std::string &root : roots) {
        char dir[kFolderSize];
        // axSearchDirList overwrites the folder it is given with the match, so each root is
        // searched in a fresh copy.
        if (!store(dir, kFolderSize, root)) continue;
        if (axSearchDirList(const_cast<const char **>(names), dir, kFolderSize)) {
            found = dir;
            return true;
        }
    }
    return false;
}

// A folder of the given kind: its XDG user dir, then its names.
bool findKind(const SpecialDir *entry, const std::string &documents, std::string &found)
{
    if (entry->xdg_key != nullptr) {
        // The user's own setting wins over the names, but only if that folder exists.
        std::string xdg = userDir(entry->xdg_key);
        if (!xdg.empty() && axIsDir(xdg.c_str())) {
            found = xdg;
            return true;
        }
    }
    return searchRoots(entry->names, documents, found);
}

std::string specialDir(int type)
{
    std::string documents = documentsDir();
    const SpecialDir *entry = findSpecialDir(type);
    // Type 0 and unknown types both give the documents folder.
    if (type == 0 || entry == nullptr) return documents;
    std::string found;
    if (findKind(entry, documents, found)) return found;
    if (entry->fallback_type == 0 && searchRoots(kDocumentNames, documents, found)) return found;
    // Type 11, for example, tries its own names, then type 10 with XDG_PICTURES_DIR and its names,
    // then settles for documents. The fallback of the fallback is not followed. A positive
    // fallback_type must name an entry of the table, as the pointer is not tested.
    if (entry->fallback_type > 0 && findKind(findSpecialDir(entry->fallback_type), documents, found)) {
        return found;
    }
    return documents;
}

void computeApplicationDir()
{
    int flag = 0;
    if (axCreateApplicationDir(cache.application, kFolderSize, &flag, axGetApplicationName(),
                               axGetCompanyName(), 1)) {
        cache.application_flag = flag;
    } else {
        // Left empty on failure, so the next axGetApplicationDir tries again.
        cache.application[0] = '\0';
    }
}

void computeApplicationTemp()
{
    std::string folder = join(join(cacheHome(), applicationName()), "tmp");
    if (axCreateDirRecursive(folder.c_str(), AX_PRIVATE_DIR_MODE)) {
        // Clean-up comes before the new folder is made, so this process never meets its own.
        removeDeadPrivateFolders(folder, "");
        if (makePrivateFolder(folder + "/")) return;
    }
    // The temp folder is shared with other programs, so here the application name goes into the
    // folder's name, both for making it and for finding old ones.
    const std::string shared_prefix = applicationName() + "-";
    removeDeadPrivateFolders(axGetTempDir(), shared_prefix);
    if (makePrivateFolder(join(axGetTempDir(), shared_prefix))) return;
    // Last resort is the temp folder itself. private_temp stays empty, so nothing is removed at
    // exit.
    store(cache.application_temp, kFolderSize, axGetTempDir());
}

// Starts a program without a shell; a detached waiter reaps it so that a
// viewer that stays open does not block the caller.
bool spawnDetached(const char *const argv[])
{
    pid_t pid;
    // Success means only that the program was started; its exit status is thrown away by the
    // waiter.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0) {
        return false;
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

const char *axGetDefaultDir(void)
{
    if (cache.program[0] == '\0') {
        std::string path = programPath();
        const char *base = axGetBaseName(path.c_str());
        // The base name points into path, so its offset is the length of the folder part:
        // "/opt/tool/bin/tool" has offset 14, which gives "/opt/tool/bin" once the slash is
        // dropped.
        std::string dir =
            base == nullptr ? std::string("/") : path.substr(0, static_cast<size_t>(base - path.c_str()));
        if (!store(cache.program, kFolderSize, withoutTrailingSeparator(dir)))
            store(cache.program, kFolderSize, "/");
        axDebug(80, "axGetDefaultDir", "ax_default_directory = %s\n", cache.program);
    }
    return cache.program;
}

const char *axGetApplicationLibDir(void) { return axGetDefaultDir(); }

const char *axGetHomeDir(void)
{
    if (cache.home[0] == '\0') {
        const char *env = getenv("HOME");
        // HOME counts only when it is absolute; otherwise the password database is asked, and
        // failing that the program's own folder is used.
        std::string home = env != nullptr && env[0] == '/' ? std::string(env) : passwordHome();
        if (home.empty() || !store(cache.home, kFolderSize, withoutTrailingSeparator(home))) {
            store(cache.home, kFolderSize, axGetDefaultDir());
        }
        axDebug(50, "axGetHomeDir", "ax_home_directory = %s\n", cache.home);
    }
    return cache.home;
}

char *xaxGetHomeDir(void) { return xaxStrClone(axGetHomeDir()); }

const char *axGetCurrentDir(void)
{
    // Read anew on each call into one shared buffer, so the text returned earlier changes with the
    // next call.
    if (getcwd(current_dir, sizeof(current_dir)) == nullptr) {
        store(current_dir, kFolderSize, "/");
    }
    return current_dir;
}

char *xaxGetCurrentDir(void) { return xaxStrClone(axGetCurrentDir()); }

const char *axGetTempDir(void)
{
    if (cache.temp[0] == '\0') {
        std::string temp = absoluteEnv("TMPDIR");
        // TMPDIR must be absolute, fully accessible and short enough; /tmp is taken without these
        // tests.
        if (temp.empty() || !isWritableDir(temp.c_str()) || !store(cache.temp, kFolderSize, temp)) {
            store(cache.temp, kFolderSize, "/tmp");
        }
    }
    return cache.temp;
}

char *xaxGetTempDir(void) { return xaxStrClone(axGetTempDir()); }

int axCreateApplicationDir(char *buf, int size, int *is_appdata, const char *application, const char *company,
                           int create)
{
    std::string fallback = axGetHomeDir();
    std::string name = application != nullptr && application[0] != '\0' ? application : programStem();
    std::string result = fallback;
    int flag = 0;
    if (!name.empty()) {
        std::string dir = configHome();
        if (company != nullptr && company[0] != '\0') {
            dir = join(dir, company);
            // Failing to make the company folder fails the whole call, whereas failing to make the
            // application folder below falls back to home with flag 0.
            if (create && !axCreateDirRecursive(dir.c_str(), AX_PRIVATE_DIR_MODE)) return 0;
        }
        dir = join(dir, name);
        // Without create the path is reported as the application folder even if it does not exist.
        if (!create || axCreateDirRecursive(dir.c_str(), AX_PRIVATE_DIR_MODE)) {
            result = dir;
            flag = 1;
        }
    }
    axDebug(80, "axCreateApplicationDir", "dir = %s\n", result.c_str());
    if (!store(buf, size, result)) return 0;
    if (is_appdata != nullptr) *is_appdata = flag;
    return 1;
}

const char *axGetApplicationDir(int *use_version)
{
    // use_version works both ways: 1 asks for the version folder, and 0 on return says that the
    // plain one was given. Only axSetupApplicationDir fills cache.version, so it has to run first.
    if (use_version != nullptr && *use_version == 1 && cache.version[0] != '\0') {
        return cache.version;
    }
    if (cache.application[0] == '\0') computeApplicationDir();
    if (use_version != nullptr) *use_version = 0;
    return cache.application[0] != '\0' ? cache.application : nullptr;
}

char *xaxGetApplicationDir(int *use_version)
{
    const char *dir = axGetApplicationDir(use_version);
    return dir != nullptr ? xaxStrClone(dir) : nullptr;
}

const char *axSetupApplicationDir(int *is_appdata, int *use_version)
{
    // Computed again even if cached, so a changed application or company name takes effect.
    computeApplicationDir();
    if (cache.application[0] == '\0') return nullptr;
    if (use_version != nullptr && *use_version == 1) {
        const char *version = axGetApplicationVersion();
        // Cleared before trying, so that a failure does not leave the folder of an earlier version
        // in the cache.
        cache.version[0] = '\0';
        *use_version = 0;
        // A version folder is made only inside the application's own folder, never directly in
        // home.
        if (cache.application_flag == 1 && version != nullptr && version[0] != '\0') {
            std::string dir = join(cache.application, version);
            if (store(cache.version, kFolderSize, dir)) {
                axCreateDir(cache.version, AX_PRIVATE_DIR_MODE);
                *use_version = axIsDir(cache.version);
            }
            if (!*use_version) cache.version[0] = '\0';
        }
    }
    if (is_appdata != nullptr) *is_appdata = cache.application_flag;
    return cache.application;
}

const char *axGetApplicationTempDir(void)
{
    if (cache.application_temp[0] == '\0') computeApplicationTemp();
    return cache.application_temp;
}

char *xaxGetApplicationTempDir(void) { return xaxStrClone(axGetApplicationTempDir()); }

int axSetApplicationTempDir(const char *path)
{
    if (path == nullptr || !isWritableDir(path)) return 0;
    // Replaces only what callers are given; a private folder made earlier is still tracked in
    // private_temp and handled at exit.
    return store(cache.application_temp, kFolderSize, path) ? 1 : 0;
}

char *xaxGetSpecialDir(int type) { return xaxStrClone(specialDir(type).c_str()); }

int axMakeTempDirName(char *buf, int size, const char *dir, const char *, const char *, int tmp, int create)
{
    if (dir == nullptr) return 0;
    std::string result = tmp == 1 ? join(dir, "tmp") : std::string(dir);
    if (!store(buf, size, result)) return 0;
    // Makes one level only, so dir itself must already exist when "tmp" is added to it.
    if (create && !axIsDir(buf) && !axCreateDir(buf, AX_PRIVATE_DIR_MODE)) return 0;
    return 1;
}

int axMakeSubDir(char *buf, int size, const char *dir, const char *name, int create)
{
    if (name == nullptr || name[0] == '\0' || dir == nullptr) return 0;
    if (!store(buf, size, join(dir, name))) return 0;
    if (create && !axIsDir(buf) && !axCreateDir(buf, AX_PRIVATE_DIR_MODE)) return 0;
    return 1;
}

int axSearchDirList(const char **names, char *dir, int size)
{
    if (names == nullptr || dir == nullptr) return 0;
    for (int i = 0; names[i] != nullptr; i++) {
        std::string candidate = join(dir, names[i]);
        // The first name that exists decides: if its path does not fit, the search ends with 0 and
        // dir unchanged.
        if (axIsDir(candidate.c_str())) return store(dir, size, candidate) ? 1 : 0;
    }
    return 0;
}

int axExecBrowser(const char *base, const char *relative)
{
    if (base == nullptr || base[0] == '\0') return 0;
    std::string target = base;
    if (relative != nullptr && relative[0] != '\0') {
        // Avoids a double slash: "/doc/" and "a.html" give "/doc/a.html".
        if (target.size() > 1 && target.back() == '/') target.pop_back();
        target += '/';
        target += relative;
    }
    // A target that starts like an option must not be read as one.
    if (target[0] == '-') target = "./" + target;
    axDebug(10, "axExecBrowser", "buf = %s\n", target.c_str());
    const char *argv[] = {"xdg-open", target.c_str(), nullptr};
    return spawnDetached(argv) ? 1 : 0;
}

void _axResetFolders(void)
{
    // Has to come before the memset, since it reads the folder's path from the cache. Taking the
    // callback off the list next keeps it from being registered twice when a new private folder is
    // made.
    removePrivateTemp(nullptr);
    axRemoveExitCallback(removePrivateTemp, nullptr);
    memset(&cache, 0, sizeof(cache));
}
