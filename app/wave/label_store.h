#pragma once
// The label store of a version: point labels and region labels in one
// array of fixed-size slots, with a file name, a changed flag, a saved flag
// and a file format for each kind, and the time texts of the label file
// formats. Times are seconds everywhere in the store.
//
// A slot is free when its time is negative; a slot in use is a region label
// when its end time is not negative. Slots in use need not be contiguous or
// in time order until ovSortLabel runs. Whether they are is known after a
// sort or one look (ovIsLabelStoreInTimeOrder), until the next change: a
// store in order is searched by time (ovFindLabelSlotAtTime).
//
// The store has no lock: everything runs in the GUI thread, except
// ovCopyLabels, which the edit engine runs while it finishes a new version
// that nothing else sees yet.

struct OvWaveRec;
struct OvWaveStateRec;

// The most a label's data or string text keeps, with its terminator.
#define OV_LABEL_TEXT_SIZE 512
// The first slots of a store, and the fewest slots added whenever the
// array is full; a larger store grows by half its size, in whole steps.
#define OV_LABEL_BUFFER_STEP 16
// Size of the buffers of ovLabelTimeToString and ovGetLabelFileName.
#define OV_LABEL_TIME_STRING_SIZE 192
// The largest time, in seconds or in the unit of a format, whose text
// fits that buffer in every format ("%f" of 1e184 takes 192 bytes).
#define OV_LABEL_MAX_TIME 1e180
#define OV_LABEL_FILE_NAME_SIZE 256

// Kinds of ovClearLabel.
#define OV_LABEL_KIND_ALL 0
#define OV_LABEL_KIND_NORMAL 1
#define OV_LABEL_KIND_REGION 2

// The two ints side by side: no padding, 40 bytes a slot (a file of a
// million labels fills its slots as it is read).
struct OvLabelRec {
    int index;       // the slot's position; rewritten by every sort
    int channel;     // 0-based channel; -1 for all channels
    double time;     // start (or point) time; negative: the slot is free
    double end_time; // end time of a region label; negative otherwise
    // The texts live apart from the slot, so that a store's size follows
    // its labels' texts and not their largest size: both in one block the
    // label owns (data, then string), or both the store's shared empty
    // text. A label read from a file of many may own a share of a larger
    // block instead, which goes with the last label of it (see
    // OvLabelTextPool). Either way the texts go with the label when it
    // moves and are released with it. Callers read them; only the store's
    // functions change them.
    const char *data;
    const char *string;
};

struct OvLabelsRec {
    char *label_filename;        // owned, NULL when none
    char *region_label_filename; // owned, NULL when none
    int format;                  // file format of the normal labels (0-12)
    int region_format;           // file format of the region labels (0-11)
    int num_buffer;              // slots in label
    int num_label;               // slots in use, both kinds
    int num_region_label;        // region labels in use
    OvLabelRec *label;
    int label_changed;
    int region_label_changed;
    int label_saved;
    int region_label_saved;
    int first_free; // no slot below it is free
    // OV_LABEL_ORDER_*: whether slots 0 .. num_label - 1 hold the labels in
    // ascending time. Every change through the store makes it unknown;
    // code that writes a slot's times itself calls ovForgetLabelOrder.
    int time_order;
    // Known with the order: the longest region label (|end - start|,
    // seconds) and the longest string text (bytes), how far a label's
    // marks reach from its time.
    double longest_region;
    int longest_string;
    // Counts the changes of the slots (a sort included), so that a drawing
    // keeps what it found until the next one.
    unsigned int change_count;
};

#define OV_LABEL_ORDER_UNKNOWN 0
#define OV_LABEL_ORDER_TIME 1
#define OV_LABEL_ORDER_NONE 2

// A new store with OV_LABEL_BUFFER_STEP free slots; the formats are the
// state's defaults (range-checked; a NULL state gives 0).
OvLabelsRec *xovNewLabels(const OvWaveStateRec *state);
// Adds free slots: OV_LABEL_BUFFER_STEP while the store is small, then half
// its size (so that n adds cost O(n)); 0 when the store is as large as one
// allocation can hold.
int ovGrowLabels(OvLabelsRec *labels);
// Room for at least count slots (a whole number of steps); 0 when that
// many do not fit.
int ovReserveLabels(OvLabelsRec *labels, int count);
// Frees both file names, the slots with their texts, and the store.
void ovFreeLabels(OvLabelsRec *labels);

// Slot access. Indexes come from a search, a list or the window's active
// label; the accessors give -1 (times, channel) or 0 for a missing store.
int ovIsRegionLabel(OvWaveRec *wave, int index);
double ovGetLabelTime(OvWaveRec *wave, int index);
double ovGetLabelEndTime(OvWaveRec *wave, int index);
void ovSetNormalLabelTime(OvWaveRec *wave, int index, double seconds);
void ovSetRegionLabelTime(OvWaveRec *wave, int index, double seconds);
void ovSetRegionLabelEndTime(OvWaveRec *wave, int index, double seconds);
int ovSetLabelTimes(OvWaveRec *wave, int index, double time, double end_time);
int ovIsLabelIndexValid(OvWaveRec *wave, int index);
int ovIsLabelNone(OvWaveRec *wave);
void ovSetLabelChannel(OvWaveRec *wave, int index, int channel);
int ovGetLabelChannel(OvWaveRec *wave, int index);

// Adding, changing, removing. end_time -1 makes a normal label; NULL texts
// are empty; texts longer than OV_LABEL_TEXT_SIZE - 1 bytes are cut.
int ovAddChannelLabel(OvWaveRec *wave, int channel, const char *data, const char *string, double time,
                      double end_time);
int ovAddLabel(OvWaveRec *wave, const char *data, double time, double end_time);
// The same add on a store of its own (a label file being read).
int ovAddStoreLabel(OvLabelsRec *labels, int channel, const char *data, const char *string, double time,
                    double end_time);
// Texts side by side: a file of many labels adds them through a pool, so
// that each label's texts are a share of a large block rather than a small
// allocation of their own. The block goes when the last label of it is
// removed or changed and the pool that fills it is freed; labels keep their
// shares whichever store they move to.
struct OvLabelTextPool;
OvLabelTextPool *xovNewLabelTextPool(void);
void ovFreeLabelTextPool(OvLabelTextPool *pool);
// ovAddStoreLabel with the texts in pool (NULL: in a block of their own).
int ovAddPooledStoreLabel(OvLabelsRec *labels, OvLabelTextPool *pool, int channel, const char *data,
                          const char *string, double time, double end_time);
// Moves every label of source, in slot order, into the lowest free slots
// of dest, as adds would place them (texts and all, without copying);
// source keeps only free slots. An empty dest takes source's slots whole.
void ovMoveLabels(OvLabelsRec *dest, OvLabelsRec *source);
int ovChangeChannelLabel(OvWaveRec *wave, int index, int channel, const char *data, const char *string,
                         double time, double end_time);
int ovChangeLabel(OvWaveRec *wave, int index, const char *data, const char *string, double time,
                  double end_time);
void ovRemoveLabel(OvLabelsRec *labels, int index);
// Removes the labels of a kind (OV_LABEL_KIND_*) and forgets its file: the
// kind is no longer saved, and changed when labels that were in a file went.
void ovClearLabel(OvLabelsRec *labels, int kind);
// Carries the labels, file names and formats of src into dest (a new
// version); 0 when src has none.
int ovCopyLabels(OvWaveRec *dest, OvWaveRec *src);

// Counting and searching. kind 0 counts normal labels, 1 region labels.
int ovGetNumLabel(OvWaveRec *wave);
int ovGetNumRegionLabel(OvWaveRec *wave);
int ovGetNumNormalLabel(OvWaveRec *wave);
int ovGetNumChannelLabel(OvWaveRec *wave, int channel, int kind);
int ovGetNumChannelNormalLabel(OvWaveRec *wave, int channel);
int ovGetLabelBufferSize(OvWaveRec *wave);
// The nearest label of the same kind and channel after (direction 0) or
// before (direction 1) the label at index; -1 when none.
int ovFindNextChannelLabelIndex(OvWaveRec *wave, int index, int direction);

// File names (a NULL or empty name changes nothing; setting one clears that
// kind's changed flag), flags and formats.
const char *ovGetNormalLabelFileName(const OvLabelsRec *labels);
const char *ovGetRegionLabelFileName(const OvLabelsRec *labels);
void ovSetNormalLabelFileName(OvLabelsRec *labels, const char *name);
void ovSetRegionLabelFileName(OvLabelsRec *labels, const char *name);
int ovIsNormalLabelChanged(const OvLabelsRec *labels);
int ovIsRegionLabelChanged(const OvLabelsRec *labels);
int ovIsNormalLabelSaved(const OvLabelsRec *labels);
int ovIsRegionLabelSaved(const OvLabelsRec *labels);
// Each kind keeps its own format; a format the kind cannot be written in is
// refused (0).
int ovSetLabelFormat(OvLabelsRec *labels, int format);
int ovSetRegionLabelFormat(OvLabelsRec *labels, int format);
int ovGetNormalLabelFormat(const OvLabelsRec *labels);
int ovGetRegionLabelFormat(const OvLabelsRec *labels);

// A new store holding copies of the slots, texts, names, flags and formats
// of source (NULL for none).
OvLabelsRec *xovCloneLabels(const OvLabelsRec *source);

// Sorting: free slots last, slots in use by ascending time. active (may be
// NULL) follows its slot to its new index, or becomes -1 for a free slot.
int ovCompareLabel(const void *a, const void *b);
void ovSortLabel(OvLabelsRec *labels, int *active);
// 1 when the labels in use are slots 0 .. num_label - 1 in ascending time;
// a store whose order is unknown is looked at once (and the longest region
// and string learnt with it).
int ovIsLabelStoreInTimeOrder(OvLabelsRec *labels);
// For code that changed slot times without the store's functions: the
// order is unknown and the change is counted.
void ovForgetLabelOrder(OvLabelsRec *labels);
// In a store in time order: the first slot in use whose time is at least
// seconds, num_label when none.
int ovFindLabelSlotAtTime(const OvLabelsRec *labels, double seconds);

// Time texts of a label file format (0-12) or of a window time format
// (0-3, which select the same codes as label formats 0-3).
int ovGetLabelTimeFormat(int format);
int ovIsLabelFormatWithData(int format);
// buffer holds OV_LABEL_TIME_STRING_SIZE bytes; 1 when printed, 0 for a
// time past OV_LABEL_MAX_TIME, whose text would be cut.
int ovLabelTimeToString(int format, char *buffer, double seconds);
// Whether a time (in the unit ovLabelTimeToString takes) has a text that
// reads back: below OV_LABEL_MAX_TIME, and in the clock formats below
// 2^31 - 1 hours, the most the clock reader reads.
int ovIsLabelTimeWritable(int format, double value);
int ovStringToLabelTime(const char *text, int format, double *seconds);

// The label file name for a source name (buffer of OV_LABEL_FILE_NAME_SIZE
// bytes): strip_flag 1 removes the source's extension; the kind's default
// suffix of the state replaces the extension when force_flag is 1 or the
// name has no 3- or 4-letter extension. 0 when the name does not fit.
int ovGetLabelFileName(const OvWaveStateRec *state, char *buffer, const char *source, int strip_flag,
                       int force_flag, int region_flag);
