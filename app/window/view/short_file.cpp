/*
 * Warns over a window that its document's file ended before its header's length was reached. A
 * missing document or a stated_length of zero or less ends the call with 0 before any message is
 * built.
 */
#include "app/window/view/short_file.h"

#include <string>

#include "app/strings/string_tables.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"

int ovTellFileShorterThanHeader(OvWindowRec *window)
{
    OvWaveRec *wave = window != nullptr ? window->wave : nullptr;
    if (ovIsWaveNone(wave) || wave->stated_length <= 0) return 0;
    // stated_length is divided by the channels: 2000 for a stereo file is told as 1000. A count of
    // zero or less becomes 1, which keeps the division valid.
    const long long channels = wave->num_channel > 0 ? wave->num_channel : 1;
    const std::string path = ovCopyOrigFileName(wave);
    const std::string message = ovFormatMessage("OV_FILE_SHORTER_THAN_HEADER_MESSAGE", path.c_str(),
                                                static_cast<long long>(wave->stated_length) / channels,
                                                static_cast<long long>(ovGetTotalLength(wave)));
    axDisplayWarning(window->frame, axGetString("OV_WARNING_TITLE"), "%s", message.c_str());
    return 1;
}
