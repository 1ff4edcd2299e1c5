/*
 * Writes benchmark WAV files in chunks of 65536 frames, so that even an hour of sound needs one
 * small buffer. The header goes out first with the full length, and the caller's fill function
 * then produces each chunk from its start frame and a noise state that runs on between chunks. The
 * first failed write ends the loop.
 */
#include "bench/app_bench_file.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/wav.h"

namespace {

constexpr int64_t kWriteChunkPoints = 1 << 16;

bool hourWanted(const std::string &dir)
{
    const char *flag = getenv("AX_BENCH_APP_HOUR");
    if (flag == nullptr || strcmp(flag, "1") != 0) return false;
    struct statvfs fs;
    if (statvfs(dir.c_str(), &fs) != 0) return false;
    const double free_bytes = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
    // An hour takes 172800000 * 2 channels * 2 bytes = 691200000 bytes, so about 2.07 GB must be
    // free.
    return free_bytes >= 3.0 * static_cast<double>(kBenchHourPoints) * kBenchChannels * 2;
}

} // namespace

std::string benchFolder()
{
    const char *tmp = getenv("TMPDIR");
    return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

int64_t benchPoints(const std::string &dir) { return hourWanted(dir) ? kBenchHourPoints : kBenchShortPoints; }

bool writeBenchWav(const std::string &path, int64_t points, double rate, BenchFill fill, uint32_t seed)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    AxWaveInfo info;
    axInitWaveInfo(&info);
    strcpy(info.file_desc, "Microsoft PCM");
    info.samp_bit = 16;
    info.num_channel = kBenchChannels;
    info.samp_rate = rate;
    // Counts the samples of both channels, not frames.
    info.length = points * kBenchChannels;
    bool ok = axWriteWavHeader(&info, fp) != 0;
    std::vector<int16_t> chunk(static_cast<size_t>(kWriteChunkPoints) * kBenchChannels);
    uint32_t noise = seed;
    for (int64_t start = 0; ok && start < points; start += kWriteChunkPoints) {
        const int64_t n = std::min(kWriteChunkPoints, points - start);
        fill(chunk.data(), start, n, &noise);
        const size_t values = static_cast<size_t>(n * kBenchChannels);
        ok = fwrite(chunk.data(), sizeof(int16_t), values, fp) == values;
    }
    // Closing comes first in the test, so the file is closed even after a failed write.
    return fclose(fp) == 0 && ok;
}
