#include "app/command/menu_bar.h"

const OvMenuEntry *ovGetMenuBarEntries(int *count)
{
    if (count) *count = 0;
    return nullptr;
}

int ovCreateMenuBar(OvWindowRec *) { return 0; }
