// Label files read on workers: the reads on their way, each with its
// document, the version its labels are for and the worker.
#include "app/wave/label_read_worker.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"

namespace {

struct BackgroundRead {
    void *core;          // the document
    OvWaveRec *wave;     // the version the labels are for
    OvLabelsRec *labels; // its store: when it goes, the read goes
    OvLabelReadRec *read;
    std::thread worker;
};

std::mutex g_mutex;
std::atomic<void (*)(void)> g_seam{nullptr};

// Never destroyed: a worker still reading when the program ends is no
// reason to abort it.
std::vector<std::unique_ptr<BackgroundRead>> &reads()
{
    static auto *list = new std::vector<std::unique_ptr<BackgroundRead>>;
    return *list;
}

template <typename Match> std::unique_ptr<BackgroundRead> take(Match match)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::unique_ptr<BackgroundRead>> &list = reads();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (match(**it)) {
            std::unique_ptr<BackgroundRead> found = std::move(*it);
            list.erase(it);
            return found;
        }
    return nullptr;
}

void readOnWorker(OvLabelReadRec *read, OvLabelsArrivedFunc arrived, void *data)
{
    if (auto seam = g_seam.load()) seam();
    ovRunLabelRead(read);
    if (arrived != nullptr) arrived(data);
}

bool usesThreads(const OvWaveRec *wave)
{
    const OvWaveStateRec *state = wave->wave_state;
    return state != nullptr && state->thread_safe == 1 && state->use_thread == 1;
}

} // namespace

int ovRunLabelReadInBackground(OvWaveRec *wave, OvLabelReadRec *read, OvLabelsArrivedFunc arrived, void *data)
{
    if (wave == nullptr || wave->core == nullptr || read == nullptr || !usesThreads(wave)) return 0;
    // The store must be there for its going to drop the read.
    if (wave->labels == nullptr) wave->labels = xovNewLabels(wave->wave_state);
    auto pending = std::make_unique<BackgroundRead>();
    pending->core = wave->core;
    pending->wave = wave;
    pending->labels = wave->labels;
    pending->read = read;
    std::lock_guard<std::mutex> lock(g_mutex);
    pending->worker = std::thread(readOnWorker, read, arrived, data);
    reads().push_back(std::move(pending));
    return 1;
}

int ovIsLabelReadPending(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto &pending : reads())
        if (pending->core == wave->core) return 1;
    return 0;
}

int ovSettleLabelRead(OvWaveRec *wave, OvLabelFileStatus *status)
{
    if (wave == nullptr || wave->core == nullptr) return -1;
    void *core = wave->core;
    std::unique_ptr<BackgroundRead> pending =
        take([core](const BackgroundRead &r) { return r.core == core; });
    if (!pending) return -1;
    pending->worker.join();
    return ovFinishLabelRead(pending->wave, pending->read, 1, status);
}

void ovDropLabelReadsInto(OvLabelsRec *labels)
{
    if (labels == nullptr) return;
    while (std::unique_ptr<BackgroundRead> pending =
               take([labels](const BackgroundRead &r) { return r.labels == labels; })) {
        pending->worker.join();
        ovFreeLabelRead(pending->read);
    }
}

void ovSetLabelReadSeam(void (*seam)(void)) { g_seam.store(seam); }
