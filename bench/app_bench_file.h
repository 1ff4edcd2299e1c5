#pragma once
// The long stereo 16-bit WAV files the document benchmarks work on: where
// they go, how long they are and how they are written.
//
// A file lasts 5 minutes; with AX_BENCH_APP_HOUR=1 in the environment it
// lasts an hour, when the disk has three times its size free. Files go to
// $TMPDIR, else /tmp.

#include <cstdint>
#include <string>

constexpr int kBenchChannels = 2;
constexpr int64_t kBenchShortPoints = 5 * 60 * 48000;
constexpr int64_t kBenchHourPoints = 60 * 60 * 48000;

// Fills n frames of interleaved stereo samples starting at frame `start`;
// `noise` is a running generator state.
using BenchFill = void (*)(int16_t *chunk, int64_t start, int64_t n, uint32_t *noise);

std::string benchFolder();
int64_t benchPoints(const std::string &dir);
bool writeBenchWav(const std::string &path, int64_t points, double rate, BenchFill fill, uint32_t seed);
