// Accelerator tables: key combinations that send WM_COMMAND, and the key
// of a character for building them.
#include <cctype>
#include <memory>

#include "native/input/input.h"
#include "native/menu/menu_internal.h"

namespace {

struct AccelSlot {
    std::unique_ptr<std::vector<ACCEL>> entries;
    uint32_t generation;
};

// The tables; GUI thread only. Handles are generation-checked like menus.
std::vector<AccelSlot> *g_tables;

std::vector<AccelSlot> &tables()
{
    if (!g_tables) g_tables = new std::vector<AccelSlot>;
    return *g_tables;
}

AccelSlot *slotOf(HACCEL table)
{
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(table));
    uint32_t low = uint32_t(value & 0xffffffffu);
    if (!(low & 0x20000000u)) return nullptr;
    size_t index = size_t(low & 0x1fffffffu);
    if (index == 0 || index > tables().size()) return nullptr;
    AccelSlot &slot = tables()[index - 1];
    return slot.entries && slot.generation == uint32_t(value >> 32) ? &slot : nullptr;
}

struct ShiftedKey {
    char character;
    BYTE key;
    bool shift;
};

// The US layout's keys for the printable ASCII characters other than
// letters and digits.
const ShiftedKey kPunctuation[] = {
    {' ', VK_SPACE, false},     {',', VK_OEM_COMMA, false}, {'.', VK_OEM_PERIOD, false},
    {'-', VK_OEM_MINUS, false}, {'=', VK_OEM_PLUS, false},  {';', VK_OEM_1, false},
    {'/', VK_OEM_2, false},     {'`', VK_OEM_3, false},     {'[', VK_OEM_4, false},
    {'\\', VK_OEM_5, false},    {']', VK_OEM_6, false},     {'\'', VK_OEM_7, false},
    {'<', VK_OEM_COMMA, true},  {'>', VK_OEM_PERIOD, true}, {'_', VK_OEM_MINUS, true},
    {'+', VK_OEM_PLUS, true},   {':', VK_OEM_1, true},      {'?', VK_OEM_2, true},
    {'~', VK_OEM_3, true},      {'{', VK_OEM_4, true},      {'|', VK_OEM_5, true},
    {'}', VK_OEM_6, true},      {'"', VK_OEM_7, true},      {'!', '1', true},
    {'@', '2', true},           {'#', '3', true},           {'$', '4', true},
    {'%', '5', true},           {'^', '6', true},           {'&', '7', true},
    {'*', '8', true},           {'(', '9', true},           {')', '0', true},
    {'\t', VK_TAB, false},      {'\r', VK_RETURN, false},   {'\b', VK_BACK, false},
    {0x1B, VK_ESCAPE, false},
};

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

} // namespace

HACCEL CreateAcceleratorTableA(const ACCEL *entries, int count)
{
    NATIVE_GUI_OR(nullptr);
    if (!entries || count <= 0) return nullptr;
    std::vector<AccelSlot> &all = tables();
    size_t index = 0;
    while (index < all.size() && all[index].entries) index++;
    if (index == all.size()) all.push_back(AccelSlot{nullptr, 0});
    AccelSlot &slot = all[index];
    slot.generation = slot.generation == 0x7fffffffu ? 1 : slot.generation + 1;
    slot.entries = std::make_unique<std::vector<ACCEL>>(entries, entries + count);
    uint64_t value = (uint64_t(slot.generation) << 32) | 0x20000000u | (uint64_t(index) + 1);
    return reinterpret_cast<HACCEL>(uintptr_t(value));
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    NATIVE_GUI_OR(FALSE);
    AccelSlot *slot = slotOf(table);
    if (!slot) return FALSE;
    slot->entries.reset();
    return TRUE;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL *entries, int count)
{
    NATIVE_GUI_OR(0);
    AccelSlot *slot = slotOf(table);
    if (!slot) return 0;
    int size = int(slot->entries->size());
    if (!entries) return size;
    int copied = count < size ? count : size;
    for (int i = 0; i < copied; i++) entries[i] = (*slot->entries)[size_t(i)];
    return copied;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG *msg)
{
    NATIVE_GUI_OR(0);
    AccelSlot *slot = slotOf(table);
    if (!slot || !msg || !IsWindow(hwnd)) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    BYTE modifiers =
        BYTE((held(VK_SHIFT) ? FSHIFT : 0) | (held(VK_CONTROL) ? FCONTROL : 0) | (held(VK_MENU) ? FALT : 0));
    WORD key = WORD(msg->wParam & 0xFF);
    // A copy: the command's handler may destroy or rebuild the table.
    std::vector<ACCEL> entries = *slot->entries;
    for (const ACCEL &entry : entries) {
        if (!(entry.fVirt & FVIRTKEY)) continue; // character entries come with WM_CHAR; none here
        if (entry.key == 0 || entry.key != key) continue;
        if ((entry.fVirt & (FSHIFT | FCONTROL | FALT)) != modifiers) continue;
        // A greyed menu entry's command is swallowed, as its key would do
        // nothing else either.
        if (nativeMenuCommandGreyed(hwnd, entry.cmd)) return 1;
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

short VkKeyScanA(char character)
{
    unsigned char c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z') return short(toupper(c));
    if (c >= 'A' && c <= 'Z') return short(0x100 | c);
    if (c >= '0' && c <= '9') return short(c);
    for (const ShiftedKey &key : kPunctuation)
        if (key.character == character) return short((key.shift ? 0x100 : 0) | key.key);
    return -1;
}

void nativeAcceleratorReset(void)
{
    if (g_tables)
        for (AccelSlot &slot : *g_tables) slot.entries.reset();
}
