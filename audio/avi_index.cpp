/*
 * Reads the OpenDML and AVI 1.0 indexes of an AVI file into AxAviIndex arrays and converts between
 * the two kinds. For an OpenDML file readAviIndexChunk parses a stream's super index, and
 * readAviStdIndexList then seeks to the chunks it names and parses them with the same function. An
 * AVI 1.0 file goes through readAviOldIndexChunk and then convAviOldIndexToStdIndexList, so both
 * ways end in std_indexes whose entries point at chunk data and fit axSeekAviStreamChunk. Entry
 * arrays come from new[] and belong to their AxAviIndex until axFreeAviIndex releases them.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "audio/avi.h"
#include "audio/riff.h"
#include "base/debug.h"

namespace {

// Two bytes of longs_per_entry, two type bytes, the 4-byte count and chunk id, the 8-byte base
// offset and 4 reserved bytes. The 8 bytes of the chunk's own id and size are not in it.
constexpr uint32_t kIndexHeaderSize = 24;
constexpr uint32_t kOldEntrySize = 16;

// The low half is stored first: the words 0x10 and 0x1 give 0x100000010.
bool readQWord(uint64_t *value, FILE *fp)
{
    uint32_t low, high;
    if (!axReadRiffDWord(&low, fp) || !axReadRiffDWord(&high, fp)) return false;
    *value = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

bool readStdEntry(AxAviIndexEntry *e, FILE *fp)
{
    uint32_t offset, size;
    if (!axReadRiffDWord(&offset, fp) || !axReadRiffDWord(&size, fp)) return false;
    e->offset = offset;
    // The top bit is no part of the length. A stored 0x80001000 becomes size 0x1000 with flags 0;
    // a stored 0x1000 keeps its size and gets AX_AVI_IF_KEYFRAME, the sense that "idx1" flags use.
    e->size = size & ~AX_AVI_INDEX_DELTA_FRAME;
    e->flags = (size & AX_AVI_INDEX_DELTA_FRAME) ? 0 : AX_AVI_IF_KEYFRAME;
    return true;
}

bool readSuperEntry(AxAviIndexEntry *e, FILE *fp)
{
    return readQWord(&e->offset, fp) && axReadRiffDWord(&e->size, fp) && axReadRiffDWord(&e->duration, fp);
}

// Entries counted in 32-bit words; the words an entry has beyond the ones
// read are stepped over. The count comes from the file, so the entries grow
// with what is read rather than being allocated up front.
bool readEntries(AxAviIndex *index, std::vector<AxAviIndexEntry> *entries, FILE *fp)
{
    bool super = index->type == AX_AVI_INDEX_OF_INDEXES;
    uint32_t words = super ? 4 : 2;
    for (uint32_t i = 0; i < index->entries_in_use; i++) {
        AxAviIndexEntry e{};
        memcpy(e.chunk_id, index->chunk_id, 4);
        bool ok = super ? readSuperEntry(&e, fp) : readStdEntry(&e, fp);
        // The caller must have checked that longs_per_entry is at least words, as the unsigned
        // subtraction would wrap otherwise. A standard index with 3 longs per entry skips 4 bytes
        // after each one.
        if (!ok || !axSkipRiffBytes(4 * static_cast<int64_t>(index->longs_per_entry - words), fp))
            return false;
        entries->push_back(e);
    }
    return true;
}

bool isChunkOfStream(const char id[4], int stream)
{
    // Stream 12 owns the ids that begin with "12", whatever letters follow. An id such as "rec "
    // matches no stream.
    return id[0] == '0' + stream / 10 % 10 && id[1] == '0' + stream % 10;
}

AxAviIndexEntry *allocEntries(uint32_t count)
{
    return count == 0 ? nullptr : new (std::nothrow) AxAviIndexEntry[count]{};
}

// The entries read, in an array of their own; false when out of memory.
bool takeEntries(AxAviIndex *index, const std::vector<AxAviIndexEntry> &entries)
{
    index->entries = allocEntries(static_cast<uint32_t>(entries.size()));
    // allocEntries gives null for an empty list too, which is no failure, hence the test of
    // empty().
    if (!entries.empty() && index->entries == nullptr) {
        index->entries_in_use = 0;
        return false;
    }
    index->entries_in_use = static_cast<uint32_t>(entries.size());
    std::copy(entries.begin(), entries.end(), index->entries);
    return true;
}

// Walks the top-level chunks after "AVI " to "movi" and "idx1".
bool findOldIndex(int64_t *movi_offset, uint32_t *idx1_size, FILE *fp)
{
    // Steps over "RIFF", the file's size field and "AVI ".
    if (fseeko(fp, 12, SEEK_SET) != 0) return false;
    char id[4];
    uint32_t size;
    while (axReadRiffFourCC(id, &size, fp) == 8) {
        if (axEqRiffFourCC(id, "idx1")) {
            *idx1_size = size;
            return true;
        }
        if (axEqRiffFourCC(id, "LIST") && size >= 4) {
            char type[4];
            // Taken before the type is read, because relative old offsets count from the type
            // itself.
            int64_t at = ftello(fp);
            if (fread(type, 1, 4, fp) != 4) return false;
            if (axEqRiffFourCC(type, "movi")) *movi_offset = at;
            if (!axSkipRiffChunk(size - 4, fp)) return false;
            continue;
        }
        // Chunks are padded to an even length: one of size 7 takes up 8 bytes.
        if (fseeko(fp, static_cast<int64_t>(size) + size % 2, SEEK_CUR) != 0) return false;
    }
    return false;
}

} // namespace

int64_t readAviIndexChunk(AxAviIndex *index, uint32_t size, FILE *fp)
{
    if (index == nullptr || fp == nullptr) return 0;
    // Entries that the index already held are forgotten here, not released, so the caller frees
    // them first.
    memset(index, 0, sizeof(*index));
    uint8_t types[2];
    uint32_t reserved;
    if (size < kIndexHeaderSize || !axReadRiffWord(&index->longs_per_entry, fp) ||
        fread(types, 1, 2, fp) != 2 || !axReadRiffDWord(&index->entries_in_use, fp) ||
        fread(index->chunk_id, 1, 4, fp) != 4 || !readQWord(&index->base_offset, fp) ||
        !axReadRiffDWord(&reserved, fp)) {
        axDebug(1, "readAviIndexChunk", "Can't read the index header.\n");
        return 0;
    }
    index->sub_type = types[0];
    index->type = types[1];
    uint32_t words = index->type == AX_AVI_INDEX_OF_INDEXES ? 4 : 2;
    uint64_t entry_bytes = 4ull * index->longs_per_entry;
    // The minimum of words per entry keeps the subtraction in readEntries from wrapping. The
    // product is formed in 64 bits, so a huge count cannot wrap to a small one. With 2 longs per
    // entry, a size of 824 admits (824 - 24) / 8 = 100 entries.
    if (index->longs_per_entry < words ||
        static_cast<uint64_t>(index->entries_in_use) * entry_bytes > size - kIndexHeaderSize) {
        axDebug(1, "readAviIndexChunk", "The index does not fit its chunk.\n");
        return 0;
    }
    // Super index entries hold whole file offsets, so there is no base to add to them.
    if (index->type == AX_AVI_INDEX_OF_INDEXES) index->base_offset = 0;
    std::vector<AxAviIndexEntry> entries;
    if (!readEntries(index, &entries, fp)) {
        axDebug(1, "readAviIndexChunk", "Can't read the index entries.\n");
        index->entries_in_use = 0;
        return 0;
    }
    if (!takeEntries(index, entries)) return 0;
    // Counts the entries in use, not the whole chunk: room left behind them is not read.
    return kIndexHeaderSize + static_cast<int64_t>(index->entries_in_use) * static_cast<int64_t>(entry_bytes);
}

// Returns how many standard indexes were read, so a super index without entries gives 0 as a
// failure does. After a failure part way, the indexes already read stay in the stream, counted by
// num_std_index.
int readAviStdIndexList(AxAviStream *stream, FILE *fp)
{
    if (stream == nullptr || fp == nullptr || stream->super_index == nullptr) return 0;
    const AxAviIndex *super = stream->super_index;
    if (super->type != AX_AVI_INDEX_OF_INDEXES) return 0;
    stream->std_indexes = new (std::nothrow) AxAviIndex[super->entries_in_use]{};
    if (super->entries_in_use > 0 && stream->std_indexes == nullptr) return 0;
    stream->num_std_index = 0;
    // Entries that lead to one chunk again must not multiply it: together
    // the standard indexes hold no more than the file.
    int64_t room = axGetRiffFileSize(fp);
    for (uint32_t i = 0; i < super->entries_in_use; i++) {
        char id[4];
        uint32_t size;
        int64_t used = 0;
        if (fseeko(fp, static_cast<int64_t>(super->entries[i].offset), SEEK_SET) != 0 ||
            axReadRiffFourCC(id, &size, fp) != 8 || id[0] != 'i' || id[1] != 'x' ||
            (used = readAviIndexChunk(&stream->std_indexes[stream->num_std_index], size, fp)) == 0) {
            axDebug(1, "readAviStdIndexList", "Can't read standard index %lu.\n",
                    static_cast<unsigned long>(i));
            return 0;
        }
        stream->num_std_index++;
        // A negative file size turns the limit off. In a file of 1000 bytes, entries that name one
        // 400-byte index three times leave 600, 200 and then -200, which fails.
        if (room >= 0 && (room -= used) < 0) {
            axDebug(1, "readAviStdIndexList", "The standard indexes hold more than the file.\n");
            return 0;
        }
    }
    return stream->num_std_index;
}

// Returns the extent of the chunk with its 8-byte header, so an empty "idx1" gives 8 and differs
// from a failure. A tail shorter than an entry is left out: size 40 gives 2 entries.
int64_t readAviOldIndexChunk(AxAviIndex *index, int64_t *movi_offset, FILE *fp)
{
    if (index == nullptr || movi_offset == nullptr || fp == nullptr) return 0;
    memset(index, 0, sizeof(*index));
    axDebug(1, "readAviOldIndexChunk", "AVI 1.0 (no indx chunk)\n");
    uint32_t size = 0;
    *movi_offset = 0;
    if (!findOldIndex(movi_offset, &size, fp)) {
        axDebug(1, "readAviOldIndexChunk", "Can't find the idx1 chunk.\n");
        return 0;
    }
    index->longs_per_entry = 4;
    index->type = AX_AVI_INDEX_OF_CHUNKS;
    // The count comes from the file: the entries grow with what is read.
    std::vector<AxAviIndexEntry> entries;
    for (uint32_t i = 0; i < size / kOldEntrySize; i++) {
        AxAviIndexEntry e{};
        uint32_t offset;
        if (fread(e.chunk_id, 1, 4, fp) != 4 || !axReadRiffDWord(&e.flags, fp) ||
            !axReadRiffDWord(&offset, fp) || !axReadRiffDWord(&e.size, fp)) {
            axDebug(1, "readAviOldIndexChunk", "Can't read chunkID.\n");
            return 0;
        }
        e.offset = offset;
        entries.push_back(e);
    }
    if (!takeEntries(index, entries)) return 0;
    return 8 + static_cast<int64_t>(size);
}

// Old offsets point at a chunk's header, counted from the "movi" list type
// (or, in some writers' files, from the start of the file); standard
// offsets point at its data, counted from the base offset.
int convAviOldIndexToStdIndexList(const AxAviIndex *old_index, int64_t movi_offset, AxAviInfo *info)
{
    if (old_index == nullptr || info == nullptr) return 0;
    // The first entry decides for the whole index. With the "movi" type at 2048, the first chunk
    // header is at 2052. A stored 4 is relative and gets base 2048; a stored 2052 is absolute and
    // gets base 0. Either way the data is found at 2060.
    bool absolute = old_index->entries_in_use > 0 &&
                    static_cast<int64_t>(old_index->entries[0].offset) >= movi_offset + 4 &&
                    old_index->entries[0].offset != 4;
    uint64_t base = absolute ? 0 : static_cast<uint64_t>(movi_offset);
    for (int s = 0; s < info->num_stream; s++) {
        AxAviStream &stream = info->streams[s];
        std::vector<AxAviIndexEntry> picked;
        for (uint32_t i = 0; i < old_index->entries_in_use; i++) {
            const AxAviIndexEntry &e = old_index->entries[i];
            if (!isChunkOfStream(e.chunk_id, s)) continue;
            AxAviIndexEntry entry = e;
            // Steps over the chunk's id and size, from the header to the data.
            entry.offset = e.offset + 8;
            picked.push_back(entry);
        }
        // The new index replaces the stream's earlier ones, whose entries must go before the array
        // that holds them.
        for (int k = 0; k < stream.num_std_index; k++) axFreeAviIndex(&stream.std_indexes[k]);
        delete[] stream.std_indexes;
        stream.std_indexes = new (std::nothrow) AxAviIndex[1]{};
        if (stream.std_indexes == nullptr) return 0;
        stream.num_std_index = 1;
        AxAviIndex &index = stream.std_indexes[0];
        index.longs_per_entry = 2;
        index.type = AX_AVI_INDEX_OF_CHUNKS;
        memcpy(index.chunk_id, stream.chunk_name, 4);
        index.base_offset = base;
        index.entries_in_use = static_cast<uint32_t>(picked.size());
        index.entries = allocEntries(index.entries_in_use);
        if (!picked.empty() && index.entries == nullptr) return 0;
        std::copy(picked.begin(), picked.end(), index.entries);
    }
    return 1;
}

int convAviStdIndexListToOldIndex(const AxAviInfo *info, AxAviIndex *old_index)
{
    if (info == nullptr || old_index == nullptr) return 0;
    memset(old_index, 0, sizeof(*old_index));
    std::vector<AxAviIndexEntry> all;
    for (int s = 0; s < info->num_stream; s++) {
        const AxAviStream &stream = info->streams[s];
        for (int k = 0; k < stream.num_std_index; k++) {
            const AxAviIndex &index = stream.std_indexes[k];
            for (uint32_t i = 0; i < index.entries_in_use; i++) {
                AxAviIndexEntry e = index.entries[i];
                e.offset = index.base_offset + e.offset - 8;
                // Every entry takes the stream's one chunk_name, even where the index held another
                // id.
                memcpy(e.chunk_id, stream.chunk_name, 4);
                all.push_back(e);
            }
        }
    }
    // The entries were gathered stream by stream; sorting by offset brings back the interleaved
    // order of the file.
    std::stable_sort(all.begin(), all.end(),
                     [](const AxAviIndexEntry &a, const AxAviIndexEntry &b) { return a.offset < b.offset; });
    old_index->longs_per_entry = 4;
    old_index->type = AX_AVI_INDEX_OF_CHUNKS;
    old_index->entries_in_use = static_cast<uint32_t>(all.size());
    old_index->entries = allocEntries(old_index->entries_in_use);
    if (!all.empty() && old_index->entries == nullptr) return 0;
    std::copy(all.begin(), all.end(), old_index->entries);
    return 1;
}

// Releases the entries but not the AxAviIndex itself. The pointer is cleared, so a second call
// does no harm.
void axFreeAviIndex(AxAviIndex *index)
{
    if (index == nullptr) return;
    delete[] index->entries;
    index->entries = nullptr;
    index->entries_in_use = 0;
}

// The entry must come from a standard index, whose offsets point at data: base 2048 and offset 12
// seek to 2052. An entry made by convAviStdIndexListToOldIndex already names the header and would
// land 8 bytes early.
int axSeekAviStreamChunk(const AxAviIndex *index, const AxAviIndexEntry *entry, FILE *fp)
{
    if (index == nullptr || entry == nullptr || fp == nullptr) return 0;
    uint64_t data = index->base_offset + entry->offset;
    if (data < 8 || data - 8 > static_cast<uint64_t>(INT64_MAX)) return 0;
    return fseeko(fp, static_cast<int64_t>(data - 8), SEEK_SET) == 0;
}
