// The caret's blink time, from the desktop through the back end.
#include "native/backend/backend.h"
#include "native/input/input.h"
#include "native/message/message.h"

namespace {

const UINT kDefaultBlinkMs = 530; // the usual desktop default

} // namespace

UINT GetCaretBlinkTime(void)
{
    const NativeBackend *backend = nativeBackend();
    if (!backend || !backend->caret_blink_ms) return kDefaultBlinkMs;
    return backend->caret_blink_ms();
}
