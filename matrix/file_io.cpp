// Matrix and vector file readers and the matrix writers.

#include "matrix/file_io.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/io_plugin.h"
#include "base/binary_io.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/text_line.h"
#include "matrix/matrix_core.h"
#include "vector/output_file.h"

namespace axmat {
namespace {

// Turns headerless binary files, text columns and audio files into newly allocated matrices and
// vectors, and writes matrices back as binary data or text. The exported functions are mostly
// thin: they pick an element type, a byte width in the file and a library routine that moves the
// elements, while the templates in the unnamed namespace check, allocate and clean up. Binary
// readers derive a count from the file size, test it against the shape and only then allocate and
// read; a short read frees everything and gives NULL. Binary writers check their input before
// opening an OutputFile, whose finish call receives the overall success and settles the result.
// Audio reading goes through a replaceable table of function pointers, the only mutable state
// shared between calls.
constexpr int kLineSize = 192;

// Arguments are buffer, element count, swap flag and stream. The result is compared with the count
// asked for, and a smaller one means failure. E is the type in memory; the type in the file may be
// narrower, as when shorts are read into doubles.
template <class E> using ElemReader = int (*)(E *, int, int, FILE *);
template <class E> using ElemWriter = int (*)(const E *, int, int, FILE *);

// Largest element count a block of E may hold: the allocators take 32-bit
// byte counts.
template <class E> int64_t maxElems() { return (INT_MAX - 64) / static_cast<int64_t>(sizeof(E)); }

// Element count of the file from offset on; 0 for an empty file, -1 (with
// the format message) for one larger than a block can hold.
template <class E> int64_t fileElems(const char *path, int64_t offset, int width)
{
    // The width is the size of one element in the file, not of E, and the division drops a
    // trailing partial element. A negative offset counts from the start of the file, which matches
    // readVector, where only a positive offset seeks.
    int64_t n = axGetFileSize(path, std::max<int64_t>(offset, 0)) / width;
    // The limit depends on E in memory: for double it is (2147483647 - 64) / 8 = 268435447
    // elements, so a file of shorts read as doubles is refused above that count although the file
    // itself is only a quarter of that size. Passing this test is also what lets the callers cast
    // the count to int.
    if (n > maxElems<E>()) {
        errorLine("Wrong data format: %s\n", path);
        return -1;
    }
    return n;
}

// Fills the matrix with a single read into data[0], so it relies on allocMatrix laying the rows
// out one after another in one block. The caller owns the result.
template <class M, class FE>
M *readMatrix(const char *path, int col, int swap, int width, ElemReader<Elem<M>> read)
{
    if (path == nullptr || col <= 0) return nullptr;
    int64_t n = fileElems<Elem<M>>(path, 0, width);
    if (n <= 0) return nullptr;
    // With 12 elements and col 4 this gives 3 rows. With 13 it still gives 3, but 3 * 4 is not 13
    // and the file is refused. A file with fewer elements than one row gives 0 rows and fails the
    // same test.
    int64_t row = n / col;
    if (row * col != n) {
        errorLine("Wrong data format: %s\n", path);
        return nullptr;
    }
    // The matrix exists before the file is opened, so each failure from here on has to free it.
    M *A = allocMatrix<M>(static_cast<int>(row), col, false);
    FILE *fp = axOpenFile(path, "rb");
    if (fp == nullptr) {
        freeMatrix(A);
        return nullptr;
    }
    int got = read(A->data[0], static_cast<int>(n), swap, fp);
    axCloseFile(fp);
    if (got < n) {
        freeMatrix(A);
        return nullptr;
    }
    return A;
}

// Reads num matrices of equal shape, one after another from the same stream. The shape is settled
// before anything is allocated, and a short read in any matrix discards the whole list.
template <class M>
typename Traits<M>::List *readMatrices(const char *path, int num, int col, int swap, int width,
                                       ElemReader<Elem<M>> read)
{
    using L = typename Traits<M>::List;
    if (path == nullptr || num <= 0 || col <= 0) return nullptr;
    int64_t n = fileElems<Elem<M>>(path, 0, width);
    if (n <= 0) return nullptr;
    // Both divisions must come out even: 24 elements with num 2 and col 3 give 12 per matrix and 4
    // rows each, while col 5 is refused because 12 is not a multiple of 5. A num larger than the
    // element count also fails, as the remainder is then the count itself.
    if (n % num != 0 || (n / num) % col != 0) {
        errorLine("Wrong data format: %s\n", path);
        return nullptr;
    }
    // As many matrices as a list's pointer array can hold.
    if (num > maxElems<M *>()) {
        errorLine("Wrong data format: %s\n", path);
        return nullptr;
    }
    int64_t m = n / num;
    FILE *fp = axOpenFile(path, "rb");
    if (fp == nullptr) return nullptr;
    auto *list = static_cast<L *>(xaxMalloc(sizeof(L)));
    list->num_matrix = num;
    // The int product cannot overflow, because num was checked against the pointer limit above.
    list->matrix = static_cast<M **>(xaxMalloc(static_cast<int>(sizeof(M *)) * num));
    for (int i = 0; i < num; i++) list->matrix[i] = nullptr;
    for (int i = 0; i < num; i++) {
        M *A = list->matrix[i] = allocMatrix<M>(static_cast<int>(m / col), col, false);
        if (read(A->data[0], static_cast<int>(m), swap, fp) < m) {
            // Matrix i is already stored in the list when its read fails, so the loop includes it.
            // The pointer array and the list go after the matrices they lead to.
            for (int j = 0; j <= i; j++) freeMatrix(list->matrix[j]);
            axFree(list->matrix);
            axFree(list);
            axCloseFile(fp);
            return nullptr;
        }
    }
    axCloseFile(fp);
    return list;
}

// These overloads and the newVec specialisations below let one template body serve four vector
// types whose allocators and release functions have different names. A further vector type needs
// one of each.
inline void freeVec(DVector *v) { xdvfree(v); }
inline void freeVec(FVector *v) { xfvfree(v); }
inline void freeVec(LVector *v) { xlvfree(v); }
inline void freeVec(SVector *v) { xsvfree(v); }
template <class V> V *newVec(int n);
template <> DVector *newVec<DVector>(int n) { return xdvalloc(n); }
template <> FVector *newVec<FVector>(int n) { return xfvalloc(n); }
template <> LVector *newVec<LVector>(int n) { return xlvalloc(n); }
template <> SVector *newVec<SVector>(int n) { return xsvalloc(n); }
// The element type is taken from the data member, so a V whose data is a double pointer gives
// double.
template <class V> using VElem = std::remove_pointer_t<decltype(V::data)>;

// Reads everything from a byte offset to the end of the file as one vector. The count comes from
// the size after the offset: a file of 1044 bytes with offset 20 and width 4 gives 256 elements.
template <class V> V *readVector(const char *path, int offset, int swap, int width, ElemReader<VElem<V>> read)
{
    if (path == nullptr) return nullptr;
    int64_t n = fileElems<VElem<V>>(path, offset, width);
    if (n <= 0) return nullptr;
    V *v = newVec<V>(static_cast<int>(n));
    FILE *fp = axOpenFile(path, "rb");
    if (fp == nullptr) {
        freeVec(v);
        return nullptr;
    }
    // The seek must skip the same bytes that fileElems left out of the count, otherwise the read
    // would run short. An offset of zero or less needs no seek, since a freshly opened stream is
    // at the start.
    bool ok = offset <= 0 || fseek(fp, offset, SEEK_SET) == 0;
    ok = ok && read(v->data, static_cast<int>(n), swap, fp) >= n;
    axCloseFile(fp);
    if (!ok) {
        freeVec(v);
        return nullptr;
    }
    return v;
}

// Splits the file into num vectors of equal length. The list type has its own allocator and
// release function, passed in because the vector type alone does not name them.
template <class V, class List>
List *readVectors(const char *path, int num, int swap, int width, ElemReader<VElem<V>> read,
                  List *(*alloc)(int), void (*release)(List *))
{
    if (path == nullptr || num <= 0) return nullptr;
    int64_t n = fileElems<VElem<V>>(path, 0, width);
    if (n <= 0) return nullptr;
    // Only an even split is accepted: 12 elements with num 3 give vectors of 4, while num 5 is
    // refused. A num above the element count fails here too.
    if (n % num != 0) {
        errorLine("Wrong data format: %s\n", path);
        return nullptr;
    }
    FILE *fp = axOpenFile(path, "rb");
    if (fp == nullptr) return nullptr;
    List *list = alloc(num);
    for (int i = 0; i < num; i++) {
        // The vector is stored in the list before its read, so that on failure releasing the list
        // covers it as well.
        V *v = list->vector[i] = newVec<V>(static_cast<int>(n / num));
        if (read(v->data, v->length, swap, fp) < v->length) {
            release(list);
            axCloseFile(fp);
            return nullptr;
        }
    }
    axCloseFile(fp);
    return list;
}

// A number of text stored in the element type. Integers saturate at the
// 32-bit range; a short keeps the low 16 bits of that integer, as the
// vector library's text readers do.
template <class V> bool parseText(const char *text, VElem<V> *out)
{
    using E = VElem<V>;
    // Each type compiles only its own branch, which is needed because make_unsigned has no meaning
    // for float or double. All branches return false without touching *out, and the text readers
    // depend on that.
    if constexpr (std::is_integral_v<E>) {
        long long value;
        if (sscanf(text, "%lld", &value) != 1) return false;
        using L = std::numeric_limits<int32_t>;
        // For example, 70000 fits in 32 bits and becomes 4464 as a short (70000 - 65536), while
        // 3000000000 first saturates to 2147483647, whose low 16 bits are all ones, and so becomes
        // -1. The text "3.7" gives 3, because the integer scan stops at the point.
        auto integer = static_cast<int32_t>(std::clamp<long long>(value, L::min(), L::max()));
        *out = static_cast<E>(static_cast<std::make_unsigned_t<E>>(integer));
    } else if constexpr (std::is_same_v<E, float>) {
        float value;
        if (sscanf(text, "%f", &value) != 1) return false;
        *out = value;
    } else {
        double value;
        if (sscanf(text, "%lf", &value) != 1) return false;
        *out = value;
    }
    return true;
}

// Starting from zeros gives a defined value to the elements the text readers never reach or cannot
// parse.
template <class V> V *zeroVector(int n)
{
    V *v = newVec<V>(n);
    for (int i = 0; i < n; i++) v->data[i] = 0;
    return v;
}

// The result has one element per line of the file, and element i belongs to line i. Lines are
// therefore never skipped, unlike in readText.
template <class V> V *readColumn(const char *path, int column)
{
    if (path == nullptr) return nullptr;
    int n = axCountFileLines(path);
    if (n <= 0) return nullptr;
    V *v = zeroVector<V>(n);
    FILE *fp = axOpenFile(path, "r");
    if (fp == nullptr) {
        errorLine("Can't open file: %s\n", path);
        return v;
    }
    char buf[kLineSize];
    for (int i = 0; i < n; i++) {
        // Reading ends at the first line without the column, but the vector keeps its full length
        // and the remaining elements stay 0.
        if (axFGetNColumn(buf, column, fp) == -1) break;
        // The result is ignored on purpose of position: text that is not a number leaves a 0 in
        // its place, so later values still match their lines.
        parseText<V>(buf, &v->data[i]);
    }
    axCloseFile(fp);
    return v;
}

// Packs the numbers together: a line that does not begin with a number uses up no element. The
// length comes from axCountFileNumbers, so two passes are made over the file.
template <class V> V *readText(const char *path)
{
    if (path == nullptr) return nullptr;
    int n = axCountFileNumbers(path);
    if (n <= 0) return nullptr;
    V *v = zeroVector<V>(n);
    FILE *fp = axOpenFile(path, "r");
    if (fp == nullptr) {
        errorLine("Can't open file: %s\n", path);
        freeVec(v);
        return nullptr;
    }
    char line[kLineSize], token[kLineSize];
    // The index moves only when a number was stored. Lines "x", "1.5", "y", "2" thus give 1.5 and
    // 2 in elements 0 and 1. The test on n comes first, so no line is read once the vector is
    // full.
    for (int i = 0; i < n && axFGetLine(line, fp) != -1;) {
        // The 191 in the format is kLineSize less one for the terminating null, and the two must
        // change together. The scan also skips leading blanks.
        if (sscanf(line, "%191s", token) == 1 && parseText<V>(token, &v->data[i])) i++;
    }
    axCloseFile(fp);
    return v;
}

// ---- audio files ----

AxPlugin *openThroughLibrary(const char *plugin_name, const char *path, AxWaveInfo *info)
{
    return axOpenFilePluginArg(plugin_name, path, "r", AX_DEVICE_TYPE_FILE, info, nullptr, 0, nullptr,
                               nullptr);
}
int readThroughLibrary(AxPlugin *plugin, double *data, int count, double weight)
{
    return axReadPluginDoubleWeighted(plugin, data, count, weight);
}
int closeThroughLibrary(AxPlugin *plugin) { return axCloseFilePlugin(plugin); }

const AxDVReadWaveHost kLibraryHost = {
    .open = openThroughLibrary, .read = readThroughLibrary, .close = closeThroughLibrary};
// Points at the host table in use and is never null, because the setter replaces NULL with the
// library's table. It is atomic so that a change and a read in different threads do not collide.
std::atomic<const AxDVReadWaveHost *> wave_host{&kLibraryHost};

// Largest number of samples asked for in one read, and the step by which the vector grows. Samples
// are counted over all channels, not per channel.
constexpr int kWaveBlock = 8192;

// Reads an audio file block by block into a growing vector. There are three outcomes: NULL when
// nothing could be opened or read, a partial vector when the callback stops the reading, and the
// full vector with the format values written back.
DVector *readWave(const char *path, const char *plugin_name, double *samp_rate, int *samp_bit,
                  int *num_channel, AxDVReadWaveCallback callback, void *user_data, double weight)
{
    // Loaded once, so that open, read and close all come from the same table even if another host
    // is set during the read.
    const AxDVReadWaveHost *host = wave_host.load();
    AxWaveInfo info;
    axInitWaveInfo(&info);
    if (samp_rate != nullptr) info.samp_rate = *samp_rate;
    if (samp_bit != nullptr) info.samp_bit = *samp_bit;
    if (num_channel != nullptr) info.num_channel = *num_channel;
    // The first attempt names no plug-in; the caller's plug-in is only the fallback when that
    // fails.
    AxPlugin *plugin = host->open(nullptr, path, &info);
    if (plugin == nullptr && plugin_name != nullptr && plugin_name[0] != '\0')
        plugin = host->open(plugin_name, path, &info);
    if (plugin == nullptr) return nullptr;
    // The header's length only sizes the first block, and no larger than
    // the file could hold (every sample takes at least a byte, unless
    // compressed); the vector grows with what is really read.
    const int64_t holds = std::max<int64_t>(axGetFileSize(path, 0), kWaveBlock);
    const int64_t channels = std::max(info.num_channel, 1);
    // Comparing with holds / channels avoids multiplying a huge length. For a stereo file of
    // 100000 bytes, a length of 30000 is below 50000 and gives 60000 samples, while a length of a
    // billion is cut to 100000.
    int64_t capacity = info.length > holds / channels ? holds : info.length * channels;
    // A zero or negative length, or one too large to leave room for another block, falls back to a
    // single block and growth on demand.
    if (capacity <= 0 || capacity > maxElems<double>() - kWaveBlock) capacity = kWaveBlock;
    DVector *v = xdvalloc(static_cast<int>(capacity));
    int count = 0;
    // State 1 is reported before any sample is read. A zero result skips the loop, and the call
    // then returns a vector of length 0 instead of NULL.
    bool stopped = callback != nullptr && callback(v, 1, 0, user_data) == 0;
    while (!stopped) {
        int want = std::min(static_cast<int>(capacity) - count, kWaveBlock);
        if (want <= 0) break;
        int got = host->read(plugin, v->data + count, want, weight);
        if (got <= 0) break;
        // The host can be replaced, so a count above the request is cut down; count thus never
        // passes the capacity.
        count += std::min(got, want);
        // The callback must go by the count it is given, since v->length is set to the samples
        // read only after the loop. It should not keep the vector pointer either, as the growth
        // step below may replace it.
        if (callback != nullptr && callback(v, 2, count, user_data) == 0) stopped = true;
        // Keeps room for a whole block before the next read. With a capacity of 60000, the seventh
        // full block brings the count to 57344; 57344 + 8192 exceeds 60000, so the capacity
        // becomes 68192.
        if (!stopped && static_cast<int64_t>(count) + kWaveBlock > capacity) {
            if (capacity + kWaveBlock > maxElems<double>()) break;
            capacity += kWaveBlock;
            v = xdvrealloc(v, static_cast<int>(capacity));
        }
    }
    // Cuts the length down from the allocated capacity to the samples really read.
    v->length = count;
    host->close(plugin);
    // A stopped read leaves early: state 4 is not reported and the caller's format values stay as
    // they were.
    if (stopped) return v;
    if (count == 0) {
        xdvfree(v);
        return nullptr;
    }
    if (callback != nullptr) callback(v, 4, count, user_data);
    if (samp_rate != nullptr) *samp_rate = info.samp_rate;
    if (samp_bit != nullptr) *samp_bit = info.samp_bit;
    if (num_channel != nullptr) *num_channel = info.num_channel;
    return v;
}

// Copies every num_channel-th sample into a new vector and leaves x untouched.
template <class V> V *channelOf(V *x, int channel, int num_channel)
{
    if (x == nullptr || num_channel <= 0) return nullptr;
    // A channel out of range selects the first one and is not an error.
    if (channel < 0 || channel >= num_channel) channel = 0;
    // The division drops an incomplete last frame: 7 samples in 2 channels give 3 elements, and
    // channel 1 takes samples 1, 3 and 5.
    V *v = newVec<V>(x->length / num_channel);
    for (int i = 0; i < v->length; i++) v->data[i] = x->data[channel + static_cast<int64_t>(i) * num_channel];
    return v;
}

// ---- writers ----

using axvec::OutputFile;

// E is the type the writer expects, and the matrix memory is reinterpreted as E, not converted.
// Any numeric conversion happens inside the write routine. Only the data block is written, not the
// imaginary part.
template <class M, class E> int writeMatrix(const char *path, M *A, int swap, ElemWriter<E> write)
{
    if (A == nullptr || numElems(A) == 0) return 0;
    OutputFile out(path, "wb");
    if (out.stream() == nullptr) return 0;
    int n = static_cast<int>(numElems(A));
    bool ok = write(reinterpret_cast<const E *>(A->data[0]), n, swap, out.stream()) == n;
    return out.finish(ok) ? 1 : 0;
}

template <class M, class E>
int writeMatrices(const char *path, typename Traits<M>::List *list, int swap, ElemWriter<E> write)
{
    if (list == nullptr || list->num_matrix <= 0) return 0;
    // The whole list is checked before the output is opened, so a refused list leaves an existing
    // file alone. Only element counts are compared: a 2 by 6 and a 3 by 4 matrix may share a file.
    for (int i = 0; i < list->num_matrix; i++) {
        M *A = list->matrix[i];
        if (A == nullptr || numElems(A) == 0 || numElems(A) != numElems(list->matrix[0])) return 0;
    }
    OutputFile out(path, "wb");
    if (out.stream() == nullptr) return 0;
    bool ok = true;
    // Stops at the first failed write, and finish then receives false for the whole list.
    for (int i = 0; i < list->num_matrix && ok; i++) {
        int n = static_cast<int>(numElems(list->matrix[i]));
        ok = write(reinterpret_cast<const E *>(list->matrix[i]->data[0]), n, swap, out.stream()) == n;
    }
    return out.finish(ok) ? 1 : 0;
}

// Text form of one table cell for each element type, with one overload for real and one for
// complex values.
template <class E> struct TableForm;
template <> struct TableForm<double> {
    static void put(FILE *f, double re) { fprintf(f, "%.15f  ", re); }
    static void put(FILE *f, double re, double im)
    {
        // The sign is printed as an operator between the parts, so the imaginary part goes out as
        // a magnitude: 1 and -2.5 end in "- 2.500000000000000i".
        fprintf(f, im < 0 ? "%.15f - %.15fi  " : "%.15f + %.15fi  ", re, std::fabs(im));
    }
};
template <> struct TableForm<float> {
    static void put(FILE *f, float re) { fprintf(f, "%f  ", re); }
    static void put(FILE *f, float re, float im)
    {
        fprintf(f, im < 0 ? "%f - %fi  " : "%f + %fi  ", re, std::fabs(im));
    }
};
template <> struct TableForm<int32_t> {
    static void put(FILE *f, int32_t re) { fprintf(f, "%ld  ", static_cast<long>(re)); }
    static void put(FILE *f, int32_t re, int32_t im)
    {
        fprintf(f, im < 0 ? "%ld - %ldi  " : "%ld + %ldi  ", static_cast<long>(re),
                std::labs(static_cast<long>(im)));
    }
};
template <> struct TableForm<int16_t> {
    static void put(FILE *f, int16_t re) { fprintf(f, "%d  ", re); }
    static void put(FILE *f, int16_t re, int16_t im)
    {
        // The value is promoted to int before abs, so -32768 prints as 32768.
        fprintf(f, im < 0 ? "%d - %di  " : "%d + %di  ", re, std::abs(im));
    }
};

// Prints one line per row and an empty line at the end, which separates matrices printed in turn.
// A matrix without data gives only the empty line, and a null matrix gives nothing.
template <class M> void printMatrix(M *A, FILE *stream)
{
    if (A == nullptr || stream == nullptr) return;
    for (int i = 0; i < A->row && A->data != nullptr; i++) {
        for (int j = 0; j < A->col; j++) {
            if (A->imag != nullptr)
                TableForm<Elem<M>>::put(stream, A->data[i][j], A->imag[i][j]);
            else
                TableForm<Elem<M>>::put(stream, A->data[i][j]);
        }
        fputc('\n', stream);
    }
    fputc('\n', stream);
}

// Has exactly the signature of ElemReader<float>, as the templates need for their function
// pointer.
int readFloatBytes(float *d, int n, int swap, FILE *fp) { return axFReadFloat(d, n, swap, fp); }

} // namespace
} // namespace axmat

using namespace axmat;

DMatrix *xdmreaddfile(const char *path, int col, int swap)
{
    // The 8 is the size of one element in the file. The functions below differ in this width and
    // in the routine that converts to the type in memory; the two must agree, or the count from
    // the file size would be wrong.
    return readMatrix<DMatrix, double>(path, col, swap, 8, axFReadDouble);
}
DMatrix *xdmreadffile(const char *path, int col, int swap)
{
    return readMatrix<DMatrix, float>(path, col, swap, 4, axFReadFloatToDouble);
}
DMatrix *xdmreadlfile(const char *path, int col, int swap)
{
    return readMatrix<DMatrix, int32_t>(path, col, swap, 4, axFReadLong32ToDouble);
}
DMatrix *xdmreadsfile(const char *path, int col, int swap)
{
    return readMatrix<DMatrix, int16_t>(path, col, swap, 2, axFReadShortToDouble);
}
FMatrix *xfmreadffile(const char *path, int col, int swap)
{
    return readMatrix<FMatrix, float>(path, col, swap, 4, readFloatBytes);
}
LMatrix *xlmreadlfile(const char *path, int col, int swap)
{
    return readMatrix<LMatrix, int32_t>(path, col, swap, 4, axFReadLong32);
}
SMatrix *xsmreadsfile(const char *path, int col, int swap)
{
    return readMatrix<SMatrix, int16_t>(path, col, swap, 2, axFReadShort);
}

DMatrices *xdmsreaddfile(const char *path, int num, int col, int swap)
{
    return readMatrices<DMatrix>(path, num, col, swap, 8, axFReadDouble);
}
DMatrices *xdmsreadffile(const char *path, int num, int col, int swap)
{
    return readMatrices<DMatrix>(path, num, col, swap, 4, axFReadFloatToDouble);
}
DMatrices *xdmsreadlfile(const char *path, int num, int col, int swap)
{
    return readMatrices<DMatrix>(path, num, col, swap, 4, axFReadLong32ToDouble);
}
DMatrices *xdmsreadsfile(const char *path, int num, int col, int swap)
{
    return readMatrices<DMatrix>(path, num, col, swap, 2, axFReadShortToDouble);
}
FMatrices *xfmsreadffile(const char *path, int num, int col, int swap)
{
    return readMatrices<FMatrix>(path, num, col, swap, 4, readFloatBytes);
}
LMatrices *xlmsreadlfile(const char *path, int num, int col, int swap)
{
    return readMatrices<LMatrix>(path, num, col, swap, 4, axFReadLong32);
}
SMatrices *xsmsreadsfile(const char *path, int num, int col, int swap)
{
    return readMatrices<SMatrix>(path, num, col, swap, 2, axFReadShort);
}

DVector *xdvreaddfile(const char *path, int offset, int swap)
{
    return readVector<DVector>(path, offset, swap, 8, axFReadDouble);
}
DVector *xdvreadffile(const char *path, int offset, int swap)
{
    return readVector<DVector>(path, offset, swap, 4, axFReadFloatToDouble);
}
DVector *xdvreadlfile(const char *path, int offset, int swap)
{
    return readVector<DVector>(path, offset, swap, 4, axFReadLong32ToDouble);
}
DVector *xdvreadsfile(const char *path, int offset, int swap)
{
    return readVector<DVector>(path, offset, swap, 2, axFReadShortToDouble);
}
FVector *xfvreadffile(const char *path, int offset, int swap)
{
    return readVector<FVector>(path, offset, swap, 4, readFloatBytes);
}
LVector *xlvreadlfile(const char *path, int offset, int swap)
{
    return readVector<LVector>(path, offset, swap, 4, axFReadLong32);
}
SVector *xsvreadsfile(const char *path, int offset, int swap)
{
    return readVector<SVector>(path, offset, swap, 2, axFReadShort);
}

DVectors *xdvsreaddfile(const char *path, int num, int swap)
{
    return readVectors<DVector>(path, num, swap, 8, axFReadDouble, xdvsalloc, xdvsfree);
}
FVectors *xfvsreadffile(const char *path, int num, int swap)
{
    return readVectors<FVector>(path, num, swap, 4, readFloatBytes, xfvsalloc, xfvsfree);
}
LVectors *xlvsreadlfile(const char *path, int num, int swap)
{
    return readVectors<LVector>(path, num, swap, 4, axFReadInt32, xlvsalloc, xlvsfree);
}
SVectors *xsvsreadsfile(const char *path, int num, int swap)
{
    return readVectors<SVector>(path, num, swap, 2, axFReadShort, xsvsalloc, xsvsfree);
}

DVector *xdvreadcol(const char *path, int column) { return readColumn<DVector>(path, column); }
FVector *xfvreadcol(const char *path, int column) { return readColumn<FVector>(path, column); }
LVector *xlvreadcol(const char *path, int column) { return readColumn<LVector>(path, column); }
SVector *xsvreadcol(const char *path, int column) { return readColumn<SVector>(path, column); }
DVector *xdvreadtxt(const char *path) { return readText<DVector>(path); }
FVector *xfvreadtxt(const char *path) { return readText<FVector>(path); }
LVector *xlvreadtxt(const char *path) { return readText<LVector>(path); }
SVector *xsvreadtxt(const char *path) { return readText<SVector>(path); }

DVector *xdvreadwavefilecb(const char *path, const char *plugin_name, double *samp_rate, int *samp_bit,
                           int *num_channel, AxDVReadWaveCallback callback, void *user_data, double weight)
{
    // The weight is handed to the host with every block, so samples are already scaled when the
    // callback sees them.
    return readWave(path, plugin_name, samp_rate, samp_bit, num_channel, callback, user_data, weight);
}
DVector *xdvreadwavefile(const char *path, const char *plugin_name, double *samp_rate, int *samp_bit,
                         int *num_channel, double weight)
{
    return readWave(path, plugin_name, samp_rate, samp_bit, num_channel, nullptr, nullptr, weight);
}
void _dvSetReadWaveHost(const AxDVReadWaveHost *host)
{
    // Only the pointer is kept, so the caller's table must outlive its use. A read already under
    // way goes on with the table it loaded.
    wave_host.store(host != nullptr ? host : &kLibraryHost);
}

DVector *xdvchannel(DVector *x, int channel, int num_channel) { return channelOf(x, channel, num_channel); }
FVector *xfvchannel(FVector *x, int channel, int num_channel) { return channelOf(x, channel, num_channel); }

int dmwritetxt(const char *path, DMatrix *A, int precision, int transpose_flag)
{
    if (A == nullptr || numElems(A) == 0) return 0;
    OutputFile out(path, "wt");
    if (out.stream() == nullptr) return 0;
    // A negative precision would make printf ignore it and use six decimals; here it becomes 0 and
    // prints none.
    precision = std::clamp(precision, 0, 64);
    // A 2 by 3 matrix gives 2 lines of 3 items, or 3 lines of 2 with the transpose flag.
    int lines = transpose_flag ? A->col : A->row, items = transpose_flag ? A->row : A->col;
    bool ok = true;
    for (int l = 0; l < lines && ok; l++) {
        for (int k = 0; k < items && ok; k++) {
            double v = transpose_flag ? A->data[k][l] : A->data[l][k];
            // The comma goes before each item but the first, so no line ends in one.
            ok = fprintf(out.stream(), k == 0 ? "%.*f" : ",%.*f", precision, v) > 0;
        }
        ok = ok && fputc('\n', out.stream()) != EOF;
    }
    return out.finish(ok) ? 1 : 0;
}

void dmfprint(DMatrix *A, FILE *stream) { printMatrix(A, stream); }
void fmfprint(FMatrix *A, FILE *stream) { printMatrix(A, stream); }
void lmfprint(LMatrix *A, FILE *stream) { printMatrix(A, stream); }
void smfprint(SMatrix *A, FILE *stream) { printMatrix(A, stream); }

int dmwritedfile(const char *path, DMatrix *A, int swap)
{
    return writeMatrix<DMatrix, double>(path, A, swap, axFWriteDouble);
}
int dmwriteffile(const char *path, DMatrix *A, int swap)
{
    return writeMatrix<DMatrix, double>(path, A, swap, axFWriteDoubleToFloat);
}
int dmwritelfile(const char *path, DMatrix *A, int swap)
{
    return writeMatrix<DMatrix, double>(path, A, swap, axFWriteDoubleToLong);
}
int dmwritesfile(const char *path, DMatrix *A, int swap)
{
    return writeMatrix<DMatrix, double>(path, A, swap, axFWriteDoubleToShort);
}
int fmwriteffile(const char *path, FMatrix *A, int swap)
{
    // The floats are passed on as 32-bit words with their bits unchanged: 1.0f goes out as
    // 0x3F800000, not as the integer 1.
    return writeMatrix<FMatrix, int32_t>(path, A, swap, axFWriteLong32);
}
int lmwritelfile(const char *path, LMatrix *A, int swap)
{
    // The same 32 bits are viewed as unsigned, so -1 is passed on as 0xFFFFFFFF.
    return writeMatrix<LMatrix, uint32_t>(path, A, swap, axFWriteULong32);
}
int smwritesfile(const char *path, SMatrix *A, int swap)
{
    return writeMatrix<SMatrix, int16_t>(path, A, swap, axFWriteShort);
}

int dmswritedfile(const char *path, DMatrices *list, int swap)
{
    return writeMatrices<DMatrix, double>(path, list, swap, axFWriteDouble);
}
int dmswriteffile(const char *path, DMatrices *list, int swap)
{
    return writeMatrices<DMatrix, double>(path, list, swap, axFWriteDoubleToFloat);
}
int dmswritelfile(const char *path, DMatrices *list, int swap)
{
    return writeMatrices<DMatrix, double>(path, list, swap, axFWriteDoubleToLong);
}
int dmswritesfile(const char *path, DMatrices *list, int swap)
{
    return writeMatrices<DMatrix, double>(path, list, swap, axFWriteDoubleToShort);
}
int fmswriteffile(const char *path, FMatrices *list, int swap)
{
    return writeMatrices<FMatrix, int32_t>(path, list, swap, axFWriteLong32);
}
int lmswritelfile(const char *path, LMatrices *list, int swap)
{
    return writeMatrices<LMatrix, uint32_t>(path, list, swap, axFWriteULong32);
}
int smswritesfile(const char *path, SMatrices *list, int swap)
{
    return writeMatrices<SMatrix, int16_t>(path, list, swap, axFWriteShort);
}
