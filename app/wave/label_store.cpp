// The label store: fixed-size slots that are freed in place and reused
// first-free-first, grown in steps, brought into time order only by a sort.

#include "app/wave/label_store.h"

#include <langinfo.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "base/path.h"
#include "base/time_format.h"

namespace {

// Bound of the neighbour search's distances.
constexpr double kFarDistance = 1e9;

OvLabelsRec *storeOf(OvWaveRec *wave) { return wave != nullptr ? wave->labels : nullptr; }

bool inUse(const OvLabelRec &slot) { return slot.time >= 0.0; }
bool isRegion(const OvLabelRec &slot) { return inUse(slot) && slot.end_time >= 0.0; }

// The texts of a slot without any: no block is allocated for them.
const char kNoText[] = "";

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

// Arrays of many megabytes (a file of a million labels takes 40 MB of
// slots and 20 MB of texts) would be touched for the first time a page at
// a time as they fill, and each small page costs a fault. They are made of
// huge pages where the system gives them, all faulted in at once; they are
// ordinary heap blocks all the same, freed and resized as any other.
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kLargeSlotArray = size_t{4} << 20;

void *newLargeBlock(size_t bytes)
{
    const size_t rounded = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
    void *block = aligned_alloc(kHugePageSize, rounded);
    if (block == nullptr) return nullptr;
    // Both are hints: a system without them touches the pages as it goes.
    madvise(block, rounded, MADV_HUGEPAGE);
    madvise(block, rounded, MADV_POPULATE_WRITE);
    return block;
}

// A label's texts are one block: a tag byte, data, then string. The block
// is the label's own (kOwnBlock), or a share of a pool block (kPoolShare):
// a file read in great numbers puts the texts of its labels side by side
// in blocks of kPoolBlockSize bytes, aligned to their size, each of which
// counts the labels that keep texts in it and goes with the last of them.
// Either way a label's texts go with it from store to store and are
// released with it alone.
constexpr char kOwnBlock = 0;
constexpr char kPoolShare = 1;
constexpr size_t kPoolBlockSize = kHugePageSize;

struct PoolBlock {
    std::atomic<int> shares;
};

PoolBlock *poolBlockOf(const char *text)
{
    return reinterpret_cast<PoolBlock *>(reinterpret_cast<uintptr_t>(text) & ~(kPoolBlockSize - 1));
}

void releaseShare(PoolBlock *block)
{
    if (block->shares.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    block->~PoolBlock();
    axFree(block);
}

bool ownsTexts(const OvLabelRec &slot) { return slot.data != kNoText; }

void releaseTexts(OvLabelRec *slot)
{
    if (ownsTexts(*slot)) {
        const char *block = slot->data - 1;
        if (*block == kPoolShare)
            releaseShare(poolBlockOf(block));
        else
            axFree(const_cast<char *>(block));
    }
    slot->data = kNoText;
    slot->string = kNoText;
}

// The bytes of a text the store keeps: at most OV_LABEL_TEXT_SIZE - 1, and
// a cut never ends inside a UTF-8 sequence.
size_t keptLength(const char *text)
{
    if (text == nullptr) return 0;
    size_t length = strnlen(text, OV_LABEL_TEXT_SIZE);
    if (length >= OV_LABEL_TEXT_SIZE) {
        length = OV_LABEL_TEXT_SIZE - 1;
        size_t back = length;
        while (back > 0 && length - back < 3 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80)
            back--;
        if (back < length && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80 &&
            static_cast<unsigned char>(text[back]) >= 0xC0)
            length = back;
    }
    return length;
}

} // namespace

// The pool block being filled (its own share counted while it is) and
// the bytes of it in use.
struct OvLabelTextPool {
    PoolBlock *block;
    size_t used;
};

namespace {

// Room for size bytes of texts in the pool, the pool's share moving to a
// new block when its block is full; NULL when no block can be had.
char *poolRoom(OvLabelTextPool *pool, size_t size)
{
    if (pool->block == nullptr || pool->used + size > kPoolBlockSize) {
        void *memory = newLargeBlock(kPoolBlockSize);
        if (memory == nullptr) return nullptr;
        if (pool->block != nullptr) releaseShare(pool->block);
        pool->block = new (memory) PoolBlock{1};
        pool->used = sizeof(PoolBlock);
    }
    char *room = reinterpret_cast<char *>(pool->block) + pool->used;
    pool->used += size;
    pool->block->shares.fetch_add(1, std::memory_order_relaxed);
    return room;
}

// New texts of a slot, in a block of its own or a share of pool's (when
// not NULL). The block is made before the old one goes: callers may pass
// the slot's own texts.
void setTexts(OvLabelRec *slot, const char *data, const char *string, OvLabelTextPool *pool = nullptr)
{
    const size_t data_length = keptLength(data);
    const size_t string_length = keptLength(string);
    if (data_length == 0 && string_length == 0) {
        releaseTexts(slot);
        return;
    }
    // Two texts of at most OV_LABEL_TEXT_SIZE bytes each: the size fits an int.
    const size_t size = data_length + string_length + 3;
    char *block = pool != nullptr ? poolRoom(pool, size) : nullptr;
    if (block != nullptr) {
        block[0] = kPoolShare;
    } else {
        block = static_cast<char *>(xaxMalloc(static_cast<int>(size)));
        block[0] = kOwnBlock;
    }
    char *data_copy = block + 1;
    if (data_length > 0) memcpy(data_copy, data, data_length);
    data_copy[data_length] = '\0';
    char *string_copy = data_copy + data_length + 1;
    if (string_length > 0) memcpy(string_copy, string, string_length);
    string_copy[string_length] = '\0';
    releaseTexts(slot);
    slot->data = data_copy;
    slot->string = string_copy;
}

void freeSlot(OvLabelRec *slot, int index)
{
    releaseTexts(slot);
    slot->index = index;
    slot->time = -1.0;
    slot->end_time = -1.0;
    slot->channel = -1;
}

// A slot that holds nothing yet, not even a block of texts to release.
OvLabelRec newFreeSlot(int index)
{
    return OvLabelRec{
        .index = index, .channel = -1, .time = -1.0, .end_time = -1.0, .data = kNoText, .string = kNoText};
}

void forgetOrder(OvLabelsRec *labels)
{
    labels->time_order = OV_LABEL_ORDER_UNKNOWN;
    labels->change_count++;
}

void markChanged(OvLabelsRec *labels, bool region)
{
    if (region)
        labels->region_label_changed = 1;
    else
        labels->label_changed = 1;
}

// The lowest free slot. The search starts where the last one ended (every
// slot below is in use), so filling a store slot after slot never walks it
// again; a removal below moves the start back.
int firstFreeSlot(OvLabelsRec *labels)
{
    for (int i = labels->first_free; i < labels->num_buffer; i++) {
        if (!inUse(labels->label[i])) {
            labels->first_free = i;
            return i;
        }
    }
    labels->first_free = labels->num_buffer;
    return -1;
}

static_assert(sizeof(OvLabelRec) <= 40, "a slot without padding");

// The most slots one allocation of the base library holds, in whole steps.
constexpr int kMaxSlots =
    static_cast<int>(INT_MAX / sizeof(OvLabelRec)) / OV_LABEL_BUFFER_STEP * OV_LABEL_BUFFER_STEP;

// Slots to add to a full store: one step while it is small, so that small
// stores have the sizes they always had, then half the store.
int growthStep(int num_buffer)
{
    const int half = num_buffer / 2 / OV_LABEL_BUFFER_STEP * OV_LABEL_BUFFER_STEP;
    return half > OV_LABEL_BUFFER_STEP ? half : OV_LABEL_BUFFER_STEP;
}

OvLabelRec *resizedSlotArray(OvLabelRec *slots, int old_size, int size)
{
    const size_t bytes = static_cast<size_t>(size) * sizeof(OvLabelRec);
    if (bytes >= kLargeSlotArray) {
        if (auto *large = static_cast<OvLabelRec *>(newLargeBlock(bytes))) {
            if (old_size > 0) memcpy(large, slots, static_cast<size_t>(old_size) * sizeof(OvLabelRec));
            axFree(slots);
            return large;
        }
    }
    return static_cast<OvLabelRec *>(xaxRealloc(slots, static_cast<int>(bytes)));
}

// Grows the array to size free-filled slots (size > num_buffer).
void resizeSlots(OvLabelsRec *labels, int size)
{
    const int old_size = labels->num_buffer;
    labels->label = resizedSlotArray(labels->label, old_size, size);
    for (int i = old_size; i < size; i++) labels->label[i] = newFreeSlot(i);
    labels->num_buffer = size;
}

// New times of a slot in use. A free slot, or a time that would free the
// slot, is refused: the counts would no longer match the slots. An end time
// that turns one kind into the other moves the label between the counts.
bool setTimes(OvLabelsRec *labels, int index, double time, double end_time)
{
    if (index < 0 || index >= labels->num_buffer || !(time >= 0.0) || std::isnan(end_time)) return false;
    OvLabelRec &slot = labels->label[index];
    if (!inUse(slot)) return false;
    const bool was_region = isRegion(slot);
    const bool region = end_time >= 0.0;
    if (was_region != region) {
        labels->num_region_label += region ? 1 : -1;
        markChanged(labels, was_region);
    }
    slot.time = time;
    slot.end_time = region ? end_time : -1.0;
    forgetOrder(labels);
    return true;
}

void setFileName(char **slot, int *changed, const char *name)
{
    if (name == nullptr || name[0] == '\0') return;
    if (name != *slot) {
        char *copy = xaxStrClone(name);
        axFree(*slot);
        *slot = copy;
    }
    *changed = 0;
}

bool isWritableFormat(int format, bool region) { return ovIsLabelFormatOfKind(format, region ? 1 : 0) == 1; }

// Distance of a candidate from the reference label, or a negative value.
double neighbourDistance(const OvLabelRec &reference, const OvLabelRec &candidate, int direction)
{
    const bool region = reference.end_time >= 0.0;
    if (direction == 0) return candidate.time - (region ? reference.end_time : reference.time);
    return reference.time - (region ? candidate.end_time : candidate.time);
}

// Among region labels at the same distance, the one nearer the reference's
// other edge wins.
bool winsTie(const OvLabelRec &candidate, const OvLabelRec &best, int direction)
{
    return direction == 0 ? candidate.end_time < best.end_time : candidate.time > best.time;
}

} // namespace

int ovDefaultLabelFormat(const OvWaveStateRec *state, int region_flag)
{
    if (state == nullptr) return OV_LABEL_FORMAT_SEC;
    const int format = region_flag == 1 ? state->region_label_format : state->label_format;
    return isWritableFormat(format, region_flag == 1) ? format : OV_LABEL_FORMAT_SEC;
}

namespace {

// Each store counts its changes from a number no other store started at,
// so that a new store is not taken for an old one at the same address.
// The edit engine makes stores on its worker.
unsigned int firstChangeCount()
{
    static std::atomic<unsigned int> next{0};
    return next.fetch_add(1u << 16, std::memory_order_relaxed);
}

} // namespace

OvLabelsRec *xovNewLabels(const OvWaveStateRec *state)
{
    OvLabelsRec *labels = static_cast<OvLabelsRec *>(xaxMalloc(sizeof(OvLabelsRec)));
    *labels = OvLabelsRec{.label_filename = nullptr,
                          .region_label_filename = nullptr,
                          .format = ovDefaultLabelFormat(state, 0),
                          .region_format = ovDefaultLabelFormat(state, 1),
                          .num_buffer = 0,
                          .num_label = 0,
                          .num_region_label = 0,
                          .label = nullptr,
                          .label_changed = 0,
                          .region_label_changed = 0,
                          .label_saved = 0,
                          .region_label_saved = 0,
                          .first_free = 0,
                          .time_order = OV_LABEL_ORDER_UNKNOWN,
                          .longest_region = 0.0,
                          .longest_string = 0,
                          .change_count = firstChangeCount()};
    // Versions free their stores through the wave record, connected to
    // ovFreeLabels when the engine library is loaded (ovInitLabelFiles).
    ovGrowLabels(labels);
    return labels;
}

int ovGrowLabels(OvLabelsRec *labels)
{
    if (labels == nullptr || labels->num_buffer >= kMaxSlots) return 0;
    const int step = growthStep(labels->num_buffer);
    resizeSlots(labels, labels->num_buffer < kMaxSlots - step ? labels->num_buffer + step : kMaxSlots);
    return 1;
}

int ovReserveLabels(OvLabelsRec *labels, int count)
{
    if (labels == nullptr || count < 0 || count > kMaxSlots) return 0;
    if (count > labels->num_buffer)
        resizeSlots(labels, (count + OV_LABEL_BUFFER_STEP - 1) / OV_LABEL_BUFFER_STEP * OV_LABEL_BUFFER_STEP);
    return 1;
}

void ovFreeLabels(OvLabelsRec *labels)
{
    if (labels == nullptr) return;
    axFree(labels->label_filename);
    axFree(labels->region_label_filename);
    for (int i = 0; i < labels->num_buffer; i++) releaseTexts(&labels->label[i]);
    axFree(labels->label);
    axFree(labels);
}

OvLabelsRec *xovCloneLabels(const OvLabelsRec *source)
{
    if (source == nullptr) return nullptr;
    OvLabelsRec *copy = xovNewLabels(nullptr);
    ovReserveLabels(copy, source->num_buffer);
    for (int i = 0; i < source->num_buffer; i++) {
        const OvLabelRec &slot = source->label[i];
        OvLabelRec &target = copy->label[i];
        target.index = slot.index;
        target.time = slot.time;
        target.end_time = slot.end_time;
        target.channel = slot.channel;
        setTexts(&target, slot.data, slot.string);
    }
    copy->label_filename = source->label_filename != nullptr ? xaxStrClone(source->label_filename) : nullptr;
    copy->region_label_filename =
        source->region_label_filename != nullptr ? xaxStrClone(source->region_label_filename) : nullptr;
    copy->format = source->format;
    copy->region_format = source->region_format;
    copy->num_label = source->num_label;
    copy->num_region_label = source->num_region_label;
    copy->label_changed = source->label_changed;
    copy->region_label_changed = source->region_label_changed;
    copy->label_saved = source->label_saved;
    copy->region_label_saved = source->region_label_saved;
    copy->first_free = source->first_free;
    return copy;
}

int ovIsRegionLabel(OvWaveRec *wave, int index)
{
    OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr && labels->label[index].end_time >= 0.0 ? 1 : 0;
}

double ovGetLabelTime(OvWaveRec *wave, int index)
{
    OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->label[index].time : -1.0;
}

double ovGetLabelEndTime(OvWaveRec *wave, int index)
{
    OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->label[index].end_time : -1.0;
}

void ovSetNormalLabelTime(OvWaveRec *wave, int index, double seconds)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_buffer) return;
    if (!setTimes(labels, index, seconds, labels->label[index].end_time)) return;
    labels->label_changed = 1;
}

void ovSetRegionLabelTime(OvWaveRec *wave, int index, double seconds)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_buffer) return;
    if (!setTimes(labels, index, seconds, labels->label[index].end_time)) return;
    labels->region_label_changed = 1;
}

void ovSetRegionLabelEndTime(OvWaveRec *wave, int index, double seconds)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_buffer) return;
    if (!setTimes(labels, index, labels->label[index].time, seconds)) return;
    labels->region_label_changed = 1;
}

int ovSetLabelTimes(OvWaveRec *wave, int index, double time, double end_time)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_label) return 0;
    if (!setTimes(labels, index, time, end_time)) return 0;
    markChanged(labels, end_time >= 0.0);
    return 1;
}

int ovIsLabelIndexValid(OvWaveRec *wave, int index)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_buffer) return 0;
    return inUse(labels->label[index]) ? 1 : 0;
}

int ovIsLabelNone(OvWaveRec *wave)
{
    if (ovIsWaveNone(wave) == 1) return 1;
    OvLabelsRec *labels = storeOf(wave);
    return labels == nullptr || labels->num_label <= 0 ? 1 : 0;
}

void ovSetLabelChannel(OvWaveRec *wave, int index, int channel)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr) return;
    labels->label[index].channel = channel;
    labels->label_changed = 1;
    labels->change_count++;
}

int ovGetLabelChannel(OvWaveRec *wave, int index)
{
    OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->label[index].channel : -1;
}

OvLabelTextPool *xovNewLabelTextPool(void)
{
    auto *pool = static_cast<OvLabelTextPool *>(xaxMalloc(sizeof(OvLabelTextPool)));
    *pool = OvLabelTextPool{.block = nullptr, .used = 0};
    return pool;
}

void ovFreeLabelTextPool(OvLabelTextPool *pool)
{
    if (pool == nullptr) return;
    if (pool->block != nullptr) releaseShare(pool->block);
    axFree(pool);
}

int ovAddStoreLabel(OvLabelsRec *labels, int channel, const char *data, const char *string, double time,
                    double end_time)
{
    return ovAddPooledStoreLabel(labels, nullptr, channel, data, string, time, end_time);
}

int ovAddPooledStoreLabel(OvLabelsRec *labels, OvLabelTextPool *pool, int channel, const char *data,
                          const char *string, double time, double end_time)
{
    // A NaN time would be neither free nor in use; refuse it with the
    // negative ones.
    if (labels == nullptr || !(time >= 0.0) || std::isnan(end_time)) return -1;
    int index = firstFreeSlot(labels);
    if (index < 0) {
        index = labels->num_buffer;
        if (ovGrowLabels(labels) == 0) return -1;
    }
    OvLabelRec *slot = &labels->label[index];
    slot->index = index;
    slot->channel = channel;
    slot->time = time;
    const bool region = end_time >= 0.0;
    if (region) {
        slot->end_time = end_time;
        labels->num_region_label++;
    }
    setTexts(slot, data, string, pool);
    labels->num_label++;
    markChanged(labels, region);
    forgetOrder(labels);
    return index;
}

int ovAddChannelLabel(OvWaveRec *wave, int channel, const char *data, const char *string, double time,
                      double end_time)
{
    if (wave == nullptr || !(time >= 0.0) || std::isnan(end_time)) return -1;
    if (wave->labels == nullptr) wave->labels = xovNewLabels(wave->wave_state);
    return ovAddStoreLabel(wave->labels, channel, data, string, time, end_time);
}

namespace {

bool labelsAtFront(const OvLabelsRec *labels)
{
    for (int i = 0; i < labels->num_label; i++)
        if (!inUse(labels->label[i])) return false;
    return true;
}

// An empty dest takes the slot array of source, at the size that adding
// source's labels would have given it.
void adoptSlots(OvLabelsRec *dest, OvLabelsRec *source)
{
    const int needed =
        (source->num_label + OV_LABEL_BUFFER_STEP - 1) / OV_LABEL_BUFFER_STEP * OV_LABEL_BUFFER_STEP;
    const int size = dest->num_buffer > needed ? dest->num_buffer : needed;
    axFree(dest->label); // only free slots, which hold no texts
    dest->label = source->label;
    dest->num_buffer = source->num_buffer;
    source->label = nullptr;
    source->num_buffer = 0;
    if (size > dest->num_buffer) {
        resizeSlots(dest, size);
    } else if (size < dest->num_buffer) {
        // Only free slots go.
        dest->label = static_cast<OvLabelRec *>(
            xaxRealloc(dest->label, static_cast<int>(static_cast<size_t>(size) * sizeof(OvLabelRec))));
        dest->num_buffer = size;
    }
    dest->num_label = source->num_label;
    dest->num_region_label = source->num_region_label;
    dest->first_free = source->num_label;
}

// One label into the lowest free slot of dest; false when dest is full.
bool moveLabel(OvLabelsRec *dest, OvLabelRec *from, int from_index)
{
    int index = firstFreeSlot(dest);
    if (index < 0) {
        index = dest->num_buffer;
        if (ovGrowLabels(dest) == 0) return false;
    }
    OvLabelRec &to = dest->label[index];
    to = *from;
    to.index = index;
    *from = newFreeSlot(from_index);
    dest->num_label++;
    if (isRegion(to)) dest->num_region_label++;
    return true;
}

} // namespace

void ovMoveLabels(OvLabelsRec *dest, OvLabelsRec *source)
{
    if (dest == nullptr || source == nullptr || source->num_label <= 0) return;
    const bool normal = source->num_label > source->num_region_label;
    const bool region = source->num_region_label > 0;
    if (dest->num_label == 0 && labelsAtFront(source)) {
        adoptSlots(dest, source);
    } else {
        ovReserveLabels(dest, dest->num_label + source->num_label);
        for (int i = 0; i < source->num_buffer; i++)
            if (inUse(source->label[i]) && !moveLabel(dest, &source->label[i], i)) break;
        // What did not fit goes with source.
        for (int i = 0; i < source->num_buffer; i++) freeSlot(&source->label[i], i);
    }
    if (normal) markChanged(dest, false);
    if (region) markChanged(dest, true);
    forgetOrder(dest);
    forgetOrder(source);
    source->num_label = 0;
    source->num_region_label = 0;
    source->first_free = 0;
}

int ovAddLabel(OvWaveRec *wave, const char *data, double time, double end_time)
{
    return ovAddChannelLabel(wave, -1, data, "", time, end_time);
}

int ovChangeChannelLabel(OvWaveRec *wave, int index, int channel, const char *data, const char *string,
                         double time, double end_time)
{
    OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_label) return -1;
    if (!setTimes(labels, index, time, end_time)) return -1;
    OvLabelRec *slot = &labels->label[index];
    slot->channel = channel;
    setTexts(slot, data, string);
    markChanged(labels, end_time >= 0.0);
    // The texts count in what the order learns too.
    forgetOrder(labels);
    return index;
}

int ovChangeLabel(OvWaveRec *wave, int index, const char *data, const char *string, double time,
                  double end_time)
{
    return ovChangeChannelLabel(wave, index, -1, data, string, time, end_time);
}

void ovRemoveLabel(OvLabelsRec *labels, int index)
{
    if (labels == nullptr || index < 0 || index >= labels->num_buffer || !inUse(labels->label[index])) return;
    const bool region = isRegion(labels->label[index]);
    if (region) labels->num_region_label--;
    markChanged(labels, region);
    freeSlot(&labels->label[index], index);
    labels->num_label--;
    if (index < labels->first_free) labels->first_free = index;
    forgetOrder(labels);
}

namespace {

// Forgets a kind's file. Labels that were in a file and are gone now differ
// from what the file holds: the kind is changed. Labels that never reached
// a file leave nothing to save. Either way nothing is written yet.
void forgetKindFile(char **filename, int *changed, int *saved, bool removed)
{
    const bool was_in_file = *filename != nullptr || *saved == 1;
    axFree(*filename);
    *filename = nullptr;
    *changed = removed && was_in_file ? 1 : 0;
    *saved = 0;
}

} // namespace

void ovClearLabel(OvLabelsRec *labels, int kind)
{
    if (labels == nullptr) return;
    const bool normal_kind = kind == OV_LABEL_KIND_ALL || kind == OV_LABEL_KIND_NORMAL;
    const bool region_kind = kind == OV_LABEL_KIND_ALL || kind == OV_LABEL_KIND_REGION;
    bool removed_normal = false, removed_region = false;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &slot = labels->label[i];
        if (!inUse(slot)) continue;
        const bool region = isRegion(slot);
        if (region ? !region_kind : !normal_kind) continue;
        (region ? removed_region : removed_normal) = true;
        ovRemoveLabel(labels, i);
    }
    if (normal_kind)
        forgetKindFile(&labels->label_filename, &labels->label_changed, &labels->label_saved, removed_normal);
    if (region_kind)
        forgetKindFile(&labels->region_label_filename, &labels->region_label_changed,
                       &labels->region_label_saved, removed_region);
}

int ovCopyLabels(OvWaveRec *dest, OvWaveRec *src)
{
    const OvLabelsRec *source = storeOf(src);
    if (dest == nullptr || source == nullptr) return 0;
    for (int i = 0; i < source->num_buffer; i++) {
        const OvLabelRec &slot = source->label[i];
        if (inUse(slot))
            ovAddChannelLabel(dest, slot.channel, slot.data, slot.string, slot.time, slot.end_time);
    }
    OvLabelsRec *target = dest->labels;
    if (target == nullptr) return 0;
    setFileName(&target->label_filename, &target->label_changed, source->label_filename);
    setFileName(&target->region_label_filename, &target->region_label_changed, source->region_label_filename);
    // The copy is the same labels as the file holds, unless they were
    // changed before the edit.
    target->label_changed = source->label_changed;
    target->region_label_changed = source->region_label_changed;
    target->format = source->format;
    target->region_format = source->region_format;
    return 1;
}

int ovGetNumLabel(OvWaveRec *wave)
{
    const OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->num_label : 0;
}

int ovGetNumRegionLabel(OvWaveRec *wave)
{
    const OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->num_region_label : 0;
}

int ovGetNumNormalLabel(OvWaveRec *wave)
{
    const OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->num_label - labels->num_region_label : 0;
}

int ovGetNumChannelLabel(OvWaveRec *wave, int channel, int kind)
{
    const OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || (kind != 0 && kind != 1)) return 0;
    int count = 0;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &slot = labels->label[i];
        if (inUse(slot) && slot.channel == channel && isRegion(slot) == (kind == 1)) count++;
    }
    return count;
}

int ovGetNumChannelNormalLabel(OvWaveRec *wave, int channel)
{
    return ovGetNumChannelLabel(wave, channel, 0);
}

int ovGetLabelBufferSize(OvWaveRec *wave)
{
    const OvLabelsRec *labels = storeOf(wave);
    return labels != nullptr ? labels->num_buffer : -1;
}

int ovFindNextChannelLabelIndex(OvWaveRec *wave, int index, int direction)
{
    const OvLabelsRec *labels = storeOf(wave);
    if (labels == nullptr || index < 0 || index >= labels->num_buffer) return -1;
    const OvLabelRec &reference = labels->label[index];
    const bool region = reference.end_time >= 0.0;
    double best_distance = kFarDistance;
    int best = -1;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &candidate = labels->label[i];
        if (i == index || !inUse(candidate) || candidate.channel != reference.channel ||
            isRegion(candidate) != region)
            continue;
        const double distance = neighbourDistance(reference, candidate, direction);
        if (distance < 0.0) continue;
        if (distance < best_distance || (region && best >= 0 && distance == best_distance &&
                                         winsTie(candidate, labels->label[best], direction))) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

const char *ovGetNormalLabelFileName(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->label_filename : nullptr;
}

const char *ovGetRegionLabelFileName(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->region_label_filename : nullptr;
}

void ovSetNormalLabelFileName(OvLabelsRec *labels, const char *name)
{
    if (labels != nullptr) setFileName(&labels->label_filename, &labels->label_changed, name);
}

void ovSetRegionLabelFileName(OvLabelsRec *labels, const char *name)
{
    if (labels != nullptr) setFileName(&labels->region_label_filename, &labels->region_label_changed, name);
}

int ovIsNormalLabelChanged(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->label_changed : 0;
}
int ovIsRegionLabelChanged(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->region_label_changed : 0;
}
int ovIsNormalLabelSaved(const OvLabelsRec *labels) { return labels != nullptr ? labels->label_saved : 0; }
int ovIsRegionLabelSaved(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->region_label_saved : 0;
}

int ovSetLabelFormat(OvLabelsRec *labels, int format)
{
    if (labels == nullptr || !isWritableFormat(format, false)) return 0;
    labels->format = format;
    return 1;
}

int ovSetRegionLabelFormat(OvLabelsRec *labels, int format)
{
    if (labels == nullptr || !isWritableFormat(format, true)) return 0;
    labels->region_format = format;
    return 1;
}

int ovGetNormalLabelFormat(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->format : OV_LABEL_FORMAT_SEC;
}

int ovGetRegionLabelFormat(const OvLabelsRec *labels)
{
    return labels != nullptr ? labels->region_format : OV_LABEL_FORMAT_SEC;
}

int ovCompareLabel(const void *a, const void *b)
{
    const OvLabelRec *x = static_cast<const OvLabelRec *>(a);
    const OvLabelRec *y = static_cast<const OvLabelRec *>(b);
    if (!inUse(*x)) return inUse(*y) ? 1 : 0;
    if (!inUse(*y)) return -1;
    if (x->time < y->time) return -1;
    return x->time > y->time ? 1 : 0;
}

namespace {

// What a store in time order keeps known until its next change: the
// longest region and string. last is the number of slots looked at.
void learnReach(OvLabelsRec *labels, int last)
{
    double longest_region = 0.0;
    size_t longest_string = 0;
    for (int i = 0; i < last; i++) {
        const OvLabelRec &slot = labels->label[i];
        if (isRegion(slot)) longest_region = std::max(longest_region, std::fabs(slot.end_time - slot.time));
        longest_string = std::max(longest_string, strlen(slot.string));
    }
    labels->longest_region = longest_region;
    labels->longest_string = static_cast<int>(longest_string);
}

bool slotsInTimeOrder(const OvLabelsRec *labels)
{
    if (labels->num_label > labels->num_buffer) return false;
    for (int i = 0; i < labels->num_label; i++) {
        const OvLabelRec &slot = labels->label[i];
        if (!inUse(slot) || (i > 0 && slot.time < labels->label[i - 1].time)) return false;
    }
    return true;
}

} // namespace

int ovIsLabelStoreInTimeOrder(OvLabelsRec *labels)
{
    if (labels == nullptr) return 0;
    if (labels->time_order == OV_LABEL_ORDER_UNKNOWN) {
        const bool ordered = slotsInTimeOrder(labels);
        if (ordered) learnReach(labels, labels->num_label);
        labels->time_order = ordered ? OV_LABEL_ORDER_TIME : OV_LABEL_ORDER_NONE;
    }
    return labels->time_order == OV_LABEL_ORDER_TIME ? 1 : 0;
}

void ovForgetLabelOrder(OvLabelsRec *labels)
{
    if (labels != nullptr) forgetOrder(labels);
}

int ovFindLabelSlotAtTime(const OvLabelsRec *labels, double seconds)
{
    if (labels == nullptr) return 0;
    const OvLabelRec *first = labels->label;
    const OvLabelRec *found =
        std::lower_bound(first, first + labels->num_label, seconds,
                         [](const OvLabelRec &slot, double t) { return slot.time < t; });
    return static_cast<int>(found - first);
}

void ovSortLabel(OvLabelsRec *labels, int *active)
{
    if (labels == nullptr) return;
    if (labels->num_buffer < 2) {
        ovIsLabelStoreInTimeOrder(labels);
        return;
    }
    // Stable, so that labels at one time keep their order from sort to
    // sort; a store in order already (as a file read leaves it) is left.
    OvLabelRec *first = labels->label;
    OvLabelRec *last = first + labels->num_buffer;
    const auto before = [](const OvLabelRec &a, const OvLabelRec &b) { return ovCompareLabel(&a, &b) < 0; };
    if (!std::is_sorted(first, last, before)) std::stable_sort(first, last, before);
    bool found = active == nullptr;
    for (int i = 0; i < labels->num_buffer; i++) {
        OvLabelRec &slot = labels->label[i];
        if (!found && slot.index == *active) {
            *active = inUse(slot) ? i : -1;
            found = true;
        }
        slot.index = i;
    }
    labels->first_free = labels->num_label;
    learnReach(labels, labels->num_label);
    labels->time_order = OV_LABEL_ORDER_TIME;
    labels->change_count++;
}

int ovGetLabelTimeFormat(int format)
{
    const OvLabelFormatRec *found = ovFindLabelFormat(format);
    return found != nullptr ? found->time_code : 0;
}

int ovIsLabelFormatWithData(int format)
{
    const OvLabelFormatRec *found = ovFindLabelFormat(format);
    return found != nullptr ? found->with_data : 0;
}

int ovLabelTimeToString(int format, char *buffer, double seconds)
{
    if (buffer == nullptr) return 0;
    const int code = ovGetLabelTimeFormat(format);
    if (code != AX_TIME_FORMAT_POINT) {
        if (ovIsLabelTimeWritable(format, std::fabs(seconds)) != 1) return 0;
        return axTimeToStringN(code, buffer, OV_LABEL_TIME_STRING_SIZE, seconds);
    }
    // Points of long documents at high rates pass 2^31: print 64 bits.
    if (!std::isfinite(seconds)) return 0;
    const double points = axRound(seconds);
    const int64_t whole = points >= 9.2e18    ? INT64_MAX
                          : points <= -9.2e18 ? INT64_MIN
                                              : static_cast<int64_t>(points);
    snprintf(buffer, OV_LABEL_TIME_STRING_SIZE, "%" PRId64, whole);
    return 1;
}

int ovIsLabelTimeWritable(int format, double value)
{
    const int code = ovGetLabelTimeFormat(format);
    if (code == AX_TIME_FORMAT_POINT) return std::isfinite(value) ? 1 : 0;
    const double limit = (code & AX_TIME_FORMAT_FLAG_SEPARATED) != 0 ? INT_MAX * 3600.0 : OV_LABEL_MAX_TIME;
    return value <= limit ? 1 : 0;
}

namespace {

// A time of digits and points alone, in a code that reads a plain number:
// strtod reads it as the time parser's "%lf" does, at a fraction of the
// cost, which counts in a file of a million labels.
//
// strtod takes from such a text its digits, a point and the digits after
// it, up to a second point. A text of at most 19 significant digits whose
// digits as a whole number fit a double's 53 bits, with at most 22 after
// the point, is that whole number divided by a power of ten that a double
// holds exactly: one division, rounded as strtod rounds (the fast path of
// Clinger's algorithm). Other texts go to strtod.
bool readShortDecimal(const char *text, double *value)
{
    constexpr int kMostDigits = 19;
    constexpr int kMostFractionDigits = 22;
    constexpr uint64_t kMostExact = uint64_t{1} << 53;
    static constexpr double kPowersOfTen[kMostFractionDigits + 1] = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t whole = 0;
    int digits = 0, significant = 0, fraction_digits = 0;
    bool point = false;
    for (const char *p = text;; p++) {
        if (*p == '.') {
            if (point) break;
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        digits++;
        if (point) fraction_digits++;
        if (significant == 0 && *p == '0') continue;
        if (++significant > kMostDigits) return false;
        whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (digits == 0 || whole > kMostExact || fraction_digits > kMostFractionDigits) return false;
    *value = static_cast<double>(whole) / kPowersOfTen[fraction_digits];
    return true;
}

// strtod's point is the locale's: a locale with another one leaves every
// text to strtod.
bool isRadixPoint()
{
    const char *radix = nl_langinfo(RADIXCHAR);
    return radix[0] == '.' && radix[1] == '\0';
}

bool readPlainNumber(const char *text, int code, double *seconds)
{
    const bool milliseconds =
        code == AX_TIME_FORMAT_MSEC || code == (AX_TIME_FORMAT_MSEC | AX_TIME_FORMAT_FLAG_ROUND);
    if (!milliseconds && code != AX_TIME_FORMAT_SEC && code != AX_TIME_FORMAT_POINT) return false;
    if (text == nullptr || text[0] == '\0' || text[strspn(text, "0123456789.")] != '\0') return false;
    double value = 0.0;
    if (!isRadixPoint() || !readShortDecimal(text, &value)) {
        char *end = nullptr;
        value = strtod(text, &end);
        if (end == text) return false;
    }
    if (milliseconds) value /= 1000.0;
    *seconds = value;
    return true;
}

} // namespace

int ovStringToLabelTime(const char *text, int format, double *seconds)
{
    const int code = ovGetLabelTimeFormat(format);
    if (code == 0) return 0;
    if (seconds != nullptr && readPlainNumber(text, code, seconds)) return 1;
    return axStringToTime(text, code, seconds) != 0 ? 1 : 0;
}

int ovGetLabelFileName(const OvWaveStateRec *state, char *buffer, const char *source, int strip_flag,
                       int force_flag, int region_flag)
{
    if (state == nullptr || buffer == nullptr || source == nullptr) return 0;
    if (strlen(source) >= OV_LABEL_FILE_NAME_SIZE) return 0;
    axStrCopy(buffer, OV_LABEL_FILE_NAME_SIZE, source);
    if (strip_flag == 1) axRemoveSuffixN(buffer, nullptr, 0);
    const char *suffix = region_flag == 1 ? state->default_region_label_suffix : state->default_label_suffix;
    if (suffix[0] == '\0') return 1;
    const size_t length = strlen(buffer);
    const bool has_extension = length >= 6 && (buffer[length - 4] == '.' || buffer[length - 5] == '.');
    if (force_flag != 1 && has_extension) return 1;
    return axReplaceSuffixN(buffer, OV_LABEL_FILE_NAME_SIZE, suffix);
}
