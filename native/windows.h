#pragma once
// The native layer's public API: a Win32-shaped window system and GDI.

#include "native/controls/controls.h"
#include "native/dialogs/dialogs.h"
#include "native/gdi.h"
#include "native/input/input.h"
#include "native/menu/menu.h"
#include "native/message/message.h"
#include "native/metafile/metafile.h"
#include "native/paint/paint.h"
#include "native/print/print.h"
#include "native/shell/shell.h"
#include "native/win_types.h"
#include "native/window/window.h"
