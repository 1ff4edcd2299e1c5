#pragma once
// One version of a document: a file (the user's own, or a temporary file
// written by an edit) with its format, the thinned data last read for
// display, its buffers and peak file, amplitude range, play region and
// labels, linked into the undo chain. All versions of one file share one
// OvWaveCoreRec.
//
// Lengths and positions are sample points. A point holds
// num_channel x num_order values, channel after channel, each channel's
// num_order values together. Values are doubles when doubles_flag is 1,
// 32-bit integers when samp_bit is 17 to 32, else 16-bit integers.

#include <cstdint>

#include "app/wave/specgram_recipe.h"
#include "app/wave/wave_core.h"
#include "audio/wave_info.h"

struct AxPlugin;
struct DVector;
struct OvLabelsRec;
struct OvWaveStateRec;

// The fields of a version that a save into another sample format changes.
struct OvSampleFormat {
    int samp_bit;
    int num_channel;
    double samp_rate;
};

struct OvWaveRec {
    OvWaveCoreRec *core;
    char *plugin_name;
    char *filename;
    char *file_type;
    char *new_plugin_name;
    char *new_filename;
    char *new_file_type;
    int num_channel;
    int sel_channel;
    int samp_bit;
    double samp_rate;
    double samp_rate2;
    int song_info_mask;
    // The fields of song_info that the file held longer than their slots:
    // song_info keeps them cut, and the next save writes them so.
    uint32_t song_info_cut_mask;
    AxSongInfo song_info;
    // What the last save of this version into a file of the user's left
    // out, for the window to tell: the song fields that the saved type has
    // no place for, and the names of the other tags of the document's file
    // that it cannot store, one a line (NULL for none).
    uint32_t unsaved_song_mask;
    char *unsaved_tags;
    // The length (samples over all channels) that the header of the file
    // read states when the file holds less, which is what the document
    // holds; 0 for a whole file. Set when the file is opened.
    int64_t stated_length;
    int num_order;

    int64_t offset;
    int64_t length;
    int64_t range_length;
    int64_t total_length;
    int64_t thin_length;
    int64_t data_alloc_size;

    int doubles_flag;
    int orig_flag;
    int detail_flag;
    int modified;
    int freq_axis;
    int overflow;
    int thread_safe;

    void *data;

    int16_t min16, max16;
    int32_t min32, max32;
    double min_d, max_d;
    int amp_range_valid;

    int custom_axis_flag;
    DVector *custom_x_axis;

    char *peak_filename;
    int64_t peak_length;
    int64_t peak_thin_length;
    int64_t peak_buf_alloc_size;
    int64_t peak_buf_length;
    int64_t peak_buf_thin_length;
    void *peak_buf;

    int64_t buf_alloc_size;
    int64_t buf_length;
    void *buf;

    int64_t readbuf_size;
    void *readbuf;

    int64_t value_buf_size; // in values of 8 bytes
    void *value_buf;

    // What the user's file that this version reads (orig_flag 1) was when
    // the version took it: at its open, or at the save that wrote it. The
    // samples the window shows came from that file; valid 0 for the
    // editor's own files.
    OvFileIdentityRec file_identity;
    // A hash of every value of the version as its first whole read loaded
    // them from that file (samples_hash_valid 1): a file rewritten with the
    // very same samples (touched, or put back) is still the one read.
    uint64_t samples_hash;
    int samples_hash_valid;

    int64_t edit_offset;
    int64_t edit_length;

    int64_t play_offset;
    int64_t play_length;
    int64_t play_start_offset;
    int play_set_flag;
    int from_current_pos;
    int play_suspend_flag;

    // Running minimum and maximum of the current display block and of the
    // current peak-file block, one entry per value of a point; positions
    // are -1 when none.
    int64_t *thin_min_pos;
    int64_t *thin_max_pos;
    double *thin_min;
    double *thin_max;
    int64_t *peak_min_pos;
    int64_t *peak_max_pos;
    double *peak_min;
    double *peak_max;

    OvLabelsRec *labels;
    OvWaveStateRec *wave_state;
    char *user_text;

    OvWaveRec *next; // next older version (undo)
    OvWaveRec *prev; // next newer version (redo)

    // Windows that show this version, under the wave mutex: the undo limit
    // and a new edit keep such a version (out of the chain) instead of
    // freeing it under the window.
    int shown;

    // The format a save or generation on a worker wrote the version's file
    // in, and its length in points (0 when the reader could not tell), kept
    // here until the window takes them with the finished save: the window
    // draws the version from the fields above without the lock until then.
    // Under the wave mutex.
    int saved_format_pending;
    OvSampleFormat saved_format;
    int64_t saved_length;

    // A spectrogram document: how its frames were made.
    OvSpecgramRecipe specgram_recipe;
    // A spectrogram of this version that its window put aside when it
    // showed another version, so that coming back shows it without a new
    // run; freed with the version.
    OvWaveRec *kept_specgram;
};

// A new version of the file at path. It shares the core of share when
// share is a wave with a core, else it gets a new core. num_order must be
// at least 1.
OvWaveRec *ovInitWave(OvWaveStateRec *state, OvWaveRec *share, const char *path, const char *plugin_name,
                      const char *file_type, int samp_bit, int num_channel, int num_order, double samp_rate,
                      int orig_flag, int detail_flag);
// Frees one version, unlinking it from its chain, removing its peak file,
// its kept spectrogram and, for a temporary version (orig_flag 0), its file. lock_flag 1 changes
// the reference count and the links under the wave mutex. The last version
// of a core frees the core. A temporary file's name goes at once; its
// blocks are freed behind, on a thread of its own.
void ovFreeWave(OvWaveRec *wave, int lock_flag);
// Waits until the blocks of every temporary file removed so far are freed.
// The process does so before it ends.
void ovWaitForFileRemovals(void);
// A window starts (delta 1) or stops (delta -1) showing the version.
void ovCountVersionShown(OvWaveRec *wave, int delta);
// Frees every older version, then every newer one, then wave itself.
void ovFreeWaveHistory(OvWaveRec *wave);

// The label store frees a version's labels through this function, which it
// installs when it starts.
typedef void (*OvLabelsFreeFunc)(OvLabelsRec *labels);
void ovSetLabelsFreeFunc(OvLabelsFreeFunc func);

// The version takes a format (doubles_flag follows samp_bit); fields that
// stay the same are not written. The caller holds the wave mutex.
void ovSetSampleFormat(OvWaveRec *wave, const OvSampleFormat *format);
// The format of the version's file: the one a save wrote it in while that
// save is not yet taken over, else the version's own.
OvSampleFormat ovGetFileFormat(OvWaveRec *wave);
// A worker that wrote the file of a version a window may show keeps what it
// learns of that file for the window to take, in the version's own format
// unless a save left another. The caller holds the wave mutex.
void ovHoldSavedFormat(OvWaveRec *wave);
// Takes over the format and length a save on a worker left: 1 when the
// version's format changed, and then its display buffers (in the old
// format) count as empty until they are read again.
int ovTakeSavedFormat(OvWaveRec *wave);

// Takes thread_safe and the total length in points from the open plug-in;
// returns the length (the old one when the plug-in cannot tell). While a
// saved format waits for the window, the length waits with it. The caller
// holds the wave mutex.
int64_t ovUpdateTotalLength(AxPlugin *plugin, OvWaveRec *wave);
// 0 while a process runs; else whether the reading plug-in may be used by
// one more reader.
int ovIsWaveInstantiatable(OvWaveRec *wave);
