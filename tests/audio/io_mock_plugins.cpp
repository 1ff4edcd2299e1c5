/*
 * Supplies in-memory audio plug-ins that serve samples from a shared setup and record what the
 * host asks of them. registerMockPlugins fills static records with the slot functions here and
 * hands them to the host, which then works through those slots. Each loaded handle has its own
 * MockInstance holding its format, call log and written bytes, while g_mock is shared and decides
 * the source data, refusals and write failures. A test sets g_mock before the call it should
 * affect and then inspects the instance through mockInstance.
 */
#include "tests/audio/io_mock_plugins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/path.h"
#include "base/plugin/plugin.h"

// The slots read these settings when they are called, not when a plug-in is loaded, so a change
// also affects handles that already exist.
MockConfig g_mock;

namespace {

// The null entry ends the list. Its two types match the indexes 0 and 1 that setFileType accepts.
const char *g_types[] = {"mka", "mkb", nullptr};
const char *g_descs[] = {"Mock A", "Mock B", nullptr};
// The second type has no filter: the list ends early.
const char *g_filters[] = {"*.mka", nullptr};

MockInstance *self(void *instance) { return static_cast<MockInstance *>(instance); }

// Bytes per transferred element: codes up to 16 take 2, codes up to 32 take 4, and 33 takes 4 for
// a float instance but 8 otherwise. Total length, reads and writes all depend on it, so samp_bit
// has to be right before they run.
int widthOf(const MockInstance *inst)
{
    if (inst->samp_bit <= 16) return 2;
    if (inst->samp_bit <= 32) return 4;
    if (inst->samp_bit == 33 && inst->float_data) return 4;
    return 8;
}

bool hasSuffix(const char *file_name, const char *suffix)
{
    const char *found = axGetSuffix(file_name);
    return found != nullptr && strcmp(found, suffix) == 0;
}

int claimsMock(const char *file_name)
{
    return hasSuffix(file_name, ".mocka") || hasSuffix(file_name, ".mockb");
}
// Narrower than claimsMock: a .mocka name is claimed by the read-write plug-in as well as the
// reader and writer, a .mockb name by the latter two.
int claimsMockA(const char *file_name) { return hasSuffix(file_name, ".mocka"); }
int claimsPrio(const char *file_name) { return hasSuffix(file_name, ".prio"); }

void *newInstance(bool float_data)
{
    auto *inst = new MockInstance;
    inst->float_data = float_data;
    // The option row points at the gain field inside this instance, so the instance must stay at
    // its address for as long as the options are in use.
    inst->option_rows[0] = AxOption{"-gain", nullptr, "gain", "gain", AX_TYPE_INT, &inst->gain, "0"};
    inst->options = axAllocOptions(1, inst->option_rows);
    return inst;
}

void *initInstance(const char *) { return newInstance(false); }
void *initFloatInstance(const char *) { return newInstance(true); }
// Stands for a plug-in whose initialisation fails.
void *initNoInstance(const char *) { return nullptr; }

int freeInstance(void *instance)
{
    // The options go first: their pointer is stored in the instance and their row refers to its
    // gain field.
    axFreeOptions(self(instance)->options);
    delete self(instance);
    return 1;
}

// Returns the instance's own options object, which freeInstance releases; it is not a new copy for
// each call.
AxOptions *getOptions(void *instance, const char *) { return self(instance)->options; }

int setOptions(void *, AxOptions *)
{
    g_mock.set_options_calls++;
    return 1;
}

int setFileType(void *instance, int index)
{
    // Logged before the range check, so a refused index shows up in calls too.
    self(instance)->calls.push_back("set_file_type " + std::to_string(index));
    if (index < 0 || index > 1) return -1;
    self(instance)->file_type = index;
    return 1;
}

int getFileType(void *instance) { return self(instance)->file_type; }

int setSongInfo(void *instance, AxSongInfo *info)
{
    self(instance)->song = *info;
    self(instance)->song_set = true;
    return 1;
}

int getSongInfo(void *instance, AxSongInfo *info)
{
    *info = self(instance)->song;
    return 1;
}

// Returns 1 for a key it answers and 0 for others, leaving value untouched. value must point to a
// uint32_t.
int writerOtherInfo(void *, const char *key, void *value)
{
    if (strcmp(key, AX_PLUGIN_INFO_SONG_INFO_CUT_MASK) == 0) {
        *static_cast<uint32_t *>(value) = AX_SONG_COMMENT_MASK;
        return 1;
    }
    // The answer holds title and artist, while the record's song_info_mask holds title alone, so
    // the two sources can be told apart.
    if (strcmp(key, "song_info_mask") != 0) return 0;
    *static_cast<uint32_t *>(value) = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK;
    return 1;
}

int setBufferSize(void *instance, int32_t bytes)
{
    self(instance)->buffer_size = bytes;
    return 1;
}

int getBufferSize(void *instance, int32_t *bytes)
{
    *bytes = self(instance)->buffer_size;
    return 1;
}

int setSampBit(void *instance, int code)
{
    self(instance)->calls.push_back("set_samp_bit " + std::to_string(code));
    // A refusal comes after the log entry and leaves the former code in place.
    if (g_mock.refuse_bits) return 0;
    self(instance)->samp_bit = code;
    return 1;
}

int getSampBit(void *instance, int *code)
{
    *code = self(instance)->samp_bit;
    return 1;
}

int setNumChannel(void *instance, int count)
{
    if (g_mock.refuse_channels) return 0;
    self(instance)->channels = count;
    return 1;
}

int getNumChannel(void *instance, int *count)
{
    *count = self(instance)->channels;
    return 1;
}

int setSampRate(void *instance, double rate)
{
    self(instance)->calls.push_back("set_samp_rate");
    if (g_mock.refuse_rate) return 0;
    self(instance)->rate = rate;
    return 1;
}

int getSampRate(void *instance, double *rate)
{
    *rate = self(instance)->rate;
    return 1;
}

int openFile(void *instance, const char *, const char *mode)
{
    MockInstance *inst = self(instance);
    inst->calls.push_back(std::string("open ") + mode);
    // Any result but 1 is passed on as it is, with the attempt logged but the instance's mode and
    // format unchanged.
    if (g_mock.open_result != 1) return g_mock.open_result;
    inst->opened = true;
    inst->mode = mode;
    // Reading takes the format from g_mock and replaces whatever the setters stored; other modes
    // keep the setters' values.
    if (mode[0] == 'r') {
        inst->samp_bit = g_mock.file_code;
        inst->channels = g_mock.channels;
        inst->rate = g_mock.rate;
        // widthOf uses samp_bit, so this must follow the assignment above. Ten source bytes at
        // code 16 give a length of 5; channels play no part.
        inst->total_length = static_cast<int64_t>(g_mock.source.size()) / widthOf(inst);
        strcpy(inst->song.title, "Mock Title");
    }
    return 1;
}

int closeFile(void *instance)
{
    self(instance)->calls.push_back("close");
    return 1;
}

int32_t readData(void *instance, void *data, int32_t length)
{
    MockInstance *inst = self(instance);
    size_t width = static_cast<size_t>(widthOf(inst));
    // Counts whole elements, so odd bytes at the end are not delivered. The subtraction is
    // unsigned: read_offset must not be beyond the source size, which matters when a test swaps in
    // a shorter source under an existing reader.
    size_t left = (g_mock.source.size() - inst->read_offset) / width;
    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // count.
    size_t n = std::min(left, static_cast<size_t>(std::max(length, 0)));
    memcpy(data, g_mock.source.data() + inst->read_offset, n * width);
    inst->read_offset += n * width;
    return static_cast<int32_t>(n);
}

int seekTo(void *instance, int64_t position)
{
    // Just records the position; the next read goes on from read_offset.
    self(instance)->seek_position = position;
    return 1;
}

int64_t getTotalLength(void *instance) { return self(instance)->total_length; }

int32_t writeData(void *instance, void *data, int32_t length)
{
    MockInstance *inst = self(instance);
    // The requested length is logged first, so failed and shortened writes are visible with the
    // size the host asked for.
    inst->write_lengths.push_back(length);
    // Counts calls from 1: a value of 2 lets the first write pass and fails the second and later
    // ones. Zero turns failing off.
    if (g_mock.fail_from_write > 0 && static_cast<int>(inst->write_lengths.size()) >= g_mock.fail_from_write)
        return g_mock.fail_result;
    // A positive write_limit shortens the write, and just the n accepted elements are stored and
    // reported.
    int32_t n = g_mock.write_limit > 0 ? std::min(length, g_mock.write_limit) : length;
    auto *bytes = static_cast<unsigned char *>(data);
    inst->written.insert(inst->written.end(), bytes,
                         bytes + static_cast<size_t>(n) * static_cast<size_t>(widthOf(inst)));
    return n;
}

int flush(void *instance)
{
    self(instance)->calls.push_back("flush");
    return 1;
}

int setTotalLength(void *instance, int64_t length)
{
    self(instance)->total_length = length;
    return 1;
}

// Static storage keeps the header pointers given to the host valid for the whole test run.
AxIoPluginRec g_reader, g_writer, g_float_writer, g_rw, g_bare, g_single, g_broken, g_other, g_prio_one,
    g_prio_zero;

void fillHeader(AxIoPluginRec &rec, const char *type, const char *id, uint32_t priority, uint32_t flags)
{
    // Clears all slots, so whatever is not assigned afterwards is null. This helper must therefore
    // run before the other fill functions and before any single override.
    rec = AxIoPluginRec{};
    rec.header.type = type;
    rec.header.id = id;
    rec.header.version = 1;
    rec.header.priority = priority;
    rec.header.flags = flags;
    rec.header.description = id;
    rec.header.init_instance = initInstance;
    rec.header.free_instance = freeInstance;
}

// Needs fillHeader to have run already, since it adds the option slots to the header that
// fillHeader resets.
void fillCommon(AxIoPluginRec &rec)
{
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = g_types;
    rec.file_desc_list = g_descs;
    rec.file_filter_list = g_filters;
    rec.is_supported = claimsMock;
    rec.set_file_type = setFileType;
    rec.get_file_type = getFileType;
    rec.song_info_mask = AX_SONG_TITLE_MASK;
    rec.set_song_info = setSongInfo;
    rec.get_song_info = getSongInfo;
    rec.set_buffer_size = setBufferSize;
    rec.get_buffer_size = getBufferSize;
    rec.set_samp_bit = setSampBit;
    rec.get_samp_bit = getSampBit;
    rec.set_num_channel = setNumChannel;
    rec.get_num_channel = getNumChannel;
    rec.set_samp_rate = setSampRate;
    rec.get_samp_rate = getSampRate;
    rec.open = openFile;
    rec.close = closeFile;
    rec.header.get_options = getOptions;
    rec.header.set_options = setOptions;
}

void fillReader(AxIoPluginRec &rec, const char *id, uint32_t priority, uint32_t flags)
{
    fillHeader(rec, AX_INPUT_PLUGIN_TYPE, id, priority, flags);
    fillCommon(rec);
    rec.direction.input = AxInputSlots{readData, seekTo, getTotalLength};
}

void fillWriter(AxIoPluginRec &rec, const char *id, uint32_t flags)
{
    fillHeader(rec, AX_OUTPUT_PLUGIN_TYPE, id, 2, flags);
    fillCommon(rec);
    rec.get_other_info = writerOtherInfo;
    rec.direction.output = AxOutputSlots{writeData, flush, setTotalLength};
}

void fillRecords()
{
    fillReader(g_reader, "mock", 2, AX_PLUGIN_FLAG_THREAD_SAFE);
    fillWriter(g_writer, "mock", AX_PLUGIN_FLAG_THREAD_SAFE);
    fillWriter(g_float_writer, "mockf", AX_PLUGIN_FLAG_THREAD_SAFE | AX_IO_PLUGIN_FLAG_FLOAT_DATA);
    // Belongs with the float-data flag: the flag tells the host to send floats for code 33, and a
    // float instance counts them as 4 bytes. With one and not the other, the two sides would
    // disagree on the width.
    g_float_writer.header.init_instance = initFloatInstance;
    g_float_writer.is_supported = nullptr;

    fillHeader(g_rw, AX_RW_PLUGIN_TYPE, "mockrw", 2,
               AX_PLUGIN_FLAG_THREAD_SAFE | AX_IO_PLUGIN_FLAG_FLOAT_DATA);
    fillCommon(g_rw);
    g_rw.header.init_instance = initFloatInstance;
    g_rw.is_supported = claimsMockA;
    // Types stay listed without descriptions or filters, which covers records that leave those
    // lists null.
    g_rw.file_desc_list = nullptr;
    g_rw.file_filter_list = nullptr;
    g_rw.direction.rw = AxRwSlots{writeData, flush, setTotalLength, readData, seekTo, getTotalLength};

    // Skips fillCommon, so this input plug-in has no file types and no open, format or data slots.
    fillHeader(g_bare, AX_INPUT_PLUGIN_TYPE, "bare", 4, AX_PLUGIN_FLAG_THREAD_SAFE);
    g_bare.song_info_mask = AX_SONG_ALBUM_MASK;

    // The one record without the thread-safe flag.
    fillReader(g_single, "single", 4, 0);
    g_single.is_supported = nullptr;
    fillReader(g_broken, "broken", 4, AX_PLUGIN_FLAG_THREAD_SAFE);
    g_broken.is_supported = nullptr;
    g_broken.header.init_instance = initNoInstance;

    fillHeader(g_other, "drawing 1.1", "other", 4, AX_PLUGIN_FLAG_THREAD_SAFE);

    // Both claim the same suffix and share an id, differing just in priority. They are registered
    // in the opposite order to their priorities, so list order and priority give different
    // choices.
    fillReader(g_prio_one, "prio", 1, AX_PLUGIN_FLAG_THREAD_SAFE);
    g_prio_one.is_supported = claimsPrio;
    fillReader(g_prio_zero, "prio", 0, AX_PLUGIN_FLAG_THREAD_SAFE);
    g_prio_zero.is_supported = claimsPrio;
}

} // namespace

void registerMockPlugins()
{
    // Keeps the user's own plug-in folders out of the search (put back
    // after each test).
    setenv("AX_PLUGIN_PATH", "/nonexistent/ax_io_test_plugins", 1);
    axSetPluginSearchPath(nullptr);
    // Registration happens once per process, while the search path above is reset on every call,
    // before this guard.
    static bool registered = false;
    if (registered) return;
    registered = true;
    fillRecords();
    struct Entry {
        AxIoPluginRec *rec;
        const char *name;
    };
    // The priority-1 reader is listed before the priority-0 one.
    const Entry entries[] = {{&g_prio_one, MOCK_PRIO_ONE},
                             {&g_prio_zero, MOCK_PRIO_ZERO},
                             {&g_reader, MOCK_READER},
                             {&g_writer, MOCK_WRITER},
                             {&g_float_writer, MOCK_FLOAT_WRITER},
                             {&g_rw, MOCK_RW},
                             {&g_bare, MOCK_BARE},
                             {&g_single, MOCK_SINGLE},
                             {&g_broken, MOCK_BROKEN},
                             {&g_other, MOCK_OTHER}};
    for (const Entry &entry : entries) axAddBuiltinPluginRec(&entry.rec->header, entry.name);
}

// Valid just for plug-ins registered here, whose instance is a MockInstance or null. The pointer
// belongs to the plug-in and must not be used after the handle is freed.
MockInstance *mockInstance(AxPlugin *plugin)
{
    return plugin == nullptr ? nullptr : static_cast<MockInstance *>(plugin->instance);
}
