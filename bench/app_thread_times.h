#pragma once
// What a command costs every thread of the process, and the peer of a file
// written by it.
//
// ThreadTimes samples /proc/self/task every few milliseconds while it runs
// and keeps, per thread name, the user and system time the threads of that
// name used and the wall time from the first to the last sample that saw
// one of them run. Threads that end between two samples lose at most one
// period of their time.
//
// writeLikeDd writes bytes bytes in 1 MiB blocks into a new file of a
// folder and closes it, as `dd bs=1M` does, and removes it afterwards; its
// wall time in seconds, or -1 on a failure.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ThreadCost {
    double user_s = 0.0;
    double system_s = 0.0;
    double wall_s = 0.0; // first to last sample with the time growing
    int threads = 0;
};

class ThreadTimes {
public:
    void start();
    // The cost per thread name since start().
    std::map<std::string, ThreadCost> stop();

private:
    struct Seen {
        std::string name;
        double user_s = 0.0, system_s = 0.0; // at the first sample
        double user_end = 0.0, system_end = 0.0;
        double first_run = -1.0, last_run = -1.0; // seconds since start
    };
    void sample(double now);
    std::thread sampler_;
    std::atomic<bool> quit_{false};
    std::map<int, Seen> seen_;
    std::map<int, Seen> before_; // threads alive at the start: their base
};

double writeLikeDd(const std::string &folder, int64_t bytes);

// The median of values (0 for none).
double medianOf(std::vector<double> values);
// The folder of a path ("." for none).
std::string folderOfPath(const std::string &path);
// A file's size, or -1.
int64_t fileBytes(const std::string &path);
