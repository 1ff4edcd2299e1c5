// Menu records under generation-checked handles, and the operations on
// their entries.
#include <cstring>
#include <memory>

#include "native/menu/menu_internal.h"

namespace {

struct MenuSlot {
    std::unique_ptr<NativeMenu> menu;
    uint32_t generation;
};

// The menus; GUI thread only. Freed slots are reused with a new
// generation, so the handle of a destroyed menu names nothing.
std::vector<MenuSlot> *g_menus;

std::vector<MenuSlot> &menus()
{
    if (!g_menus) g_menus = new std::vector<MenuSlot>;
    return *g_menus;
}

HMENU makeHandle(size_t index, uint32_t generation)
{
    // A tag in bit 30 keeps menu handles apart from window handles, which
    // a caller may mix up.
    uint64_t value = (uint64_t(generation) << 32) | 0x40000000u | (uint64_t(index) + 1);
    return reinterpret_cast<HMENU>(uintptr_t(value));
}

MenuSlot *slotOf(HMENU menu)
{
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(menu));
    uint32_t low = uint32_t(value & 0xffffffffu);
    if (!(low & 0x40000000u)) return nullptr;
    size_t index = size_t(low & 0x3fffffffu);
    if (index == 0 || index > menus().size()) return nullptr;
    MenuSlot &slot = menus()[index - 1];
    return slot.menu && slot.generation == uint32_t(value >> 32) ? &slot : nullptr;
}

HMENU allocate(bool bar)
{
    NATIVE_GUI_OR(nullptr);
    std::vector<MenuSlot> &all = menus();
    size_t index = 0;
    while (index < all.size() && all[index].menu) index++;
    if (index == all.size()) all.push_back(MenuSlot{nullptr, 0});
    MenuSlot &slot = all[index];
    slot.generation = slot.generation == 0x7fffffffu ? 1 : slot.generation + 1;
    slot.menu = std::make_unique<NativeMenu>();
    slot.menu->handle = makeHandle(index, slot.generation);
    slot.menu->bar = bar;
    return slot.menu->handle;
}

// Fills an entry from AppendMenu-style flags; false for a pop-up entry
// whose menu is not alive.
bool fillFromFlags(NativeMenuItem *item, UINT flags, UINT_PTR new_item, LPCSTR text)
{
    item->type = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    item->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (item->state & (MF_GRAYED | MF_DISABLED)) item->state |= MFS_GRAYED;
    item->submenu = nullptr;
    item->id = 0;
    if (flags & MF_POPUP) {
        item->submenu = reinterpret_cast<HMENU>(new_item);
        if (!nativeMenuFromHandle(item->submenu)) return false;
    } else {
        item->id = UINT(new_item);
    }
    if (!(flags & MF_SEPARATOR)) item->text = text ? text : "";
    return true;
}

void changed(NativeMenu *menu)
{
    // Only the bar itself is drawn in its window; pull-downs draw when open.
    if (menu && menu->window) DrawMenuBar(menu->window);
}

NativeMenuItem *findById(NativeMenu *menu, UINT id, NativeMenu **owner, int *position, int depth)
{
    if (!menu || depth > 16) return nullptr;
    for (size_t i = 0; i < menu->items.size(); i++) {
        NativeMenuItem &item = menu->items[i];
        if (!item.submenu && item.type != MFT_SEPARATOR && item.id == id) {
            *owner = menu;
            *position = int(i);
            return &item;
        }
    }
    for (NativeMenuItem &item : menu->items)
        if (item.submenu)
            if (NativeMenuItem *found =
                    findById(nativeMenuFromHandle(item.submenu), id, owner, position, depth + 1))
                return found;
    // A pop-up entry is also found by its menu handle, as the Windows
    // functions take it for MF_BYCOMMAND.
    for (size_t i = 0; i < menu->items.size(); i++)
        if (menu->items[i].submenu && UINT(reinterpret_cast<uintptr_t>(menu->items[i].submenu)) == id) {
            *owner = menu;
            *position = int(i);
            return &menu->items[i];
        }
    return nullptr;
}

void destroyTree(NativeMenu *menu, int depth)
{
    if (!menu || depth > 16) return;
    std::vector<HMENU> children;
    for (const NativeMenuItem &item : menu->items)
        if (item.submenu) children.push_back(item.submenu);
    MenuSlot *slot = slotOf(menu->handle);
    if (slot) slot->menu.reset();
    for (HMENU child : children) destroyTree(nativeMenuFromHandle(child), depth + 1);
}

UINT stateBits(const NativeMenuItem &item)
{
    UINT bits = item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (item.type == MFT_SEPARATOR) bits |= MF_SEPARATOR;
    return bits;
}

// Puts item before the one at position (or with that command, which may
// sit in a cascade); at the end when there is none.
void insertItem(HMENU handle, NativeMenu *menu, UINT position, bool by_position, const NativeMenuItem &item)
{
    size_t at = menu->items.size();
    if (by_position) {
        at = position < menu->items.size() ? position : menu->items.size();
    } else {
        NativeMenu *owner = nullptr;
        int found = 0;
        if (nativeMenuFindItem(handle, position, MF_BYCOMMAND, &owner, &found)) {
            menu = owner;
            at = size_t(found);
        }
    }
    menu->items.insert(menu->items.begin() + ptrdiff_t(at), item);
    changed(menu);
}

} // namespace

NativeMenu *nativeMenuFromHandle(HMENU menu)
{
    MenuSlot *slot = menu ? slotOf(menu) : nullptr;
    return slot ? slot->menu.get() : nullptr;
}

NativeMenuItem *nativeMenuFindItem(HMENU handle, UINT item, UINT flags, NativeMenu **owner, int *position)
{
    NativeMenu *menu = nativeMenuFromHandle(handle);
    NativeMenu *unused_owner;
    int unused_position;
    if (!owner) owner = &unused_owner;
    if (!position) position = &unused_position;
    if (!menu) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return nullptr;
        *owner = menu;
        *position = int(item);
        return &menu->items[item];
    }
    return findById(menu, item, owner, position, 0);
}

HMENU CreateMenu(void) { return allocate(true); }

HMENU CreatePopupMenu(void) { return allocate(false); }

BOOL DestroyMenu(HMENU handle)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *menu = nativeMenuFromHandle(handle);
    if (!menu) return FALSE;
    if (menu->window) {
        HWND window = menu->window;
        menu->window = nullptr;
        nativeSetMenuStripHeight(window, 0);
    }
    destroyTree(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return nativeMenuFromHandle(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU handle, UINT flags, UINT_PTR new_item, LPCSTR text)
{
    NativeMenu *menu = nativeMenuFromHandle(handle);
    if (!menu) return FALSE;
    return InsertMenuA(handle, UINT(menu->items.size()), flags | MF_BYPOSITION, new_item, text);
}

BOOL InsertMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR new_item, LPCSTR text)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *menu = nativeMenuFromHandle(handle);
    if (!menu) return FALSE;
    NativeMenuItem item{};
    if (!fillFromFlags(&item, flags, new_item, text)) return FALSE;
    if (item.submenu == handle) return FALSE; // a menu inside itself would never end
    insertItem(handle, menu, position, (flags & MF_BYPOSITION) != 0, item);
    return TRUE;
}

BOOL ModifyMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR new_item, LPCSTR text)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *owner = nullptr;
    NativeMenuItem *item = nativeMenuFindItem(handle, position, flags, &owner, nullptr);
    if (!item) return FALSE;
    NativeMenuItem replaced = *item;
    if (!fillFromFlags(&replaced, flags, new_item, text)) return FALSE;
    replaced.type |= item->type & MFT_RADIOCHECK;
    replaced.data = item->data;
    *item = replaced;
    changed(owner);
    return TRUE;
}

BOOL InsertMenuItemA(HMENU handle, UINT position, BOOL by_position, const MENUITEMINFOA *info)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *menu = nativeMenuFromHandle(handle);
    if (!menu || !info) return FALSE;
    NativeMenuItem item{};
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) item.type = info->fType & (MFT_SEPARATOR | MFT_RADIOCHECK);
    if ((info->fMask & (MIIM_TYPE | MIIM_STRING)) && info->dwTypeData && !(item.type & MFT_SEPARATOR))
        item.text = info->dwTypeData;
    if (info->fMask & MIIM_STATE) item.state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT);
    if (info->fMask & MIIM_ID) item.id = info->wID;
    if (info->fMask & MIIM_DATA) item.data = info->dwItemData;
    if (info->fMask & MIIM_SUBMENU) {
        if (info->hSubMenu && (!nativeMenuFromHandle(info->hSubMenu) || info->hSubMenu == handle))
            return FALSE;
        item.submenu = info->hSubMenu;
    }
    insertItem(handle, menu, position, by_position != FALSE, item);
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU handle, UINT position, BOOL by_position, const MENUITEMINFOA *info)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *owner = nullptr;
    NativeMenuItem *item =
        nativeMenuFindItem(handle, position, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &owner, nullptr);
    if (!item || !info) return FALSE;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) item->type = info->fType & (MFT_SEPARATOR | MFT_RADIOCHECK);
    if ((info->fMask & (MIIM_TYPE | MIIM_STRING)) && info->dwTypeData) item->text = info->dwTypeData;
    if (info->fMask & MIIM_STATE)
        item->state = (item->state & MFS_HILITE) | (info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT));
    if (info->fMask & MIIM_ID) item->id = info->wID;
    if (info->fMask & MIIM_DATA) item->data = info->dwItemData;
    if (info->fMask & MIIM_SUBMENU) {
        if (info->hSubMenu && (!nativeMenuFromHandle(info->hSubMenu) || info->hSubMenu == handle))
            return FALSE;
        item->submenu = info->hSubMenu;
    }
    changed(owner);
    return TRUE;
}

BOOL GetMenuItemInfoA(HMENU handle, UINT position, BOOL by_position, MENUITEMINFOA *info)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenuItem *item =
        nativeMenuFindItem(handle, position, by_position ? MF_BYPOSITION : MF_BYCOMMAND, nullptr, nullptr);
    if (!item || !info) return FALSE;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item->type;
    if (info->fMask & MIIM_STATE) info->fState = item->state;
    if (info->fMask & MIIM_ID) info->wID = item->id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item->submenu;
    if (info->fMask & MIIM_DATA) info->dwItemData = item->data;
    if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
        UINT length = UINT(item->text.size());
        if (info->dwTypeData && info->cch > 0) {
            // Cut on a character boundary, never inside a UTF-8 sequence.
            size_t count = length < info->cch - 1 ? length : info->cch - 1;
            while (count > 0 && count < item->text.size() &&
                   (static_cast<unsigned char>(item->text[count]) & 0xC0) == 0x80)
                count--;
            memcpy(info->dwTypeData, item->text.data(), count);
            info->dwTypeData[count] = '\0';
        }
        info->cch = length;
    }
    return TRUE;
}

BOOL RemoveMenu(HMENU handle, UINT position, UINT flags)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *owner = nullptr;
    int at = 0;
    if (!nativeMenuFindItem(handle, position, flags, &owner, &at)) return FALSE;
    owner->items.erase(owner->items.begin() + at);
    changed(owner);
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *owner = nullptr;
    int at = 0;
    NativeMenuItem *item = nativeMenuFindItem(handle, position, flags, &owner, &at);
    if (!item) return FALSE;
    HMENU submenu = item->submenu;
    owner->items.erase(owner->items.begin() + at);
    if (submenu) DestroyMenu(submenu);
    changed(owner);
    return TRUE;
}

DWORD CheckMenuItem(HMENU handle, UINT position, UINT check)
{
    NATIVE_GUI_OR(DWORD(-1));
    NativeMenuItem *item = nativeMenuFindItem(handle, position, check & MF_BYPOSITION, nullptr, nullptr);
    if (!item) return DWORD(-1);
    DWORD previous = item->state & MF_CHECKED;
    item->state = (check & MF_CHECKED) ? (item->state | MFS_CHECKED) : (item->state & ~MFS_CHECKED);
    return previous;
}

BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *owner = nullptr;
    int from = 0, to = 0, at = 0;
    NativeMenu *other = nullptr;
    if (!nativeMenuFindItem(handle, first, flags, &owner, &from) ||
        !nativeMenuFindItem(handle, last, flags, &other, &to) || other != owner ||
        !nativeMenuFindItem(handle, check, flags, &other, &at) || other != owner)
        return FALSE;
    if (from > to) std::swap(from, to);
    for (int i = from; i <= to; i++) {
        NativeMenuItem &item = owner->items[size_t(i)];
        if (i == at) {
            item.state |= MFS_CHECKED;
            item.type |= MFT_RADIOCHECK;
        } else {
            item.state &= ~MFS_CHECKED;
        }
    }
    return TRUE;
}

BOOL EnableMenuItem(HMENU handle, UINT position, UINT enable)
{
    NATIVE_GUI_OR(-1);
    NativeMenu *owner = nullptr;
    NativeMenuItem *item = nativeMenuFindItem(handle, position, enable & MF_BYPOSITION, &owner, nullptr);
    if (!item) return -1;
    BOOL previous = BOOL(item->state & (MF_GRAYED | MF_DISABLED));
    item->state &= ~UINT(MFS_GRAYED);
    item->state |= enable & (MF_GRAYED | MF_DISABLED);
    changed(owner);
    return previous;
}

int GetMenuItemCount(HMENU handle)
{
    NATIVE_GUI_OR(-1);
    NativeMenu *menu = nativeMenuFromHandle(handle);
    return menu ? int(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    NATIVE_GUI_OR(UINT(-1));
    NativeMenu *menu = nativeMenuFromHandle(handle);
    if (!menu || position < 0 || size_t(position) >= menu->items.size()) return UINT(-1);
    const NativeMenuItem &item = menu->items[size_t(position)];
    return item.submenu ? UINT(-1) : item.id;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    NATIVE_GUI_OR(nullptr);
    NativeMenu *menu = nativeMenuFromHandle(handle);
    if (!menu || position < 0 || size_t(position) >= menu->items.size()) return nullptr;
    HMENU submenu = menu->items[size_t(position)].submenu;
    return nativeMenuFromHandle(submenu) ? submenu : nullptr;
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags)
{
    NATIVE_GUI_OR(UINT(-1));
    NativeMenuItem *item = nativeMenuFindItem(handle, position, flags, nullptr, nullptr);
    if (!item) return UINT(-1);
    UINT bits = stateBits(*item);
    if (NativeMenu *sub = nativeMenuFromHandle(item->submenu))
        return (UINT(sub->items.size()) << 8) | (bits & 0xFF) | MF_POPUP;
    return bits;
}

int GetMenuStringA(HMENU handle, UINT position, LPSTR buffer, int size, UINT flags)
{
    NATIVE_GUI_OR(0);
    NativeMenuItem *item = nativeMenuFindItem(handle, position, flags, nullptr, nullptr);
    if (!item) return 0;
    if (!buffer || size <= 0) return int(item->text.size());
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = UINT(size);
    GetMenuItemInfoA(handle, position, (flags & MF_BYPOSITION) ? TRUE : FALSE, &info);
    return int(strlen(buffer));
}

BOOL SetMenu(HWND hwnd, HMENU handle)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !nativeIsTopLevel(window) || (window->style & WS_CHILD)) return FALSE;
    NativeMenu *menu = nullptr;
    if (handle && !(menu = nativeMenuFromHandle(handle))) return FALSE;
    if (menu && menu->window && menu->window != hwnd) return FALSE; // one bar, one window
    for (MenuSlot &slot : menus())
        if (slot.menu && slot.menu->window == hwnd) slot.menu->window = nullptr;
    if (menu) menu->window = hwnd;
    nativeSetMenuStripHeight(hwnd, menu ? nativeMenuBarHeight() : 0);
    if (menu) DrawMenuBar(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    if (!nativeWindowFromHandle(hwnd)) return nullptr;
    for (MenuSlot &slot : menus())
        if (slot.menu && slot.menu->window == hwnd) return slot.menu->handle;
    return nullptr;
}

void nativeMenuForgetWindow(HWND hwnd)
{
    for (MenuSlot &slot : menus())
        if (slot.menu && slot.menu->window == hwnd) {
            slot.menu->window = nullptr;
            destroyTree(slot.menu.get(), 0);
            return;
        }
}

bool nativeMenuCommandGreyed(HWND hwnd, UINT command)
{
    HMENU bar = GetMenu(GetAncestor(hwnd, GA_ROOT));
    NativeMenuItem *item = bar ? nativeMenuFindItem(bar, command, MF_BYCOMMAND, nullptr, nullptr) : nullptr;
    return item && (item->state & (MF_GRAYED | MF_DISABLED));
}

void nativeMenuReset(void)
{
    nativeMenuTrackReset();
    if (g_menus)
        for (MenuSlot &slot : *g_menus) slot.menu.reset();
    nativeAcceleratorReset();
}
