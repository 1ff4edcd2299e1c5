// AVI files: the stream headers and formats, the OpenDML super and
// standard indexes, the AVI 1.0 index and the conversions between them.

#include <cstdio>

#include "audio/avi.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Goes through the OpenDML indexes of the streams first, then reads the AVI 1.0 index from the
// same file, converts it into info and converts the result back to a fresh old-style index. When
// no old index can be read, the work ends after the first pass. The caller must have filled info,
// and frees it afterwards.
void readIndexes(AxAviInfo *info, FILE *fp)
{
    for (int s = 0; s < info->num_stream; s++) {
        AxAviStream *stream = &info->streams[s];
        if (stream->super_index != nullptr) readAviStdIndexList(stream, fp);
        axIsAviStreamValid(stream);
        // Entry 0 exists only when both counts are positive, so a stream with an empty first index
        // skips the seek.
        if (stream->num_std_index > 0 && stream->std_indexes[0].entries_in_use > 0) {
            axSeekAviStreamChunk(&stream->std_indexes[0], &stream->std_indexes[0].entries[0], fp);
        }
    }
    AxAviIndex old_index;
    int64_t movi = 0;
    if (readAviOldIndexChunk(&old_index, &movi, fp) <= 0) return;
    convAviOldIndexToStdIndexList(&old_index, movi, info);
    AxAviIndex merged;
    if (convAviStdIndexListToOldIndex(info, &merged)) axFreeAviIndex(&merged);
    axFreeAviIndex(&old_index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::writeInput("input.avi", data, size);
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return 0;
    AxAviInfo info;
    if (axReadAviAVStreamsInfo(&info, fp) > 0) {
        readIndexes(&info, fp);
        axFreeAviStreamsInfo(&info);
    }
    fclose(fp);
    return 0;
}
