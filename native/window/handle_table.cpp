// Generation-checked window handles: a handle is the slot index plus one in
// the low 32 bits and the slot's generation in the high bits, so a handle
// of a destroyed window never names the window that reuses its slot.
#include <mutex>
#include <vector>

#include "native/window/window_internal.h"

namespace {

struct Slot {
    NativeWindow *window;
    uint32_t generation;
};

struct HandleTable {
    std::mutex lock; // guards slots and free_slots for threads that post
    std::vector<Slot> slots;
    std::vector<uint32_t> free_slots;
};

HandleTable *g_table; // created on first use on the GUI thread, never freed

HandleTable &table()
{
    if (!g_table) g_table = new HandleTable;
    return *g_table;
}

HWND makeHandle(uint32_t index, uint32_t generation)
{
    uint64_t value = (uint64_t(generation) << 32) | (uint64_t(index) + 1);
    return reinterpret_cast<HWND>(uintptr_t(value));
}

bool splitHandle(HWND hwnd, uint32_t *index, uint32_t *generation)
{
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(hwnd));
    uint32_t low = uint32_t(value & 0xffffffffu);
    if (low == 0) return false;
    *index = low - 1;
    *generation = uint32_t(value >> 32);
    return true;
}

Slot *findSlot(HandleTable &t, HWND hwnd)
{
    uint32_t index, generation;
    if (!hwnd || !splitHandle(hwnd, &index, &generation) || index >= t.slots.size()) return nullptr;
    Slot &slot = t.slots[index];
    if (!slot.window || slot.generation != generation) return nullptr;
    return &slot;
}

} // namespace

HWND nativeHandleAllocate(NativeWindow *window)
{
    HandleTable &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    uint32_t index;
    if (!t.free_slots.empty()) {
        // Oldest free slot first, so generations of one slot wrap slowly.
        index = t.free_slots.front();
        t.free_slots.erase(t.free_slots.begin());
    } else {
        index = uint32_t(t.slots.size());
        t.slots.push_back(Slot{nullptr, 1});
    }
    t.slots[index].window = window;
    return makeHandle(index, t.slots[index].generation);
}

void nativeHandleRelease(HWND hwnd)
{
    HandleTable &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    Slot *slot = findSlot(t, hwnd);
    if (!slot) return;
    slot->window = nullptr;
    slot->generation = slot->generation == 0x7fffffffu ? 1 : slot->generation + 1;
    t.free_slots.push_back(uint32_t(slot - t.slots.data()));
}

NativeWindow *nativeWindowFromHandle(HWND hwnd)
{
    HandleTable &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    Slot *slot = findSlot(t, hwnd);
    return slot ? slot->window : nullptr;
}

bool nativeHandleIsAlive(HWND hwnd) { return nativeWindowFromHandle(hwnd) != nullptr; }

std::vector<HWND> nativeAllHandles(void)
{
    HandleTable &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    std::vector<HWND> handles;
    for (const Slot &slot : t.slots)
        if (slot.window) handles.push_back(slot.window->handle);
    return handles;
}
