// Vector text and binary files and printing, written once over the element
// type: the text forms and the binary encoding of each type are traits.

#include "vector/file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/binary_io.h"
#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "base/text_line.h"
#include "vector/operator.h"
#include "vector/output_file.h"
#include "vector/reduce.h"
#include "vector/shift.h"
#include "vector/vector_core.h"

namespace axvec {
namespace {

// ---- text forms ----

template <class V> struct TextForms;

template <> struct TextForms<DVector> {
    static constexpr const char *line = "%.15f\n", *line_plus = "%.15f + %.15fi\n",
                                *line_minus = "%.15f - %.15fi\n";
    static constexpr const char *column = "%.15f ", *table = "%.15f  ";
    static constexpr const char *table_plus = "%.15f + %.15fi  ", *table_minus = "%.15f - %.15fi  ";
    static constexpr const char *file = "%.15f\n";
};

template <> struct TextForms<FVector> {
    static constexpr const char *line = "%.7f\n", *line_plus = "%.7f + %.7fi\n",
                                *line_minus = "%.7f - %.7fi\n";
    static constexpr const char *column = "%f ", *table = "%f  ";
    static constexpr const char *table_plus = "%f + %fi  ", *table_minus = "%f - %fi  ";
    static constexpr const char *file = "%f\n";
};

template <> struct TextForms<LVector> {
    static constexpr const char *line = "%ld\n", *line_plus = "%ld + %ldi\n", *line_minus = "%ld - %ldi\n";
    static constexpr const char *column = "%ld ", *table = "%ld  ";
    static constexpr const char *table_plus = "%ld + %ldi  ", *table_minus = "%ld - %ldi  ";
    static constexpr const char *file = "%ld\n";
};

template <> struct TextForms<SVector> {
    static constexpr const char *line = "%d\n", *line_plus = "%d + %di\n", *line_minus = "%d - %di\n";
    static constexpr const char *column = "%d ", *table = "%d  ";
    static constexpr const char *table_plus = "%d + %di  ", *table_minus = "%d - %di  ";
    static constexpr const char *file = "%d\n";
};

// An element as its text form takes it: long for "%ld", int for "%d",
// double for the floating forms.
template <class V> auto printable(Elem<V> v)
{
    if constexpr (std::is_same_v<Elem<V>, int32_t>)
        return static_cast<long>(v);
    else if constexpr (std::is_same_v<Elem<V>, int16_t>)
        return static_cast<int>(v);
    else
        return static_cast<double>(v);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

template <class V> void printReal(FILE *stream, const char *form, Elem<V> v)
{
    fprintf(stream, form, printable<V>(v));
}

// A negative imaginary part prints the minus form with its magnitude.
template <class V>
void printComplex(FILE *stream, const char *plus, const char *minus, Elem<V> re, Elem<V> im)
{
    auto b = printable<V>(im);
    if (b < 0)
        fprintf(stream, minus, printable<V>(re), -b);
    else
        fprintf(stream, plus, printable<V>(re), b);
}

template <class V> std::string formatted(const char *form, Elem<V> v)
{
    // Room for the longest column of a double: "%.15f " prints at most 328 bytes.
    char text[400];
    int size = snprintf(text, sizeof text, form, printable<V>(v));
    if (size < 0) return {};
    return std::string(text, std::min(static_cast<size_t>(size), sizeof text - 1));
}

template <class V> bool writeText(FILE *stream, const char *form, Elem<V> v)
{
    return fprintf(stream, form, printable<V>(v)) >= 0;
}

#pragma GCC diagnostic pop

template <class V> void printVector(V *x, FILE *stream)
{
    using F = TextForms<V>;
    if (x == nullptr || stream == nullptr) return;
    for (int i = 0; i < x->length; i++) {
        if (x->imag != nullptr)
            printComplex<V>(stream, F::line_plus, F::line_minus, x->data[i], x->imag[i]);
        else
            printReal<V>(stream, F::line, x->data[i]);
    }
    fputs("\n", stream);
}

template <class V> void printList(typename Traits<V>::List *list, FILE *stream)
{
    using F = TextForms<V>;
    if (list == nullptr || list->num_vector <= 0 || stream == nullptr) return;
    int longest = 0;
    for (int k = 0; k < list->num_vector; k++) longest = std::max(longest, list->vector[k]->length);
    for (int i = 0; i < longest; i++) {
        for (int k = 0; k < list->num_vector; k++) {
            V *x = list->vector[k];
            bool inside = i < x->length;
            Elem<V> re = inside ? x->data[i] : Elem<V>(0);
            if (x->imag != nullptr)
                printComplex<V>(stream, F::table_plus, F::table_minus, re, inside ? x->imag[i] : Elem<V>(0));
            else
                printReal<V>(stream, F::table, re);
        }
        fputs("\n", stream);
    }
    fputs("\n", stream);
}

// Each line is built whole, however long its numbers print.
template <class V> void printColumns(FILE *stream, va_list args)
{
    std::vector<V *> vectors;
    for (V *x = va_arg(args, V *); x != nullptr; x = va_arg(args, V *)) vectors.push_back(x);
    if (stream == nullptr || vectors.empty()) return;
    for (int i = 0;; i++) {
        std::string line;
        for (V *x : vectors) {
            if (i >= x->length) return;
            line += formatted<V>(TextForms<V>::column, x->data[i]);
        }
        fprintf(stream, "%s\n", line.c_str());
    }
}

// ---- text files ----

template <class V> int writeTextFile(const char *path, V *x)
{
    if (x == nullptr) return 0;
    OutputFile out(path, "w");
    if (out.stream() == nullptr) return 0;
    bool ok = true;
    for (int i = 0; i < x->length && ok; i++) ok = writeText<V>(out.stream(), TextForms<V>::file, x->data[i]);
    return out.finish(ok) && x->length > 0 ? 1 : 0;
}

// A number of the element's type at the start of text (blanks skipped).
// Integers saturate at the 32-bit range; a short keeps the low 16 bits of
// that integer, as the conversion of a vector to shorts in memory does.
template <class V> bool parseNumber(const char *text, Elem<V> *out)
{
    char *end = nullptr;
    errno = 0;
    if constexpr (isInteger<V>) {
        long long value = strtoll(text, &end, 10);
        if (end == text) return false;
        using L = std::numeric_limits<int32_t>;
        auto integer = static_cast<int32_t>(std::clamp<long long>(value, L::min(), L::max()));
        *out = static_cast<Elem<V>>(static_cast<std::make_unsigned_t<Elem<V>>>(integer));
    } else if constexpr (isSingle<V>) {
        float value = strtof(text, &end);
        if (end == text) return false;
        *out = value;
    } else {
        double value = strtod(text, &end);
        if (end == text) return false;
        *out = value;
    }
    return true;
}

FILE *openForReading(const char *path)
{
    FILE *stream = axOpenFile(path, "r");
    if (stream == nullptr) errorLine("Can't open file: %s\n", path != nullptr ? path : "(null)");
    return stream;
}

// A read error is a failure; the end of the file is not.
int closeAfterReading(FILE *stream)
{
    bool failed = ferror(stream) != 0;
    axCloseFile(stream);
    return failed ? 0 : 1;
}

template <class V> int readTextFile(const char *path, V *x)
{
    if (x == nullptr) return 0;
    FILE *stream = openForReading(path);
    if (stream == nullptr) return 0;
    char line[AX_LINE_SIZE];
    int filled = 0;
    while (filled < x->length && axFGetLine(line, stream) >= 0) {
        if (parseNumber<V>(line, &x->data[filled])) filled++;
    }
    std::fill(x->data + filled, x->data + x->length, Elem<V>(0));
    return closeAfterReading(stream);
}

template <class V> int readColumn(const char *path, int column, V *x)
{
    if (x == nullptr) return 0;
    FILE *stream = openForReading(path);
    if (stream == nullptr) return 0;
    char field[AX_LINE_SIZE];
    for (int i = 0; i < x->length; i++) {
        if (axFGetNColumn(field, column, stream) < 0) break;
        parseNumber<V>(field, &x->data[i]);
    }
    return closeAfterReading(stream);
}

// ---- binary files ----

template <class E> using Encoder = int (*)(const E *data, int count, int swap, FILE *stream);

int writeFloats(const float *data, int count, int swap, FILE *stream)
{
    return axFWriteLong32(reinterpret_cast<const int32_t *>(data), count, swap, stream);
}

int writeLongs(const int32_t *data, int count, int swap, FILE *stream)
{
    return axFWriteULong32(reinterpret_cast<const uint32_t *>(data), count, swap, stream);
}

template <class V> int writeBinaryFile(const char *path, V *x, int swap, Encoder<Elem<V>> encode)
{
    if (x == nullptr) return 0;
    OutputFile out(path, "wb");
    if (out.stream() == nullptr) return 0;
    bool ok = x->length == 0 || encode(x->data, x->length, swap, out.stream()) == x->length;
    return out.finish(ok) ? 1 : 0;
}

template <class V> bool writeZeros(int count, int swap, FILE *stream, Encoder<Elem<V>> encode)
{
    static const Elem<V> zeros[8] = {};
    while (count > 0) {
        int piece = std::min(count, 8);
        if (encode(zeros, piece, swap, stream) != piece) return false;
        count -= piece;
    }
    return true;
}

template <class V>
int writeListFile(const char *path, typename Traits<V>::List *list, int swap, Encoder<Elem<V>> encode)
{
    if (list == nullptr || list->num_vector <= 0) return 0;
    int longest = 0;
    for (int k = 0; k < list->num_vector; k++) longest = std::max(longest, list->vector[k]->length);
    OutputFile out(path, "wb");
    if (out.stream() == nullptr) return -1;
    bool ok = true;
    for (int k = 0; k < list->num_vector && ok; k++) {
        V *x = list->vector[k];
        ok = x->length == 0 || encode(x->data, x->length, swap, out.stream()) == x->length;
        ok = ok && writeZeros<V>(longest - x->length, swap, out.stream(), encode);
    }
    return out.finish(ok) ? longest : -1;
}

template <class V> int frameLength(const V *x, int length)
{
    return length > 0 && length <= x->length ? length : x->length;
}

template <class V> int writeStream(FILE *stream, V *x, int length, int swap, Encoder<Elem<V>> encode)
{
    if (x == nullptr || stream == nullptr) return 0;
    int n = frameLength(x, length);
    return n > 0 ? encode(x->data, n, swap, stream) : 0;
}

// ---- frames ----

// The frame kept for each stream, in a list owned by frame_lock.
struct KeptFrame {
    FILE *stream;
    double *data;
    int length;
    KeptFrame *next;
};

KeptFrame *kept_frames = nullptr; // guarded by frame_lock
constinit std::mutex frame_lock;

// The stream's kept frame copied into overlap (at most max elements);
// -1 when the stream has none.
int keptFrameCopy(FILE *stream, int from, double *dst, int max, int *kept_length)
{
    std::lock_guard<std::mutex> hold(frame_lock);
    int copied = -1;
    *kept_length = 0;
    for (KeptFrame *k = kept_frames; k != nullptr; k = k->next) {
        if (k->stream != stream) continue;
        *kept_length = k->length;
        copied = std::clamp(k->length - from, 0, max);
        if (copied > 0) memcpy(dst, k->data + from, sizeof(double) * copied);
        break;
    }
    return copied;
}

void keepFrame(FILE *stream, const double *data, int length)
{
    int64_t bytes = bufferBytes(length, sizeof(double));
    auto *copy = bytes >= 0 ? static_cast<double *>(xaxMalloc(static_cast<int>(bytes))) : nullptr;
    if (copy == nullptr) return;
    if (length > 0) memcpy(copy, data, sizeof(double) * length);
    std::lock_guard<std::mutex> hold(frame_lock);
    KeptFrame *k = kept_frames;
    while (k != nullptr && k->stream != stream) k = k->next;
    if (k == nullptr) {
        k = static_cast<KeptFrame *>(xaxMalloc(sizeof(KeptFrame)));
        if (k == nullptr) {
            axFree(copy);
            return;
        }
        *k = {.stream = stream, .data = nullptr, .length = 0, .next = kept_frames};
        kept_frames = k;
    }
    axFree(k->data);
    k->data = copy;
    k->length = length;
}

void releaseFrame(FILE *stream)
{
    std::lock_guard<std::mutex> hold(frame_lock);
    for (KeptFrame **link = &kept_frames; *link != nullptr; link = &(*link)->next) {
        if ((*link)->stream != stream) continue;
        KeptFrame *k = *link;
        *link = k->next;
        axFree(k->data);
        axFree(k);
        break;
    }
}

// Reads and drops count samples one at a time, so that pipes work.
void skipSamples(int count, int swap, int double_flag, FILE *stream)
{
    for (int i = 0; i < count; i++) {
        double d;
        int16_t s;
        int got = double_flag ? axFReadDouble(&d, 1, swap, stream) : axFReadShort(&s, 1, swap, stream);
        if (got <= 0) return;
    }
}

// Reads the rest of a frame after head elements that are already in x,
// zeroes what was not read and keeps the valid part for the next frame.
int readFrameTail(DVector *x, int head, int n, int swap, int double_flag, FILE *stream)
{
    int got = 0;
    if (n > head) {
        double *at = x->data + head;
        got = double_flag ? axFReadDouble(at, n - head, swap, stream)
                          : axFReadShortToDouble(at, n - head, swap, stream);
        got = std::max(got, 0);
    }
    int valid = head + got;
    std::fill(x->data + valid, x->data + x->length, 0.0);
    keepFrame(stream, x->data, valid);
    return ferror(stream) ? -1 : got;
}

int readFirstFrame(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream)
{
    if (x == nullptr || stream == nullptr) return 0;
    int n = frameLength(x, length);
    int head = 0;
    if (shift < 0) {
        int64_t zeros = -static_cast<int64_t>(shift);
        if (zeros >= x->length || zeros > n) {
            errorLine("-shift must be less than input length\n");
            std::fill(x->data, x->data + x->length, 0.0);
            return 0;
        }
        head = static_cast<int>(zeros);
        std::fill(x->data, x->data + head, 0.0);
    } else {
        skipSamples(shift, swap, double_flag, stream);
    }
    return readFrameTail(x, head, n, swap, double_flag, stream);
}

int readNextFrame(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream)
{
    if (x == nullptr || stream == nullptr) return 0;
    if (shift < 0) {
        errorLine("shift must be 0 or more\n");
        return 0;
    }
    int n = frameLength(x, length);
    int kept_length = 0;
    int head = keptFrameCopy(stream, shift, x->data, n, &kept_length);
    if (head < 0)
        head = 0;
    else if (shift >= kept_length)
        skipSamples(shift - kept_length, swap, double_flag, stream);
    return readFrameTail(x, head, n, swap, double_flag, stream);
}

int writeFrame(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream)
{
    if (x == nullptr) return 0;
    int count = writeStream(stream, x, length, swap, double_flag ? axFWriteDouble : axFWriteDoubleToShort);
    dvshift(x, shift > -INT_MAX ? -shift : INT_MAX);
    return count;
}

// ---- peaks ----

inline double largest(DVector *x) { return dvmax(x, nullptr); }
inline float largest(FVector *x) { return fvmax(x, nullptr); }
inline double smallest(DVector *x) { return dvmin(x, nullptr); }
inline float smallest(FVector *x) { return fvmin(x, nullptr); }
inline int scale(DVector *x, const char *op, double v) { return dvscoper(x, op, v); }
inline int scale(FVector *x, const char *op, float v) { return fvscoper(x, op, v); }

template <class V> Elem<V> peakOf(V *x)
{
    if (x == nullptr || x->length <= 0) return 0;
    return std::max(std::fabs(largest(x)), std::fabs(smallest(x)));
}

template <class V> Elem<V> normalizeTo(V *x, Elem<V> value)
{
    Elem<V> peak = peakOf(x);
    if (peak > 0) scale(x, "/", peak / value);
    return peak;
}

template <class V> Elem<V> limitTo(V *x, Elem<V> limit)
{
    Elem<V> peak = peakOf(x);
    if (peak > 0 && peak > limit) {
        axWarning("power is too big: %f\n", static_cast<double>(peak));
        axWarning("execute normalization\n");
        scale(x, "*", limit / peak);
    }
    return peak;
}

} // namespace
} // namespace axvec

using namespace axvec;

void dvprint(DVector *x) { printVector(x, axGetStdOut()); }
void fvprint(FVector *x) { printVector(x, axGetStdOut()); }
void lvprint(LVector *x) { printVector(x, axGetStdOut()); }
void svprint(SVector *x) { printVector(x, axGetStdOut()); }
void dvfprint(DVector *x, FILE *stream) { printVector(x, stream); }
void fvfprint(FVector *x, FILE *stream) { printVector(x, stream); }
void lvfprint(LVector *x, FILE *stream) { printVector(x, stream); }
void svfprint(SVector *x, FILE *stream) { printVector(x, stream); }
void dvsfprint(DVectors *list, FILE *stream) { printList<DVector>(list, stream); }
void fvsfprint(FVectors *list, FILE *stream) { printList<FVector>(list, stream); }
void lvsfprint(LVectors *list, FILE *stream) { printList<LVector>(list, stream); }
void svsfprint(SVectors *list, FILE *stream) { printList<SVector>(list, stream); }

void dvfprintcols(FILE *stream, ...)
{
    va_list args;
    va_start(args, stream);
    printColumns<DVector>(stream, args);
    va_end(args);
}
void fvfprintcols(FILE *stream, ...)
{
    va_list args;
    va_start(args, stream);
    printColumns<FVector>(stream, args);
    va_end(args);
}
void lvfprintcols(FILE *stream, ...)
{
    va_list args;
    va_start(args, stream);
    printColumns<LVector>(stream, args);
    va_end(args);
}
void svfprintcols(FILE *stream, ...)
{
    va_list args;
    va_start(args, stream);
    printColumns<SVector>(stream, args);
    va_end(args);
}

int dvwritetxt(const char *path, DVector *x) { return writeTextFile(path, x); }
int fvwritetxt(const char *path, FVector *x) { return writeTextFile(path, x); }
int lvwritetxt(const char *path, LVector *x) { return writeTextFile(path, x); }
int svwritetxt(const char *path, SVector *x) { return writeTextFile(path, x); }
int dvreadtxt(const char *path, DVector *x) { return readTextFile(path, x); }
int fvreadtxt(const char *path, FVector *x) { return readTextFile(path, x); }
int lvreadtxt(const char *path, LVector *x) { return readTextFile(path, x); }
int svreadtxt(const char *path, SVector *x) { return readTextFile(path, x); }
int dvreadcol(const char *path, int column, DVector *x) { return readColumn(path, column, x); }
int fvreadcol(const char *path, int column, FVector *x) { return readColumn(path, column, x); }
int lvreadcol(const char *path, int column, LVector *x) { return readColumn(path, column, x); }
int svreadcol(const char *path, int column, SVector *x) { return readColumn(path, column, x); }

int dvwritedfile(const char *path, DVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, axFWriteDouble);
}
int dvwriteffile(const char *path, DVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, axFWriteDoubleToFloat);
}
int dvwritelfile(const char *path, DVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, axFWriteDoubleToLong);
}
int dvwritesfile(const char *path, DVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, axFWriteDoubleToShort);
}
int fvwriteffile(const char *path, FVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, writeFloats);
}
int lvwritelfile(const char *path, LVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, writeLongs);
}
int svwritesfile(const char *path, SVector *x, int swap)
{
    return writeBinaryFile(path, x, swap, axFWriteShort);
}

int dvswritedfile(const char *path, DVectors *list, int swap)
{
    return writeListFile<DVector>(path, list, swap, axFWriteDouble);
}
int fvswriteffile(const char *path, FVectors *list, int swap)
{
    return writeListFile<FVector>(path, list, swap, writeFloats);
}
int lvswritelfile(const char *path, LVectors *list, int swap)
{
    return writeListFile<LVector>(path, list, swap, axFWriteInt32);
}
int svswritesfile(const char *path, SVectors *list, int swap)
{
    return writeListFile<SVector>(path, list, swap, axFWriteShort);
}

int dvfwrited(FILE *stream, DVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, axFWriteDouble);
}
int dvfwritef(FILE *stream, DVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, axFWriteDoubleToFloat);
}
int dvfwritel(FILE *stream, DVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, axFWriteDoubleToLong);
}
int dvfwrites(FILE *stream, DVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, axFWriteDoubleToShort);
}
int fvfwritef(FILE *stream, FVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, writeFloats);
}
int lvfwritel(FILE *stream, LVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, writeLongs);
}
int svfwrites(FILE *stream, SVector *x, int length, int swap)
{
    return writeStream(stream, x, length, swap, axFWriteShort);
}

int dvfreadframe(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream)
{
    return readFirstFrame(x, shift, length, swap, double_flag, stream);
}
int dvfreadnextframe(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream)
{
    return readNextFrame(x, shift, length, swap, double_flag, stream);
}
int dvfreaddframe(DVector *x, int shift, int length, int swap, FILE *stream)
{
    return readFirstFrame(x, shift, length, swap, 1, stream);
}
int dvfreadsframe(DVector *x, int shift, int length, int swap, FILE *stream)
{
    return readFirstFrame(x, shift, length, swap, 0, stream);
}
int dvfreaddnextframe(DVector *x, int shift, int length, int swap, FILE *stream)
{
    return readNextFrame(x, shift, length, swap, 1, stream);
}
int dvfreadsnextframe(DVector *x, int shift, int length, int swap, FILE *stream)
{
    return readNextFrame(x, shift, length, swap, 0, stream);
}
void dvfreleaseframe(FILE *stream) { releaseFrame(stream); }

int dvfwriteframe(DVector *x, int shift, int length, int swap, int double_flag, FILE *stream)
{
    return writeFrame(x, shift, length, swap, double_flag, stream);
}
int dvfwritedframe(DVector *x, int shift, int length, int swap, FILE *stream)
{
    return writeFrame(x, shift, length, swap, 1, stream);
}
int dvfwritesframe(DVector *x, int shift, int length, int swap, FILE *stream)
{
    return writeFrame(x, shift, length, swap, 0, stream);
}

double dvabsmax(DVector *x) { return peakOf(x); }
float fvabsmax(FVector *x) { return peakOf(x); }
double dvnormalize(DVector *x, double value) { return normalizeTo(x, value); }
float fvnormalize(FVector *x, float value) { return normalizeTo(x, value); }
double dvlimitpower(DVector *x, double limit) { return limitTo(x, limit); }
float fvlimitpower(FVector *x, float limit) { return limitTo(x, limit); }
