// The listener that checks, after each test and each test suite, that the
// process state of process_state.h is as the test found it.
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace process_state {

namespace {

std::vector<Probe> &probes(void)
{
    static std::vector<Probe> all;
    return all;
}

// An environment variable as "=value", or "" when it is not set.
template <const char *const *Name> std::string readVariable(void)
{
    const char *value = getenv(*Name);
    return value ? "=" + std::string(value) : std::string();
}

template <const char *const *Name> void restoreVariable(const std::string &value)
{
    if (value.empty())
        unsetenv(*Name);
    else
        setenv(*Name, value.c_str() + 1, 1);
}

const char *const kLang = "LANG";
const char *const kLanguage = "LANGUAGE";
const char *const kLcAll = "LC_ALL";
const char *const kLcCtype = "LC_CTYPE";
const char *const kLcMessages = "LC_MESSAGES";

std::string readLocale(void)
{
    const char *locale = setlocale(LC_ALL, nullptr);
    return locale ? locale : "";
}

void restoreLocale(const std::string &value) { setlocale(LC_ALL, value.c_str()); }

[[maybe_unused]] const bool kBuiltIn = [] {
    addProbe({"LANG", readVariable<&kLang>, restoreVariable<&kLang>});
    addProbe({"LANGUAGE", readVariable<&kLanguage>, restoreVariable<&kLanguage>});
    addProbe({"LC_ALL", readVariable<&kLcAll>, restoreVariable<&kLcAll>});
    addProbe({"LC_CTYPE", readVariable<&kLcCtype>, restoreVariable<&kLcCtype>});
    addProbe({"LC_MESSAGES", readVariable<&kLcMessages>, restoreVariable<&kLcMessages>});
    addProbe({"the C library's locale", readLocale, restoreLocale, true});
    return true;
}();

std::vector<std::string> readAll(void)
{
    std::vector<std::string> values;
    for (const Probe &probe : probes()) values.push_back(probe.read());
    return values;
}

// Fails the running test (or, between tests, the program) for each piece
// of state that differs from before, and puts it back.
void checkAndRestore(const std::vector<std::string> &before, const char *what)
{
    for (size_t i = 0; i < before.size() && i < probes().size(); i++) {
        const Probe &probe = probes()[i];
        const std::string now = probe.read();
        if (now == before[i]) continue;
        if (!probe.quiet)
            ADD_FAILURE() << what << " left " << probe.name << " changed, from \"" << before[i] << "\" to \""
                          << now << "\" (put back now, for the tests after it)";
        probe.restore(before[i]);
    }
}

class Guard : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite &) override { suite_ = readAll(); }
    void OnTestStart(const ::testing::TestInfo &) override { test_ = readAll(); }
    // Listeners hear of a test's end in the reverse order of their start,
    // so a failure added here is printed with the test.
    void OnTestEnd(const ::testing::TestInfo &) override { checkAndRestore(test_, "the test"); }
    void OnTestSuiteEnd(const ::testing::TestSuite &suite) override
    {
        checkAndRestore(suite_, (std::string("the set-up or tear-down of ") + suite.name()).c_str());
    }

private:
    std::vector<std::string> suite_, test_;
};

[[maybe_unused]] const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Guard);
    return true;
}();

} // namespace

bool addProbe(const Probe &probe)
{
    probes().push_back(probe);
    return true;
}

} // namespace process_state
