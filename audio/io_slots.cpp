// The wrappers through which the system reaches single slots of an I/O
// plug-in: each calls the slot when the plug-in has it and an instance,
// and returns its default otherwise.

#include <cstring>
#include <string>

#include "audio/io_access.h"
#include "audio/io_plugin.h"
#include "base/memory.h"
#include "base/path.h"

namespace ax_io {

// Every slot call asks for the kind. A record that spells its type exactly
// as one of ours is told apart with a plain comparison; any other spelling
// goes through the full comparison of names and versions.
IoKind kindOf(AxPlugin *plugin)
{
    // Everything after this line may read plugin->rec. A null plug-in or record counts as None, so
    // the wrappers need no null check of their own once they have gone through kindOf or ioRecOf.
    if (plugin == nullptr || plugin->rec == nullptr) return IoKind::None;
    const char *type = plugin->rec->type;
    if (type == nullptr) return IoKind::None;
    if (strcmp(type, AX_INPUT_PLUGIN_TYPE) == 0) return IoKind::Input;
    if (strcmp(type, AX_OUTPUT_PLUGIN_TYPE) == 0) return IoKind::Output;
    if (strcmp(type, AX_RW_PLUGIN_TYPE) == 0) return IoKind::Rw;
    if (axEqPluginType(plugin, AX_INPUT_PLUGIN_TYPE)) return IoKind::Input;
    if (axEqPluginType(plugin, AX_OUTPUT_PLUGIN_TYPE)) return IoKind::Output;
    if (axEqPluginType(plugin, AX_RW_PLUGIN_TYPE)) return IoKind::Rw;
    return IoKind::None;
}

// The cast holds only because kindOf has matched one of the three I/O types first. The result
// points at the plug-in's own record, so callers must not free it.
AxIoPluginRec *ioRecOf(AxPlugin *plugin)
{
    if (kindOf(plugin) == IoKind::None) return nullptr;
    return reinterpret_cast<AxIoPluginRec *>(plugin->rec);
}

// Makes the instance on first need, so even a plain getter can be the call that creates it. It
// reads plugin unchecked; callers go through ioRecOf or isWriter first.
bool ensureInstance(AxPlugin *plugin)
{
    return plugin->instance != nullptr || axInitPluginInstance(plugin) == 1;
}

// Rounds a file's sample code up to the code used for handing over data: 8 gives 16, 20 gives 24,
// 32 stays 32.
int transferCode(int file_code, bool float_data)
{
    if (file_code <= 16) return 16;
    if (file_code < 32) return 24;
    if (file_code == 32) return 32;
    // Code 33 is kept only for a plug-in with the float flag. For one without it, 33 falls through
    // to 64, as does each code above 33.
    if (file_code == 33 && float_data) return 33;
    return 64;
}

bool hasFloatData(AxPlugin *plugin) { return axTestPluginFlags(plugin, AX_IO_PLUGIN_FLAG_FLOAT_DATA) == 1; }

// The lists end with a null entry and carry no count, so the walk must meet no null before index.
// With two entries, index 2 returns the terminator itself and index 5 stops at i = 2; both give
// null.
const char *listEntry(const char **list, int index)
{
    if (list == nullptr || index < 0) return nullptr;
    for (int i = 0; i < index; i++) {
        if (list[i] == nullptr) return nullptr;
    }
    return list[index];
}

} // namespace ax_io

using namespace ax_io;

namespace {

// Calls slot(instance, args...) under the wrappers' common rule.
template <typename R, typename Slot, typename... Args>
R callSlot(AxPlugin *plugin, Slot AxIoPluginRec::*slot, R fallback, Args... args)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    // The order matters: the record is checked before the slot is read from it, and the slot
    // before ensureInstance, so no instance is made for a plug-in that lacks the slot.
    if (rec == nullptr || rec->*slot == nullptr || !ensureInstance(plugin)) return fallback;
    // R is deduced from fallback alone, so the type of the fallback decides the type this result
    // is converted to.
    return (rec->*slot)(plugin->instance, args...);
}

bool isWriter(AxPlugin *plugin)
{
    IoKind kind = kindOf(plugin);
    return kind == IoKind::Output || kind == IoKind::Rw;
}

// A negative index stands for the current file type. If the plug-in can't tell it, the result is
// -1 and listEntry turns that into null.
int currentTypeIndex(AxPlugin *plugin, int index)
{
    return index < 0 ? axGetPluginFileTypeIndex(plugin) : index;
}

// Gives null when the plug-in is no I/O plug-in, can't tell its current type, or reports an index
// outside its list.
const char *currentType(AxPlugin *plugin)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr) return nullptr;
    return listEntry(rec->file_type_list, axGetPluginFileTypeIndex(plugin));
}

} // namespace

int axIsIoPlugin(AxPlugin *plugin) { return kindOf(plugin) != IoKind::None ? 1 : 0; }

// An Rw plug-in answers 0 here and 1 in axIsOutputPlugin, since isWriter counts it among the
// writers.
int axIsInputPlugin(AxPlugin *plugin) { return kindOf(plugin) == IoKind::Input ? 1 : 0; }

int axIsOutputPlugin(AxPlugin *plugin) { return isWriter(plugin) ? 1 : 0; }

int axGetPluginDeviceType(AxPlugin *plugin)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    return rec == nullptr ? -1 : rec->device_type;
}

int axIsSupportedByPlugin(AxPlugin *plugin, const char *file_name)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    // is_supported takes just the name, so this slot is called without making an instance.
    if (rec == nullptr || rec->is_supported == nullptr || file_name == nullptr) return 0;
    return rec->is_supported(file_name);
}

// Hands the slot the suffix in place of the whole name, so the plug-in judges by the suffix alone.
int axIsSuffixSupportedByPlugin(AxPlugin *plugin, const char *file_name)
{
    if (file_name == nullptr) return 0;
    const char *suffix = axGetSuffix(file_name);
    if (suffix == nullptr) return 0;
    return axIsSupportedByPlugin(plugin, suffix);
}

int axFindPluginRecFileTypeIndex(AxIoPluginRec *rec, const char *type)
{
    if (rec == nullptr) return -1;
    // A null or empty type picks the first entry. This comes before the check of the list, so it
    // gives 0 even when the plug-in has no type list.
    if (type == nullptr || type[0] == '\0') return 0;
    if (rec->file_type_list == nullptr) return -1;
    for (int i = 0; rec->file_type_list[i] != nullptr; i++) {
        // Type and description are both tried at one index before the next, so a description
        // matching at index 0 wins over a type matching at index 1.
        if (axStrCaseCmp(rec->file_type_list[i], type) == 0) return i;
        // The description list may be missing or shorter than the type list; listEntry then gives
        // null and only the type counts.
        const char *desc = listEntry(rec->file_desc_list, i);
        if (desc != nullptr && axStrCaseCmp(desc, type) == 0) return i;
    }
    return -1;
}

int axFindPluginFileTypeIndex(AxPlugin *plugin, const char *type)
{
    return axFindPluginRecFileTypeIndex(ioRecOf(plugin), type);
}

int axSetPluginFileType(AxPlugin *plugin, const char *type)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr) return 0;
    // A type that isn't found reaches set_file_type as -1, and the slot's own answer is returned.
    return axSetPluginFileTypeIndex(plugin, axFindPluginRecFileTypeIndex(rec, type));
}

int axSetPluginFileTypeIndex(AxPlugin *plugin, int index)
{
    return callSlot(plugin, &AxIoPluginRec::set_file_type, 0, index);
}

int axGetPluginFileTypeIndex(AxPlugin *plugin) { return callSlot(plugin, &AxIoPluginRec::get_file_type, -1); }

// The string belongs to the plug-in's list and must not be freed, unlike the clone that
// axGetPluginFileType returns. The description and filter variants below work the same way.
const char *axGetPluginFileTypeString(AxPlugin *plugin, int index)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr) return nullptr;
    return listEntry(rec->file_type_list, currentTypeIndex(plugin, index));
}

const char *axGetPluginFileDescriptionString(AxPlugin *plugin, int index)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr) return nullptr;
    return listEntry(rec->file_desc_list, currentTypeIndex(plugin, index));
}

const char *axGetPluginFileFilterString(AxPlugin *plugin, int index)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr) return nullptr;
    return listEntry(rec->file_filter_list, currentTypeIndex(plugin, index));
}

// Returns a clone that the caller owns. With description_flag 1 the description is preferred, and
// the type name stands in when there is none.
char *axGetPluginFileType(AxPlugin *plugin, int description_flag)
{
    const char *type = currentType(plugin);
    if (type == nullptr) return nullptr;
    if (description_flag == 1) {
        const char *desc = axGetPluginFileDescriptionString(plugin, -1);
        if (desc != nullptr) return xaxStrClone(desc);
    }
    return xaxStrClone(type);
}

char *xaxGetPluginFileDescription(AxPlugin *plugin, int filter_flag)
{
    const char *type = currentType(plugin);
    if (type == nullptr) return nullptr;
    const char *desc = axGetPluginFileDescriptionString(plugin, -1);
    if (desc == nullptr) desc = type;
    // Without a filter list xaxGetPluginFileFilter would return null, which can't be appended to a
    // std::string, so the plain description is returned. ioRecOf can't be null here because
    // currentType found a type.
    if (filter_flag != 1 || ioRecOf(plugin)->file_filter_list == nullptr) return xaxStrClone(desc);
    char *filter = xaxGetPluginFileFilter(plugin);
    // A description "Wave" with the filter "*.wav" becomes "Wave (*.wav)".
    std::string joined = std::string(desc) + " (" + filter + ")";
    axFree(filter);
    return xaxStrClone(joined.c_str());
}

char *xaxGetPluginFileFilter(AxPlugin *plugin)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr || rec->file_filter_list == nullptr) return nullptr;
    const char *filter = axGetPluginFileFilterString(plugin, -1);
    // A filter list with no entry for the current type gives "*"; null is kept for a plug-in with
    // no filter list.
    return xaxStrClone(filter != nullptr ? filter : "*");
}

int axSetPluginSongInfo(AxPlugin *plugin, AxSongInfo *info)
{
    if (info == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::set_song_info, 0, info);
}

int axGetPluginSongInfo(AxPlugin *plugin, AxSongInfo *info)
{
    if (info == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_song_info, 0, info);
}

int axGetPluginSongInfoMask(AxPlugin *plugin, uint32_t *mask)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    if (rec == nullptr || mask == nullptr) return 0;
    // An answer from the plug-in to the key takes precedence over the fixed mask in its record.
    // The query fills a local, so a failed one can't leave a stray value in *mask.
    uint32_t value = 0;
    *mask = axGetPluginOtherInfo(plugin, "song_info_mask", &value) == 1 ? value : rec->song_info_mask;
    return 1;
}

int axGetPluginSongInfoCutMask(AxPlugin *plugin, uint32_t *mask)
{
    if (ioRecOf(plugin) == nullptr || mask == nullptr) return 0;
    // No answer to the key means an empty mask and still returns 1; 0 is left for a plug-in of
    // another kind or a null mask.
    uint32_t value = 0;
    *mask = axGetPluginOtherInfo(plugin, AX_PLUGIN_INFO_SONG_INFO_CUT_MASK, &value) == 1 ? value : 0;
    return 1;
}

int axGetPluginStatedLength(AxPlugin *plugin, int64_t *length)
{
    if (ioRecOf(plugin) == nullptr || length == nullptr) return 0;
    // Starting at -1 makes a slot that returns 1 without storing a value count as having no
    // length. *length is written only on success.
    int64_t value = -1;
    if (axGetPluginOtherInfo(plugin, AX_PLUGIN_INFO_STATED_LENGTH, &value) != 1 || value < 0) return 0;
    *length = value;
    return 1;
}

int64_t axQueryPluginValue(AxPlugin *plugin)
{
    // The cast makes callSlot return int64_t; a plain 0 would make R an int and cut large values.
    return callSlot(plugin, &AxIoPluginRec::query_value, static_cast<int64_t>(0));
}

int axGetPluginNumDevice(AxPlugin *plugin, int *count)
{
    if (count == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_num_device, 0, count);
}

const char *axGetPluginDeviceName(AxPlugin *plugin, int index)
{
    // A bare nullptr would make R std::nullptr_t, to which the slot's string can't be converted.
    return callSlot(plugin, &AxIoPluginRec::get_device_name, static_cast<const char *>(nullptr), index);
}

int axSelectPluginDevice(AxPlugin *plugin, int index)
{
    return callSlot(plugin, &AxIoPluginRec::select_device, 0, index);
}

int axSetPluginBufferSize(AxPlugin *plugin, int32_t bytes)
{
    return callSlot(plugin, &AxIoPluginRec::set_buffer_size, 0, bytes);
}

int axGetPluginBufferSize(AxPlugin *plugin, int32_t *bytes)
{
    if (bytes == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_buffer_size, 0, bytes);
}

int axSetPluginIndexedValue(AxPlugin *plugin, int selector, int value)
{
    return callSlot(plugin, &AxIoPluginRec::set_indexed_value, 0, selector, value);
}

int axSetPluginIndexedValues(AxPlugin *plugin, int value0, int value1)
{
    // Both values are set even when the first fails, so a result of 0 may leave one of them in
    // effect.
    int first = axSetPluginIndexedValue(plugin, 0, value0);
    int second = axSetPluginIndexedValue(plugin, 1, value1);
    return first == 1 && second == 1 ? 1 : 0;
}

int axGetPluginIndexedValue(AxPlugin *plugin, int selector, void *value)
{
    if (value == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_indexed_value, 0, selector, value);
}

// Either pointer may be null to skip that value, but with both null there is nothing to ask for
// and the result is 0.
int axGetPluginIndexedValues(AxPlugin *plugin, void *value0, void *value1)
{
    if (value0 == nullptr && value1 == nullptr) return 0;
    bool ok = true;
    if (value0 != nullptr) ok = axGetPluginIndexedValue(plugin, 0, value0) == 1 && ok;
    // The call stands to the left of &&, so the second value is fetched even after the first has
    // failed.
    if (value1 != nullptr) ok = axGetPluginIndexedValue(plugin, 1, value1) == 1 && ok;
    return ok ? 1 : 0;
}

int axSetPluginSampleBit(AxPlugin *plugin, int code)
{
    return callSlot(plugin, &AxIoPluginRec::set_samp_bit, 0, code);
}

int axGetPluginSampleBit(AxPlugin *plugin, int *code)
{
    if (code == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_samp_bit, 0, code);
}

// A float-data plug-in at code 33 is handed floats, so its data width is 32.
int axGetPluginDataSampleBit(AxPlugin *plugin, int *bits)
{
    if (bits == nullptr) return 0;
    int code = 0;
    // Unlike the other getters, this one stores a usable default, 16, when it fails; the 0
    // returned tells it from a real answer.
    if (axGetPluginSampleBit(plugin, &code) != 1) {
        *bits = 16;
        return 0;
    }
    // Code 24 travels in 32 bits. Code 33 gives 32 with the float flag, and 64 without it because
    // transferCode has raised it.
    int transfer = transferCode(code, hasFloatData(plugin));
    *bits = transfer <= 16 ? 16 : transfer <= 33 ? 32 : 64;
    return 1;
}

int axGetPluginDataSampleByte(AxPlugin *plugin, int *bytes)
{
    if (bytes == nullptr) return 0;
    // A code of 24 gives 32 bits and so 4 bytes. On failure the result is 2 bytes with a return of
    // 0.
    int bits = 16;
    int rc = axGetPluginDataSampleBit(plugin, &bits);
    *bytes = bits / 8;
    return rc;
}

int axSetPluginNumChannel(AxPlugin *plugin, int count)
{
    return callSlot(plugin, &AxIoPluginRec::set_num_channel, 0, count);
}

int axGetPluginNumChannel(AxPlugin *plugin, int *count)
{
    if (count == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_num_channel, 0, count);
}

int axSetPluginSampleRate(AxPlugin *plugin, double rate)
{
    return callSlot(plugin, &AxIoPluginRec::set_samp_rate, 0, rate);
}

int axGetPluginSampleRate(AxPlugin *plugin, double *rate)
{
    if (rate == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_samp_rate, 0, rate);
}

int axSetPluginOtherInfo(AxPlugin *plugin, const char *key, void *value)
{
    if (key == nullptr || value == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::set_other_info, 0, key, value);
}

int axGetPluginOtherInfo(AxPlugin *plugin, const char *key, void *value)
{
    if (key == nullptr || value == nullptr) return 0;
    return callSlot(plugin, &AxIoPluginRec::get_other_info, 0, key, value);
}

int axOpenPlugin(AxPlugin *plugin, const char *file_name, const char *mode)
{
    AxIoPluginRec *rec = ioRecOf(plugin);
    // callSlot has a single fallback, but opening tells two failures apart: -1 when there is no
    // open slot, 0 when no instance could be made.
    if (rec == nullptr || rec->open == nullptr) return -1;
    if (!ensureInstance(plugin)) return 0;
    return rec->open(plugin->instance, file_name, mode);
}

int axClosePlugin(AxPlugin *plugin) { return callSlot(plugin, &AxIoPluginRec::close, 0); }

int axQueryPluginStatus(AxPlugin *plugin) { return callSlot(plugin, &AxIoPluginRec::query_status, -1); }

int64_t axGetPluginCurrentPosition(AxPlugin *plugin)
{
    return callSlot(plugin, &AxIoPluginRec::get_current_position, static_cast<int64_t>(-1));
}

int axStopPlugin(AxPlugin *plugin) { return callSlot(plugin, &AxIoPluginRec::stop, 0); }

int axPluginControlFirst(AxPlugin *plugin) { return callSlot(plugin, &AxIoPluginRec::control_first, 0); }

int axPluginControlSecond(AxPlugin *plugin) { return callSlot(plugin, &AxIoPluginRec::control_second, 0); }

// "output 1.3" and "rw 1.1" share the offsets of flush and set_total_length.
int axFlushPlugin(AxPlugin *plugin)
{
    // isWriter has to come first: direction.output is meant for Output and Rw records only. It
    // also guarantees that ioRecOf below isn't null.
    if (!isWriter(plugin)) return 0;
    // The slot lies inside direction, out of reach of callSlot's pointer to a direct member, so
    // the common rule is written out here and in axSetPluginTotalLength.
    AxIoFlushFunc flush = ioRecOf(plugin)->direction.output.flush;
    if (flush == nullptr || !ensureInstance(plugin)) return 0;
    return flush(plugin->instance);
}

int axSetPluginTotalLength(AxPlugin *plugin, int64_t length)
{
    if (!isWriter(plugin)) return 0;
    AxIoSetTotalLengthFunc set_total_length = ioRecOf(plugin)->direction.output.set_total_length;
    if (set_total_length == nullptr || !ensureInstance(plugin)) return 0;
    return set_total_length(plugin->instance, length);
}
