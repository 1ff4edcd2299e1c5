/*
 * Turns masks of song-tag fields into readable warnings over a window. Both tellers name their
 * fields through one table of mask and label, and stay silent when no name results. The cut mask
 * is only read here, so asking again can tell again, whereas the unsaved tags are taken out of the
 * document under its lock and are told once.
 */
#include "app/window/view/song_info_cut.h"

#include "app/strings/string_tables.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "audio/wave_info.h"
#include "base/memory.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"

namespace {

struct TextField {
    // May hold two bits, as for a track number and its total; either bit or both yield the label
    // once.
    uint32_t mask;
    const char *label; // the dialog's label key
};

// The fields in the order of the song-information dialog.
constexpr TextField kTextFields[] = {
    {AX_SONG_TITLE_MASK, "OV_INFO_DIALOG_TITLE_LABEL"},
    {AX_SONG_ARTIST_MASK, "OV_INFO_DIALOG_ARTIST_LABEL"},
    {AX_SONG_ALBUM_MASK, "OV_INFO_DIALOG_ALBUM_LABEL"},
    {AX_SONG_ALBUM_ARTIST_MASK, "OV_INFO_DIALOG_ALBUM_ARTIST_LABEL"},
    {AX_SONG_GENRE_MASK, "OV_INFO_DIALOG_GENRE_LABEL"},
    {AX_SONG_COMPOSER_MASK, "OV_INFO_DIALOG_COMPOSER_LABEL"},
    {AX_SONG_LYRICIST_MASK, "OV_INFO_DIALOG_LYRICIST_LABEL"},
    {AX_SONG_PRODUCER_MASK, "OV_INFO_DIALOG_PRODUCER_LABEL"},
    {AX_SONG_ENGINEER_MASK, "OV_INFO_DIALOG_ENGINEER_LABEL"},
    {AX_SONG_RELEASE_MASK, "OV_INFO_DIALOG_RELEASE_LABEL"},
    {AX_SONG_TEMPO_MASK, "OV_INFO_DIALOG_TEMPO_LABEL"},
    {AX_SONG_TRACK_MASK | AX_SONG_TRACK_TOTAL_MASK, "OV_INFO_DIALOG_TRACK_LABEL"},
    {AX_SONG_DISC_MASK | AX_SONG_DISC_TOTAL_MASK, "OV_INFO_DIALOG_DISC_LABEL"},
    {AX_SONG_COPYRIGHT_MASK, "OV_INFO_DIALOG_COPYRIGHT_LABEL"},
    {AX_SONG_SOURCE_MASK, "OV_INFO_DIALOG_SOURCE_LABEL"},
    {AX_SONG_ISRC_MASK, "OV_INFO_DIALOG_ISRC_LABEL"},
    {AX_SONG_SOFTWARE_MASK, "OV_INFO_DIALOG_SOFTWARE_LABEL"},
    {AX_SONG_SUBJECT_MASK, "OV_INFO_DIALOG_SUBJECT_LABEL"},
    {AX_SONG_COMMENT_MASK, "OV_INFO_DIALOG_COMMENT_LABEL"},
};

} // namespace

std::string ovSongFieldNames(uint32_t mask)
{
    std::string names;
    for (const TextField &field : kTextFields) {
        if ((mask & field.mask) == 0) continue;
        // Added before each name but the first, so that the list neither starts nor ends with a
        // separator.
        if (!names.empty()) names += axGetString("OV_INFO_FIELD_NAME_SEPARATOR");
        names += axGetString(field.label);
    }
    return names;
}

int ovTellSongInfoCut(OvWindowRec *window)
{
    OvWaveRec *wave = window != nullptr ? window->wave : nullptr;
    if (ovIsWaveNone(wave)) return 0;
    const std::string names = ovSongFieldNames(ovGetSongInfoCutMask(wave));
    // Bits without an entry in the table give no name and so no message.
    if (names.empty()) return 0;
    const std::string path = ovCopyOrigFileName(wave);
    const std::string message = ovFormatMessage("OV_INFO_TAGS_CUT_MESSAGE", path.c_str(), names.c_str());
    axDisplayWarning(window->frame, axGetString("OV_WARNING_TITLE"), "%s", message.c_str());
    return 1;
}

int ovTellSongInfoUnsaved(OvWindowRec *window)
{
    OvWaveRec *wave = window != nullptr ? window->wave : nullptr;
    if (ovIsWaveNone(wave)) return 0;
    // Taken once: the next save notes its own.
    ovLockMutex(wave);
    std::string names = ovSongFieldNames(wave->unsaved_song_mask);
    // Copied while the lock is held, since the buffer is freed below; the names after the unlock
    // come from this copy.
    const std::string others = wave->unsaved_tags != nullptr ? wave->unsaved_tags : "";
    wave->unsaved_song_mask = 0;
    axFree(wave->unsaved_tags);
    // Cleared with the free, so that a later call finds no stale pointer.
    wave->unsaved_tags = nullptr;
    ovUnlockMutex(wave);
    // Appends the newline-separated names after the table's. With "AB\nC", from 0 finds the end at
    // 2 and adds "AB", from 3 finds no newline, takes the end at 4 and adds "C", and from 5 ends
    // the loop. A newline at the very end adds no empty name.
    for (size_t from = 0; from < others.size();) {
        size_t end = others.find('\n', from);
        if (end == std::string::npos) end = others.size();
        if (!names.empty()) names += axGetString("OV_INFO_FIELD_NAME_SEPARATOR");
        names += others.substr(from, end - from);
        from = end + 1;
    }
    if (names.empty()) return 0;
    const std::string path = ovCopyOrigFileName(wave);
    const std::string message = ovFormatMessage("OV_INFO_TAGS_UNSAVED_MESSAGE", path.c_str(), names.c_str());
    axDisplayWarning(window->frame, axGetString("OV_WARNING_TITLE"), "%s", message.c_str());
    return 1;
}
