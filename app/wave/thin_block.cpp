/*
 * Small helpers for block-wise minimum and maximum passes: they pick the sample type, empty a
 * block's extremes, hold a lock, and link a pass to the engine's callback and stop flag.
 */
#include "app/wave/thin_block.h"

#include "app/wave/engine_state.h"
#include "base/mutex.h"

namespace ov_thin {

namespace {

// Data and peak buffers grow in steps of this many points.
constexpr int64_t kGrowthPoints = 256;

} // namespace

ValueKind valueKindOf(const OvWaveRec *wave)
{
    // The doubles flag outranks samp_bit; widths outside 17 to 32 fall through to Int16.
    if (wave->doubles_flag == 1) return ValueKind::Double;
    if (wave->samp_bit >= 17 && wave->samp_bit <= 32) return ValueKind::Int32;
    return ValueKind::Int16;
}

int valuesPerPoint(const OvWaveRec *wave) { return wave->num_channel * wave->num_order; }

void resetBlock(const BlockWork &work, int values)
{
    for (int j = 0; j < values; j++) {
        // A negative position marks the block empty, so its first point replaces these zeros even
        // when all samples are negative.
        work.min_pos[j] = -1;
        work.max_pos[j] = -1;
        work.min[j] = 0.0;
        work.max[j] = 0.0;
    }
}

ScopedMutex::ScopedMutex(void *mutex) : mutex_(mutex) { axLockMutex(mutex_); }

ScopedMutex::~ScopedMutex() { axUnlockMutex(mutex_); }

int reportRead(OvWaveRec *wave, int value, int64_t position)
{
    OvWaveStateRec *state = wave->wave_state;
    if (state == nullptr || state->read_func == nullptr) return 1;
    return state->read_func(wave, value, position, wave->core->owner_window);
}

bool processStopped(const OvWaveRec *wave, int start_process_flag)
{
    // Any change from the starting value counts, not just clearing.
    return wave->core->play_flag == 0 && wave->core->process_flag != start_process_flag;
}

// 0 stays 0, 256 stays 256, and 257 becomes 512.
int64_t roundUpPoints(int64_t points) { return (points + kGrowthPoints - 1) / kGrowthPoints * kGrowthPoints; }

} // namespace ov_thin
