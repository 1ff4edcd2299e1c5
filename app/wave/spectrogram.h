#pragma once
// Spectrograms: a whole document analysed frame by frame (short-time
// spectrum, smoothed spectrum, constant-Q transform, or the one-value
// tracks of frame power and cepstral F0) into a temporary raw file of
// 32-bit floats, opened again as a document with one frame per sample
// point and ana_length values per channel.
//
// The call returns when the run is over. With a window system (the engine
// state's thread wait set, threads allowed) the run is driven by a thread
// of its own, which reads the document, writes the frames and posts its
// progress to the document's window through the engine state's edit_func
// with edit type OV_SPECGRAM_EDIT_TYPE, while the calling (GUI) thread
// waits in the thread wait and serves the window's messages, in menus and
// message boxes too; without one the calling thread drives it. The stop
// command ends it, at the batch in hand, by clearing the core's
// process_flag. The FFT codes' frames are analysed by worker threads, one
// per core, that live only for the run; the file is the same with any
// number of them.

#include <cstdint>
#include <string>

struct AxCQTBlock;
struct AxCQTRec;
struct DVector;
struct OvWaveRec;

// Edit type of the spectrogram's progress reports.
#define OV_SPECGRAM_EDIT_TYPE 21

// Least time between two progress reports of a spectrogram. Each report
// redraws the window: reported as often as an edit's, the redraws of a
// long document took a quarter of the run. The first frame and the end are
// always reported.
#define OV_SPECGRAM_PROGRESS_INTERVAL_MS 150

// Threshold of the cepstral peak below which a frame counts as unvoiced.
#define OV_CEPSTRUM_F0_THRESHOLD 0.15

// A spectrogram refused because its frames file would not fit in the
// temporary folder, as a save is refused that would not fit beside its
// file.
struct OvSpectrogramRoom {
    int64_t needed = 0;    // bytes of the frames file; 0 when room was not what failed
    int64_t available = 0; // bytes free in the folder
    std::string folder;    // the temporary folder
};

// Analyses the whole document. frame_length and shift_length are points
// (ignored by the constant-Q codes, which choose their own block), fft_length
// the FFT length request, lifter_ms the lifter of the smoothed spectrum.
// Returns the new spectrogram document, which belongs to the caller, or
// NULL; *interrupted_out (when given) is 1 when the user stopped the run.
// The FFT codes' document comes with its amplitude range and peak file,
// made of the frames as they were written: what a first read of its whole
// file would make, without reading the frames back.
OvWaveRec *ovGetSpectrogram(OvWaveRec *wave, int64_t frame_length, int64_t shift_length, int analysis_type,
                            int window_type, int64_t fft_length, double lifter_ms, int *interrupted_out);
// The same; *room_out (when given) says when the temporary folder had too
// little room for the frames.
OvWaveRec *ovGetSpectrogramEx(OvWaveRec *wave, int64_t frame_length, int64_t shift_length, int analysis_type,
                              int window_type, int64_t fft_length, double lifter_ms, int *interrupted_out,
                              OvSpectrogramRoom *room_out);

// The same; earlier (when not NULL) is a finished spectrogram of another
// version of the document whose first same_points points are those of
// wave. Made the same way, its frames that read only those points are
// copied instead of computed again (a file system that can clones their
// blocks): the file holds the same bytes as a run from scratch.
OvWaveRec *ovGetSpectrogramKeeping(OvWaveRec *wave, int64_t frame_length, int64_t shift_length,
                                   int analysis_type, int window_type, int64_t fft_length, double lifter_ms,
                                   int *interrupted_out, OvSpectrogramRoom *room_out,
                                   const OvWaveRec *earlier, int64_t same_points);
// 1 when spectrogram holds the frames that ovGetSpectrogram with these
// arguments would make of wave as it is now (its settings included).
int ovIsSpectrogramOf(const OvWaveRec *spectrogram, OvWaveRec *wave, int64_t frame_length,
                      int64_t shift_length, int analysis_type, int window_type, int64_t fft_length,
                      double lifter_ms);

// Worker threads of the next runs: count, at most 64, or 0 for one per
// core this process may run on (the default).
void ovSetSpectrogramThreads(int count);
// The worker threads a run uses at most (1: the driving thread analyses
// alone).
int ovGetSpectrogramThreads(void);

// Pushes valid_length samples of input (NULL: flush the block) into one
// channel's CQT block and pastes each new time column into result at
// result_offset + i x result_stride. Returns the number of values pasted,
// or the non-positive result of axProcessCQTBlock.
int64_t ovAnalysisCQTBlock(AxCQTRec *cqt_record, DVector *input, int64_t valid_length, int64_t result_offset,
                           int64_t result_stride, AxCQTBlock *block, DVector *result);

// The frequency in Hz of the largest cepstral peak in cepstrum[start, end)
// (end <= 0: to the vector's end), or 0 when that peak is below threshold.
double ovGetCepstrumF0(OvWaveRec *wave, DVector *cepstrum, int64_t start, int64_t end, double threshold);
