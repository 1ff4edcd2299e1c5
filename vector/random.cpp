/*
 * Supplies uniform and Gaussian random numbers and a random shuffle, all drawn from one generator
 * shared by the whole process. Each draw advances that state through drawInteger, which seeds it
 * from the process id on first use unless a seed was set or automatic seeding was turned off.
 * Threads share the sequence, so the numbers each one gets depend on how their draws interleave.
 */
#include "vector/random.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/thread.h"
#include "vector/vector_core.h"

namespace {

// The generator's state, shared by every thread; each draw advances it
// atomically, so worker threads drawing noise never tear it.
std::atomic<uint32_t> generator_state{1};
std::atomic<int> seeded{0};
std::atomic<int> gauss_mode{0};

constexpr int kRandRange = 32768;

// The classic linear congruential generator of the C standard's example:
// integers 0 to 32767 from an unsigned seed.
uint32_t nextState(uint32_t state) { return state * 1103515245u + 12345u; }

// The low 16 bits are dropped and the next 15 kept: state 1 becomes 1103527590, and dividing by
// 65536 gives 16838.
int drawInteger()
{
    if (!seeded.load()) {
        int expected = 0;
        if (seeded.compare_exchange_strong(expected, 1))
            generator_state.store(static_cast<uint32_t>(axGetPid()));
    }
    uint32_t state = generator_state.load(), next;
    do {
        // A failed exchange reloads state, so next is computed afresh and no two draws consume the
        // same step.
        next = nextState(state);
    } while (!generator_state.compare_exchange_weak(state, next));
    return static_cast<int>((next / 65536u) % kRandRange);
}

void offerSeedToDefaultPlugin(unsigned int seed)
{
    AxPlugin *plugin = axGetDefaultVectorPlugin();
    if (plugin == nullptr) return;
    // Only the real lists of these two types are tried; without srand there, the host generator is
    // still seeded.
    for (int type_index : {2, 3}) {
        void **list = axGetVectorPluginInternalFuncList(plugin, type_index, 0);
        if (list != nullptr && list[axvec::slotOf("srand")] != nullptr)
            axvec::callSlot<int>(list[axvec::slotOf("srand")], seed);
    }
}

struct ShuffleEntry {
    int index;
    void *copy;
    double key;
};

int compareKeys(const void *p, const void *q)
{
    double a = static_cast<const ShuffleEntry *>(p)->key, b = static_cast<const ShuffleEntry *>(q)->key;
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

// The result is at least 0 and at most 32767/32768, so never 1.
double axRandUniform(void) { return drawInteger() / static_cast<double>(kRandRange); }
double axRand(void) { return axRandUniform(); }
float axRandUniformF(void) { return static_cast<float>(drawInteger()) / static_cast<float>(kRandRange); }
float axRandF(void) { return axRandUniformF(); }

// Twelve uniforms sum to a mean near 6 and a variance near 1, so subtracting 6 roughly
// standardises them. Results stay within 6 sd of the mean.
double axRandGauss(double mean, double sd)
{
    double sum = 0;
    for (int i = 0; i < 12; i++) sum += axRandUniform();
    return (sum - 6) * sd + mean;
}

float axRandGaussF(float mean, float sd)
{
    float sum = 0;
    for (int i = 0; i < 12; i++) sum += static_cast<float>(axRandUniform());
    return (sum - 6) * sd + mean;
}

void axSetRandGaussMode(int flag) { gauss_mode.store(flag ? 1 : 0); }

int axSetRandSeed(unsigned int seed)
{
    offerSeedToDefaultPlugin(seed);
    generator_state.store(seed);
    seeded.store(1);
    return 1;
}

// Called before any draw or seeding, this keeps the starting state of 1, so runs repeat.
void axDisableRandAutoSeed(void) { seeded.store(1); }

// Shuffles by sorting on random keys, using one draw per element. Elements move as raw bytes, and
// copies are needed because writing back overwrites elements still to be placed.
void axRandSort(void *data, int count, int size)
{
    if (data == nullptr || count <= 0 || size <= 0) return;
    int64_t list_bytes = axvec::bufferBytes(count, sizeof(ShuffleEntry));
    if (list_bytes < 0) return;
    auto *list = static_cast<ShuffleEntry *>(xaxMalloc(static_cast<int>(list_bytes)));
    if (list == nullptr) return;
    auto *bytes = static_cast<unsigned char *>(data);
    for (int i = 0; i < count; i++) {
        list[i].index = i;
        list[i].copy = xaxMalloc(size);
        if (list[i].copy != nullptr) memcpy(list[i].copy, bytes + static_cast<size_t>(i) * size, size);
        list[i].key = axRandUniform();
        axDebug(100, "axRandSort", "data_list[%d].randnum = %f\n", i, list[i].key);
    }
    qsort(list, count, sizeof(ShuffleEntry), compareKeys);
    for (int i = 0; i < count; i++) {
        if (list[i].copy != nullptr) memcpy(bytes + static_cast<size_t>(i) * size, list[i].copy, size);
        axFree(list[i].copy);
    }
    axFree(list);
}
