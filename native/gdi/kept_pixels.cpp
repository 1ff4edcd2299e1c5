// Pixel buffers of freed big images, kept for the next ones.

#include "native/gdi/kept_pixels.h"

#include <cstdlib>
#include <mutex>

namespace {

// The kept buffers, oldest first; one lock guards the whole record, since
// a cairo surface may be finalised on any thread that held a reference.
struct Keeper {
    std::mutex lock;
    KeptPixels *kept[kKeptPixelsMaxBuffers];
    int count;
    size_t bytes;
    bool closed; // after exit began, buffers coming back are freed at once
};

Keeper g_keeper;

void freePixels(KeptPixels *pixels)
{
    free(pixels->bytes);
    free(pixels);
}

KeptPixels *newPixels(size_t bytes)
{
    auto *pixels = static_cast<KeptPixels *>(malloc(sizeof(KeptPixels)));
    if (pixels == nullptr) return nullptr;
    pixels->bytes = static_cast<unsigned char *>(malloc(bytes));
    pixels->capacity = bytes;
    if (pixels->bytes != nullptr) return pixels;
    free(pixels);
    return nullptr;
}

// Takes out the kept buffer at `index`; the lock is held.
KeptPixels *removeAt(int index)
{
    KeptPixels *pixels = g_keeper.kept[index];
    for (int i = index + 1; i < g_keeper.count; i++) g_keeper.kept[i - 1] = g_keeper.kept[i];
    g_keeper.count--;
    g_keeper.bytes -= pixels->capacity;
    return pixels;
}

// A buffer that fits may be up to twice the request: the waste stays
// bounded, and a window resized a little still finds its old buffer.
int bestFit(size_t bytes)
{
    int best = -1;
    for (int i = 0; i < g_keeper.count; i++) {
        size_t capacity = g_keeper.kept[i]->capacity;
        if (capacity < bytes || capacity / 2 > bytes) continue;
        if (best < 0 || capacity < g_keeper.kept[best]->capacity) best = i;
    }
    return best;
}

void freeKeptAtExit(void)
{
    std::lock_guard<std::mutex> hold(g_keeper.lock);
    while (g_keeper.count > 0) freePixels(removeAt(g_keeper.count - 1));
    g_keeper.closed = true;
}

} // namespace

KeptPixels *keptPixelsTake(size_t bytes)
{
    {
        std::lock_guard<std::mutex> hold(g_keeper.lock);
        int index = bestFit(bytes);
        if (index >= 0) return removeAt(index);
    }
    return newPixels(bytes);
}

void keptPixelsGiveBack(KeptPixels *pixels)
{
    if (pixels == nullptr) return;
    static std::once_flag registered;
    std::call_once(registered, [] { atexit(freeKeptAtExit); });
    std::unique_lock<std::mutex> hold(g_keeper.lock);
    if (g_keeper.closed || pixels->capacity > kKeptPixelsMaxBytes) {
        hold.unlock();
        freePixels(pixels);
        return;
    }
    KeptPixels *evicted[kKeptPixelsMaxBuffers];
    int evicted_count = 0;
    while (g_keeper.count == kKeptPixelsMaxBuffers || g_keeper.bytes + pixels->capacity > kKeptPixelsMaxBytes)
        evicted[evicted_count++] = removeAt(0);
    g_keeper.kept[g_keeper.count++] = pixels;
    g_keeper.bytes += pixels->capacity;
    hold.unlock();
    for (int i = 0; i < evicted_count; i++) freePixels(evicted[i]);
}

int keptPixelsCount(void)
{
    std::lock_guard<std::mutex> hold(g_keeper.lock);
    return g_keeper.count;
}

size_t keptPixelsBytes(void)
{
    std::lock_guard<std::mutex> hold(g_keeper.lock);
    return g_keeper.bytes;
}
