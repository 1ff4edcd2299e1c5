#include "app/wave/playback.h"

int64_t ovRecordIntoWriter(OvWaveRec *wave, AxPlugin *output, int64_t points, int in_thread)
{
    (void)wave;
    (void)output;
    (void)points;
    (void)in_thread;
    return -1;
}
