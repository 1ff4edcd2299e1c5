#pragma once
// The skeleton of our file I/O plug-ins: the reader's or writer's record and
// its C slots, made from the instance type whose members do the format's
// work, so that a plug-in file holds its instance type and format code only.
//
// The instance type P has
//   PluginError error;   the cause of the last failure, which the host asks for
//   int64_t position;    samples over all channels moved so far
//   int open(const char *file_name, const char *mode);
//   int close();
//   int setFileType(int index);     int getFileType();
//   int setSampBit(int code);       int getSampBit(int *code);
//   int setNumChannel(int count);   int getNumChannel(int *count);
//   int setSampRate(double rate);   int getSampRate(double *rate);
// and, as a reader,
//   int32_t read(void *data, int32_t length);
//   int seek(int64_t point);        (sample points)
//   int64_t totalLength();
// or, as a writer,
//   int32_t write(void *data, int32_t length);
//   int flush();
//   int setTotalLength(int64_t length);
// It may have getSongInfo(AxSongInfo *) and setSongInfo(AxSongInfo *), which
// fill those slots, and a reader uint32_t songInfoCutMask(), the fields
// whose tag did not fit its slot (AX_PLUGIN_INFO_SONG_INFO_CUT_MASK), and
// int64_t statedLength(), the length that the header of a file cut short
// states (AX_PLUGIN_INFO_STATED_LENGTH; -1 for a file that is whole). Its
// destructor gives up whatever it holds open: the host frees an instance
// without closing it when a caller gives the file up.

#include <cstdint>
#include <cstring>
#include <new>

#include "audio/io_plugin.h"
#include "plugins/common/plugin_entry.h"
#include "plugins/common/plugin_error.h"

// What the record says of the plug-in, beside its slots.
struct IoPluginInfo {
    const char *id;
    uint32_t priority;
    const char *description;
    const char *information;
    const char **file_types; // the three lists, NULL-terminated
    const char **file_descs;
    const char **file_filters;
    int (*is_supported)(const char *file_name);
    uint32_t song_info_mask = 0; // also the answer to get_other_info("song_info_mask")
    uint32_t flags = kIoPluginFlags;
};

namespace io_skeleton {

// The song-information mask of each instance type, kept when its record is
// made (at the library's load) and read-only afterwards.
template <class P> inline uint32_t song_info_mask = 0;

template <class P> P *of(void *instance) { return static_cast<P *>(instance); }

template <class P> void *initInstance(const char *language) { return new (std::nothrow) P; }

template <class P> int freeInstance(void *instance)
{
    if (instance == nullptr) return 0;
    delete of<P>(instance);
    return 1;
}

template <class P> int open(void *instance, const char *file_name, const char *mode)
{
    return of<P>(instance)->open(file_name, mode);
}
template <class P> int close(void *instance) { return of<P>(instance)->close(); }
template <class P> int64_t getCurrentPosition(void *instance) { return of<P>(instance)->position; }

template <class P> int setFileType(void *instance, int index) { return of<P>(instance)->setFileType(index); }
template <class P> int getFileType(void *instance) { return of<P>(instance)->getFileType(); }
template <class P> int setSampBit(void *instance, int code) { return of<P>(instance)->setSampBit(code); }
template <class P> int getSampBit(void *instance, int *code) { return of<P>(instance)->getSampBit(code); }
template <class P> int setNumChannel(void *instance, int count)
{
    return of<P>(instance)->setNumChannel(count);
}
template <class P> int getNumChannel(void *instance, int *count)
{
    return of<P>(instance)->getNumChannel(count);
}
template <class P> int setSampRate(void *instance, double rate) { return of<P>(instance)->setSampRate(rate); }
template <class P> int getSampRate(void *instance, double *rate)
{
    return of<P>(instance)->getSampRate(rate);
}

template <class P> int setSongInfo(void *instance, AxSongInfo *info)
{
    return info != nullptr ? of<P>(instance)->setSongInfo(info) : 0;
}
template <class P> int getSongInfo(void *instance, AxSongInfo *info)
{
    return info != nullptr ? of<P>(instance)->getSongInfo(info) : 0;
}

// The cause of the last failure, the fields that the file's tags hold
// longer than their slots where the reader tells them, the length that the
// header of a file cut short states, and the mask of the song fields where
// the format has any.
template <class P> int getOtherInfo(void *instance, const char *key, void *value)
{
    if (answerPluginError(&of<P>(instance)->error, key, value) == 1) return 1;
    if (key == nullptr || value == nullptr) return 0;
    if constexpr (requires(P * p) { p->songInfoCutMask(); }) {
        if (strcmp(key, AX_PLUGIN_INFO_SONG_INFO_CUT_MASK) == 0) {
            *static_cast<uint32_t *>(value) = of<P>(instance)->songInfoCutMask();
            return 1;
        }
    }
    if constexpr (requires(P * p) { p->statedLength(); }) {
        if (strcmp(key, AX_PLUGIN_INFO_STATED_LENGTH) == 0) {
            const int64_t stated = of<P>(instance)->statedLength();
            if (stated < 0) return 0;
            *static_cast<int64_t *>(value) = stated;
            return 1;
        }
    }
    if (song_info_mask<P> == 0 || strcmp(key, "song_info_mask") != 0) return 0;
    *static_cast<uint32_t *>(value) = song_info_mask<P>;
    return 1;
}

template <class P> int32_t read(void *instance, void *data, int32_t length)
{
    return of<P>(instance)->read(data, length);
}
template <class P> int seek(void *instance, int64_t point) { return of<P>(instance)->seek(point); }
template <class P> int64_t getTotalLength(void *instance) { return of<P>(instance)->totalLength(); }

template <class P> int32_t write(void *instance, void *data, int32_t length)
{
    return of<P>(instance)->write(data, length);
}
template <class P> int flush(void *instance) { return of<P>(instance)->flush(); }
template <class P> int setTotalLength(void *instance, int64_t length)
{
    return of<P>(instance)->setTotalLength(length);
}

template <class P> AxIoPluginRec fileRecord(const char *type, const IoPluginInfo &info)
{
    song_info_mask<P> = info.song_info_mask;
    AxIoPluginRec rec{};
    rec.header = ioPluginHeader(type, info.id, info.priority, info.description, info.information,
                                initInstance<P>, freeInstance<P>, info.flags);
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = info.file_types;
    rec.file_desc_list = info.file_descs;
    rec.file_filter_list = info.file_filters;
    rec.is_supported = info.is_supported;
    rec.set_file_type = setFileType<P>;
    rec.get_file_type = getFileType<P>;
    rec.song_info_mask = info.song_info_mask;
    if constexpr (requires(P * p, AxSongInfo * song) { p->setSongInfo(song); })
        rec.set_song_info = setSongInfo<P>;
    if constexpr (requires(P * p, AxSongInfo * song) { p->getSongInfo(song); })
        rec.get_song_info = getSongInfo<P>;
    rec.set_samp_bit = setSampBit<P>;
    rec.get_samp_bit = getSampBit<P>;
    rec.set_num_channel = setNumChannel<P>;
    rec.get_num_channel = getNumChannel<P>;
    rec.set_samp_rate = setSampRate<P>;
    rec.get_samp_rate = getSampRate<P>;
    rec.get_other_info = getOtherInfo<P>;
    rec.open = open<P>;
    rec.close = close<P>;
    rec.get_current_position = getCurrentPosition<P>;
    return rec;
}

} // namespace io_skeleton

// The "input 1.3" record of a reader's instance type.
template <class Reader> AxIoPluginRec inputPluginRecord(const IoPluginInfo &info)
{
    AxIoPluginRec rec = io_skeleton::fileRecord<Reader>(AX_INPUT_PLUGIN_TYPE, info);
    rec.direction.input = {
        .read = io_skeleton::read<Reader>,
        .seek = io_skeleton::seek<Reader>,
        .get_total_length = io_skeleton::getTotalLength<Reader>,
    };
    return rec;
}

// The "output 1.3" record of a writer's instance type.
template <class Writer> AxIoPluginRec outputPluginRecord(const IoPluginInfo &info)
{
    AxIoPluginRec rec = io_skeleton::fileRecord<Writer>(AX_OUTPUT_PLUGIN_TYPE, info);
    rec.direction.output = {
        .write = io_skeleton::write<Writer>,
        .flush = io_skeleton::flush<Writer>,
        .set_total_length = io_skeleton::setTotalLength<Writer>,
    };
    return rec;
}
