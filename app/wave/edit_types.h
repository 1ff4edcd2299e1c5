#pragma once
// The edit-type codes that the windows pass to the engine and that come
// back with every progress report.

#define OV_EDIT_CROP 0
#define OV_EDIT_EXTRACT 1
#define OV_EDIT_DELETE 2
#define OV_EDIT_ERASE 3
#define OV_EDIT_COPY_ALL 4
#define OV_EDIT_PASTE 5
#define OV_EDIT_INSERT 6
#define OV_EDIT_MIX 7
#define OV_EDIT_REPLACE 8
#define OV_EDIT_AMPLIFY 9
#define OV_EDIT_FADE_IN 10
#define OV_EDIT_FADE_OUT 11
#define OV_EDIT_SWAP_CHANNEL 12
#define OV_EDIT_BIT_CONV 13
#define OV_EDIT_SAMP_FREQ_CONV 14
#define OV_EDIT_MONAURALIZE 16
#define OV_EDIT_CHANGE_VALUE 17
#define OV_EDIT_WRITE 19
#define OV_EDIT_INSERT_PAUSE 20
#define OV_EDIT_ANALYSIS 21
#define OV_EDIT_RECORD 22
#define OV_EDIT_GENERATE_RECORDING 1000
#define OV_EDIT_GENERATE_SILENCE 1001
#define OV_EDIT_GENERATE_SINE 1002
#define OV_EDIT_GENERATE_SQUARE 1003
#define OV_EDIT_GENERATE_TRIANGLE 1004
#define OV_EDIT_GENERATE_SAWTOOTH 1005
#define OV_EDIT_GENERATE_NOISE 1006
#define OV_EDIT_FILTERING 1100

typedef int OvEditType;

inline bool ovIsGenerateEdit(int edit_type) { return edit_type >= 1000 && edit_type <= 1006; }
// The region edits that rewrite the whole file with the region processed.
inline bool ovIsRegionProcessEdit(int edit_type)
{
    switch (edit_type) {
    case OV_EDIT_DELETE:
    case OV_EDIT_ERASE:
    case OV_EDIT_AMPLIFY:
    case OV_EDIT_FADE_IN:
    case OV_EDIT_FADE_OUT:
    case OV_EDIT_SWAP_CHANNEL:
    case OV_EDIT_CHANGE_VALUE: return true;
    default: return false;
    }
}
// A code the edit entry runs; any other is refused, never run as something.
inline bool ovIsKnownEditType(int edit_type)
{
    switch (edit_type) {
    case OV_EDIT_CROP:
    case OV_EDIT_EXTRACT:
    case OV_EDIT_COPY_ALL:
    case OV_EDIT_PASTE:
    case OV_EDIT_INSERT:
    case OV_EDIT_MIX:
    case OV_EDIT_REPLACE:
    case OV_EDIT_BIT_CONV:
    case OV_EDIT_SAMP_FREQ_CONV:
    case OV_EDIT_MONAURALIZE:
    case OV_EDIT_WRITE:
    case OV_EDIT_INSERT_PAUSE:
    case OV_EDIT_RECORD:
    case OV_EDIT_FILTERING: return true;
    default: return ovIsRegionProcessEdit(edit_type) || ovIsGenerateEdit(edit_type);
    }
}
inline bool ovIsPasteFamily(int edit_type)
{
    return edit_type >= OV_EDIT_PASTE && edit_type <= OV_EDIT_REPLACE;
}
