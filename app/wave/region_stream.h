#pragma once
// The block streams of the region loops: a version read block by block
// through its input plug-in in its own sample format, and what goes out
// assembled in the writer's format (values clipped on the way, the
// overflow flag noting a clip) and written one block at a time, to the
// output plug-in or to the engine's scratch file with the new version's
// peaks taken on the way.

#include <cstdint>
#include <vector>

#include "app/wave/edit_output.h"

struct AxPlugin;
struct OvWaveRec;

// The value at index of raw values of bytes bytes each (16-bit, 32-bit
// integers or doubles), as a double.
double ovLoadRawValue(const char *buffer, int bytes, int64_t index);
// The bytes of one value in the storage form of bits.
int ovBytesOfBits(int bits);

struct OvRegionReader {
    AxPlugin *plugin;
    OvWaveRec *wave;
    int bytes;
    int64_t per_point; // values
    std::vector<char> buffer;
    // The document whose operation reads (a paste reads its source): a
    // file found shorter than its version is noted for its error report.
    OvWaveRec *operation;

    OvRegionReader(AxPlugin *p, OvWaveRec *w, int64_t block);
    // The points read into buffer, -1 on a failed read. Nobody asks for
    // more points than the version has left, so fewer means that the file
    // changed on disk since the version was opened.
    int64_t read(int64_t points);
    double value(int64_t point, int channel, int order) const;
    const char *at(int64_t point) const { return buffer.data() + point * per_point * bytes; }
};

struct OvRegionSink {
    AxPlugin *plugin;
    int bits;
    int bytes;
    int64_t per_point;
    int *overflow;
    std::vector<char> buffer;
    int64_t values = 0;  // held in buffer
    int64_t counted = 0; // of those, already counted (and fed to the peaks)
    int64_t written = 0; // points handed over
    OvEditOutputRec *edit = ovGetEditOutput();

    OvRegionSink(AxPlugin *p, OvWaveRec *wave, int channels, int *o);
    void reserve(int64_t more);
    void storeAt(int64_t index, double v);
    void put(double v)
    {
        reserve(1);
        storeAt(values++, v);
    }
    // Whole points in a source format, unchanged (converted when the
    // formats differ). Bound for the scratch file in the same format they
    // go out from where they lie, after the values held, their peaks taken
    // on the way. False when a write failed.
    bool copy(const char *source, int source_bytes, int64_t points);
    // The end of a block: its values are counted and their peaks taken
    // while they are in cache. A plug-in gets them now; the scratch file
    // gets them in large writes.
    bool flush();
    // Everything held goes out.
    bool finish() { return flush() && drain(); }
    bool drain();
};

// 1 when the calling thread's region loop writes the scratch file.
bool ovHasEditScratch();
