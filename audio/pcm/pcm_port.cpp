// Opening a port by device name, the port operations and the device list.

#include "audio/pcm/pcm_port.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/debug.h"
#include "base/memory.h"

// Checks what every kind of port needs, chooses the kind by device name and sends later operations
// through the port's function table. The kinds can therefore rely on a usable format, a done
// call-back and non-null buffers when they are reached from here. The device list is separate from
// opening: it is built on first request and its strings stay owned by this code.
#define FILE_DEVICE_PREFIX "file:"
#define VIRTUAL_DEVICE_NAME "virtual"
#define DEFAULT_DEVICE_NAME "default"

// The 0 for an unknown code also serves isUsableFormat as its test for supported samples.
int axGetPcmSampleBytes(int samp_bit)
{
    switch (samp_bit) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32:
    case 33: return 4;
    default: return 0;
    }
}

namespace {

// The channel limit keeps frame sizes small: 256 channels of 4 bytes make at most 1024 bytes a
// frame.
int isUsableFormat(const AxPcmFormat *format)
{
    return format != nullptr && axGetPcmSampleBytes(format->samp_bit) > 0 && format->num_channel > 0 &&
           format->num_channel <= 256 && format->samp_rate > 0;
}

// The device list: built once under device_list_once, read-only afterwards.
char **device_names = nullptr;
int num_device_names = 0;
std::once_flag device_list_once;

void buildDeviceList(void)
{
    int num_hints = 0;
    char **hints = xaxGetAlsaPcmDeviceNames(&num_hints);
    // Two extra slots hold the default and virtual names: 3 hints need up to 5. One slot stays
    // unused when a hint is itself "default".
    device_names = static_cast<char **>(xaxMalloc(static_cast<int>(sizeof(char *)) * (num_hints + 2)));
    device_names[num_device_names++] = xaxStrClone(DEFAULT_DEVICE_NAME);
    for (int i = 0; i < num_hints; i++) {
        // The default name is already first in the list, so a second one is freed here. The other
        // strings move into the list uncopied.
        if (strcmp(hints[i], DEFAULT_DEVICE_NAME) == 0) {
            axFree(hints[i]);
            continue;
        }
        device_names[num_device_names++] = hints[i];
    }
    // Frees the array only; its strings now belong to device_names.
    axFree(hints);
    device_names[num_device_names++] = xaxStrClone(VIRTUAL_DEVICE_NAME);
}

} // namespace

AxPcmPort *axOpenPcmPort(int direction, const char *device_name, const AxPcmFormat *format,
                         AxPcmDoneFunc done, void *user_data)
{
    if ((direction != AX_PCM_OUTPUT && direction != AX_PCM_INPUT) || done == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    if (!isUsableFormat(format)) {
        axMessage("sound device: unsupported format (%d bits, %d channels, %d Hz)\n",
                  format != nullptr ? format->samp_bit : 0, format != nullptr ? format->num_channel : 0,
                  format != nullptr ? format->samp_rate : 0);
        errno = EINVAL;
        return nullptr;
    }
    if (device_name == nullptr || device_name[0] == '\0') device_name = DEFAULT_DEVICE_NAME;
    // The whole name must match here, while the file device matches by prefix. "virtual2" thus
    // goes to ALSA, and "file:" alone reaches the file port with an empty path, which it refuses.
    if (strcmp(device_name, VIRTUAL_DEVICE_NAME) == 0) {
        return axOpenVirtualPcmPort(direction, format, done, user_data);
    }
    size_t prefix_length = strlen(FILE_DEVICE_PREFIX);
    if (strncmp(device_name, FILE_DEVICE_PREFIX, prefix_length) == 0) {
        return axOpenFilePcmPort(direction, device_name + prefix_length, format, done, user_data);
    }
    return axOpenAlsaPcmPort(direction, device_name, format, done, user_data);
}

int axSubmitPcmBuffer(AxPcmPort *port, AxPcmBuffer *buffer)
{
    if (port == nullptr || buffer == nullptr || buffer->data == nullptr) return 0;
    // Only output has its length checked, since for input the port sets it. A length of 0 is
    // accepted.
    if (port->direction == AX_PCM_OUTPUT && (buffer->length < 0 || buffer->length > buffer->size)) return 0;
    return port->funcs->submit(port, buffer);
}

int axStartPcmPort(AxPcmPort *port) { return port != nullptr ? port->funcs->start(port) : 0; }

int axResetPcmPort(AxPcmPort *port) { return port != nullptr ? port->funcs->reset(port) : 0; }

int axGetPcmPosition(AxPcmPort *port, int64_t *frames)
{
    if (port == nullptr || frames == nullptr) return 0;
    return port->funcs->get_position(port, frames);
}

void axClosePcmPort(AxPcmPort *port)
{
    if (port != nullptr) port->funcs->close(port);
}

int axGetNumPcmDevice(void)
{
    std::call_once(device_list_once, buildDeviceList);
    return num_device_names;
}

const char *axGetPcmDeviceName(int index)
{
    // Asking for the count also builds the list, so a name can be fetched without any earlier
    // call.
    int count = axGetNumPcmDevice();
    if (index < 0 || index >= count) return nullptr;
    return device_names[index];
}
