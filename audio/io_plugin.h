#pragma once
// The I/O plug-in kind ("input 1.3", "output 1.3", "rw 1.1"): the record
// that readers and writers of sound files implement, the host that opens
// files through them, and the transfer of sample data.

#include <cstddef>
#include <cstdint>

#include "audio/wave_info.h"
#include "base/plugin/plugin.h"

#define AX_INPUT_PLUGIN_TYPE "input 1.3"
#define AX_OUTPUT_PLUGIN_TYPE "output 1.3"
#define AX_RW_PLUGIN_TYPE "rw 1.1"

// With this flag a plug-in reporting sample code 33 is handed float data;
// without it the host hands it doubles (code 64).
#define AX_IO_PLUGIN_FLAG_FLOAT_DATA 0x2000u

#define AX_DEVICE_TYPE_FILE 0
#define AX_DEVICE_TYPE_AUDIO 1

#define AX_PLUGIN_ERROR_NOT_IO_PLUGIN (-1)
#define AX_PLUGIN_ERROR_LOAD_FAILED (-5)
#define AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND (-6)
#define AX_PLUGIN_ERROR_NOT_INSTANTIATABLE (-7)
#define AX_PLUGIN_ERROR_INSTANTIATE_FAILED (-8)
#define AX_PLUGIN_ERROR_FILE_TYPE (-11)
#define AX_PLUGIN_ERROR_SAMP_RATE (-12)
#define AX_PLUGIN_ERROR_SAMP_BIT (-13)
#define AX_PLUGIN_ERROR_NUM_CHANNEL (-14)

// get_other_info key: the cause of the instance's last failure as text
// (value: const char **, valid until the instance's next call), such as
// "Permission denied" or "damaged header: no fmt chunk".
#define AX_PLUGIN_INFO_ERROR_TEXT "error_text"
// get_other_info key: the song fields (AX_SONG_*_MASK bits, value:
// uint32_t *) whose text in the open file is longer than its AxSongInfo
// slot, so that get_song_info hands them out cut.
#define AX_PLUGIN_INFO_SONG_INFO_CUT_MASK "song_info_cut_mask"
// get_other_info key: the length (samples over all channels, value:
// int64_t *) that the open file's header states, answered only when the
// file holds less: the reader then reads the samples that are there.
#define AX_PLUGIN_INFO_STATED_LENGTH "stated_length"

// What a reader hands out: more channels, or a rate outside this range,
// are refused when the file is opened.
#define AX_WAVE_MAX_NUM_CHANNEL 1024
#define AX_WAVE_MAX_SAMP_RATE 2147483647.0

// The direction slots at 0x178..0x1a0: their meaning depends on the type.
typedef int32_t (*AxIoDataFunc)(void *instance, void *data, int32_t length);
typedef int (*AxIoSeekFunc)(void *instance, int64_t position);
typedef int (*AxIoFlushFunc)(void *instance);
typedef int64_t (*AxIoGetTotalLengthFunc)(void *instance);
typedef int (*AxIoSetTotalLengthFunc)(void *instance, int64_t length);

typedef struct AxInputSlots {
    AxIoDataFunc read;
    AxIoSeekFunc seek;
    AxIoGetTotalLengthFunc get_total_length;
} AxInputSlots;

typedef struct AxOutputSlots {
    AxIoDataFunc write;
    AxIoFlushFunc flush;
    AxIoSetTotalLengthFunc set_total_length;
} AxOutputSlots;

typedef struct AxRwSlots {
    AxIoDataFunc write;
    AxIoFlushFunc flush;
    AxIoSetTotalLengthFunc set_total_length;
    AxIoDataFunc read;
    AxIoSeekFunc seek;
    AxIoGetTotalLengthFunc get_total_length;
} AxRwSlots;

typedef struct AxIoPluginRec {
    AxPluginRec header;
    int32_t device_type;
    const char **file_type_list;
    const char **file_desc_list;
    const char **file_filter_list;
    int (*is_supported)(const char *file_name);
    int (*set_file_type)(void *instance, int index);
    int (*get_file_type)(void *instance);
    uint32_t song_info_mask;
    int (*set_song_info)(void *instance, AxSongInfo *info);
    int (*get_song_info)(void *instance, AxSongInfo *info);
    int64_t (*query_value)(void *instance);
    int (*get_num_device)(void *instance, int *count);
    const char *(*get_device_name)(void *instance, int index);
    int (*select_device)(void *instance, int index);
    int (*set_buffer_size)(void *instance, int32_t bytes);
    int (*get_buffer_size)(void *instance, int32_t *bytes);
    int (*set_indexed_value)(void *instance, int selector, int value);
    int (*get_indexed_value)(void *instance, int selector, void *value);
    int (*set_samp_bit)(void *instance, int code);
    int (*get_samp_bit)(void *instance, int *code);
    int (*set_num_channel)(void *instance, int count);
    int (*get_num_channel)(void *instance, int *count);
    int (*set_samp_rate)(void *instance, double rate);
    int (*get_samp_rate)(void *instance, double *rate);
    int (*set_other_info)(void *instance, const char *key, void *value);
    int (*get_other_info)(void *instance, const char *key, void *value);
    int (*open)(void *instance, const char *file_name, const char *mode);
    int (*close)(void *instance);
    int (*query_status)(void *instance);
    int64_t (*get_current_position)(void *instance);
    int (*stop)(void *instance);
    int (*control_first)(void *instance);
    int (*control_second)(void *instance);
    union {
        AxInputSlots input;
        AxOutputSlots output;
        AxRwSlots rw;
    } direction;
} AxIoPluginRec;

static_assert(offsetof(AxIoPluginRec, device_type) == 0x70);
static_assert(offsetof(AxIoPluginRec, file_type_list) == 0x78);
static_assert(offsetof(AxIoPluginRec, is_supported) == 0x90);
static_assert(offsetof(AxIoPluginRec, song_info_mask) == 0xa8);
static_assert(offsetof(AxIoPluginRec, set_song_info) == 0xb0);
static_assert(offsetof(AxIoPluginRec, query_value) == 0xc0);
static_assert(offsetof(AxIoPluginRec, set_buffer_size) == 0xe0);
static_assert(offsetof(AxIoPluginRec, set_samp_bit) == 0x100);
static_assert(offsetof(AxIoPluginRec, set_samp_rate) == 0x120);
static_assert(offsetof(AxIoPluginRec, set_other_info) == 0x130);
static_assert(offsetof(AxIoPluginRec, open) == 0x140);
static_assert(offsetof(AxIoPluginRec, get_current_position) == 0x158);
static_assert(offsetof(AxIoPluginRec, control_second) == 0x170);
static_assert(offsetof(AxIoPluginRec, direction) == 0x178);
static_assert(offsetof(AxIoPluginRec, direction.rw.read) == 0x190);
static_assert(offsetof(AxIoPluginRec, direction.rw.get_total_length) == 0x1a0);

// The caller's callback of the opening: kind 0 reports an error code in
// value; kind 1 hands over the options object (value) before the open, and
// a result of 0 cancels.
typedef int (*AxFilePluginCallback)(AxPlugin *plugin, int kind, int64_t value, void *data);

// Opening and closing.
AxPlugin *axOpenFilePlugin(const char *plugin_name, const char *file_name, const char *mode, int device_type,
                           AxWaveInfo *wave_info, AxSongInfo *song_info, AxFilePluginCallback callback,
                           void *callback_data, int *error);
AxPlugin *axOpenFilePluginArg(const char *plugin_name, const char *file_name, const char *mode,
                              int device_type, AxWaveInfo *wave_info, AxSongInfo *song_info, int num_option,
                              char **options, int *error);
AxPlugin *axOpenFilePluginDefault(const char *plugin_name, const char *file_name, const char *mode,
                                  int device_type, AxWaveInfo *wave_info, AxSongInfo *song_info,
                                  AxFilePluginCallback callback, void *callback_data, int *error);
AxPlugin *axOpenFilePluginDefaultArg(const char *plugin_name, const char *file_name, const char *mode,
                                     int device_type, AxWaveInfo *wave_info, AxSongInfo *song_info,
                                     int num_option, char **options, int *error);
int axCloseFilePlugin(AxPlugin *plugin);

// Why things failed, as text for the user. The instance's cause ("" when
// the plug-in gives none); and, per thread, the cause of the last opening
// or axCloseFilePlugin that failed, kept until the next failure ("" when
// none), which names a missing, unreadable, folder or empty file, an
// unknown format or suffix, or the plug-in's own cause.
const char *axGetPluginErrorText(AxPlugin *plugin);
const char *axGetFilePluginErrorText(void);
// 1 when that last failure found a readable file whose format no plug-in
// knows (or an empty one): the only kind of file that a raw format may be
// asked for.
int axIsFilePluginFormatUnknown(void);

// Choice of plug-ins.
char *xaxFindSuitablePlugin(int device_type, const char *file_name, const char *mode, int *priority);
char *xaxFindSuitablePluginFile(int device_type, const char *file_name, const char *mode);
char *xaxFindRelatedPluginFile(const char *plugin_name);

// Slot wrappers.
int axIsIoPlugin(AxPlugin *plugin);
int axIsInputPlugin(AxPlugin *plugin);
int axIsOutputPlugin(AxPlugin *plugin);
int axGetPluginDeviceType(AxPlugin *plugin);
int axIsSupportedByPlugin(AxPlugin *plugin, const char *file_name);
int axIsSuffixSupportedByPlugin(AxPlugin *plugin, const char *file_name);
int axSetPluginFileType(AxPlugin *plugin, const char *type);
int axSetPluginFileTypeIndex(AxPlugin *plugin, int index);
int axGetPluginFileTypeIndex(AxPlugin *plugin);
int axFindPluginRecFileTypeIndex(AxIoPluginRec *rec, const char *type);
int axFindPluginFileTypeIndex(AxPlugin *plugin, const char *type);
const char *axGetPluginFileTypeString(AxPlugin *plugin, int index);
const char *axGetPluginFileDescriptionString(AxPlugin *plugin, int index);
const char *axGetPluginFileFilterString(AxPlugin *plugin, int index);
char *axGetPluginFileType(AxPlugin *plugin, int description_flag);
char *xaxGetPluginFileDescription(AxPlugin *plugin, int filter_flag);
char *xaxGetPluginFileFilter(AxPlugin *plugin);
int axSetPluginSongInfo(AxPlugin *plugin, AxSongInfo *info);
int axGetPluginSongInfo(AxPlugin *plugin, AxSongInfo *info);
int axGetPluginSongInfoMask(AxPlugin *plugin, uint32_t *mask);
// The fields that the open file's tags hold longer than their slots (0
// from a plug-in that does not tell); 1, or 0 for no I/O plug-in.
int axGetPluginSongInfoCutMask(AxPlugin *plugin, uint32_t *mask);
// 1 when the open file is shorter than its header says, with the length
// that the header states in *length (samples over all channels); 0 when it
// is not, or its reader does not tell.
int axGetPluginStatedLength(AxPlugin *plugin, int64_t *length);
int64_t axQueryPluginValue(AxPlugin *plugin);
int axGetPluginNumDevice(AxPlugin *plugin, int *count);
const char *axGetPluginDeviceName(AxPlugin *plugin, int index);
int axSelectPluginDevice(AxPlugin *plugin, int index);
int axSetPluginBufferSize(AxPlugin *plugin, int32_t bytes);
int axGetPluginBufferSize(AxPlugin *plugin, int32_t *bytes);
int axSetPluginIndexedValue(AxPlugin *plugin, int selector, int value);
int axSetPluginIndexedValues(AxPlugin *plugin, int value0, int value1);
int axGetPluginIndexedValue(AxPlugin *plugin, int selector, void *value);
int axGetPluginIndexedValues(AxPlugin *plugin, void *value0, void *value1);
int axSetPluginSampleBit(AxPlugin *plugin, int code);
int axGetPluginSampleBit(AxPlugin *plugin, int *code);
int axGetPluginDataSampleBit(AxPlugin *plugin, int *bits);
int axGetPluginDataSampleByte(AxPlugin *plugin, int *bytes);
int axSetPluginNumChannel(AxPlugin *plugin, int count);
int axGetPluginNumChannel(AxPlugin *plugin, int *count);
int axSetPluginSampleRate(AxPlugin *plugin, double rate);
int axGetPluginSampleRate(AxPlugin *plugin, double *rate);
int axSetPluginOtherInfo(AxPlugin *plugin, const char *key, void *value);
int axGetPluginOtherInfo(AxPlugin *plugin, const char *key, void *value);
int axOpenPlugin(AxPlugin *plugin, const char *file_name, const char *mode);
int axClosePlugin(AxPlugin *plugin);
int axQueryPluginStatus(AxPlugin *plugin);
int64_t axGetPluginCurrentPosition(AxPlugin *plugin);
int axStopPlugin(AxPlugin *plugin);
int axPluginControlFirst(AxPlugin *plugin);
int axPluginControlSecond(AxPlugin *plugin);
int axFlushPlugin(AxPlugin *plugin);
int axSetPluginTotalLength(AxPlugin *plugin, int64_t length);

// File-type lists for the file dialogs.
// Drops the host-wide list of file types, which is otherwise kept until the
// exit routine: the next search builds it again from the plug-in search path
// (for tests, which point the search at folders of their own).
void axForgetPluginFileTypes(void);
int axSearchPluginFileType(int index, const char *plugin_type, int device_type, char *plugin_name,
                           char *file_type, char *description, char *filter);
int axSearchPluginFileTypeFromHostData(AxPluginHostData *host_data, int index, const char *plugin_type,
                                       int device_type, char *plugin_name, char *file_type, char *description,
                                       char *filter);
int axSearchPluginName(int index, const char *plugin_type, int device_type, char *plugin_name);
int axSearchPluginNameFromHostData(AxPluginHostData *host_data, int index, const char *plugin_type,
                                   int device_type, char *plugin_name);

// Sample data, counted in samples over all channels.
int axReadPlugin(AxPlugin *plugin, void *data, int length);
int _axReadPlugin(AxPlugin *plugin, void *data, int length);
int _axReadPluginInByte(AxPlugin *plugin, void *data, int bytes);
int axWritePlugin(AxPlugin *plugin, void *data, int length);
int _axWritePluginInByte(AxPlugin *plugin, void *data, int bytes);
// The position is a point (one frame of all channels): the plug-in, which
// knows its channels, multiplies by them.
int axSeekPlugin(AxPlugin *plugin, int64_t position);
int64_t axGetPluginTotalLength(AxPlugin *plugin);
int axWritePluginDouble(AxPlugin *plugin, double *data, int length);
int axWritePluginDoubleWeighted(AxPlugin *plugin, double *data, int length, double weight);
int axReadPluginDouble(AxPlugin *plugin, double *buffer, int length);
int axReadPluginDoubleWeighted(AxPlugin *plugin, double *buffer, int length, double weight);
int axReadPluginShift(AxPlugin *plugin, int prev_length, int shift_length, void *buffer, int length);
int axReadPluginShiftDouble(AxPlugin *plugin, int prev_length, int shift_length, double *buffer, int length);
int axReadPluginShiftDoubleWeighted(AxPlugin *plugin, int prev_length, int shift_length, double *buffer,
                                    int length, double weight);
