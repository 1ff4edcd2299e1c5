// Scrolling a wave window and the page commands and scroll bars.

#include "app/window/scroll.h"

#include "app/command/menu_commands.h"
#include "app/window/window_rec.h"

int ovScrollWindowEx(OvWindowRec *, int, int64_t, int, int, int) { return 0; }

int ovScrollWindowTo(OvWindowRec *window, int64_t offset, int move_cursor)
{
    return ovScrollWindowEx(window, 0, offset, move_cursor, 0, 0);
}

void ovScrollCB(AxComponent *, void *) {}

void ovScrollAmplitudeCB(AxComponent *, void *) {}

void ovForwardCB(AxComponent *, void *) {}

void ovBackwardCB(AxComponent *, void *) {}

void ovGoHeadCB(AxComponent *, void *) {}

void ovGoTailCB(AxComponent *, void *) {}

void ovNextWindowCB(AxComponent *, void *) {}

void ovPrevWindowCB(AxComponent *, void *) {}
