// Stand-alone drivers of the forward and inverse constant-Q transforms over
// a whole signal: each makes its own record from a configuration, so that a
// test or a tool can run a round trip in one call.

#include <cstdio>
#include <cstdlib>

#include "base/debug.h"
#include "base/memory.h"
#include "dsp/cqt.h"
#include "dsp/cqt_internal.h"
#include "vector/derived.h"
#include "vector/element.h"
#include "vector/shift.h"

using namespace axcqt;

namespace {

// Records are made from a copy: the set-up writes the settled lengths and
// stride back, and a second set-up from those would lay out another bank.
AxCQTRec *blockRecord(const AxCQTConfig *config)
{
    if (config == nullptr || config->whole_input_length > 0) return nullptr;
    AxCQTConfig copy = *config;
    return axInitCQT(&copy);
}

AxCQTRec *wholeRecord(const AxCQTConfig *config, int length)
{
    if (config == nullptr) return nullptr;
    AxCQTConfig copy = *config;
    if (length > 0) copy.whole_input_length = length;
    if (copy.whole_input_length <= 0) return nullptr;
    return axInitCQT(&copy);
}

DVectors *copyList(DVectors *list)
{
    DVectors *copy = xdvsalloc(list->num_vector);
    if (copy == nullptr) return nullptr;
    for (int k = 0; k < list->num_vector; k++) {
        copy->vector[k] = xdvclone(list->vector[k]);
        if (copy->vector[k] == nullptr) {
            xdvsfree(copy);
            return nullptr;
        }
    }
    return copy;
}

void freeBlocks(DVectors **blocks, int count)
{
    if (blocks == nullptr) return;
    for (int i = 0; i < count; i++) xdvsfree(blocks[i]);
    axFree(blocks);
}

} // namespace

DVectors **xcqtblocktest(AxCQTConfig *config, DVector *input, int *num_block_out)
{
    if (num_block_out != nullptr) *num_block_out = 0;
    if (input == nullptr) return nullptr;
    AxCQTRec *record = blockRecord(config);
    if (record == nullptr) return nullptr;
    int h = axGetCQTBlockPushLength(record);
    // Every sample passes the middle of a block once the final flush is in.
    int count = (input->length + h - 1) / h + 1;
    axDebug(10, "xcqtblocktest", "total_freq_len = %ld, nblock = %ld\n",
            static_cast<long>(record->total_nbins), static_cast<long>(count));
    auto **blocks = static_cast<DVectors **>(xaxMalloc(sizeof(DVectors *) * count));
    AxCQTBlock *block = axInitCQTBlock(record, nullptr, nullptr);
    int made = 0;
    if (blocks != nullptr && block != nullptr) {
        for (; made < count; made++) {
            int offset = made * h;
            int r = offset < input->length ? axProcessCQTBlock(record, input, offset, 0, block)
                                           : axFlushCQTBlock(record, block);
            if (r < 0) break;
            blocks[made] = copyList(block->coefficients);
            if (blocks[made] == nullptr) break;
        }
    }
    axFreeCQTBlock(block);
    axFreeCQT(record);
    if (made < count) {
        freeBlocks(blocks, made);
        return nullptr;
    }
    if (num_block_out != nullptr) *num_block_out = count;
    return blocks;
}

DVector *xdvicqtblocktest(AxCQTConfig *config, DVectors **blocks, int num_block, int length)
{
    if (blocks == nullptr || num_block < 1) return nullptr;
    AxCQTRec *record = blockRecord(config);
    if (record == nullptr) return nullptr;
    int h = axGetCQTBlockPushLength(record);
    AxCQTBlock *block = axInitCQTBlock(record, nullptr, nullptr);
    // The synthesis of block i starts h samples before the samples it
    // received, as the first block's first half is the initial silence.
    DVector *output = xdvalloc((num_block + 1) * h + record->fftl);
    DVector *signal = length > 0 ? xdvalloc(length) : nullptr;
    bool ok = block != nullptr && output != nullptr && (length <= 0 || signal != nullptr);
    if (ok) {
        clearVector(output);
        int offset = 0;
        for (int i = 0; i < num_block && ok; i++) {
            for (int k = 0; k < block->coefficients->num_vector && k < blocks[i]->num_vector; k++)
                dvcopy(block->coefficients->vector[k], blocks[i]->vector[k]);
            ok = axInvertCQTBlock(record, block, output, &offset) >= 0;
        }
    }
    if (ok && signal != nullptr) {
        for (int i = 0; i < length; i++) signal->data[i] = h + i < output->length ? output->data[h + i] : 0.0;
    }
    axFreeCQTBlock(block);
    axFreeCQT(record);
    xdvfree(output);
    if (!ok) {
        xdvfree(signal);
        return nullptr;
    }
    return signal;
}

DVectors *xdvscqtwholesigtest(AxCQTConfig *config, DVector *input)
{
    if (input == nullptr) return nullptr;
    AxCQTRec *record = wholeRecord(config, input->length);
    if (record == nullptr) return nullptr;
    DVectors *list = xaxExecCQTWholeInputAt(record, input, 0);
    axFreeCQT(record);
    return list;
}

DVector *xdvicqtwholesigtest(AxCQTConfig *config, DVectors *coefficients, int length)
{
    if (coefficients == nullptr) return nullptr;
    AxCQTRec *record = wholeRecord(config, length);
    if (record == nullptr) return nullptr;
    DVector *signal = xaxExecICQTWholeInput(record, coefficients);
    axFreeCQT(record);
    return signal;
}

int axCQTNoOperation(void) { return -1; }
