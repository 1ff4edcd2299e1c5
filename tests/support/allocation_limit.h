#pragma once
// Death-test children whose allocator refuses any block above a limit, so
// that a test can show that a reader never asks for one. A sanitizer
// build's allocator is told so through its options, which the child reads
// when it starts (so they are set around EXPECT_EXIT, in the parent); a
// plain build's child limits its own address space.
//
//   AllocationLimit limit(64);
//   EXPECT_EXIT({ limit.enterChild(); ...; _exit(0); }, ExitedWithCode(0), "");
//
// A refused block makes the base library's allocators end the child with
// "Can't malloc", and the picture libraries' report a lack of memory.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define AX_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define AX_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif

class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : megabytes_(megabytes)
    {
        std::string option =
            "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(megabytes);
        for (Saved &saved : saved_) {
            const char *old = getenv(saved.variable);
            saved.had = old != nullptr;
            if (saved.had) saved.value = old;
            std::string value = saved.had && !saved.value.empty() ? saved.value + ":" + option : option;
            setenv(saved.variable, value.c_str(), 1);
        }
    }
    ~AllocationLimit()
    {
        for (const Saved &saved : saved_) {
            if (saved.had)
                setenv(saved.variable, saved.value.c_str(), 1);
            else
                unsetenv(saved.variable);
        }
    }
    AllocationLimit(const AllocationLimit &) = delete;
    AllocationLimit &operator=(const AllocationLimit &) = delete;

    // In the child: room for the limit beyond what the process has mapped.
    void enterChild() const
    {
#ifndef AX_TEST_SANITIZED_ALLOCATOR
        long pages = 0;
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
            fclose(statm);
        }
        struct rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        rlim_t wanted = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(megabytes_) << 20);
        if (pages > 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted)) {
            limit.rlim_cur = wanted;
            setrlimit(RLIMIT_AS, &limit);
        }
#endif
    }

private:
    struct Saved {
        const char *variable;
        bool had = false;
        std::string value;
    };
    [[maybe_unused]] int megabytes_; // read only where the child limits itself
    Saved saved_[2] = {{"ASAN_OPTIONS", false, ""}, {"TSAN_OPTIONS", false, ""}};
};
