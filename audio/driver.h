#pragma once
// The audio driver object: one portable interface for playing and recording.
// Behind it stand the built-in wave-device driver (audio/device/) and audio
// device plug-ins of type "rw 1.1" with device type 1. Every device operation
// goes through the driver's table of functions; the front end only names,
// forwards and converts.
//
// Counts are samples over all channels unless a name says bytes.

#include <cstdint>

#include "base/plugin/plugin.h"

// Bits of call_type.
#define AX_AUDIO_OUTPUT_POSITION_CALLBACK 1u
#define AX_AUDIO_OUTPUT_DATA_CALLBACK 4u

#define AX_AUDIO_DEFAULT_SAMP_BIT 16
#define AX_AUDIO_DEFAULT_SAMP_RATE 8000.0
#define AX_AUDIO_DEFAULT_NUM_CHANNEL 1
#define AX_AUDIO_DEFAULT_BUFFER_SIZE 8192
#define AX_AUDIO_DEFAULT_NUM_BUFFER 64
#define AX_AUDIO_CONV_BUFFER_SIZE 8192
#define AX_AUDIO_DEVICE_NAME_SIZE 192
// Driver names (and "driver/device" names) longer than this are refused.
#define AX_AUDIO_DRIVER_NAME_SIZE 184

// The flag bit that axHasAudioDriverFlag tests in a driver's flags.
#define AX_AUDIO_DRIVER_FLAG_BIT 0x20u

// The built-in driver: the only driver that is not a plug-in, and what an
// empty driver name resolves to. Its devices are "default" (listed first),
// the system's PCM device names, "virtual" (the virtual-clock port) and
// "file:PATH" (writes what is played into a WAV file). A name that the
// device list does not hold stays in default_device_name through the open
// (see axOpenAudioDevice), so the driver's open slot takes a non-empty
// default_device_name as the device to open.
#define AX_WAVE_DEVICE_DRIVER_NAME "wave"

typedef struct AxAudioDriver AxAudioDriver;

// data/data2 by call type:
//   AX_AUDIO_OUTPUT_POSITION_CALLBACK: int64_t *position (as the driver's
//     get_output_position gives it), NULL; a result of 0 stops the output
//     in progress.
//   AX_AUDIO_OUTPUT_DATA_CALLBACK: the samples just played or written,
//     int32_t *count of them; the result is not used.
typedef int (*AxAudioCallbackFunc)(AxAudioDriver *driver, uint32_t call_type, void *data, void *data2,
                                   void *user_data);

// The slots every driver fills; each takes the driver object first. The
// setters' values are stored in the object before the slot is called.
typedef struct AxAudioDriverFuncs {
    int (*init_driver)(AxAudioDriver *driver, const char *driver_name, AxPluginHostData *host_data);
    int (*free_driver)(AxAudioDriver *driver);
    int (*free_driver_data)(AxAudioDriver *driver);
    int (*get_num_device)(AxAudioDriver *driver, int *count);
    const char *(*get_device_name)(AxAudioDriver *driver, int index);
    int (*select_device)(AxAudioDriver *driver, int index);
    uint32_t (*get_driver_flags)(AxAudioDriver *driver); // may be NULL
    int (*display_option_dialog)(AxAudioDriver *driver); // may be NULL
    int (*set_buffer_size)(AxAudioDriver *driver);
    int (*set_num_buffer)(AxAudioDriver *driver);
    int (*set_block_mode)(AxAudioDriver *driver);
    // Returns the call types the driver emits itself.
    uint32_t (*set_callback)(AxAudioDriver *driver, uint32_t call_type, AxAudioCallbackFunc callback,
                             void *user_data);
    int (*set_samp_bit)(AxAudioDriver *driver);
    int (*set_samp_rate)(AxAudioDriver *driver);
    int (*set_channel)(AxAudioDriver *driver);
    // mode: "r" records, "w" plays, either optionally followed by 'o'.
    int (*open)(AxAudioDriver *driver, const char *mode);
    int (*close)(AxAudioDriver *driver);
    int (*get_output_position)(AxAudioDriver *driver, int64_t *position);
    int (*stop)(AxAudioDriver *driver);
    // Returns the samples accepted, -1 on failure.
    int32_t (*write)(AxAudioDriver *driver, const void *data, int32_t count);
    int (*sync)(AxAudioDriver *driver);
    // Returns the samples read, -1 on failure.
    int32_t (*read)(AxAudioDriver *driver, void *data, int32_t count);
} AxAudioDriverFuncs;

struct AxAudioDriver {
    int32_t samp_bit; // device side: 8, 16, 24, 32, 33 (float), 64 (double)
    double samp_rate; // Hz
    int32_t num_channel;
    int32_t buffer_size;   // bytes per device buffer
    int32_t block_mode;    // 0 or 1
    int32_t data_samp_bit; // the application's side; reads and writes convert
    int64_t read_count;    // since the last open, stop or sync
    int64_t write_count;
    int32_t num_buffer;
    // The built-in driver's own per-object record (its shape is the
    // driver's); NULL until its init_driver, released by its free_driver.
    void *driver_state;
    void *conv_buffer;
    int32_t conv_buffer_size;
    uint32_t call_type;           // requested by the application
    uint32_t supported_call_type; // emitted by the driver itself
    AxAudioCallbackFunc callback;
    void *user_data;
    char default_device_name[AX_AUDIO_DEVICE_NAME_SIZE]; // device to select at the next open
    AxAudioDriverFuncs funcs;
    void *driver_data; // a plug-in driver's AxPlugin handle
    // What runs for this object at program exit (axTerminateAudio unless
    // replaced by axSetAudioExitCallback).
    void (*exit_callback)(void *driver);
};

// The built-in driver's table (audio/device/).
const AxAudioDriverFuncs *axGetWaveDeviceDriverFuncs(void);

// Drivers and devices.
int axGetNumAudioDriver(void);
int axGetNumAudioDriverFromHostData(AxPluginHostData *host_data);
char *xaxGetAudioDriverName(int index);
char *xaxGetAudioDriverNameFromHostData(AxPluginHostData *host_data, int index);
int axGetNumAudioDevice(const char *driver_name);
int axGetNumAudioDeviceFromHostData(AxPluginHostData *host_data, const char *driver_name);
char *xaxGetAudioDeviceName(const char *driver_name, int index);
char *xaxGetAudioDeviceNameFromHostData(AxPluginHostData *host_data, const char *driver_name, int index);
// Drops the list of devices, which is otherwise kept from its first use
// until exit: the next use lists the devices of the drivers again (for
// tests, whose plug-in folders bring drivers of their own).
void axForgetAudioDevices(void);
// The "driver/device" name to create a driver object from, for a device
// named as the list of all devices prints it ("wave/null"), or by its
// driver's own name for it ("null", "file:PATH") under driver_name (""
// or NULL: the built-in driver). NULL when out of memory; free with axFree.
char *xaxGetAudioDeviceFullName(const char *driver_name, const char *device_name);
char *xaxGetAudioDeviceFullNameFromHostData(AxPluginHostData *host_data, const char *driver_name,
                                            const char *device_name);

// Driver objects.
AxAudioDriver *axCreateAudioDriver(const char *name);
AxAudioDriver *axCreateDefaultAudioDriver(void);
AxAudioDriver *axInitAudioDriver(AxPluginHostData *host_data, const char *name);
void axFreeAudioDriver(AxAudioDriver *driver);
// The exit callback of every driver object: closes, frees the driver data
// and the object.
void axTerminateAudio(void *driver);
int axSetAudioExitCallback(AxAudioDriver *driver, void (*exit_func)(void *driver));
// 1 when open; on failure errno tells why where the driver knows (the
// built-in driver always does).
int axOpenAudioDevice(AxAudioDriver *driver, const char *mode);
int axCloseAudioDevice(AxAudioDriver *driver);
int axGetAudioOutputPosition(AxAudioDriver *driver, int64_t *position);
int axStopAudio(AxAudioDriver *driver);
int axSyncAudio(AxAudioDriver *driver);
int axSelectAudioDevice(AxAudioDriver *driver, int index);
int axGetAudioDriverNumDevice(AxAudioDriver *driver, int *count);
char *xaxGetAudioDriverDeviceName(AxAudioDriver *driver, int index);
int axHasAudioDriverFlag(AxAudioDriver *driver);
int axDisplayAudioOptionDialog(AxAudioDriver *driver);

// Setters: the slot's result; 0 for a NULL driver or a refused value.
int axSetAudioSampleBit(AxAudioDriver *driver, int samp_bit);
int axSetAudioSampleRate(AxAudioDriver *driver, double samp_rate);
int axSetAudioChannel(AxAudioDriver *driver, int num_channel);
int axSetAudioBufferSize(AxAudioDriver *driver, int buffer_size);
int axSetAudioNumBuffer(AxAudioDriver *driver, int num_buffer);
int axSetAudioBlockingMode(AxAudioDriver *driver, int block_mode);
uint32_t axSetAudioCallbackFunc(AxAudioDriver *driver, uint32_t call_type, AxAudioCallbackFunc callback,
                                void *user_data);

// Getters: 0 for a NULL driver, else 1 and the value (when the pointer is
// not NULL).
int axGetAudioSampleBit(AxAudioDriver *driver, int *samp_bit);
int axGetAudioDataSampleBit(AxAudioDriver *driver, int *samp_bit);
int axGetAudioSampleRate(AxAudioDriver *driver, double *samp_rate);
int axGetAudioChannel(AxAudioDriver *driver, int *num_channel);
int axGetAudioBufferSize(AxAudioDriver *driver, int *buffer_size);
int axGetAudioNumBuffer(AxAudioDriver *driver, int *num_buffer);
int axGetAudioBlockingMode(AxAudioDriver *driver, int *block_mode);

// Samples in the application's format (data_samp_bit); -1 on failure.
int axReadAudio(AxAudioDriver *driver, void *buffer, int count);
int axReadAudioInByte(AxAudioDriver *driver, void *buffer, int bytes);
int axWriteAudio(AxAudioDriver *driver, const void *data, int count);
int axWriteAudioInByte(AxAudioDriver *driver, const void *data, int bytes);
int axReadAudioDouble(AxAudioDriver *driver, double *buffer, int count);
int axReadAudioDoubleWeighted(AxAudioDriver *driver, double *buffer, int count, double weight);
int axWriteAudioDouble(AxAudioDriver *driver, const double *data, int count);
int axWriteAudioDoubleWeighted(AxAudioDriver *driver, const double *data, int count, double weight);
