#include "app/settings/temp_folder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings/engine_settings.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "base/path.h"

namespace {

// Makes folder and the folders above it that are missing, each private.
// 0, or the errno of the first that cannot be made: something that is no
// folder in the way is "not a directory".
int makeFolderWithParents(const std::string &folder)
{
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (part.back() != '/' && mkdir(part.c_str(), AX_PRIVATE_DIR_MODE) != 0) {
            if (errno != EEXIST) return errno;
            if (!axIsDir(part.c_str())) return ENOTDIR;
        }
        if (end == std::string::npos) return 0;
    }
}

// The folder that path names, made absolute and made when missing; the
// empty text with *error set when it cannot be made or written, or its
// temporary names would not fit.
std::string usableFolder(const char *path, std::string *folder, int *error)
{
    *error = 0;
    char *exact = xaxGetExactName(path);
    if (exact == nullptr) {
        *error = ENOMEM;
        return std::string();
    }
    *folder = exact;
    axFree(exact);
    std::string with_separator = *folder;
    if (!ovWithSeparator(&with_separator)) {
        *error = ENAMETOOLONG;
    } else if ((*error = makeFolderWithParents(*folder)) == 0 && access(folder->c_str(), W_OK | X_OK) != 0) {
        *error = errno;
    }
    return *error == 0 ? with_separator : std::string();
}

} // namespace

bool ovWithSeparator(std::string *folder)
{
    if (folder->empty()) return false;
    if (folder->back() != '/') folder->push_back('/');
    return folder->size() < OV_TEMP_NAME_SIZE;
}

std::string ovApplicationTempFolder()
{
    const char *folder = axGetApplicationTempDir();
    return folder != nullptr ? std::string(folder) : std::string();
}

int ovSetTempDir(OvWaveStateRec *state, const char *path)
{
    if (state == nullptr) return 0;
    std::string folder;
    std::string asked;
    int error = 0;
    if (path != nullptr && path[0] != '\0') folder = usableFolder(path, &asked, &error);
    if (folder.empty()) {
        folder = ovApplicationTempFolder();
        if (!ovWithSeparator(&folder)) folder.clear();
    }
    if (error != 0) {
        axWarning("Can't use the temporary folder %s: %s; temporary files go to %s\n", asked.c_str(),
                  strerror(error), folder.empty() ? "no folder" : folder.c_str());
    }
    if (folder.empty()) return 0;
    axStrCopy(state->temp_dir, OV_TEMP_NAME_SIZE, folder.c_str());
    axDebug(10, "ovSetTempDir", "temp_dir = %s\n", state->temp_dir);
    return 1;
}
