// The CUPS destinations the print dialog offers. The server is asked over
// a connection with a short time-out, so that a machine without a CUPS
// server (or with one that does not answer) gets an empty list at once.

#include <cstring>
#include <cups/cups.h>
#include <optional>

#include "base/debug.h"
#include "native/print/print_internal.h"
#include "native/testing.h"

namespace {

constexpr int kConnectTimeoutMs = 1500;

std::optional<std::vector<std::string>> *g_test_destinations; // GUI thread; never freed

std::vector<std::string> askCups()
{
    std::vector<std::string> names;
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectTimeoutMs, nullptr);
    if (http == nullptr) {
        axDebug(10, "print", "no CUPS server at %s\n", cupsServer());
        return names;
    }
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(http, &dests);
    for (int i = 0; i < count; i++) {
        if (dests[i].instance != nullptr) continue;
        if (dests[i].is_default)
            names.insert(names.begin(), dests[i].name);
        else
            names.emplace_back(dests[i].name);
    }
    cupsFreeDests(count, dests);
    httpClose(http);
    return names;
}

} // namespace

void nativeTestSetPrintDestinations(const char *const *names, int count)
{
    if (g_test_destinations == nullptr) g_test_destinations = new std::optional<std::vector<std::string>>;
    g_test_destinations->reset();
    if (count < 0) return;
    std::vector<std::string> list;
    for (int i = 0; i < count; i++)
        if (names != nullptr && names[i] != nullptr) list.emplace_back(names[i]);
    *g_test_destinations = list;
}

std::vector<std::string> nativePrintDestinations(void)
{
    if (g_test_destinations != nullptr && g_test_destinations->has_value()) return **g_test_destinations;
    return askCups();
}

int nativePrintDestinationCount(void) { return static_cast<int>(nativePrintDestinations().size()); }

int nativePrintDestinationName(int index, char *name, size_t size)
{
    std::vector<std::string> names = nativePrintDestinations();
    if (index < 0 || index >= static_cast<int>(names.size()) || name == nullptr || size == 0) return 0;
    if (names[static_cast<size_t>(index)].size() >= size) return 0;
    strcpy(name, names[static_cast<size_t>(index)].c_str());
    return 1;
}
