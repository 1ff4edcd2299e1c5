// Save by label: the pieces of a document, their names, the checks of the
// user's name formats and the writing of the pieces.
//
// The user's formats are never handed to printf: each conversion is parsed
// here and the serial number printed by our own small formatter, so that
// a format cannot read arguments that do not exist and a huge width
// cannot overflow anything. Names are UTF-8; the only bytes changed or
// cut are ASCII ones, and a name is shortened only at a character's start.

#include "app/window/commands/save_by_label.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_progress.h"
#include "app/wave/safe_save.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/extraction.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"

namespace {

// The longest width a serial-number conversion may ask for: wider could
// never fit a file name.
constexpr int kMaxWidth = OV_SBL_FILE_NAME_SIZE - 1;
constexpr size_t kMaxName = OV_SBL_FILE_NAME_SIZE - 1;

OvConfigRec *configOf(OvWindowRec *window)
{
    return window != nullptr && window->config != nullptr ? window->config : &ovConfig;
}

bool isSet(const char *text) { return text != nullptr && text[0] != '\0'; }

// --- Serial-number conversions ---

// One '%' conversion of a user's format: flags, width and the letter.
struct Conversion {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    char letter = 0;
};

enum class Spec { kPercent, kFile, kString, kData, kSerial, kInvalid };

bool isSerialLetter(char c) { return c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x'; }

// Parses the conversion that starts after the '%' at text[*pos]; *pos ends
// after it. A width beyond kMaxWidth, precisions, length modifiers and
// every other letter are invalid.
Spec parseSpec(std::string_view text, size_t *pos, Conversion *conv)
{
    size_t i = *pos;
    Conversion c;
    if (i < text.size()) {
        switch (text[i]) {
        case '%': *pos = i + 1; return Spec::kPercent;
        case 'F': *pos = i + 1; return Spec::kFile;
        case 'L': *pos = i + 1; return Spec::kString;
        case 'D': *pos = i + 1; return Spec::kData;
        default: break;
        }
    }
    for (; i < text.size(); i++) {
        const char f = text[i];
        if (f == '-')
            c.left = true;
        else if (f == '+')
            c.plus = true;
        else if (f == ' ')
            c.space = true;
        else if (f == '#')
            c.alternate = true;
        else if (f == '0')
            c.zero = true;
        else
            break;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        c.width = c.width * 10 + (text[i] - '0');
        if (c.width > kMaxWidth) {
            *pos = i + 1;
            return Spec::kInvalid;
        }
    }
    if (i >= text.size() || !isSerialLetter(text[i])) {
        *pos = i < text.size() ? i + 1 : i;
        return Spec::kInvalid;
    }
    c.letter = text[i];
    *pos = i + 1;
    if (conv != nullptr) *conv = c;
    return Spec::kSerial;
}

// value printed as printf prints it with the conversion (value >= 0).
std::string printSerial(const Conversion &c, uint64_t value)
{
    const unsigned base = c.letter == 'o' ? 8 : c.letter == 'x' ? 16 : 10;
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[value % base]);
        value /= base;
    } while (value != 0);
    std::string prefix;
    const bool is_signed = c.letter == 'd' || c.letter == 'i';
    if (is_signed && c.plus)
        prefix = "+";
    else if (is_signed && c.space)
        prefix = " ";
    if (c.alternate && c.letter == 'o' && digits[0] != '0') digits.insert(digits.begin(), '0');
    if (c.alternate && c.letter == 'x' && digits != "0") prefix += "0x";
    const size_t used = prefix.size() + digits.size();
    const size_t width = static_cast<size_t>(c.width);
    if (used >= width) return prefix + digits;
    const size_t pad = width - used;
    if (c.left) return prefix + digits + std::string(pad, ' ');
    if (c.zero) return prefix + std::string(pad, '0') + digits;
    return std::string(pad, ' ') + prefix + digits;
}

// What a format holds.
struct FormatCount {
    int file = 0, label = 0, serial = 0, invalid = 0, short_serial = 0;
};

FormatCount countFormat(std::string_view text)
{
    FormatCount n;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            i++;
            continue;
        }
        i++;
        Conversion c;
        switch (parseSpec(text, &i, &c)) {
        case Spec::kPercent: break;
        case Spec::kFile: n.file++; break;
        case Spec::kString:
        case Spec::kData: n.label++; break;
        case Spec::kSerial:
            n.serial++;
            // A conversion that cannot tell 300 pieces apart is no serial.
            if (printSerial(c, 300).size() < 3) n.short_serial++;
            break;
        case Spec::kInvalid: n.invalid++; break;
        }
    }
    return n;
}

// The repetition suffix printed with n; false for a bad format.
bool printSuffixFormat(const char *format, int n, std::string *out)
{
    if (!ovCheckSaveByLabelNamingRepetitionSuffixFormatText(format)) return false;
    std::string_view text(format);
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out->push_back(text[i++]);
            continue;
        }
        i++;
        Conversion c;
        const Spec spec = parseSpec(text, &i, &c);
        if (spec == Spec::kPercent)
            out->push_back('%');
        else if (spec == Spec::kSerial)
            *out += printSerial(c, static_cast<uint64_t>(n));
        else
            return false;
    }
    return true;
}

// --- Name parts ---

// The document's name without folder and extension, and its extension
// with the dot.
struct DocName {
    std::string name;
    std::string extension;
};

DocName docNameOf(OvWindowRec *window)
{
    char name[OV_AUTOSAVE_NAME_SIZE] = "";
    char extension[OV_AUTOSAVE_NAME_SIZE] = "";
    DocName out;
    if (ovGetAutosaveBaseName(window, nullptr, 1, name, extension)) {
        out.name = name;
        out.extension = extension;
    }
    return out;
}

std::string autosaveId(OvWindowRec *window, int n)
{
    char id[OV_AUTOSAVE_ID_SIZE] = "";
    if (!ovGetAutosaveIdString(window, n, id)) return std::string();
    return id;
}

// Where a UTF-8 text may be cut at or before size bytes: never inside a
// character.
size_t utf8Cut(std::string_view text, size_t size)
{
    if (size >= text.size()) return text.size();
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) size--;
    return size;
}

// The label part of a piece: the label's string or data; with
// data_as_filename only its base name without extension (both '\' and
// '/' end a folder there, so names from other systems work); then every
// '\' and '/' becomes a blank or '_'. Multi-byte characters are copied
// untouched: their bytes are never ASCII.
std::string labelPart(OvWindowRec *window, const OvLabelRec &label, bool by_data)
{
    const OvConfigRec *config = configOf(window);
    std::string text = by_data ? label.data : label.string;
    if (config->sbl_data_as_filename) {
        const size_t slash = text.find_last_of("/\\");
        if (slash != std::string::npos) text.erase(0, slash + 1);
        const size_t dot = text.find_last_of('.');
        if (dot != std::string::npos && dot > 0) text.erase(dot);
    }
    const char blank = config->sbl_illegal_char_to_space ? ' ' : '_';
    for (char &c : text)
        if (c == '/' || c == '\\') c = blank;
    return text;
}

bool byData(int rule) { return rule == OV_SBL_RULE_DATA || rule == OV_SBL_RULE_ORIG_AND_DATA; }

// The save folder with its separator. Without one the pieces go beside
// the document, never into the current folder.
std::string folderPrefix(OvWindowRec *window, const char *save_dir)
{
    std::string dir;
    if (isSet(save_dir)) {
        dir = save_dir;
    } else if (const std::string source = ovCopyOrigFileName(window != nullptr ? window->wave : nullptr);
               !source.empty()) {
        char *parent = xaxGetDirName(source.c_str());
        if (parent != nullptr) dir = parent;
        axFree(parent);
    }
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// The suffix of repetition number n: nothing for 0, else the user's
// suffix format, or the prefix and the autosave ID without one.
bool repetitionSuffix(OvWindowRec *window, const char *suffix_format, int n, std::string *out)
{
    out->clear();
    if (n <= 0) return true;
    if (isSet(suffix_format)) return printSuffixFormat(suffix_format, n, out);
    *out = configOf(window)->autosave_id_prefix;
    *out += autosaveId(window, n);
    return true;
}

// folder + stem + tail, the stem shortened at a character start so that
// the whole fits the name buffer; false when even an empty stem does not.
bool joinName(const std::string &folder, const std::string &stem, const std::string &tail, char *out)
{
    if (folder.size() + tail.size() > kMaxName) return false;
    const size_t room = kMaxName - folder.size() - tail.size();
    const std::string name = folder + stem.substr(0, utf8Cut(stem, room)) + tail;
    axStrCopy(out, OV_SBL_FILE_NAME_SIZE, name.c_str());
    return true;
}

void copyLabelPart(char *label_part, const std::string &part)
{
    if (label_part != nullptr) {
        const size_t n = utf8Cut(part, kMaxName);
        axStrCopy(label_part, OV_SBL_FILE_NAME_SIZE, part.substr(0, n).c_str());
    }
}

// The names built so far in this run and the source's own file: a new
// name must be none of them.
bool nameTaken(OvWindowRec *window, const OvSaveByLabelFileInfo *infos, int count, const char *name)
{
    for (int i = 0; i < count; i++)
        if (strcmp(infos[i].filename, name) == 0) return true;
    const std::string source = ovCopyOrigFileName(window != nullptr ? window->wave : nullptr);
    return !source.empty() && (source == name || ovIsSameFile(source.c_str(), name));
}

int buildName(OvWindowRec *window, int rule, const char *custom_format, const char *suffix_format,
              const char *save_dir, OvSaveByLabelFileInfo *info, int index, char *label_part)
{
    if (rule == OV_SBL_RULE_CUSTOM)
        return ovUpdateSaveByLabelFileNameCustom(window, custom_format, suffix_format, save_dir, info, index,
                                                 label_part);
    return ovUpdateSaveByLabelFileName(window, rule, suffix_format, save_dir, info, index, label_part);
}

// Moves a taken name on: the next repetition numbers first; when the
// number no longer changes the name (a serial conversion, or the
// edge-point IDs), a "-k" before the extension. At most count + 1 names
// are taken, so a free one comes within a few tries.
int moveOn(OvWindowRec *window, int rule, const char *custom_format, const char *suffix_format,
           const char *save_dir, OvSaveByLabelFileInfo *infos, int i, char *label_part)
{
    OvSaveByLabelFileInfo *info = &infos[i];
    const int32_t repetition = info->repetition_index;
    const std::string extension = docNameOf(window).extension;
    std::vector<std::string> tried = {info->filename};
    bool found = false;
    for (int k = 1; k <= 2 * (i + 2) && !found; k++) {
        info->repetition_index = repetition + k;
        const int built =
            buildName(window, rule, custom_format, suffix_format, save_dir, info, i, label_part);
        info->repetition_index = repetition;
        if (!built) return 0;
        std::string name = info->filename;
        if (std::find(tried.begin(), tried.end(), name) != tried.end()) {
            const size_t slash = name.find_last_of('/') + 1;
            const size_t stem = name.size() - extension.size();
            const std::string tail = "-" + std::to_string(k) + extension;
            if (stem < slash ||
                !joinName(name.substr(0, slash), name.substr(slash, stem - slash), tail, info->filename))
                return 0;
        }
        tried.push_back(info->filename);
        found = !nameTaken(window, infos, i, info->filename);
    }
    return found ? 1 : 0;
}

void showError(AxComponent *parent, const char *key)
{
    axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s", axGetString(key));
}

// Shows a written piece in a window of its own, or frees it.
void placePiece(OvWindowRec *window, OvWaveRec *piece, int create_window)
{
    if (create_window == 1) {
        OvWindowRec *shown = ovCreateWaveWindow(piece, configOf(window), window->data_type, -1.0, -1.0);
        if (shown != nullptr) {
            ovSetWindowTitle(shown);
            return;
        }
    }
    ovFreeWaveHistory(piece);
}

} // namespace

// --- Pieces ---

void ovUpdateSaveByLabelRepetitionIndex(OvSaveByLabelFileInfo *infos, int i, int by_data)
{
    if (infos == nullptr || i < 0) return;
    const char *text = by_data ? infos[i].label.data : infos[i].label.string;
    infos[i].repetition_index = 0;
    for (int j = i - 1; j >= 0; j--) {
        const char *other = by_data ? infos[j].label.data : infos[j].label.string;
        if (strcmp(text, other) == 0) {
            infos[i].repetition_index = infos[j].repetition_index + 1;
            return;
        }
    }
}

namespace {

OvSaveByLabelFileInfo pieceOf(const OvLabelRec &label, int64_t start, int64_t end)
{
    OvSaveByLabelFileInfo info{};
    info.label = label;
    info.start = start;
    info.length = end - start + 1;
    return info;
}

// The pieces in one block that also holds copies of their labels' texts,
// so that the array (freed with axFree) outlives changes of the store.
OvSaveByLabelFileInfo *xnewInfoBlock(const std::vector<OvSaveByLabelFileInfo> &pieces)
{
    const size_t head = sizeof(OvSaveByLabelFileInfo) * pieces.size();
    size_t size = head;
    for (const OvSaveByLabelFileInfo &piece : pieces)
        size += strlen(piece.label.data) + strlen(piece.label.string) + 2;
    auto *infos = static_cast<OvSaveByLabelFileInfo *>(xaxMalloc(static_cast<int>(size)));
    if (infos == nullptr) return nullptr;
    char *texts = reinterpret_cast<char *>(infos) + head;
    for (size_t i = 0; i < pieces.size(); i++) {
        infos[i] = pieces[i];
        for (const char **text : {&infos[i].label.data, &infos[i].label.string}) {
            const size_t length = strlen(*text) + 1;
            memcpy(texts, *text, length);
            *text = texts;
            texts += length;
        }
    }
    return infos;
}

} // namespace

OvSaveByLabelFileInfo *ovGetSaveByLabelFileInfo(OvWindowRec *window, int kind, int rule, int *count)
{
    if (count != nullptr) *count = 0;
    if (ovIsWindowWaveNone(window)) return nullptr;
    OvWaveRec *wave = window->wave;
    OvLabelsRec *labels = ovGetLabels(wave);
    const int wanted = kind == OV_SBL_KIND_REGION ? ovGetNumRegionLabel(wave) : ovGetNumNormalLabel(wave);
    if (labels == nullptr || wanted <= 0) return nullptr;
    ovSortLabel(labels, &window->active_label);
    const int64_t last = ovGetTotalLength(wave) - 1;
    std::vector<OvSaveByLabelFileInfo> pieces;
    int previous = -1; // the normal label that starts the next piece
    for (int slot = 0; slot < labels->num_buffer && static_cast<int>(pieces.size()) < wanted; slot++) {
        const OvLabelRec &label = labels->label[slot];
        if (label.time < 0.0) continue;
        const bool region = label.end_time >= 0.0;
        if (kind == OV_SBL_KIND_REGION && region) {
            pieces.push_back(
                pieceOf(label, ovDimToSamp(window, label.time), ovDimToSamp(window, label.end_time)));
        } else if (kind == OV_SBL_KIND_NORMAL && !region) {
            if (previous >= 0) {
                const OvLabelRec &start = labels->label[previous];
                pieces.push_back(
                    pieceOf(start, ovDimToSamp(window, start.time), ovDimToSamp(window, label.time)));
            }
            previous = slot;
        }
    }
    // The last normal label's piece runs to the end of the document.
    if (kind == OV_SBL_KIND_NORMAL && previous >= 0 && static_cast<int>(pieces.size()) < wanted) {
        const OvLabelRec &start = labels->label[previous];
        pieces.push_back(pieceOf(start, ovDimToSamp(window, start.time), last));
    }
    OvSaveByLabelFileInfo *infos = xnewInfoBlock(pieces);
    if (infos == nullptr) return nullptr;
    const int n = static_cast<int>(pieces.size());
    for (int i = 0; i < n; i++) ovUpdateSaveByLabelRepetitionIndex(infos, i, byData(rule) ? 1 : 0);
    if (count != nullptr) *count = n;
    return infos;
}

// --- Names ---

int ovUpdateSaveByLabelFileName(OvWindowRec *window, int rule, const char *suffix_format,
                                const char *save_dir, OvSaveByLabelFileInfo *info, int index,
                                char *label_part)
{
    if (info == nullptr || rule < 0 || rule > OV_SBL_RULE_AUTOSAVE) return 0;
    const OvConfigRec *config = configOf(window);
    const DocName doc = docNameOf(window);
    const std::string folder = folderPrefix(window, save_dir);
    const std::string part =
        rule == OV_SBL_RULE_AUTOSAVE ? std::string() : labelPart(window, info->label, byData(rule));
    std::string stem;
    int n = 0;
    if (rule == OV_SBL_RULE_AUTOSAVE) {
        stem = doc.name;
        n = index + 1;
    } else {
        if (rule == OV_SBL_RULE_ORIG_AND_LABEL || rule == OV_SBL_RULE_ORIG_AND_DATA)
            stem = doc.name + config->autosave_id_prefix + part;
        else
            stem = part.empty() ? doc.name : part;
        n = config->sbl_index_from_1st == 0 && !part.empty() ? info->repetition_index
                                                             : info->repetition_index + 1;
    }
    std::string suffix;
    if (!repetitionSuffix(window, suffix_format, n, &suffix)) return 0;
    copyLabelPart(label_part, part);
    return joinName(folder, stem, suffix + doc.extension, info->filename) ? 1 : 0;
}

int ovUpdateSaveByLabelFileNameCustom(OvWindowRec *window, const char *format, const char *suffix_format,
                                      const char *save_dir, OvSaveByLabelFileInfo *info, int index,
                                      char *label_part)
{
    if (info == nullptr || !ovCheckSaveByLabelNamingCustomFormatText(format)) return 0;
    const OvConfigRec *config = configOf(window);
    const DocName doc = docNameOf(window);
    const std::string_view text(format);
    std::string stem;
    std::string part;
    bool serial = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            stem.push_back(text[i++]);
            continue;
        }
        i++;
        Conversion c;
        switch (parseSpec(text, &i, &c)) {
        case Spec::kPercent: stem.push_back('%'); break;
        case Spec::kFile: stem += doc.name; break;
        case Spec::kString:
        case Spec::kData:
            part = labelPart(window, info->label, text[i - 1] == 'D');
            stem += part;
            break;
        case Spec::kSerial:
            stem += printSerial(c, static_cast<uint64_t>(index) + 1);
            serial = true;
            break;
        case Spec::kInvalid: return 0;
        }
    }
    std::string suffix;
    if (!serial) {
        const int n = config->sbl_index_from_1st == 0 && !part.empty() ? info->repetition_index
                                                                       : info->repetition_index + 1;
        if (!repetitionSuffix(window, suffix_format, n, &suffix)) return 0;
    }
    copyLabelPart(label_part, part);
    return joinName(folderPrefix(window, save_dir), stem, suffix + doc.extension, info->filename) ? 1 : 0;
}

int ovUpdateSaveByLabelFileNames(OvWindowRec *window, int rule, const char *custom_format,
                                 const char *suffix_format, const char *save_dir,
                                 OvSaveByLabelFileInfo *infos, int count, int *empty_count)
{
    if (empty_count != nullptr) *empty_count = 0;
    if (infos == nullptr || count <= 0) return 0;
    for (int i = 0; i < count; i++) infos[i].filename[0] = '\0';
    int empty = 0;
    for (int i = 0; i < count; i++) {
        char part[OV_SBL_FILE_NAME_SIZE] = "";
        if (!buildName(window, rule, custom_format, suffix_format, save_dir, &infos[i], i, part)) return 0;
        if (part[0] == '\0') empty++;
        if (nameTaken(window, infos, i, infos[i].filename) &&
            !moveOn(window, rule, custom_format, suffix_format, save_dir, infos, i, part))
            return 0;
    }
    if (empty_count != nullptr) *empty_count = empty;
    return 1;
}

int ovCheckSaveByLabelNamingCustomFormatText(const char *text)
{
    if (!isSet(text)) return 0;
    const FormatCount n = countFormat(text);
    if (n.invalid > 0 || n.short_serial > 0 || n.file > 1 || n.serial > 1 || n.label > 1) return 0;
    return n.serial == 1 || n.label == 1 ? 1 : 0;
}

int ovCheckSaveByLabelNamingRepetitionSuffixFormatText(const char *text)
{
    if (!isSet(text)) return 0;
    const FormatCount n = countFormat(text);
    return n.invalid == 0 && n.short_serial == 0 && n.file == 0 && n.label == 0 && n.serial == 1 ? 1 : 0;
}

// --- Writing ---

int ovSaveByLabel(OvWindowRec *window, OvSaveByLabelFileInfo *infos, int count, int no_overwrite_prompt,
                  int create_window)
{
    if (ovIsWindowWaveNone(window)) return 0;
    AxComponent *parent = window->frame;
    const std::string source = ovCopyOrigFileName(window->wave);
    if (source.empty()) {
        showError(parent, "OV_SAVE_FIRST_ERROR_MESSAGE");
        return 0;
    }
    if (infos == nullptr || count <= 0) {
        showError(parent, "OV_NO_LABEL_ERROR_MESSAGE");
        return 0;
    }
    int result = 1;
    window->sbl_flag = 1;
    for (int i = 0; i < count; i++) {
        const char *name = infos[i].filename;
        if (name[0] == '\0') continue;
        // The document's own file is never replaced, whatever the setting.
        if (source == name || ovIsSameFile(name, source.c_str())) continue;
        if (axExist(name) && no_overwrite_prompt != 1 && !axOverwritePrompt(parent, name)) continue;
        OvWaveRec *piece =
            ovExtractWaveFile(window->wave, infos[i].start, infos[i].length, name, nullptr, nullptr, nullptr);
        if (piece == nullptr) {
            result = 0;
            // A file changed on disk was told, with its cause, by the
            // refusal.
            if (ovHasFileChange(window->wave)) break;
            const int cause = window->wave->core != nullptr ? window->wave->core->process_errno : 0;
            const std::string message =
                ovFormatMessage("OV_SBL_WRITE_ERROR_MESSAGE", name,
                                cause != 0 ? strerror(cause) : axGetString("OV_EDIT_ERROR_MESSAGE"));
            axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s", message.c_str());
            result = 0;
            break;
        }
        window->sbl_piece = piece;
        placePiece(window, piece, create_window);
        window->sbl_piece = nullptr;
    }
    window->sbl_flag = 0;
    return result;
}

int ovProcessSaveByLabel(OvWindowRec *window, int64_t, int)
{
    return window != nullptr && window->sbl_flag == 1 ? 1 : 0;
}
