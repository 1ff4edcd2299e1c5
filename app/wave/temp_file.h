#pragma once
// Temporary files of the document engine: the temporary folder, the names
// of edit results and peak files, backup names and the removal of a
// version's peak file.
//
// Names are "<folder>orvane<pid>_<counter><extension>", the counter rising
// by one per name in the whole process. The file is created empty and
// private (mode 0600, never through a link) when it is named, so that no
// other process can take the name or redirect it.

#include "app/settings/temp_folder.h"
#include "app/wave/wave_rec.h"

#define OV_TEMP_FILE_EXTENSION ".ad"
#define OV_PEAK_FILE_EXTENSION ".axk"

// Names and creates the next temporary file in out (OV_TEMP_NAME_SIZE
// bytes): in the engine's temporary folder, else in the application's
// private one. extension NULL means ".ad". 1 on success; 0 (out empty)
// when there is no folder, the name does not fit or the file cannot be
// created.
int ovGetTempFile(OvWaveStateRec *state, const char *extension, char *out);
// Renames an existing file to its name followed by as many "~" as make a
// free name; a new copy of that name, or NULL when path is no file, the
// name would not fit, or the rename fails.
char *ovMakeBackupFile(const char *path);
// Deletes the version's peak file and forgets it; 1 when there was one.
int ovRemovePeakFile(OvWaveRec *wave);
// Opens name for writing from its start, emptied, never through a link;
// create 1 makes it (mode 0600) when it does not exist. The descriptor, or
// -1 with errno set.
int ovOpenEmptiedFile(const char *name, int create);
