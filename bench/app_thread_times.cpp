/*
 * Turns repeated readings of /proc/self/task into costs per thread name, and holds the file and
 * median helpers the benchmarks compare against. start() takes a baseline of the threads alive and
 * launches a sampler thread, which updates one record per thread id; stop() ends it and folds
 * those records by name. The records have no lock: start() fills them before the sampler exists
 * and stop() reads them after joining it. Each start() therefore needs its stop() before the next
 * start().
 */
#include "bench/app_thread_times.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

double ticksToSeconds(unsigned long long ticks)
{
    static const double per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(ticks) / per_second;
}

// The name and the user and system time of one thread; false when it is gone.
bool readTask(int tid, std::string *name, double *user_s, double *system_s)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", tid);
    FILE *fp = fopen(path, "r");
    // A thread can end between the directory listing and this open, so callers just skip it.
    if (fp == nullptr) return false;
    char text[1024];
    const size_t n = fread(text, 1, sizeof text - 1, fp);
    fclose(fp);
    text[n] = '\0';
    // The name is in parentheses and may hold spaces: the fields go on
    // after the last ')'.
    char *open = strchr(text, '(');
    char *close = strrchr(text, ')');
    if (open == nullptr || close == nullptr || close < open) return false;
    *name = std::string(open + 1, close);
    // The skipped fields don't count in sscanf's result, so 2 means both times were read.
    unsigned long long utime = 0, stime = 0;
    // Fields 3 .. 15: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime.
    if (sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return false;
    *user_s = ticksToSeconds(utime);
    *system_s = ticksToSeconds(stime);
    return true;
}

template <class Visit> void eachTask(Visit visit)
{
    DIR *dir = opendir("/proc/self/task");
    if (dir == nullptr) return;
    while (dirent *entry = readdir(dir)) {
        // Passes over "." and "..", which are no thread ids.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        visit(atoi(entry->d_name));
    }
    closedir(dir);
}

} // namespace

void ThreadTimes::sample(double now)
{
    // The sampler leaves itself out, so its polling isn't charged to the measured command.
    const int self = static_cast<int>(gettid());
    eachTask([&](int tid) {
        if (tid == self) return;
        std::string name;
        double user_s = 0.0, system_s = 0.0;
        if (!readTask(tid, &name, &user_s, &system_s)) return;
        auto found = seen_.find(tid);
        if (found == seen_.end()) {
            Seen s;
            s.name = name;
            auto base = before_.find(tid);
            // A thread alive at start() is charged only for what it adds: from 3.0 s at the
            // baseline to 5.0 s at the end is 2.0 s. A newer thread counts from zero.
            s.user_s = base != before_.end() ? base->second.user_s : 0.0;
            s.system_s = base != before_.end() ? base->second.system_s : 0.0;
            s.user_end = user_s;
            s.system_end = system_s;
            // With no time used yet, first_run stays negative, which marks a thread not yet seen
            // running.
            if (user_s + system_s > s.user_s + s.system_s) s.first_run = s.last_run = now;
            seen_[tid] = s;
            return;
        }
        Seen &s = found->second;
        s.name = name; // a thread names itself after it starts
        if (user_s + system_s > s.user_end + s.system_end) {
            if (s.first_run < 0.0) s.first_run = now;
            s.last_run = now;
        }
        s.user_end = user_s;
        s.system_end = system_s;
    });
}

void ThreadTimes::start()
{
    seen_.clear();
    before_.clear();
    eachTask([&](int tid) {
        Seen s;
        if (readTask(tid, &s.name, &s.user_s, &s.system_s)) before_[tid] = s;
    });
    // Must come before the thread is made: stop() left it true, and a second run would end its
    // loop at once.
    quit_ = false;
    const auto t0 = std::chrono::steady_clock::now();
    sampler_ = std::thread([this, t0] {
        while (!quit_.load()) {
            sample(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            usleep(5000);
        }
        // One last sample after the loop picks up time used since the previous one.
        sample(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    });
}

std::map<std::string, ThreadCost> ThreadTimes::stop()
{
    quit_ = true;
    if (sampler_.joinable()) sampler_.join();
    std::map<std::string, ThreadCost> costs;
    std::map<std::string, std::pair<double, double>> spans;
    for (const auto &[tid, s] : seen_) {
        ThreadCost &c = costs[s.name];
        c.user_s += s.user_end - s.user_s;
        c.system_s += s.system_end - s.system_s;
        c.threads++;
        if (s.first_run < 0.0) continue;
        // Threads of one name share one span, gaps included: runs of 1 to 2 s and 4 to 5 s give a
        // wall time of 4 s.
        auto [it, fresh] = spans.try_emplace(s.name, s.first_run, s.last_run);
        if (!fresh) {
            it->second.first = std::min(it->second.first, s.first_run);
            it->second.second = std::max(it->second.second, s.last_run);
        }
    }
    for (const auto &[name, span] : spans) costs[name].wall_s = span.second - span.first;
    return costs;
}

double writeLikeDd(const std::string &folder, int64_t bytes)
{
    const std::string path = folder + "/orvane_dd_peer_" + std::to_string(getpid());
    std::vector<char> block(size_t{1} << 20);
    // Filled before the clock starts, so only the file's own work is timed.
    for (size_t i = 0; i < block.size(); i++) block[i] = static_cast<char>(i * 131 + 7);
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1.0;
    bool ok = true;
    for (int64_t done = 0; ok && done < bytes;) {
        const size_t n =
            static_cast<size_t>(std::min<int64_t>(bytes - done, static_cast<int64_t>(block.size())));
        // A short write counts as a failure and ends the loop.
        ok = write(fd, block.data(), n) == static_cast<ssize_t>(n);
        done += static_cast<int64_t>(n);
    }
    // close comes first in the condition so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unlink(path.c_str());
    return ok ? seconds : -1.0;
}

double medianOf(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count takes the mean of the middle two: 1, 2, 3, 4 gives 2.5.
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::string folderOfPath(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a.wav" the part before the slash is empty, so the root is named outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

int64_t fileBytes(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}
