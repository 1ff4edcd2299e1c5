#pragma once
// The song-information dialog ("infoDialog"): shows and edits the tags of a
// window's document. A field is editable only when the document's format
// can store it (the document's song_info_mask); for formats with ID3v2 tags
// the user picks the tag version, and any version makes every field that
// an ID3v2 tag holds editable. One dialog serves every window: the top-level record's
// dialog_window names the window it edits. A changed tag set becomes a new
// version of the document, so that undo brings the old tags back.

#include <cstddef>
#include <cstdint>

struct AxComponent;
struct AxSongInfo;
struct OvWindowRec;

// The three ID3v2 version bits, and the field bits of an ID3v2 tag
// together with them: every field but the producer and the subject, which
// the tag does not carry.
#define OV_SONG_ID3V2_MASK 0xE000000u
#define OV_SONG_INFO_ALL_MASK 0xE1F7BFFu

// The genre names of the genre list, in ID3 order.
#define OV_NUM_GENRE 149
extern const char *const ovGenreNames[OV_NUM_GENRE];

// The fields of the dialog in their order.
#define OV_INFO_NUM_FIELD 21

struct OvInfoDialogRec {
    AxComponent *dialog;
    AxComponent *container;  // genre and ID3v2 version
    AxComponent *container2; // release and tempo
    AxComponent *container3; // track and disc numbers
    AxComponent *fields[OV_INFO_NUM_FIELD];
    AxComponent *id3_version_combo;
    uint32_t support_mask; // the document's song_info_mask
    uint32_t current_mask; // the edited song information's info_mask
};

// The Edit menu's "infoDialog" item: edits the song information of window.
void ovPopupInfoDialogCB(AxComponent *item, void *window);
// Sets the fields' sensitivity from the mask of version_index (every field
// for an ID3v2 version, else the support mask); with fill_flag the fields
// also show the document's values. Nothing without a document.
void ovUpdateInfoDialog(OvInfoDialogRec *dialog, OvWindowRec *window, int version_index, int fill_flag);
// The version combo's callback: keeps the best supported version not above
// the choice and updates the sensitivity.
void ovSelectID3VersionCB(AxComponent *combo, void *dialog);
// The dialog box's button callback (OK, Apply, Cancel).
void ovInfoDialogCB(AxComponent *dialog_box, void *dialog);

// A text field: sensitive when mask has bit; with fill_flag it shows text
// (or is emptied when the bit is missing).
void setInfoString(uint32_t mask, uint32_t bit, AxComponent *field, const char *text, int fill_flag);
// A number field: as setInfoString; numbers of 0 or less show as "".
void ovSetInfoNumber(uint32_t mask, uint32_t bit, AxComponent *field, long number, int fill_flag);
// The version index (0 none, 1 2.2, 2 2.3, 3 2.4) of current_mask;
// *supported tells whether support_mask has any ID3v2 version.
int getID3v2Index(uint32_t support_mask, uint32_t current_mask, int *supported);
// Selects the version of current_mask (with fill_flag); the combo is
// sensitive only when support_mask has a version bit.
void setID3v2(AxComponent *combo, uint32_t support_mask, uint32_t current_mask, int fill_flag);
// Puts the best supported version not above index into *current_mask;
// returns the effective index (0 when none fits).
int updateCurrentID3Mask(int index, uint32_t support_mask, uint32_t *current_mask);
// Copies a text field into buffer (at most capacity bytes with the
// terminator, cut at a whole UTF-8 character) and sets bit in info when the
// field is sensitive and not empty; clears the bit otherwise. 1 when set.
int getInfoString(AxSongInfo *info, uint32_t bit, AxComponent *field, char *buffer, size_t capacity);
// Parses a number field into *number and sets bit on success, else clears
// it. 1 when set.
int ovGetInfoNumber(AxSongInfo *info, uint32_t bit, AxComponent *field, int32_t *number);
// Puts the combo's chosen version, as far as support_mask allows, into
// info's mask; returns the version bit set (0 for none).
uint32_t ovGetID3VersionMask(AxComponent *combo, uint32_t support_mask, AxSongInfo *info);

// The dialog record while it exists (NULL before first use), for tests.
OvInfoDialogRec *ovGetInfoDialogRec(void);
