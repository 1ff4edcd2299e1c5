/*
 * Gives the rest of the program single values of a wave record and its core, and converts between
 * points, values and bytes. Fields that a worker may write are loaded through lockedCoreField,
 * lockedField or lockedText, which hold the wave mutex for one read; other fields, such as the
 * sample rates, are read directly. Since each call locks on its own, two calls in a row may see
 * different states unless the caller holds the mutex around both. ovGetDisplayBuffer,
 * ovCopySongInfo and ovTakeRecordedPeak therefore handle values that belong together under one
 * lock. The size conversions rest on valuesPerPoint and ovGetSampleBytes.
 */
#include "app/wave/wave_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/wave/engine_state.h"
#include "base/memory.h"

namespace {

bool isSet(const char *text) { return text != nullptr && text[0] != '\0'; }

// A point holds one value for each order of each channel: 2 channels with num_order 3 give 6. The
// cast comes before the product, so it is computed in 64 bits. The wave must not be null.
int64_t valuesPerPoint(const OvWaveRec *wave)
{
    return static_cast<int64_t>(wave->num_channel) * wave->num_order;
}

// The builtin returns true on overflow and still stores the wrapped product, so the product counts
// only when this returns true.
bool multiplyFits(int64_t a, int64_t b, int64_t *product) { return !__builtin_mul_overflow(a, b, product); }

// A field of the core that a worker changes, read under the wave mutex as
// it is written (the mutex is recursive: a caller holding it may ask too).
int lockedCoreField(OvWaveRec *wave, int OvWaveCoreRec::*field)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    const int value = wave->core->*field;
    ovUnlockMutex(wave);
    return value;
}

// A field that a worker writes while a window reads it (the span last read
// for display, the tags and lengths a save takes from its file, the play
// region, the links of the undo chain), read under the wave mutex as it is
// written.
template <typename T> T lockedField(OvWaveRec *wave, T OvWaveRec::*field, T none)
{
    if (wave == nullptr) return none;
    ovLockMutex(wave);
    const T value = wave->*field;
    ovUnlockMutex(wave);
    return value;
}

// A text a save replaces on its worker, copied while it cannot be freed.
std::string lockedText(OvWaveRec *wave, const char *(*text_of)(OvWaveRec *))
{
    if (wave == nullptr) return std::string();
    ovLockMutex(wave);
    const char *text = text_of(wave);
    // The copy has to be complete before the unlock, after which a save may free the text. A null
    // text becomes "" because std::string cannot be built from a null pointer.
    std::string copy = text != nullptr ? text : "";
    ovUnlockMutex(wave);
    return copy;
}

} // namespace

int ovIsWaveNone(OvWaveRec *wave)
{
    if (wave == nullptr) return 1;
    // A save or a generation replaces the names on its worker; the texts
    // are read while they cannot be freed.
    ovLockMutex(wave);
    // Either name is enough, so a version that has only its new plug-in name already counts as a
    // wave.
    const bool named = isSet(wave->plugin_name) || isSet(wave->new_plugin_name);
    ovUnlockMutex(wave);
    return named ? 0 : 1;
}

int ovIsWaveDouble(OvWaveRec *wave) { return wave != nullptr ? wave->doubles_flag : 0; }

int ovIsWaveInt32(OvWaveRec *wave)
{
    if (wave == nullptr || wave->doubles_flag == 1) return 0;
    // With doubles_flag off, 24 bits give 1 and 16 bits give 0.
    return wave->samp_bit >= 17 && wave->samp_bit <= 32 ? 1 : 0;
}

int ovIsWavePlaying(OvWaveRec *wave) { return lockedCoreField(wave, &OvWaveCoreRec::play_flag); }
int ovIsWaveProcessing(OvWaveRec *wave)
{
    // Just the value 1 counts here, while ovIsWavePlaying hands on its flag unchanged.
    return lockedCoreField(wave, &OvWaveCoreRec::process_flag) == 1 ? 1 : 0;
}
int ovIsWaveClaimed(OvWaveRec *wave)
{
    return lockedCoreField(wave, &OvWaveCoreRec::claim_flag) == 1 ? 1 : 0;
}
int ovIsWaveProcessFinished(OvWaveRec *wave)
{
    // A wave without a core gives 0, which reads as not finished, although a new core starts with
    // 1.
    return lockedCoreField(wave, &OvWaveCoreRec::process_finished);
}
int ovGetProcessResult(OvWaveRec *wave) { return lockedCoreField(wave, &OvWaveCoreRec::process_result); }

int ovIsWaveModified(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    // A save marks the versions on its worker.
    ovLockMutex(wave);
    const int modified = wave->modified;
    ovUnlockMutex(wave);
    return modified;
}
// A save or a generation takes it from the plug-in it wrote with.
int ovIsWaveThreadSafe(OvWaveRec *wave) { return lockedField(wave, &OvWaveRec::thread_safe, 0); }

int ovHasPeakFile(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    // The thread reading for display makes and removes the peak file.
    ovLockMutex(wave);
    // A name alone is not enough: a peak file with no length counts as none.
    const bool has = wave->peak_filename != nullptr && wave->peak_length > 0;
    ovUnlockMutex(wave);
    return has ? 1 : 0;
}

int ovNeedProcessBlock(OvWaveRec *a, OvWaveRec *b)
{
    // Only the flag of a is tested, so swapping the arguments can change the answer.
    if (a == nullptr || b == nullptr || a->thread_safe == 1) return 0;
    // Two missing names do not match each other, and strcmp needs both texts.
    if (a->plugin_name == nullptr || b->plugin_name == nullptr) return 0;
    return strcmp(a->plugin_name, b->plugin_name) == 0 ? 1 : 0;
}

double ovGetSampRate(OvWaveRec *wave) { return wave != nullptr ? wave->samp_rate : 0.0; }
// Equal to samp_rate when ovInitWave makes the record; ovSetSampleFormat changes samp_rate and
// leaves this one.
double ovGetSampRate2(OvWaveRec *wave) { return wave != nullptr ? wave->samp_rate2 : 0.0; }
int ovGetSampBit(OvWaveRec *wave) { return wave != nullptr ? wave->samp_bit : 0; }

int ovGetSampleBytes(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    // Doubles are tested first. A 24-bit sample then takes 4 bytes, not 3, and a 16-bit one 2.
    if (ovIsWaveDouble(wave)) return 8;
    return ovIsWaveInt32(wave) ? 4 : 2;
}

int ovGetNumChannel(OvWaveRec *wave) { return wave != nullptr ? wave->num_channel : 0; }
// A new record holds -1 here, whereas a null wave gives 0.
int ovGetSelChannel(OvWaveRec *wave) { return wave != nullptr ? wave->sel_channel : 0; }
int ovGetOverflow(OvWaveRec *wave) { return lockedField(wave, &OvWaveRec::overflow, 0); }

// The type is spelled out here and below because a plain 0 would deduce T as int, against the
// int64_t of the field, and the call would not compile.
int64_t ovGetWaveOffset(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::offset, 0); }
int64_t ovGetLength(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::length, 0); }
int64_t ovGetTotalLength(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::total_length, 0); }
int64_t ovGetRangeLength(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::range_length, 0); }
int64_t ovGetEditOffset(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::edit_offset, 0); }
int64_t ovGetEditLength(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::edit_length, 0); }
int64_t ovGetPlayOffset(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::play_offset, 0); }

int ovSetTotalLength(OvWaveRec *wave, int64_t length)
{
    if (wave == nullptr) return 0;
    ovLockMutex(wave);
    wave->total_length = length;
    ovUnlockMutex(wave);
    return 1;
}

// The default is 1, the value a new record starts with, so a caller can divide by it.
int64_t ovGetThinLength(OvWaveRec *wave) { return lockedField<int64_t>(wave, &OvWaveRec::thin_length, 1); }

OvDisplayBuffer ovGetDisplayBuffer(OvWaveRec *wave, int peak_flag)
{
    OvDisplayBuffer shown{nullptr, 0, 1};
    if (wave == nullptr) return shown;
    // One lock covers all three values, so the length and thinning belong to the buffer they come
    // with. It ends before the return and does not hold the memory behind the pointer.
    ovLockMutex(wave);
    if (peak_flag) {
        shown = {wave->peak_buf, wave->peak_buf_length, wave->peak_buf_thin_length};
    } else {
        shown = {wave->data, wave->length, wave->thin_length};
    }
    ovUnlockMutex(wave);
    return shown;
}

int ovTakeRecordedPeak(OvWaveRec *wave, int channel, double *peak)
{
    if (wave == nullptr || channel < 0 || channel >= wave->num_channel) return 0;
    // The entry of the channel's first order: channel 2 with num_order 3 gives index 6. An order
    // of 0 counts as 1, or all channels would share index 0.
    const int index = channel * std::max(wave->num_order, 1);
    ovLockMutex(wave);
    const bool kept = wave->thin_min_pos != nullptr && wave->thin_max_pos != nullptr &&
                      wave->thin_min != nullptr && wave->thin_max != nullptr;
    // A position of -1 marks an extreme with no point recorded; one of the two is enough.
    const bool some = kept && (wave->thin_min_pos[index] >= 0 || wave->thin_max_pos[index] >= 0);
    if (kept) {
        // Extremes of -0.8 and 0.5 give 0.8. The reset below makes a second take with no new point
        // return 0 and a peak of 0.0. A null peak just discards the extremes.
        if (peak != nullptr)
            *peak = std::max(std::fabs(wave->thin_min[index]), std::fabs(wave->thin_max[index]));
        wave->thin_min_pos[index] = wave->thin_max_pos[index] = -1;
        wave->thin_min[index] = wave->thin_max[index] = 0.0;
    }
    ovUnlockMutex(wave);
    return some ? 1 : 0;
}

// The name lives in the core, so versions that share the core give the same text. A core made with
// an orig_flag other than 1 starts without one.
const char *ovGetOrigFileName(OvWaveRec *wave)
{
    return wave != nullptr && wave->core != nullptr ? wave->core->orig_filename : nullptr;
}

const char *ovGetFileType(OvWaveRec *wave)
{
    if (wave == nullptr) return nullptr;
    return isSet(wave->file_type) ? wave->file_type : "None";
}

const char *ovGetPluginName(OvWaveRec *wave) { return wave != nullptr ? wave->plugin_name : nullptr; }

std::string ovCopyOrigFileName(OvWaveRec *wave) { return lockedText(wave, ovGetOrigFileName); }
std::string ovCopyPluginName(OvWaveRec *wave) { return lockedText(wave, ovGetPluginName); }
std::string ovCopyFileType(OvWaveRec *wave) { return lockedText(wave, ovGetFileType); }

// Points into the record itself, so it is valid no longer than the wave; the mutex is not taken.
AxSongInfo *ovGetSongInfo(OvWaveRec *wave) { return wave != nullptr ? &wave->song_info : nullptr; }

AxSongInfo ovCopySongInfo(OvWaveRec *wave)
{
    AxSongInfo info;
    if (wave == nullptr) {
        axInitSongInfoV2(&info);
        // Cleared after the initialisation, whatever mask that leaves, so that no tag counts as
        // present.
        info.info_mask = 0;
        return info;
    }
    ovLockMutex(wave);
    info = wave->song_info;
    ovUnlockMutex(wave);
    return info;
}

int ovGetSongInfoMask(OvWaveRec *wave) { return lockedField(wave, &OvWaveRec::song_info_mask, 0); }
uint32_t ovGetSongInfoCutMask(OvWaveRec *wave)
{
    return lockedField<uint32_t>(wave, &OvWaveRec::song_info_cut_mask, 0);
}
OvWaveRec *ovGetNextVersion(OvWaveRec *wave)
{
    // The lock covers the read of the link and does not keep the returned version alive.
    return lockedField<OvWaveRec *>(wave, &OvWaveRec::next, nullptr);
}
OvWaveRec *ovGetPrevVersion(OvWaveRec *wave)
{
    return lockedField<OvWaveRec *>(wave, &OvWaveRec::prev, nullptr);
}
OvLabelsRec *ovGetLabels(OvWaveRec *wave) { return wave != nullptr ? wave->labels : nullptr; }
OvWaveStateRec *ovGetWaveState(OvWaveRec *wave) { return wave != nullptr ? wave->wave_state : nullptr; }
int ovGetDetailFlag(OvWaveRec *wave) { return wave != nullptr ? wave->detail_flag : 0; }

int ovSetDetailFlag(OvWaveRec *wave, int flag)
{
    if (wave == nullptr) return 0;
    wave->detail_flag = flag;
    return 1;
}

const char *ovGetWaveText(OvWaveRec *wave) { return wave != nullptr ? wave->user_text : nullptr; }

int ovSetWaveText(OvWaveRec *wave, const char *text)
{
    if (wave == nullptr) return 0;
    // The current text has to stop here: the free below would release it before the clone reads
    // it. After a real change, pointers from earlier ovGetWaveText calls are no longer valid.
    if (text == wave->user_text) return 1;
    axFree(wave->user_text);
    wave->user_text = xaxStrClone(text);
    return 1;
}

int64_t ovGetValueCount(OvWaveRec *wave, int64_t points)
{
    int64_t values = 0;
    if (wave == nullptr || !multiplyFits(points, valuesPerPoint(wave), &values)) return 0;
    return values;
}

int64_t ovGetByteCount(OvWaveRec *wave, int64_t points)
{
    int64_t bytes = 0;
    // 1000 points of 16-bit stereo with one order are 2000 values and 4000 bytes. A value count
    // that overflowed arrives as 0 and stays 0.
    if (!multiplyFits(ovGetValueCount(wave, points), ovGetSampleBytes(wave), &bytes)) return 0;
    return bytes;
}

int64_t ovGetPointCount(OvWaveRec *wave, int64_t values)
{
    if (wave == nullptr || valuesPerPoint(wave) == 0) return 0;
    // The division drops an incomplete point: 7 values in stereo give 3 points.
    return values / valuesPerPoint(wave);
}

int64_t ovGetPointCountOfBytes(OvWaveRec *wave, int64_t bytes)
{
    if (wave == nullptr || valuesPerPoint(wave) == 0) return 0;
    // The sample size is 2, 4 or 8 for a wave that exists, so only the values per point need the
    // zero check. With 16-bit stereo of one order, 4003 bytes give 2001, then 1000 points.
    return bytes / valuesPerPoint(wave) / ovGetSampleBytes(wave);
}
