#pragma once
// The thirteen label file formats as one table, indexed by the format
// number of the settings ("-lf", "-rf"), the dialogs and the files: what
// each is called, how its times are written and how its lines are laid
// out. Every reader and writer of label files asks the table.

enum OvLabelFormat {
    OV_LABEL_FORMAT_SEC = 0,
    OV_LABEL_FORMAT_MSEC = 1,
    OV_LABEL_FORMAT_POINT = 2,
    OV_LABEL_FORMAT_SEPARATED_SEC = 3,
    OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC = 4,
    OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC = 5,
    OV_LABEL_FORMAT_SEC_WITH_DATA = 6,
    OV_LABEL_FORMAT_MSEC_WITH_DATA = 7,
    OV_LABEL_FORMAT_POINT_WITH_DATA = 8,
    OV_LABEL_FORMAT_SEPARATED_SEC_WITH_DATA = 9,
    OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC_WITH_DATA = 10,
    OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC_WITH_DATA = 11,
    OV_LABEL_FORMAT_ESPS = 12,
};

// Formats that hold normal labels (all), and those that hold region labels
// (the first ones: a dialog's list position is the format number).
#define OV_NUM_LABEL_FORMATS 13
#define OV_NUM_REGION_LABEL_FORMATS 12

// How a format lays out its file.
enum OvLabelLayout {
    // A "# file: name" line, then a line a label: [channel prefix] time
    // [end time] and two text columns.
    OV_LABEL_LAYOUT_PLAIN = 0,
    // No header; a running number before the time, region times joined by
    // '-', the data (formats with data) and the string.
    OV_LABEL_LAYOUT_INDEXED = 1,
    // The xlabel header up to "#", then time, colour and string.
    OV_LABEL_LAYOUT_ESPS = 2,
};

struct OvLabelFormatRec {
    const char *name;   // the file type of the label dialogs, and of messages
    const char *filter; // the dialogs' file name filter
    int time_code;      // AX_TIME_FORMAT_* code of the time texts
    // The step between two time texts, in the unit the text reads in
    // (seconds, or sample points).
    double text_step;
    int with_data;          // the data text comes before the string
    int region;             // region labels can be kept in it
    int layout;             // OV_LABEL_LAYOUT_*
    char channel_separator; // after the channel prefix; '\0': no prefix
    // The format a read records for the next save: points depend on the
    // sampling rate, which edits may change, so that a file of points read
    // is saved in seconds.
    int saved_as;
};

// The format's record, or NULL for a number that names none.
const OvLabelFormatRec *ovFindLabelFormat(int format);
// Whether a format can hold the labels of a kind (region_flag 1: region
// labels).
int ovIsLabelFormatOfKind(int format, int region_flag);
// Whether a format's times are sample points.
int ovIsLabelFormatInPoints(int format);

// The file types of the label open and save dialogs, NULL-terminated, each
// paired with a list of filters of the same length: all formats, and those
// of region labels.
extern const char *const *const ovLabelFormatNames;
extern const char *const *const ovLabelFormatFilters;
extern const char *const *const ovRegionLabelFormatNames;
extern const char *const *const ovRegionLabelFormatFilters;
