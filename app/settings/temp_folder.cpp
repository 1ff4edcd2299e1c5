#include "app/settings/temp_folder.h"

#include "app/settings/engine_settings.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "base/path.h"

namespace {

// A usable folder for path: the path made absolute when it is a folder or
// can be made one.
std::string usableFolder(const char *path)
{
    if (path == nullptr || path[0] == '\0') return std::string();
    char *exact = xaxGetExactName(path);
    if (exact == nullptr) return std::string();
    std::string folder(exact);
    axFree(exact);
    if (!axIsDir(folder.c_str()) && !axCreateDir(folder.c_str(), AX_PRIVATE_DIR_MODE)) return std::string();
    return folder;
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
    std::string folder = usableFolder(path);
    if (!ovWithSeparator(&folder)) {
        folder = ovApplicationTempFolder();
        if (!ovWithSeparator(&folder)) return 0;
    }
    axStrCopy(state->temp_dir, OV_TEMP_NAME_SIZE, folder.c_str());
    axDebug(10, "ovSetTempDir", "temp_dir = %s\n", state->temp_dir);
    return 1;
}
