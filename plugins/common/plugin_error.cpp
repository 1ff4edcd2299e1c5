/*
 * Keeps one failure text per instance in a fixed buffer, filled from a format or an errno, and
 * hands it to the host on request.
 */
#include "plugins/common/plugin_error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/io_plugin.h"

void clearPluginError(PluginError *error) { error->text[0] = '\0'; }

void setPluginError(PluginError *error, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // A text longer than 255 characters is cut, and the terminator is kept.
    vsnprintf(error->text, sizeof error->text, format, args);
    va_end(args);
}

void setPluginErrno(PluginError *error, int code)
{
    char buffer[sizeof error->text];
    // The GNU form returns the text, which may be a static one.
    const char *text = strerror_r(code != 0 ? code : EIO, buffer, sizeof buffer);
    snprintf(error->text, sizeof error->text, "%s", text);
}

int answerPluginError(const PluginError *error, const char *key, void *value)
{
    // The host gets a pointer into the instance's record, so a later failure changes the text it
    // sees.
    if (key == nullptr || value == nullptr || strcmp(key, AX_PLUGIN_INFO_ERROR_TEXT) != 0) return 0;
    *static_cast<const char **>(value) = error->text;
    return 1;
}
