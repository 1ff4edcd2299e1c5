/*
 * Keeps the hooks by value, so the caller's record need not outlive the call.
 */
#include "app/window/view/menu_hooks.h"

namespace {

OvMenuHooks g_hooks;

} // namespace

void ovSetMenuHooks(const OvMenuHooks *hooks) { g_hooks = hooks ? *hooks : OvMenuHooks{}; }

const OvMenuHooks &ovGetMenuHooks(void) { return g_hooks; }
