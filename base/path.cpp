/*
 * Takes apart, edits and resolves path strings and separator-joined path lists. The two byte
 * searches at the top underlie nearly all of it: axGetBaseName finds the last separator,
 * suffixIndex looks for a dot behind it, and the suffix functions cut or write at that offset.
 * Some functions edit the caller's buffer or return pointers into it, while the xax functions hand
 * back separate strings. Resolving a path is text work on the current or home folder; whether the
 * result exists is not checked.
 */
#include "base/path.h"

#include <cstring>
#include <string>

#include "base/folders.h"
#include "base/memory.h"
#include "base/trail_scan.h"

int _axFindLastByte(const char *text, char c)
{
    if (text == nullptr) return -1;
    int found = -1;
    AxTrailScan trail;
    for (int i = 0; text[i] != '\0'; i++) {
        // The scan must see each byte in order, so next() stands first in the condition. A byte
        // equal to c that is the trail of a multi-byte character is not a match.
        if (!trail.next(text[i]) && text[i] == c) found = i;
    }
    return found;
}

int _axFindFirstByte(const char *text, char c)
{
    if (text == nullptr) return -1;
    AxTrailScan trail;
    for (int i = 0; text[i] != '\0'; i++) {
        if (!trail.next(text[i]) && text[i] == c) return i;
    }
    return -1;
}

namespace {

char *cloneString(const std::string &text) { return xaxStrClone(text.c_str()); }

// Offset of the suffix's '.' inside path, or -1.
int suffixIndex(const char *path)
{
    // Searching only the base name keeps dots in folder names out: "a.b/c.txt" has its base at 4
    // and the dot at 1 within it, giving 5, while "a.b/c" gives -1.
    const char *base = axGetBaseName(path);
    if (base == nullptr) return -1;
    int dot = _axFindLastByte(base, '.');
    return dot < 0 ? -1 : static_cast<int>(base - path) + dot;
}

std::string joinPath(const std::string &dir, const std::string &name)
{
    if (!dir.empty() && dir.back() == AX_DIR_SEPARATOR) return dir + name;
    return dir + AX_DIR_SEPARATOR + name;
}

// The folder part of path: cut at the last '/', the root kept as "/".
std::string parentOf(const std::string &path)
{
    // A path without a separator comes back whole, and a trailing separator is all that is cut
    // from "/a/b/", leaving "/a/b".
    int cut = _axFindLastByte(path.c_str(), AX_DIR_SEPARATOR);
    if (cut < 0) return path;
    if (cut == 0) return "/";
    return path.substr(0, static_cast<size_t>(cut));
}

} // namespace

char *axGetBaseName(char *path) { return const_cast<char *>(axGetBaseName(static_cast<const char *>(path))); }

// The result points into path, so it lives only as long as that buffer. Null, empty and
// separator-ended paths all give null.
const char *axGetBaseName(const char *path)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    int cut = _axFindLastByte(path, AX_DIR_SEPARATOR);
    if (cut < 0) return path;
    if (path[cut + 1] == '\0') return nullptr;
    return path + cut + 1;
}

char *xaxGetBaseName(const char *path)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    // Unlike axGetBaseName, a path that ends in a separator gives an empty string here; null is
    // left for a null or empty path.
    const char *base = axGetBaseName(path);
    return xaxStrClone(base != nullptr ? base : "");
}

char *axGetSuffix(char *path)
{
    int dot = suffixIndex(path);
    return dot < 0 ? nullptr : path + dot;
}

const char *axGetSuffix(const char *path)
{
    int dot = suffixIndex(path);
    return dot < 0 ? nullptr : path + dot;
}

char *axStripBaseName(char *path)
{
    if (path == nullptr || path[0] == '\0') return nullptr;
    int cut = _axFindLastByte(path, AX_DIR_SEPARATOR);
    if (cut < 0) return nullptr;
    // A cut at 0 keeps the root's own separator: "/usr" becomes "/", while "/a/b" becomes "/a".
    path[cut == 0 ? 1 : cut] = '\0';
    return path;
}

// suffix_out, when given, must hold AX_PATH_SIZE bytes, as no size is passed in.
int axRemoveSuffix(char *path, char *suffix_out) { return axRemoveSuffixN(path, suffix_out, AX_PATH_SIZE); }

int axRemoveSuffixN(char *path, char *suffix_out, int size)
{
    if (path == nullptr) return 0;
    int dot = suffixIndex(path);
    // The suffix is copied out before the cut below, which overwrites its dot. Without a suffix
    // the output is empty and the call still returns 1.
    if (suffix_out != nullptr) axStrCopy(suffix_out, size, dot < 0 ? "" : path + dot);
    if (dot >= 0) path[dot] = '\0';
    return 1;
}

int axReplaceSuffix(char *path, const char *suffix) { return axReplaceSuffixN(path, AX_PATH_SIZE, suffix); }

// A result that does not fit leaves the path as it was: a cut name would
// point at another file.
int axReplaceSuffixN(char *path, int size, const char *suffix)
{
    if (path == nullptr || path[0] == '\0') return 0;
    if (suffix == nullptr || suffix[0] == '\0') return axRemoveSuffixN(path, nullptr, 0);
    size_t length = strlen(suffix);
    // A suffix ending in '*' names no particular one, so the path stays as it is and the call
    // succeeds. This test comes before the next, which turns a pattern such as "*.png" into
    // ".png".
    if (suffix[length - 1] == '*') return 1;
    if (suffix[0] == '*') suffix++;
    int dot = suffixIndex(path);
    size_t stem = dot < 0 ? strlen(path) : static_cast<size_t>(dot);
    // The 1 is for the terminator: "a.txt" with ".png" has a stem of 1 and needs 6 bytes. The
    // suffix brings its own dot, as none is added.
    if (size <= 0 || stem + strlen(suffix) + 1 > static_cast<size_t>(size)) return 0;
    memcpy(path + stem, suffix, strlen(suffix) + 1);
    return 1;
}

int axEqSuffix(const char *path1, const char *path2)
{
    const char *first = axGetSuffix(path1);
    const char *second = axGetSuffix(path2);
    // Two names without a suffix do not count as equal.
    if (first == nullptr || second == nullptr) return 0;
    return axStrCaseCmp(first + 1, second + 1) == 0 ? 1 : 0;
}

int axAppendDirSeparator(char *path)
{
    if (path == nullptr) return 0;
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == AX_DIR_SEPARATOR &&
        !_axIsTrailByteAt(path, static_cast<int>(length) - 1)) {
        return 1;
    }
    // The buffer needs room for one byte more than the path takes now. An empty path becomes "/".
    path[length] = AX_DIR_SEPARATOR;
    path[length + 1] = '\0';
    return 1;
}

int axRemoveDirSeparator(char *path)
{
    if (path == nullptr) return 0;
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == AX_DIR_SEPARATOR &&
        !_axIsTrailByteAt(path, static_cast<int>(length) - 1)) {
        // At most one separator goes, so "a//" becomes "a/".
        path[length - 1] = '\0';
    }
    return 1;
}

int axIsAbsolutePath(const char *path) { return path != nullptr && path[0] == AX_DIR_SEPARATOR ? 1 : 0; }

char *xaxGetExactName(const char *path)
{
    std::string current = axGetCurrentDir();
    if (path == nullptr || path[0] == '\0' || strcmp(path, ".") == 0) return cloneString(current);
    if (path[0] == '~') {
        if (path[1] == '\0') return cloneString(axGetHomeDir());
        if (path[1] == AX_DIR_SEPARATOR) return cloneString(joinPath(axGetHomeDir(), path + 2));
        // For "~x/y.txt" only the base name is kept and placed in the current folder.
        const char *base = axGetBaseName(path + 1);
        return cloneString(joinPath(current, base != nullptr ? base : ""));
    }
    if (strcmp(path, "..") == 0) return cloneString(parentOf(current));
    // Only the first "../" is resolved; from "/a/c", "../../b" gives "/a/../b".
    if (strncmp(path, "../", 3) == 0) return cloneString(joinPath(parentOf(current), path + 3));
    if (strncmp(path, "./", 2) == 0) {
        return cloneString(path[2] == '\0' ? current : joinPath(current, path + 2));
    }
    if (axIsAbsolutePath(path)) return xaxStrClone(path);
    return cloneString(joinPath(current, path));
}

char *xaxGetDirName(const char *path)
{
    // Resolving first means a bare name yields the current folder, and "." yields that folder's
    // parent. The clone is released once parentOf has made its own copy.
    char *exact = xaxGetExactName(path);
    if (exact == nullptr) return xaxStrClone("/");
    std::string dir = parentOf(exact);
    axFree(exact);
    if (_axFindFirstByte(dir.c_str(), AX_DIR_SEPARATOR) < 0) return xaxStrClone("/");
    return cloneString(dir);
}

char *xaxPrependPathList(const char *entry, const char *list)
{
    std::string head = entry != nullptr ? entry : "";
    if (list == nullptr || list[0] == '\0') return cloneString(head);
    // A separator already at the joint is reused, so none is doubled. A null entry counts as
    // empty.
    if (list[0] == AX_PATH_LIST_SEPARATOR) return cloneString(head + list);
    return cloneString(head + AX_PATH_LIST_SEPARATOR + list);
}

char *xaxAppendPathList(const char *entry, const char *list)
{
    std::string tail = entry != nullptr ? entry : "";
    if (list == nullptr || list[0] == '\0') return cloneString(tail);
    std::string result = list;
    if (result.back() != AX_PATH_LIST_SEPARATOR) result += AX_PATH_LIST_SEPARATOR;
    return cloneString(result + tail);
}

char *xaxGetPathListItem(const char *list, int n)
{
    if (list == nullptr || list[0] == '\0' || n < 0) return nullptr;
    const char *start = list;
    // Each round steps past one separator, so n counts from 0, and running out of separators means
    // there is no such item. Every search restarts just behind a real separator, which is a
    // character boundary, so a fresh trail scan is right.
    for (int i = 0; i < n; i++) {
        int next = _axFindFirstByte(start, AX_PATH_LIST_SEPARATOR);
        if (next < 0) return nullptr;
        start += next + 1;
    }
    int end = _axFindFirstByte(start, AX_PATH_LIST_SEPARATOR);
    std::string item = end < 0 ? std::string(start) : std::string(start, static_cast<size_t>(end));
    // The item is returned resolved, so an empty one, as between two adjacent separators, gives
    // the current folder.
    return xaxGetExactName(item.c_str());
}
