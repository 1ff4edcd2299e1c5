/*
 * Serves reads from a byte vector held in the plug-in instance and appends writes to another. Two
 * static records share the slot functions and differ in id, flags and the init function, one of
 * which sets float_data. loadMemoryPlugin looks a record up by name, registers both if that fails,
 * then creates the instance and gives it its code. The width of a value follows from that code, so
 * it has to be in place before data or lengths cross the slots.
 */
#include "tests/app/wave_mock_plugin.h"

#include <algorithm>
#include <cstring>

#include "base/plugin/plugin.h"

namespace {

const char *const kIntName = "wave_memory_rw";
const char *const kFloatName = "wave_memory_rw_float";

MemoryPluginInstance *self(void *instance) { return static_cast<MemoryPluginInstance *>(instance); }

// Code 33 is the one whose width depends on the variant: 4 bytes as a float, 8 as a double. Code
// 24 falls under the 4-byte case, so its values are not packed in threes.
int widthOf(int code, bool float_data)
{
    if (code <= 16) return 2;
    if (code <= 32 || (code == 33 && float_data)) return 4;
    return 8;
}

void *initInstance(const char *) { return new MemoryPluginInstance; }
void *initFloatInstance(const char *)
{
    auto *instance = new MemoryPluginInstance;
    instance->float_data = true;
    return instance;
}

int freeInstance(void *instance)
{
    delete self(instance);
    return 1;
}

int width(void *instance) { return widthOf(self(instance)->code, self(instance)->float_data); }

int getSampBit(void *instance, int *code)
{
    *code = self(instance)->code;
    return 1;
}

int32_t readData(void *instance, void *data, int32_t length)
{
    MemoryPluginInstance *inst = self(instance);
    size_t w = static_cast<size_t>(width(instance));
    // Only whole values count: 5 bytes left at 2 bytes each give 2 values, and the odd byte stays
    // unread. A negative length becomes 0 before the cast, which would otherwise make it huge.
    size_t left = (inst->source.size() - inst->read_offset) / w;
    size_t n = std::min(left, static_cast<size_t>(std::max(length, 0)));
    memcpy(data, inst->source.data() + inst->read_offset, n * w);
    inst->read_offset += n * w;
    return static_cast<int32_t>(n);
}

int32_t writeData(void *instance, void *data, int32_t length)
{
    auto *bytes = static_cast<unsigned char *>(data);
    self(instance)->written.insert(self(instance)->written.end(), bytes,
                                   bytes + static_cast<size_t>(length) * width(instance));
    return length;
}

int seekTo(void *, int64_t) { return 1; }
int flush(void *) { return 1; }
int setTotalLength(void *, int64_t) { return 1; }
// Counts single values, not points: 600 bytes at code 16 are 300 values, whatever the number of
// channels.
int64_t getTotalLength(void *instance)
{
    return static_cast<int64_t>(self(instance)->source.size()) / width(instance);
}

AxIoPluginRec g_int_rec, g_float_rec;

void fill(AxIoPluginRec &rec, const char *id, uint32_t flags, AxPluginInitInstanceFunc init)
{
    rec = AxIoPluginRec{};
    rec.header.type = AX_RW_PLUGIN_TYPE;
    rec.header.id = id;
    rec.header.version = 1;
    rec.header.priority = 4;
    rec.header.flags = flags;
    rec.header.description = id;
    rec.header.init_instance = init;
    rec.header.free_instance = freeInstance;
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.get_samp_bit = getSampBit;
    rec.direction.rw = AxRwSlots{writeData, flush, setTotalLength, readData, seekTo, getTotalLength};
}

// Other tests of the program may clear the plug-in lists (a simulated exit
// does), so the records are added again whenever they are missing.
void registerRecords()
{
    fill(g_int_rec, "wave_memory", AX_PLUGIN_FLAG_THREAD_SAFE, initInstance);
    fill(g_float_rec, "wave_memory_float", AX_PLUGIN_FLAG_THREAD_SAFE | AX_IO_PLUGIN_FLAG_FLOAT_DATA,
         initFloatInstance);
    axAddBuiltinPluginRec(&g_int_rec.header, kIntName);
    axAddBuiltinPluginRec(&g_float_rec.header, kFloatName);
}

} // namespace

AxPlugin *loadMemoryPlugin(int code, bool float_data)
{
    const char *name = float_data ? kFloatName : kIntName;
    AxPlugin *plugin = axLoadPlugin(name);
    if (plugin == nullptr) {
        registerRecords();
        plugin = axLoadPlugin(name);
    }
    if (plugin == nullptr || axInitPluginInstance(plugin) != 1) return nullptr;
    // The init functions are not told the code, so it is set on the finished instance, replacing
    // the default of 16.
    memoryInstance(plugin)->code = code;
    return plugin;
}

MemoryPluginInstance *memoryInstance(AxPlugin *plugin)
{
    return plugin != nullptr ? static_cast<MemoryPluginInstance *>(plugin->instance) : nullptr;
}

void freeMemoryPlugin(AxPlugin *plugin)
{
    if (plugin == nullptr) return;
    axFreePluginInstance(plugin);
    axFreePlugin(plugin);
}
