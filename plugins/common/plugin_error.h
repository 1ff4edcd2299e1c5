#pragma once
// The cause of an instance's last failure, which the host asks for through
// get_other_info(AX_PLUGIN_INFO_ERROR_TEXT): errno text, or the format's own
// reason ("damaged header: ...").

#include <cstddef>

struct PluginError {
    char text[256] = "";
};

void clearPluginError(PluginError *error);
// Keeps a printf-style text as the cause.
void setPluginError(PluginError *error, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Keeps strerror(code); code 0 stands for an unnamed input/output error.
void setPluginErrno(PluginError *error, int code);
// Answers a get_other_info call for the error text: 1 when key asked for it.
int answerPluginError(const PluginError *error, const char *key, void *value);
