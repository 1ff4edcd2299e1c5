// What the core offers each plug-in through its host record: a scratch
// buffer, a host area, a host callback and a mutex. Every function takes a
// handle or a record, since both begin with the host record pointer.
// The buffer, the host area and the callback belong to the plug-in: one
// that shares them between instances guards them with its host mutex.

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "base/memory.h"
#include "base/mutex.h"
#include "base/plugin/plugin.h"

namespace {

const int kDefaultBufferSize = 8192;
const uint32_t kCallbackHostVersion = 1005;
const uint32_t kHostAreaHostVersion = 1007;

AxPluginHost *hostOf(void *plugin_or_rec)
{
    return plugin_or_rec != nullptr ? *static_cast<AxPluginHost **>(plugin_or_rec) : nullptr;
}

bool hasCallback(const AxPluginHost *host)
{
    return host != nullptr && host->version >= kCallbackHostVersion && host->callback != nullptr;
}

} // namespace

int axReservePluginBuffer(void *plugin_or_rec, int size)
{
    AxPluginHost *host = hostOf(plugin_or_rec);
    if (host == nullptr) return 0;
    if (host->buffer == nullptr) {
        int first_size = size > 0 ? size : kDefaultBufferSize;
        host->buffer = xaxMalloc(first_size);
        host->buffer_size = host->buffer != nullptr ? first_size : 0;
    } else if (size > host->buffer_size) {
        void *grown = xaxRealloc(host->buffer, size);
        if (grown != nullptr) {
            host->buffer = grown;
            host->buffer_size = size;
        }
    }
    if (host->buffer == nullptr) {
        host->buffer_size = 0;
        return 0;
    }
    return 1;
}

int axAllocPluginHostAreaByHost(AxPluginHost *host, int size)
{
    if (host == nullptr || host->version < kHostAreaHostVersion) return 0;
    axFree(host->host_area);
    host->host_area = nullptr;
    if (size > 0) {
        host->host_area = xaxMalloc(size);
        memset(host->host_area, 0, static_cast<size_t>(size));
    }
    return 1;
}

int axAllocPluginHostArea(void *plugin_or_rec, int size)
{
    return axAllocPluginHostAreaByHost(hostOf(plugin_or_rec), size);
}

void *axGetPluginHostAreaByHost(AxPluginHost *host)
{
    if (host == nullptr || host->version < kHostAreaHostVersion) return nullptr;
    return host->host_area;
}

void *axGetPluginHostArea(void *plugin_or_rec) { return axGetPluginHostAreaByHost(hostOf(plugin_or_rec)); }

int axSetPluginHostCallback(void *plugin_or_rec, AxPluginHostCallback callback, void *data)
{
    AxPluginHost *host = hostOf(plugin_or_rec);
    if (host == nullptr || host->version < kCallbackHostVersion) return 0;
    host->callback = callback;
    host->callback_data = data;
    return 1;
}

int axIsPluginHostCallbackSet(void *plugin_or_rec) { return hasCallback(hostOf(plugin_or_rec)) ? 1 : 0; }

// A va_list cannot be handed on to a variadic function, so the further
// arguments pass as three machine words: integers and pointers, up to
// three of them. Words the caller did not give are undefined and must not
// be read by the callback.
int axCallPluginHostCallback(void *rec, int reason, void *call_data, ...)
{
    AxPluginHost *host = hostOf(rec);
    if (!hasCallback(host)) return 0;
    va_list args;
    va_start(args, call_data);
    intptr_t word1 = va_arg(args, intptr_t);
    intptr_t word2 = va_arg(args, intptr_t);
    intptr_t word3 = va_arg(args, intptr_t);
    va_end(args);
    return host->callback(rec, reason, call_data, host->callback_data, word1, word2, word3);
}

int axLockPluginMutex(void *plugin_or_rec)
{
    AxPluginHost *host = hostOf(plugin_or_rec);
    if (host == nullptr || host->mutex == nullptr) return 0;
    return axLockMutex(host->mutex);
}

int axUnlockPluginMutex(void *plugin_or_rec)
{
    AxPluginHost *host = hostOf(plugin_or_rec);
    if (host == nullptr || host->mutex == nullptr) return 0;
    return axUnlockMutex(host->mutex);
}
