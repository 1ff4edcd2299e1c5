// The song-information dialog: one dialog box for every window, built on
// first use, with one labelled field per tag of AxSongInfo.
#include "app/dialogs/song_info_dialog.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "audio/wave_info.h"
#include "base/debug.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

const char *const ovGenreNames[OV_NUM_GENRE] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "Alt",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta Rap",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychedelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk/Rock",
    "National Folk",
    "Swing",
    "Fast-Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A Cappella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Anarcho-Punk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
    "Unknown Genre",
};

namespace {

enum class FieldKind { text, number };
enum class Place { main, genre_row, release_row, number_row };

// One tag field of the dialog: where its value lives in AxSongInfo and how
// the row shows it. Number fields hold an int32_t at offset.
struct InfoField {
    const char *name;
    const char *label; // a string key, or the literal title when literal
    bool literal;
    uint32_t mask;
    FieldKind kind;
    size_t offset;
    size_t capacity;
    const char *help;
    Place place;
    int list_count; // 0 plain text; -1 the genre list; n: "", "1" .. "n"
};

#define TEXT(member) FieldKind::text, offsetof(AxSongInfo, member), sizeof(AxSongInfo::member)
#define NUMBER(member) FieldKind::number, offsetof(AxSongInfo, member), 0

constexpr InfoField kFields[OV_INFO_NUM_FIELD] = {
    {"infoTitleText", "OV_INFO_DIALOG_TITLE_LABEL", false, AX_SONG_TITLE_MASK, TEXT(title), "title",
     Place::main, 0},
    {"infoArtistText", "OV_INFO_DIALOG_ARTIST_LABEL", false, AX_SONG_ARTIST_MASK, TEXT(artist), "artist",
     Place::main, 0},
    {"infoAlbumText", "OV_INFO_DIALOG_ALBUM_LABEL", false, AX_SONG_ALBUM_MASK, TEXT(album), "album",
     Place::main, 0},
    {"infoAlbumArtistText", "OV_INFO_DIALOG_ALBUM_ARTIST_LABEL", false, AX_SONG_ALBUM_ARTIST_MASK,
     TEXT(album_artist), "album_artist", Place::main, 0},
    {"infoGenreText", "OV_INFO_DIALOG_GENRE_LABEL", false, AX_SONG_GENRE_MASK, TEXT(genre), "genre",
     Place::genre_row, -1},
    {"infoComposerText", "OV_INFO_DIALOG_COMPOSER_LABEL", false, AX_SONG_COMPOSER_MASK, TEXT(composer),
     "composer", Place::main, 0},
    {"infoLyricistText", "OV_INFO_DIALOG_LYRICIST_LABEL", false, AX_SONG_LYRICIST_MASK, TEXT(lyricist),
     "lyricist", Place::main, 0},
    {"infoProducerText", "OV_INFO_DIALOG_PRODUCER_LABEL", false, AX_SONG_PRODUCER_MASK, TEXT(producer),
     "producer", Place::main, 0},
    {"infoEngineerText", "OV_INFO_DIALOG_ENGINEER_LABEL", false, AX_SONG_ENGINEER_MASK, TEXT(engineer),
     "engineer", Place::main, 0},
    {"infoReleaseText", "OV_INFO_DIALOG_RELEASE_LABEL", false, AX_SONG_RELEASE_MASK, TEXT(release), "release",
     Place::release_row, 0},
    {"infoTempoText", "OV_INFO_DIALOG_TEMPO_LABEL", false, AX_SONG_TEMPO_MASK, NUMBER(tempo), "tempo",
     Place::release_row, 0},
    {"infoTrackText", "OV_INFO_DIALOG_TRACK_LABEL", false, AX_SONG_TRACK_MASK, NUMBER(track), "track",
     Place::number_row, 50},
    {"infoTrackTotalText", "/", true, AX_SONG_TRACK_TOTAL_MASK, NUMBER(track_total), "track_total",
     Place::number_row, 50},
    {"infoDiscText", "OV_INFO_DIALOG_DISC_LABEL", false, AX_SONG_DISC_MASK, NUMBER(disc), "disc",
     Place::number_row, 10},
    {"infoDiscTotalText", "/", true, AX_SONG_DISC_TOTAL_MASK, NUMBER(disc_total), "disc_total",
     Place::number_row, 10},
    {"infoCopyrightText", "OV_INFO_DIALOG_COPYRIGHT_LABEL", false, AX_SONG_COPYRIGHT_MASK, TEXT(copyright),
     "copyright", Place::main, 0},
    {"infoSourceText", "OV_INFO_DIALOG_SOURCE_LABEL", false, AX_SONG_SOURCE_MASK, TEXT(source), "source",
     Place::main, 0},
    {"infoIsrcText", "OV_INFO_DIALOG_ISRC_LABEL", false, AX_SONG_ISRC_MASK, TEXT(isrc), "isrc", Place::main,
     0},
    {"infoSoftwareText", "OV_INFO_DIALOG_SOFTWARE_LABEL", false, AX_SONG_SOFTWARE_MASK, TEXT(software),
     "software", Place::main, 0},
    {"infoSubjectText", "OV_INFO_DIALOG_SUBJECT_LABEL", false, AX_SONG_SUBJECT_MASK, TEXT(subject), "subject",
     Place::main, 0},
    {"infoCommentText", "OV_INFO_DIALOG_COMMENT_LABEL", false, AX_SONG_COMMENT_MASK, TEXT(comment), "comment",
     Place::main, 0},
};

#undef TEXT
#undef NUMBER

constexpr uint32_t fieldBits(void)
{
    uint32_t bits = 0;
    for (const InfoField &field : kFields) bits |= field.mask;
    return bits;
}
static_assert((fieldBits() | OV_SONG_ID3V2_MASK) ==
                  (OV_SONG_INFO_ALL_MASK | AX_SONG_PRODUCER_MASK | AX_SONG_SUBJECT_MASK),
              "a version opens every field but the producer and the subject");

const char *const kVersionNames[] = {"Not ID3v2", "ID3v2.2", "ID3v2.3", "ID3v2.4", nullptr};
const uint32_t kVersionBits[] = {0, AX_SONG_ID3V2_2_MASK, AX_SONG_ID3V2_3_MASK, AX_SONG_ID3V2_4_MASK};

constexpr const char *kHelpPath = "dialog/file_metadata.html";
// The version combo's title and value columns.
constexpr int kVersionOffset = 48;
constexpr int kVersionSize = 100;
constexpr const char *kFieldHelpPrefix = "dialog/file_metadata.html#file_metadata_";
// The value column of the rows with one field.
constexpr int kMainFieldSize = 220;
// The field that heads the second column: the release row.
constexpr int kSecondColumnFirst = 9;
static_assert(kFields[kSecondColumnFirst].place == Place::release_row, "the second column starts a row");

// The dialog of the process: made on first use, owned by the GUI thread.
// The serial tells whether the toolkit has since destroyed the dialog box
// (an editor that stopped and started again).
OvInfoDialogRec g_dialog;
uint64_t g_dialog_serial = 0;
bool g_made = false;

// The combo lists: NULL-terminated arrays whose texts live as long as the
// process (the toolkit copies them into its lists).
char **genreList(void)
{
    static char *list[OV_NUM_GENRE + 1];
    for (int i = 0; i < OV_NUM_GENRE; i++) list[i] = const_cast<char *>(ovGenreNames[i]);
    list[OV_NUM_GENRE] = nullptr;
    return list;
}

char **numberList(int count)
{
    static std::string texts[51];
    static char *list50[52];
    static char *list10[12];
    char **list = count == 50 ? list50 : list10;
    for (int i = 0; i <= count; i++) {
        texts[i] = i == 0 ? "" : std::to_string(i);
        list[i] = texts[i].data();
    }
    list[count + 1] = nullptr;
    return list;
}

bool isDialogAlive(void)
{
    return g_made && g_dialog.dialog && axIsComponentAlive(g_dialog.dialog, g_dialog_serial);
}

char *textAt(AxSongInfo *info, const InfoField &field)
{
    return reinterpret_cast<char *>(info) + field.offset;
}

int32_t *numberAt(AxSongInfo *info, const InfoField &field)
{
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(info) + field.offset);
}

const char *labelOf(const InfoField &field) { return field.literal ? field.label : axGetString(field.label); }

// The title column of the fields alone in their rows: wide enough for the
// longest of their titles in the current language.
int mainTitleColumn(void)
{
    const char *titles[OV_INFO_NUM_FIELD + 1] = {};
    int n = 0;
    for (const InfoField &field : kFields)
        if (field.place == Place::main) titles[n++] = labelOf(field);
    return axGetParamFieldTitleOffset(96, titles);
}

AxComponent *makeField(AxComponent *parent, const InfoField &field, OvInfoDialogRec *rec)
{
    std::string help = std::string(kFieldHelpPrefix) + field.help;
    const bool row = field.place == Place::main;
    const int offset = row ? mainTitleColumn() : field.literal ? 12 : 64;
    const int size = row ? kMainFieldSize : field.list_count > 0 ? 52 : field.list_count < 0 ? 150 : 90;
    // A field beside others in a row takes the width of its title and
    // value; alone in its row it takes the row.
    const int width = row ? 0 : offset + size;
    if (field.list_count == 0)
        return axCreateParamField(parent, field.name, width, "STitle", labelOf(field), "eFieldType",
                                  AX_PARAM_FIELD_TEXT, "bEditable", 1, "iFieldOffset", offset, "iFieldSize",
                                  size, "SHelpPath", help.c_str(), "PUserData", rec, nullptr);
    char **list = field.list_count < 0 ? genreList() : numberList(field.list_count);
    return axCreateParamField(parent, field.name, width, "STitle", labelOf(field), "eFieldType",
                              AX_PARAM_FIELD_COMBO, "bEditable", 1, "bSelectOnly", 0, "LListStrings", list,
                              "iFieldOffset", offset, "iFieldSize", size, "SHelpPath", help.c_str(),
                              "PUserData", rec, nullptr);
}

AxComponent *makeRow(AxComponent *parent, const char *name)
{
    return axCreateBox(parent, name, axGetDefaultFieldHeight(1), "eOrientation", 0, "iMarginWidth", 0,
                       "iMarginHeight", 0, "iSpacing", 6, nullptr);
}

AxComponent *makeVersionCombo(AxComponent *parent, OvInfoDialogRec *rec)
{
    std::string help = std::string(kFieldHelpPrefix) + "id3_version";
    return axCreateParamField(parent, "infoID3VersionCombo", kVersionOffset + kVersionSize, "STitle",
                              axGetString("OV_INFO_DIALOG_ID3_VERSION_LABEL"), "eFieldType",
                              AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "LListStrings",
                              const_cast<char **>(kVersionNames), "iSelectedListIndex", 0, "iFieldOffset",
                              kVersionOffset, "iFieldSize", kVersionSize, "SHelpPath", help.c_str(),
                              "FCallbackFunc", ovSelectID3VersionCB, "PCallbackData", rec, nullptr);
}

AxComponent *containerOf(OvInfoDialogRec *rec, AxComponent *main_box, Place place)
{
    switch (place) {
    case Place::genre_row: return rec->container;
    case Place::release_row: return rec->container2;
    case Place::number_row: return rec->container3;
    default: return main_box;
    }
}

// A column of rows; the layout widens it to its widest row.
AxComponent *makeColumn(AxComponent *parent, const char *name)
{
    return axCreateBox(parent, name, mainTitleColumn() + kMainFieldSize, "eOrientation", 1, "iMarginWidth", 0,
                       "iMarginHeight", 0, nullptr);
}

// The rows in the dialog's order, down the first column and on down the
// second, so that the dialog stays low enough for a small screen: the
// containers come where their first field stands, and the version combo
// follows the genre.
bool makeFields(OvInfoDialogRec *rec, AxComponent *dialog)
{
    AxComponent *columns = axCreateBox(dialog, "infoColumns", 0, "eOrientation", 0, "iMarginWidth", 0,
                                       "iMarginHeight", 0, nullptr);
    AxComponent *first = columns ? makeColumn(columns, "infoColumn1") : nullptr;
    AxComponent *second = first ? makeColumn(columns, "infoColumn2") : nullptr;
    if (!second) return false;
    for (int i = 0; i < OV_INFO_NUM_FIELD; i++) {
        const InfoField &field = kFields[i];
        AxComponent *main_box = i < kSecondColumnFirst ? first : second;
        if (field.place == Place::genre_row && !rec->container)
            rec->container = makeRow(main_box, "infoContainer");
        if (field.place == Place::release_row && !rec->container2)
            rec->container2 = makeRow(main_box, "infoContainer2");
        if (field.place == Place::number_row && !rec->container3)
            rec->container3 = makeRow(main_box, "infoContainer3");
        AxComponent *parent = containerOf(rec, main_box, field.place);
        if (!parent) return false;
        rec->fields[i] = makeField(parent, field, rec);
        if (!rec->fields[i]) return false;
        if (field.place == Place::genre_row) {
            rec->id3_version_combo = makeVersionCombo(rec->container, rec);
            if (!rec->id3_version_combo) return false;
        }
    }
    return true;
}

OvInfoDialogRec *makeDialog(void)
{
    if (isDialogAlive()) return &g_dialog;
    g_dialog = OvInfoDialogRec{};
    g_made = false;
    AxComponent *dialog =
        axCreateDialogBox("infoDialog", "STitle", axGetString("OV_INFO_DIALOG_TITLE"), "eDialogBoxButtonType",
                          5, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc", ovInfoDialogCB,
                          "PCallbackData", &g_dialog, nullptr);
    if (!dialog) return nullptr;
    g_dialog.dialog = dialog;
    g_dialog_serial = axGetComponentSerial(dialog);
    g_made = true;
    if (!makeFields(&g_dialog, dialog)) {
        axDestroyWindow(dialog);
        g_dialog = OvInfoDialogRec{};
        g_made = false;
        return nullptr;
    }
    return &g_dialog;
}

bool hasDocument(OvWindowRec *window) { return window && !ovIsWindowWaveNone(window); }

// The last byte count not above limit that ends on a whole UTF-8
// character: a tag cut to its slot must stay valid text.
size_t wholeCharacters(const char *text, size_t limit)
{
    size_t length = strnlen(text, limit + 1);
    if (length <= limit) return length;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    return cut;
}

// A number typed into a field: what "%ld" reads, within the slot's range.
bool parseNumber(const char *text, int32_t *number)
{
    long value = 0;
    if (!text || sscanf(text, "%ld", &value) != 1) return false;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *number = static_cast<int32_t>(value);
    return true;
}

// The best version that support_mask has, not above index.
int bestVersionIndex(int index, uint32_t support_mask)
{
    for (int i = index > 3 ? 3 : index; i > 0; i--)
        if (support_mask & kVersionBits[i]) return i;
    return 0;
}

int characterCount(const char *text)
{
    int count = 0;
    for (const char *p = text; *p; p++)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) count++;
    return count;
}

// Whether the text stored for a field is shorter than what the field shows.
bool wasCut(AxComponent *field, const char *stored)
{
    const char *shown = field && axIsSensitive(field) ? axGetTextString(field) : nullptr;
    return shown && strlen(shown) > strlen(stored);
}

// The song information the dialog shows now; the first text field whose
// text did not fit its slot, or -1.
int collectInfo(OvInfoDialogRec *rec, AxSongInfo *info)
{
    axInitSongInfoV2(info);
    info->info_mask = 0;
    int cut = -1;
    for (int i = 0; i < OV_INFO_NUM_FIELD; i++) {
        const InfoField &field = kFields[i];
        if (field.kind == FieldKind::number) {
            ovGetInfoNumber(info, field.mask, rec->fields[i], numberAt(info, field));
            continue;
        }
        getInfoString(info, field.mask, rec->fields[i], textAt(info, field), field.capacity);
        if (cut < 0 && wasCut(rec->fields[i], textAt(info, field))) cut = i;
    }
    ovGetID3VersionMask(rec->id3_version_combo, rec->support_mask, info);
    return cut;
}

// The user learns that a text was cut to its slot, over the dialog.
void tellCut(OvInfoDialogRec *rec, AxSongInfo *info, int cut)
{
    const std::string message = ovFormatMessage("OV_INFO_TEXT_CUT_WARNING_MESSAGE", labelOf(kFields[cut]),
                                                characterCount(textAt(info, kFields[cut])));
    axDisplayWarning(rec->dialog, axGetString("OV_WARNING_TITLE"), "%s", message.c_str());
}

// Whether the frame that window lived in is still there (the window record
// goes with its frame).
bool frameAlive(AxComponent *frame, uint64_t serial) { return frame && axIsComponentAlive(frame, serial); }

bool editRunning(OvWaveRec *wave)
{
    if (ovIsWaveProcessing(wave)) return true;
    ovLockMutex(wave);
    const bool busy = wave->core && wave->core->edit_thread_busy == 1;
    ovUnlockMutex(wave);
    return busy;
}

// An edit on a worker thread ends with its report on the GUI thread: the
// reports are handled here until the window has left old or the edit is
// over. False when the window closed meanwhile.
bool waitForEdit(OvWindowRec *window, OvWaveRec *old)
{
    AxComponent *frame = window->frame;
    const uint64_t serial = axGetComponentSerial(frame);
    AxTopLevel *top = axGetTopLevel();
    for (;;) {
        if (!frameAlive(frame, serial)) return false;
        if (window->wave != old) return true;
        const bool running = editRunning(old);
        const int handled = top ? axProcessPendingEvent(top) : 0;
        if (!running && handled <= 0) return true;
        if (handled <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The text fields that a and b both hold with the same text.
uint32_t sameTexts(const AxSongInfo &a, const AxSongInfo &b)
{
    uint32_t same = 0;
    for (const InfoField &field : kFields) {
        if (field.kind != FieldKind::text || (a.info_mask & b.info_mask & field.mask) == 0) continue;
        const char *text_a = reinterpret_cast<const char *>(&a) + field.offset;
        const char *text_b = reinterpret_cast<const char *>(&b) + field.offset;
        if (strncmp(text_a, text_b, field.capacity) == 0) same |= field.mask;
    }
    return same;
}

// A new, modified version that carries info: the whole document copied
// with every channel, whatever channel a click chose, so that undo returns
// to the version with the old tags.
void storeAsNewVersion(OvWindowRec *window, const AxSongInfo &info)
{
    OvWaveRec *old = window->wave;
    if (!ovEditWindowValue(window, OV_EDIT_COPY_ALL, 0, ovGetTotalLength(old), 0)) return;
    if (!waitForEdit(window, old)) return;
    OvWaveRec *current = window->wave;
    // Only the version this copy made takes the tags.
    if (current == old || ovIsWaveNone(current) || ovGetNextVersion(current) != old) return;
    ovLockMutex(current);
    // A tag the user typed anew is no longer one the file held cut.
    current->song_info_cut_mask &= sameTexts(current->song_info, info);
    axCopySongInfoV2(&current->song_info, &info);
    current->modified = 1;
    ovUnlockMutex(current);
}

} // namespace

void ovPopupInfoDialogCB(AxComponent *, void *data)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(data);
    OvTopLevelRec *top = ovGetTopLevelRec();
    if (!window || !top) return;
    top->dialog_window = window;
    OvInfoDialogRec *rec = makeDialog();
    if (!rec) return;
    const bool document = hasDocument(window);
    rec->support_mask = document ? static_cast<uint32_t>(ovGetSongInfoMask(window->wave)) : 0;
    rec->current_mask = document ? ovCopySongInfo(window->wave).info_mask : 0;
    axDebug(10, "ovPopupInfoDialogCB", "info_dialog->support_mask = %lx, info_dialog->current_mask = %ld\n",
            static_cast<unsigned long>(rec->support_mask), static_cast<long>(rec->current_mask));
    const int index = getID3v2Index(rec->support_mask, rec->current_mask, nullptr);
    ovUpdateInfoDialog(rec, window, index, 1);
    axPopupWindow(rec->dialog);
}

void ovUpdateInfoDialog(OvInfoDialogRec *dialog, OvWindowRec *window, int version_index, int fill_flag)
{
    if (!dialog) return;
    // Without a document nothing is editable, and no other document's tags
    // may stay on show.
    const bool document = hasDocument(window);
    // A copy: a save on a worker may take the tags of its file meanwhile.
    AxSongInfo shown = ovCopySongInfo(document ? window->wave : nullptr);
    AxSongInfo *info = &shown;
    uint32_t mask = version_index > 0 ? OV_SONG_INFO_ALL_MASK : dialog->support_mask;
    if (!document) mask = 0;
    for (int i = 0; i < OV_INFO_NUM_FIELD; i++) {
        const InfoField &field = kFields[i];
        const bool has = (info->info_mask & field.mask) != 0;
        if (field.kind == FieldKind::text)
            setInfoString(mask, field.mask, dialog->fields[i], has ? textAt(info, field) : "", fill_flag);
        else
            ovSetInfoNumber(mask, field.mask, dialog->fields[i], has ? *numberAt(info, field) : 0, fill_flag);
    }
    setID3v2(dialog->id3_version_combo, mask, info->info_mask, fill_flag);
}

void ovSelectID3VersionCB(AxComponent *combo, void *data)
{
    OvInfoDialogRec *rec = static_cast<OvInfoDialogRec *>(data);
    OvTopLevelRec *top = ovGetTopLevelRec();
    if (!rec || !combo) return;
    const int index = axGetSelectedListIndex(combo);
    const int effective = updateCurrentID3Mask(index, rec->support_mask, &rec->current_mask);
    ovUpdateInfoDialog(rec, top ? top->dialog_window : nullptr, effective, 0);
}

void ovInfoDialogCB(AxComponent *caller, void *data)
{
    OvInfoDialogRec *rec = static_cast<OvInfoDialogRec *>(data);
    OvTopLevelRec *top = ovGetTopLevelRec();
    if (!rec || !isDialogAlive() || !top || !top->dialog_window || !caller) return;
    const int reason = caller->component.call_reason;
    OvWindowRec *window = top->dialog_window;
    const bool store = (reason == AX_CR_OK || reason == AX_CR_APPLY) && hasDocument(window);
    AxSongInfo info;
    // The texts are read, and a cut one told, while the dialog still shows
    // them.
    const int cut = store ? collectInfo(rec, &info) : -1;
    if (cut >= 0) {
        AxComponent *frame = window->frame;
        const uint64_t serial = axGetComponentSerial(frame);
        tellCut(rec, &info, cut);
        // The warning's own loop ran: the window may have gone meanwhile.
        if (!isDialogAlive() || !frameAlive(frame, serial) || !hasDocument(window)) return;
    }
    if (reason == AX_CR_OK || reason == AX_CR_CANCEL) axPopdownWindow(rec->dialog);
    if (!store) return;
    const AxSongInfo shown = ovCopySongInfo(window->wave);
    if (axEqSongInfoV2(&info, &shown)) return;
    storeAsNewVersion(window, info);
}

void setInfoString(uint32_t mask, uint32_t bit, AxComponent *field, const char *text, int fill_flag)
{
    if (!field) return;
    const bool on = (mask & bit) != 0;
    if (fill_flag) axSetTextString(field, on && text ? text : "");
    axSetSensitive(field, on ? 1 : 0);
}

void ovSetInfoNumber(uint32_t mask, uint32_t bit, AxComponent *field, long number, int fill_flag)
{
    char text[32] = "";
    if (number > 0) snprintf(text, sizeof text, "%ld", number);
    setInfoString(mask, bit, field, text, fill_flag);
}

int getID3v2Index(uint32_t support_mask, uint32_t current_mask, int *supported)
{
    if ((support_mask & OV_SONG_ID3V2_MASK) == 0) {
        axDebug(10, "getID3v2Index", "ID3v2 not supported\n");
        if (supported) *supported = 0;
        return 0;
    }
    if (supported) *supported = 1;
    if (current_mask & AX_SONG_ID3V2_4_MASK) return 3;
    if (current_mask & AX_SONG_ID3V2_3_MASK) return 2;
    if (current_mask & AX_SONG_ID3V2_2_MASK) return 1;
    return 0;
}

void setID3v2(AxComponent *combo, uint32_t support_mask, uint32_t current_mask, int fill_flag)
{
    if (!combo) return;
    int supported = 0;
    const int index = getID3v2Index(support_mask, current_mask, &supported);
    if (fill_flag) axSetSelectedListIndex(combo, index);
    axSetSensitive(combo, supported);
}

int updateCurrentID3Mask(int index, uint32_t support_mask, uint32_t *current_mask)
{
    const int effective = bestVersionIndex(index, support_mask);
    if (current_mask) *current_mask = (*current_mask & ~OV_SONG_ID3V2_MASK) | kVersionBits[effective];
    return effective;
}

int getInfoString(AxSongInfo *info, uint32_t bit, AxComponent *field, char *buffer, size_t capacity)
{
    if (!info || !buffer || capacity == 0) return 0;
    buffer[0] = '\0';
    const char *text = field && axIsSensitive(field) ? axGetTextString(field) : nullptr;
    if (!text || !text[0]) {
        info->info_mask &= ~bit;
        return 0;
    }
    const size_t length = wholeCharacters(text, capacity - 1);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    info->info_mask |= bit;
    return 1;
}

int ovGetInfoNumber(AxSongInfo *info, uint32_t bit, AxComponent *field, int32_t *number)
{
    if (!info || !number) return 0;
    // A field the format cannot store is left out even if it still shows
    // text from before a version change.
    const char *text = field && axIsSensitive(field) ? axGetTextString(field) : nullptr;
    if (!parseNumber(text, number)) {
        info->info_mask &= ~bit;
        return 0;
    }
    info->info_mask |= bit;
    return 1;
}

uint32_t ovGetID3VersionMask(AxComponent *combo, uint32_t support_mask, AxSongInfo *info)
{
    const int index = combo ? axGetSelectedListIndex(combo) : 0;
    const uint32_t bit = kVersionBits[bestVersionIndex(index, support_mask)];
    if (info) info->info_mask = (info->info_mask & ~OV_SONG_ID3V2_MASK) | bit;
    return bit;
}

OvInfoDialogRec *ovGetInfoDialogRec(void) { return isDialogAlive() ? &g_dialog : nullptr; }
