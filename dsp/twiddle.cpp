// The shared twiddle table. Readers take the published table without a
// lock; a larger table replaces it under the lock, and every table made
// stays alive until exit, so a reader never sees one freed.

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/fft_kernel.h"

namespace axdsp {
namespace {

struct OwnedTable {
    Twiddles view{};
    std::vector<double> re, im;
    std::vector<float> fre, fim;
};

constinit std::mutex table_mutex;
std::atomic<const Twiddles *> published{nullptr};
std::vector<std::unique_ptr<OwnedTable>> &allTables()
{
    static std::vector<std::unique_ptr<OwnedTable>> tables;
    return tables;
}

// Builds the top level h = size/2 directly from cos and sin of exact
// fractions of pi (octant symmetry keeps the arguments small), then every
// lower level as every other entry of the one above.
std::unique_ptr<OwnedTable> buildTable(int order)
{
    auto table = std::make_unique<OwnedTable>();
    int size = 1 << order;
    table->re.assign(size, 0.0);
    table->im.assign(size, 0.0);
    int half = size / 2;
    if (half >= 1) {
        for (int j = 0; j < half; j++) {
            // e^(-i pi j / half); reduce to the first octant of the angle.
            int64_t num = j, den = half; // angle = pi * num / den, in [0, pi)
            double c, s;
            if (4 * num <= den) {
                double a = M_PI * static_cast<double>(num) / static_cast<double>(den);
                c = std::cos(a), s = std::sin(a);
            } else if (4 * num <= 3 * den) {
                double a =
                    M_PI * static_cast<double>(2 * num - den) / static_cast<double>(2 * den); // angle - pi/2
                c = -std::sin(a), s = std::cos(a);
            } else {
                double a = M_PI * static_cast<double>(den - num) / static_cast<double>(den); // pi - angle
                c = -std::cos(a), s = std::sin(a);
            }
            table->re[half + j] = c;
            table->im[half + j] = -s;
        }
        for (int h = half / 2; h >= 1; h /= 2)
            for (int j = 0; j < h; j++) {
                table->re[h + j] = table->re[2 * h + 2 * j];
                table->im[h + j] = table->im[2 * h + 2 * j];
            }
    }
    table->fre.assign(table->re.begin(), table->re.end());
    table->fim.assign(table->im.begin(), table->im.end());
    table->view =
        Twiddles{order, size, table->re.data(), table->im.data(), table->fre.data(), table->fim.data()};
    return table;
}

} // namespace

const Twiddles *twiddleTable(int order)
{
    if (order > kTableOrder) order = kTableOrder;
    const Twiddles *current = published.load(std::memory_order_acquire);
    if (current != nullptr && current->order >= order) return current;
    std::lock_guard<std::mutex> lock(table_mutex);
    current = published.load(std::memory_order_acquire);
    if (current != nullptr && current->order >= order) return current;
    // Grow in large steps so that a program builds few tables.
    int build = order < 12 ? 12 : order;
    if (current != nullptr && build < current->order + 2) build = current->order + 2;
    if (build > kTableOrder) build = kTableOrder;
    allTables().push_back(buildTable(build));
    current = &allTables().back()->view;
    published.store(current, std::memory_order_release);
    return current;
}

} // namespace axdsp
