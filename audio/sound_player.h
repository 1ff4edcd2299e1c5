#pragma once
// Our own player: plays a sound file through an audio driver from the
// first sample to the last and waits until it has been heard.

#include <atomic>

#include "audio/driver.h"
#include "audio/io_plugin.h"

// A file that an I/O plug-in reads. driver_name is a driver name with an
// optional "/device" (NULL or "" for the default driver). With a stop flag,
// setting it ends the playing early. 1 when the whole file was played.
int axPlaySoundFileThroughDriver(const char *driver_name, const char *file_name,
                                 const std::atomic<bool> *stop);

// The rest of a reader opened through the I/O plug-in host, in the format
// that the wave information gives.
int axPlayPluginThroughDriver(const char *driver_name, AxPlugin *reader, const AxWaveInfo *wave,
                              const std::atomic<bool> *stop);

// Headerless 16-bit samples in the machine's byte order.
int axPlayRawSoundFileThroughDriver(const char *driver_name, const char *file_name, int num_channel,
                                    double samp_rate, const std::atomic<bool> *stop);
