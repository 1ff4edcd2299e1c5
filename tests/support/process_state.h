#pragma once
// The state of the process that every test must leave as it found it (the
// language it speaks in: the locale's environment variables, the C
// library's locale, and what a test program adds), checked after every
// test and every test suite by a listener that process_state.cpp installs
// in every test program. A test that leaves a change behind fails, naming
// what it changed, and the state is put back, so that the tests after it
// run as they would alone, one process for many tests.

#include <cstdlib>
#include <string>

namespace process_state {

// A piece of state: read as a string (any form that compares equal when
// the state is the same), and put back from what was read. State that
// every start of the program under test settles anew (the C library's
// locale, the program's language), or that a program's fixtures set for
// each test, is put back without failing the test: the next start or
// fixture settles it as in a process of its own.
struct Probe {
    const char *name;
    std::string (*read)(void);
    void (*restore)(const std::string &value);
    bool quiet = false;
};

// Adds a probe to the checks; for the files of a test program that links
// what it reads, at static initialisation (const bool added = addProbe(...)).
bool addProbe(const Probe &probe);

// Sets LANG for a scope and puts back what it was (or unsets it again).
class ScopedLang {
public:
    explicit ScopedLang(const char *lang)
    {
        const char *old = getenv("LANG");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("LANG", lang, 1);
    }
    ~ScopedLang()
    {
        if (had_)
            setenv("LANG", old_.c_str(), 1);
        else
            unsetenv("LANG");
    }
    ScopedLang(const ScopedLang &) = delete;
    ScopedLang &operator=(const ScopedLang &) = delete;

private:
    bool had_ = false;
    std::string old_;
};

} // namespace process_state
