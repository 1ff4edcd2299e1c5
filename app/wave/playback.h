#pragma once
// Playing a document through an audio device (on a play thread when
// threads are enabled) or through the external play command, with the
// position now audible reported through the engine's play callback; and
// the program's one audio record, also used by recording.

#include <cstdint>

struct AxAudioDriver;
struct AxPlugin;
struct OvWaveRec;
struct OvWaveStateRec;

// One stretch of the file handed to the device in one go.
struct OvPlayPositionRec {
    int64_t total_write; // frames written to the device before it began
    int64_t offset;      // file position of its first frame
    int64_t end;         // file position where it ends
};

#define OV_PLAY_POSITION_COUNT 4
#define OV_AUDIO_DRIVER_NAME_SIZE 256

struct OvAudioRec {
    AxAudioDriver *driver;
    char driver_name[OV_AUDIO_DRIVER_NAME_SIZE];
    int64_t buffer_size;
    void *buffer;
    OvWaveRec *wave;
    int in_thread;
    int position_callback_used;
    OvPlayPositionRec positions[OV_PLAY_POSITION_COUNT]; // oldest first
    int64_t suspend_release_pos;
};

int ovPlayWave(OvWaveRec *wave, int64_t offset, int64_t length, int64_t start_offset, int loop);
int ovSetPlayRegion(OvWaveRec *wave, int64_t offset, int64_t length);
int ovSetPlayStartOffset(OvWaveRec *wave, int64_t start_offset, int suspend);
int ovIsWavePlayable(OvWaveRec *wave);
int ovInitAudio(OvWaveStateRec *state);
// Claims the audio record for wave and sets the driver up for it; NULL
// when another document has it (a play or recording runs) or there is no
// driver. ovEndAudio gives the claim back.
OvAudioRec *ovBeginAudio(OvWaveRec *wave, int in_thread);
OvAudioRec *ovBeginAudioSafe(OvWaveRec *wave, int in_thread);
int ovEndAudio(OvAudioRec *record);
int ovEndAudioUnchecked(OvAudioRec *record);
void ovTerminateAudio(void *driver);
int64_t ovGetFilePlayPosition(OvAudioRec *record, int64_t device_position);
int ovAudioCallbackFunc(AxAudioDriver *driver, uint32_t call_type, void *data, void *data2, void *record);
int playWaveAudio(OvWaveRec *wave, int loop, int in_thread);
// Plays the region through the play command; a region no WAV play file
// holds is reported as OV_ERROR_PLAY_TOO_LONG and the reply returned.
int playWaveFile(OvWaveRec *wave, int64_t offset, int64_t length);
unsigned playWaveThread(void *request);
// The program's audio record (NULL before the first use).
OvAudioRec *ovGetAudioRec(void);
// 1 while a play or recording has the audio record.
int ovIsAudioRecordClaimed(void);

// Play-position ring operations.
void ovResetPlayPositions(OvAudioRec *record, int64_t offset, int64_t end);
void ovPushPlayPosition(OvAudioRec *record, int64_t frames, int64_t offset, int64_t end);
void ovSetNewestPlayPosition(OvAudioRec *record, int64_t offset, int64_t end);

// Records points points from the audio input into the writer (the wave's
// format, all its channels), playing them back when the output opens.
// The points written, -1 on a failure.
int64_t ovRecordIntoWriter(OvWaveRec *wave, AxPlugin *output, int64_t points, int in_thread);
