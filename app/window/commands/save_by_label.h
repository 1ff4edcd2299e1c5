#pragma once
// Save by label: a document cut into pieces at its labels, each piece
// written to a file of its own. With region labels one piece per region
// label; with normal labels one piece from each normal label to the next
// (the last one to the end). A dialog (app/dialogs/save_by_label_dialog.h)
// chooses the folder and the naming rule and lists the resulting names
// before anything is written.

#include <cstdint>

#include "app/wave/label_store.h"

struct OvWindowRec;
struct OvWaveRec;

// Size of a piece's file name buffer (with terminator).
#define OV_SBL_FILE_NAME_SIZE 256

// Kinds of pieces.
#define OV_SBL_KIND_NORMAL 0
#define OV_SBL_KIND_REGION 1

// Naming rules.
#define OV_SBL_RULE_LABEL 0
#define OV_SBL_RULE_DATA 1
#define OV_SBL_RULE_ORIG_AND_LABEL 2
#define OV_SBL_RULE_ORIG_AND_DATA 3
#define OV_SBL_RULE_AUTOSAVE 4
#define OV_SBL_RULE_CUSTOM 5
#define OV_SBL_NUM_RULES 6

// One piece.
struct OvSaveByLabelFileInfo {
    char filename[OV_SBL_FILE_NAME_SIZE]; // full path to write; empty: skipped
    int32_t repetition_index;             // earlier pieces with the same label text
    OvLabelRec label;                     // the label that names the piece
    int64_t start;                        // first sample
    int64_t length;                       // number of samples
};

// The pieces of the window's document for the labels of the kind, with
// their repetition indexes by the rule's label text; the new array (free
// with axFree) and its count. NULL when there is no document or no label
// of the kind.
OvSaveByLabelFileInfo *ovGetSaveByLabelFileInfo(OvWindowRec *window, int kind, int rule, int *count);
// Sets the repetition index of infos[i]: the number of earlier pieces
// whose label text (data when by_data is 1, string otherwise) is the same.
void ovUpdateSaveByLabelRepetitionIndex(OvSaveByLabelFileInfo *infos, int i, int by_data);

// Builds info's file name for rules 0-4; label_part (OV_SBL_FILE_NAME_SIZE
// bytes, may be NULL) receives the label part used. 1 when built, 0 on a
// bad suffix format or a name that does not fit.
int ovUpdateSaveByLabelFileName(OvWindowRec *window, int rule, const char *suffix_format,
                                const char *save_dir, OvSaveByLabelFileInfo *info, int index,
                                char *label_part);
// The same for the custom rule with the user's format.
int ovUpdateSaveByLabelFileNameCustom(OvWindowRec *window, const char *format, const char *suffix_format,
                                      const char *save_dir, OvSaveByLabelFileInfo *info, int index,
                                      char *label_part);
// Builds every piece's name; empty_count (may be NULL) receives the number
// of pieces whose label part is empty. A name used by an earlier piece or
// naming the document's own file moves on to the next repetition number.
// 0 when a name could not be built.
int ovUpdateSaveByLabelFileNames(OvWindowRec *window, int rule, const char *custom_format,
                                 const char *suffix_format, const char *save_dir,
                                 OvSaveByLabelFileInfo *infos, int count, int *empty_count);

// 1 when the text is a usable custom name format / repetition suffix format.
int ovCheckSaveByLabelNamingCustomFormatText(const char *text);
int ovCheckSaveByLabelNamingRepetitionSuffixFormatText(const char *text);

// Writes the pieces (those with a file name). 1 when every piece asked for
// was written or declined, 0 on a failure (earlier pieces stay).
int ovSaveByLabel(OvWindowRec *window, OvSaveByLabelFileInfo *infos, int count, int no_overwrite_prompt,
                  int create_window);
// Called by the progress callback while the window's save-by-label flag is
// set: 1 when the window holds a piece being written, else 0.
int ovProcessSaveByLabel(OvWindowRec *window, int64_t position, int edit_type);
