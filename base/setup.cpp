#include "base/setup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "base/debug.h"
#include "base/exit.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/replace_file.h"
#include "base/text_line.h"
#include "base/trail_scan.h"

namespace {

// Process-wide; set during start-up on the main thread, no lock.
char company[AX_APPLICATION_ID_SIZE];
char application[AX_APPLICATION_ID_SIZE];
char version[AX_APPLICATION_ID_SIZE];
char *setup_file_name = nullptr;
void *instance_handle = nullptr;

// A logical setup line: a 127-byte key and a value of up to 8191 bytes,
// each of which may take two bytes when escaped.
const int kSetupLineSize = 2 * (AX_LABEL_SIZE + AX_VALUE_SIZE);
// Written for an empty text; an empty value itself would be skipped.
const char kEmptyText[] = "\"\"";

// Setup lines whose value was too long for its row and was cut, so that the
// next write puts the user's line back instead of the cut value.
// The line is written only while the row still holds that kept value: a
// change the program made since wins. Main thread only, like the rest.
struct CutLine {
    const AxOptions *options;
    int row;
    char *line;
    char *kept;
    CutLine *next;
};
CutLine *cut_lines = nullptr;

bool hasText(const char *text) { return text != nullptr && text[0] != '\0'; }

std::string part(const char *text, int length)
{
    std::string result(text, static_cast<size_t>(length));
    if (result.size() >= AX_APPLICATION_ID_SIZE) result.resize(AX_APPLICATION_ID_SIZE - 1);
    return result;
}

void setPart(char *target, const std::string &text)
{
    axStrCopy(target, AX_APPLICATION_ID_SIZE, text.c_str());
}

// The setup file's own name when filename names a file of the same base
// name; filename otherwise.
std::string substituteSetupName(const char *filename)
{
    if (axIsSetupFileName(filename)) return setup_file_name;
    return filename;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A blank survives the reader only when escaped if it leads, ends or
// neighbours another blank; a tab always needs its escape.
bool blankNeedsEscape(const char *text, int i, int length)
{
    if (text[i] == '\t') return true;
    return i == 0 || i == length - 1 || isBlank(text[i - 1]) || isBlank(text[i + 1]);
}

std::string escapeValue(const char *text)
{
    if (!hasText(text)) return kEmptyText;
    int length = static_cast<int>(strlen(text));
    std::string result;
    AxTrailScan trail;
    for (int i = 0; i < length; i++) {
        char c = text[i];
        bool plain = !trail.next(c);
        if (plain && c == '\n') {
            result += "\\n";
            continue;
        }
        bool special = c == '\\' || c == '"' || c == '#' || c == '\'';
        if (plain && (special || (isBlank(c) && blankNeedsEscape(text, i, length)))) {
            result += '\\';
        }
        result += c;
    }
    return result;
}

std::string valueText(AxOption *row)
{
    int type = static_cast<int>(row->type);
    if (axEqOptionType(type, AX_TYPE_STRING)) {
        return escapeValue(*static_cast<char **>(row->value));
    }
    if (axEqOptionType(type, AX_TYPE_STRING_A)) {
        return escapeValue(static_cast<const char *>(row->value));
    }
    // A blank, '#' or backslash alone would be lost or join the next line.
    if (axEqOptionType(type, AX_TYPE_CHAR)) {
        char letter[2] = {*static_cast<const char *>(row->value), '\0'};
        return escapeValue(letter);
    }
    char text[AX_OPTION_TEXT_SIZE];
    if (!_axGetOptionSetupString(row, text, sizeof(text))) return "";
    return text;
}

// The raw text after the key, to tell the empty-text mark from an
// escaped pair of quotation marks.
bool isEmptyTextMark(const char *line)
{
    const char *p = line;
    while (isBlank(*p)) p++;
    while (*p != '\0' && !isBlank(*p)) p++;
    while (isBlank(*p)) p++;
    size_t length = strlen(p);
    while (length > 0 && isBlank(p[length - 1])) length--;
    return length == 2 && strncmp(p, kEmptyText, 2) == 0;
}

CutLine **findCut(const AxOptions *options, int row)
{
    CutLine **link = &cut_lines;
    while (*link != nullptr && ((*link)->options != options || (*link)->row != row)) {
        link = &(*link)->next;
    }
    return link;
}

void dropCut(CutLine **link)
{
    CutLine *entry = *link;
    *link = entry->next;
    axFree(entry->line);
    axFree(entry->kept);
    axFree(entry);
}

void forgetCut(const AxOptions *options, int row)
{
    CutLine **link = findCut(options, row);
    if (*link != nullptr) dropCut(link);
}

void keepCut(AxOptions *options, int row, const char *line)
{
    if (options->option[row].value == nullptr) return;
    forgetCut(options, row);
    auto *entry = static_cast<CutLine *>(xaxMalloc(sizeof(CutLine)));
    entry->options = options;
    entry->row = row;
    entry->line = xaxStrClone(line);
    entry->kept = xaxStrClone(valueText(&options->option[row]).c_str());
    entry->next = cut_lines;
    cut_lines = entry;
}

// The user's line to write for the row, or NULL.
const char *cutLineFor(const AxOptions *options, int row)
{
    CutLine *entry = *findCut(options, row);
    if (entry == nullptr) return nullptr;
    return valueText(&options->option[row]) == entry->kept ? entry->line : nullptr;
}

bool isCutForRow(const AxOption *row, const char *value)
{
    return axEqOptionType(static_cast<int>(row->type), AX_TYPE_STRING_A) &&
           strlen(value) >= static_cast<size_t>(AX_OPTION_TEXT_SIZE);
}

void applyLine(AxOptions *options, const char *line, const char *key, const char *value, bool empty_mark)
{
    for (int i = 0; i < options->num_option; i++) {
        AxOption *row = &options->option[i];
        char *row_key = xaxGetOptionLabel(row, 0);
        bool match = row_key != nullptr && strcmp(row_key, key) == 0;
        axFree(row_key);
        if (!match) continue;
        if (options->given != nullptr && options->given[i]) {
            axDebug(80, "axReadSetup", "%s: already updated\n", key);
        } else {
            bool cut = !empty_mark && isCutForRow(row, value);
            _axConvertSetupValue(row, empty_mark ? "" : value);
            if (cut) {
                keepCut(options, i, line);
            } else {
                forgetCut(options, i);
            }
        }
        return;
    }
}

bool readSetupStream(FILE *stream, AxOptions *options, const char *path)
{
    char *line = static_cast<char *>(xaxMalloc(kSetupLineSize));
    char *value = static_cast<char *>(xaxMalloc(AX_VALUE_SIZE));
    char key[AX_LABEL_SIZE];
    int was_cut = 0;
    while (_axFGetNLineChecked(line, kSetupLineSize, stream, &was_cut) >= 0) {
        if (was_cut) {
            axWarning("%s: line too long, ignored\n", path);
            continue;
        }
        if (axSGetNLabelValue(line, key, sizeof(key), value, AX_VALUE_SIZE) < 0) continue;
        bool empty_mark = isEmptyTextMark(line);
        if (value[0] == '\0' && !empty_mark) continue;
        applyLine(options, line, key, value, empty_mark);
    }
    axFree(line);
    axFree(value);
    return true;
}

std::string setupText(AxOptions *options)
{
    std::string text;
    for (int i = 0; i < options->num_option; i++) {
        AxOption *row = &options->option[i];
        char *key = xaxGetOptionLabel(row, 0);
        const char *cut = key != nullptr ? cutLineFor(options, i) : nullptr;
        if (cut != nullptr) {
            text += cut;
            text += '\n';
        } else if (key != nullptr && row->value != nullptr) {
            text += key;
            text += ' ';
            text += valueText(row);
            text += '\n';
        }
        axFree(key);
    }
    return text;
}

// The old file stays as it was unless the new one was written whole. A new
// setup file is private to its user.
bool replaceFile(const std::string &path, const std::string &text)
{
    int error = 0;
    if (axReplaceFileContents(path.c_str(), text.data(), text.size(), 0600, &error) == 1) return true;
    // Keep the cause: the user must learn why the settings were not saved.
    axMessage("Can't open setup file: %s (%s)\n", path.c_str(), strerror(error));
    return false;
}

void saveSetupAtExit() { axSaveSetup(); }

} // namespace

int axSetApplicationId(const char *id)
{
    if (id == nullptr) return 0;
    std::string text = part(id, static_cast<int>(strlen(id)));
    const char *copy = text.c_str();
    int first = _axFindFirstByte(copy, '/');
    int second = first < 0 ? -1 : _axFindFirstByte(copy + first + 1, '/');
    if (second >= 0) {
        second += first + 1;
        setPart(company, part(copy, first));
        setPart(application, part(copy + first + 1, second - first - 1));
        setPart(version, copy + second + 1);
    } else if (first >= 0) {
        setPart(application, part(copy, first));
        setPart(version, copy + first + 1);
    } else {
        setPart(application, text);
    }
    axDebug(50, "axSetApplicationId", "company = %s, application = %s, version = %s\n", company, application,
            version);
    return application[0] != '\0' ? 1 : 0;
}

const char *axGetCompanyName(void) { return company; }
const char *axGetApplicationName(void) { return application; }
const char *axGetApplicationVersion(void) { return version; }

int axSetSetup(const char *name)
{
    axFree(setup_file_name);
    setup_file_name = nullptr;
    if (!hasText(name)) return 0;
    const char *base = axGetBaseName(name);
    if (axIsAbsolutePath(name) || base == nullptr) {
        setup_file_name = xaxStrClone(name);
    } else {
        const char *dir = axGetApplicationDir(nullptr);
        if (dir == nullptr) return 0;
        setup_file_name = xaxStrConcat((std::string(dir) + "/").c_str(), base);
    }
    _axSetExitSetupWriter(saveSetupAtExit);
    return 1;
}

const char *axGetSetupFileName(void) { return setup_file_name; }

int _axReadSetupAt(const char *path, AxOptions *options)
{
    if (!hasText(path) || options == nullptr) return 0;
    char *exact = xaxGetExactName(path);
    FILE *stream = axIsFile(exact) ? axOpenFile(exact, "r") : nullptr;
    if (stream == nullptr) {
        axDebug(80, "axReadSetup", "can't open %s\n", exact);
        axFree(exact);
        return 0;
    }
    readSetupStream(stream, options, exact);
    axCloseFile(stream);
    axFree(exact);
    return 1;
}

int axReadSetup(const char *filename, AxOptions *options)
{
    if (!hasText(filename) || options == nullptr) return 0;
    return _axReadSetupAt(substituteSetupName(filename).c_str(), options);
}

int axWriteSetup(const char *filename, AxOptions *options)
{
    if (!hasText(filename) || options == nullptr) return 0;
    char *exact = xaxGetExactName(substituteSetupName(filename).c_str());
    bool ok = replaceFile(exact, setupText(options));
    axFree(exact);
    return ok ? 1 : 0;
}

int axSaveSetup(void)
{
    if (setup_file_name == nullptr || _axGetGlobalOptions() == nullptr) return 0;
    return axWriteSetup(setup_file_name, _axGetGlobalOptions());
}

int axIsSetupFileName(const char *path)
{
    if (setup_file_name == nullptr) return 0;
    const char *own = axGetBaseName(setup_file_name);
    const char *other = axGetBaseName(path);
    return own != nullptr && other != nullptr && strcmp(own, other) == 0 ? 1 : 0;
}

void _axForgetCutSetupLines(const AxOptions *options)
{
    CutLine **link = &cut_lines;
    while (*link != nullptr) {
        if ((*link)->options == options)
            dropCut(link);
        else
            link = &(*link)->next;
    }
}

void axSetInstanceHandle(void *handle) { instance_handle = handle; }
void *axGetInstanceHandle(void) { return instance_handle; }
