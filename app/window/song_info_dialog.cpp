// The song-information dialog.
#include "app/window/song_info_dialog.h"

#include "audio/wave_info.h"

namespace {
// Private to this file, so other code reaches it through ovGetInfoDialogRec. It starts as null and
// nothing here assigns it.
OvInfoDialogRec *info_dialog = nullptr;
} // namespace

// The empty initializer makes each of the OV_NUM_GENRE entries a null pointer, so test an entry
// before using it as a string.
const char *const ovGenreNames[OV_NUM_GENRE] = {};

void ovPopupInfoDialogCB(AxComponent *, void *) {}

void ovUpdateInfoDialog(OvInfoDialogRec *, OvWindowRec *, int, int) {}

void ovSelectID3VersionCB(AxComponent *, void *) {}

void ovInfoDialogCB(AxComponent *, void *) {}

void setInfoString(uint32_t, uint32_t, AxComponent *, const char *, int) {}

void ovSetInfoNumber(uint32_t, uint32_t, AxComponent *, long, int) {}

// An index of 0 is not a match by itself: the optional supported flag, set to 0, tells the caller
// so.
int getID3v2Index(uint32_t, uint32_t, int *supported)
{
    if (supported) *supported = 0;
    return 0;
}

void setID3v2(AxComponent *, uint32_t, uint32_t, int) {}

int updateCurrentID3Mask(int, uint32_t, uint32_t *) { return 0; }

int getInfoString(AxSongInfo *, uint32_t, AxComponent *, char *, size_t) { return 0; }

int ovGetInfoNumber(AxSongInfo *, uint32_t, AxComponent *, int32_t *) { return 0; }

uint32_t ovGetID3VersionMask(AxComponent *, uint32_t, AxSongInfo *) { return 0; }

OvInfoDialogRec *ovGetInfoDialogRec(void) { return info_dialog; }
