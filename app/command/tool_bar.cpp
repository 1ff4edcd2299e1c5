#include "app/command/tool_bar.h"

void ovCreateToolBar(OvWindowRec *) {}

const char *const *ovGetToolBarImage(void) { return nullptr; }

const OvToolEntry *ovGetToolBarEntries(int *count)
{
    if (count) *count = 0;
    return nullptr;
}
