// The matrix and vector file readers: binary matrices, lists of matrices,
// vectors from an offset and lists of vectors in every encoding; the text
// column and one-number-per-line readers; the audio-file reader. The first
// byte picks the column count, the list count, the swap flag and the audio
// form; the second the offset, the text column and the text precision; the
// third which encoding of matrix and of matrix list is written back, and
// whether as text too (a write syncs the file, so one of each per input
// keeps the runs quick);
// the rest is the file. Every binary reading is checked against the bytes
// decoded here, and the matrices written back must read back unchanged.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "matrix/file_io.h"
#include "matrix/matrix.h"
#include "tests/fuzz/fuzz_support.h"
#include "vector/vector.h"

namespace {

struct Input {
    const uint8_t *data;
    size_t size;
    std::string path;
    int col, num, swap, offset, column, precision, audio, matrix_written, list_written, text_written;
};

void check(bool ok, const char *what)
{
    if (ok) return;
    fprintf(stderr, "matrix_files: %s\n", what);
    abort();
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Element i of the file in its own encoding, decoded here.
template <class E> E fileElem(const Input &in, int64_t byte)
{
    uint8_t bytes[sizeof(E)];
    memcpy(bytes, in.data + byte, sizeof(E));
    if (in.swap) std::reverse(bytes, bytes + sizeof(E));
    E value;
    memcpy(&value, bytes, sizeof(E));
    return value;
}

// Where the writers write: a folder in memory when there is one, as every
// write ends in a sync that would otherwise wait for the disk.
std::string writtenPath(const char *name)
{
    static const std::string folder = [] {
        static char in_memory[] = "/dev/shm/orvane-fuzz-XXXXXX";
        if (mkdtemp(in_memory) == nullptr) return std::string(fuzz::scratch());
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(in_memory, ignored);
        });
        return std::string(in_memory);
    }();
    return folder + "/" + name;
}

std::string readBack(const std::string &path)
{
    std::string bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, got);
    fclose(file);
    return bytes;
}

// ---- matrices ----

template <class M> struct MatrixOps {
    M *(*read)(const char *, int, int);
    int (*write)(const char *, M *, int);
    void (*release)(M *);
    bool bytes_kept; // the writer gives back the very bytes read
};

template <class M, class E> void checkMatrixElems(const Input &in, const M *A, int64_t first)
{
    for (int64_t i = 0; i < static_cast<int64_t>(A->row) * A->col; i++)
        check(same(A->data[0][i], fileElem<E>(in, (first + i) * static_cast<int64_t>(sizeof(E)))),
              "a matrix element differs from the file");
}

template <class M, class E> void matrixRoundTrip(const Input &in, const MatrixOps<M> &ops, bool written)
{
    const int64_t n = static_cast<int64_t>(in.size / sizeof(E));
    M *A = ops.read(in.path.c_str(), in.col, in.swap);
    check((A != nullptr) == (n > 0 && n % in.col == 0), "a matrix is read exactly when the size fits");
    if (A == nullptr) return;
    check(A->row == n / in.col && A->col == in.col && A->imag == nullptr, "the matrix shape");
    checkMatrixElems<M, E>(in, A, 0);
    if (!written) {
        ops.release(A);
        return;
    }
    const std::string out = writtenPath("written.dat");
    check(ops.write(out.c_str(), A, in.swap) == 1, "a matrix read is written back");
    if (ops.bytes_kept)
        check(readBack(out) == std::string(reinterpret_cast<const char *>(in.data), n * sizeof(E)),
              "a matrix written back gives the bytes read");
    M *B = ops.read(out.c_str(), in.col, in.swap);
    check(B != nullptr && B->row == A->row && B->col == A->col, "a matrix written back reads back");
    for (int64_t i = 0; i < n; i++)
        check(same(B->data[0][i], A->data[0][i]), "a matrix reads back unchanged");
    ops.release(B);
    ops.release(A);
}

template <class L, class M> struct ListOps {
    L *(*read)(const char *, int, int, int);
    int (*write)(const char *, L *, int);
    void (*release)(L *);
    bool bytes_kept;
};

template <class L, class M, class E>
void listRoundTrip(const Input &in, const ListOps<L, M> &ops, bool written)
{
    const int64_t n = static_cast<int64_t>(in.size / sizeof(E));
    L *list = ops.read(in.path.c_str(), in.num, in.col, in.swap);
    check((list != nullptr) == (n > 0 && n % in.num == 0 && (n / in.num) % in.col == 0),
          "a matrix list is read exactly when the size fits");
    if (list == nullptr) return;
    const int64_t m = n / in.num;
    check(list->num_matrix == in.num, "the matrix count");
    for (int i = 0; i < in.num; i++) {
        const M *A = list->matrix[i];
        check(A->row == m / in.col && A->col == in.col, "the shape of a listed matrix");
        checkMatrixElems<M, E>(in, A, i * m);
    }
    if (!written) {
        ops.release(list);
        return;
    }
    const std::string out = writtenPath("written.dat");
    check(ops.write(out.c_str(), list, in.swap) == 1, "a matrix list read is written back");
    if (ops.bytes_kept)
        check(readBack(out) == std::string(reinterpret_cast<const char *>(in.data), n * sizeof(E)),
              "a matrix list written back gives the bytes read");
    L *back = ops.read(out.c_str(), in.num, in.col, in.swap);
    check(back != nullptr && back->num_matrix == in.num, "a matrix list written back reads back");
    for (int i = 0; i < in.num; i++)
        for (int64_t k = 0; k < m; k++)
            check(same(back->matrix[i]->data[0][k], list->matrix[i]->data[0][k]),
                  "a matrix list reads back unchanged");
    ops.release(back);
    ops.release(list);
}

void readMatrices(const Input &in)
{
    const int m = in.matrix_written, l = in.list_written;
    matrixRoundTrip<DMatrix, double>(in, {xdmreaddfile, dmwritedfile, xdmfree, true}, m == 0);
    matrixRoundTrip<DMatrix, float>(in, {xdmreadffile, dmwriteffile, xdmfree, false}, m == 1);
    matrixRoundTrip<DMatrix, int32_t>(in, {xdmreadlfile, dmwritelfile, xdmfree, true}, m == 2);
    matrixRoundTrip<DMatrix, int16_t>(in, {xdmreadsfile, dmwritesfile, xdmfree, true}, m == 3);
    matrixRoundTrip<FMatrix, float>(in, {xfmreadffile, fmwriteffile, xfmfree, true}, m == 4);
    matrixRoundTrip<LMatrix, int32_t>(in, {xlmreadlfile, lmwritelfile, xlmfree, true}, m == 5);
    matrixRoundTrip<SMatrix, int16_t>(in, {xsmreadsfile, smwritesfile, xsmfree, true}, m == 6);
    listRoundTrip<DMatrices, DMatrix, double>(in, {xdmsreaddfile, dmswritedfile, xdmsfree, true}, l == 0);
    listRoundTrip<DMatrices, DMatrix, float>(in, {xdmsreadffile, dmswriteffile, xdmsfree, false}, l == 1);
    listRoundTrip<DMatrices, DMatrix, int32_t>(in, {xdmsreadlfile, dmswritelfile, xdmsfree, true}, l == 2);
    listRoundTrip<DMatrices, DMatrix, int16_t>(in, {xdmsreadsfile, dmswritesfile, xdmsfree, true}, l == 3);
    listRoundTrip<FMatrices, FMatrix, float>(in, {xfmsreadffile, fmswriteffile, xfmsfree, true}, l == 4);
    listRoundTrip<LMatrices, LMatrix, int32_t>(in, {xlmsreadlfile, lmswritelfile, xlmsfree, true}, l == 5);
    listRoundTrip<SMatrices, SMatrix, int16_t>(in, {xsmsreadsfile, smswritesfile, xsmsfree, true}, l == 6);
}

// ---- vectors ----

template <class V, class E>
void vectorFrom(const Input &in, V *(*read)(const char *, int, int), void (*release)(V *))
{
    const int64_t from = std::max(in.offset, 0);
    const int64_t n =
        std::max<int64_t>(static_cast<int64_t>(in.size) - from, 0) / static_cast<int64_t>(sizeof(E));
    V *v = read(in.path.c_str(), in.offset, in.swap);
    check((v != nullptr) == (n > 0), "a vector is read exactly when the file holds an element");
    if (v == nullptr) return;
    check(v->length == n, "the vector length");
    for (int64_t i = 0; i < n; i++)
        check(same(v->data[i], fileElem<E>(in, from + i * static_cast<int64_t>(sizeof(E)))),
              "a vector element differs from the file");
    release(v);
}

template <class L, class E>
void vectorList(const Input &in, L *(*read)(const char *, int, int), void (*release)(L *))
{
    const int64_t n = static_cast<int64_t>(in.size / sizeof(E));
    L *list = read(in.path.c_str(), in.num, in.swap);
    check((list != nullptr) == (n > 0 && n % in.num == 0),
          "a vector list is read exactly when the size fits");
    if (list == nullptr) return;
    check(list->num_vector == in.num, "the vector count");
    for (int i = 0; i < in.num; i++) {
        check(list->vector[i]->length == n / in.num, "the length of a listed vector");
        for (int64_t k = 0; k < n / in.num; k++)
            check(same(list->vector[i]->data[k],
                       fileElem<E>(in, (i * (n / in.num) + k) * static_cast<int64_t>(sizeof(E)))),
                  "a listed vector element differs from the file");
    }
    release(list);
}

void readVectors(const Input &in)
{
    vectorFrom<DVector, double>(in, xdvreaddfile, xdvfree);
    vectorFrom<DVector, float>(in, xdvreadffile, xdvfree);
    vectorFrom<DVector, int32_t>(in, xdvreadlfile, xdvfree);
    vectorFrom<DVector, int16_t>(in, xdvreadsfile, xdvfree);
    vectorFrom<FVector, float>(in, xfvreadffile, xfvfree);
    vectorFrom<LVector, int32_t>(in, xlvreadlfile, xlvfree);
    vectorFrom<SVector, int16_t>(in, xsvreadsfile, xsvfree);
    vectorList<DVectors, double>(in, xdvsreaddfile, xdvsfree);
    vectorList<FVectors, float>(in, xfvsreadffile, xfvsfree);
    vectorList<LVectors, int32_t>(in, xlvsreadlfile, xlvsfree);
    vectorList<SVectors, int16_t>(in, xsvsreadsfile, xsvsfree);
}

// ---- text ----

// The four element types read the same lines: their lengths agree.
template <class D, class F, class L, class S> void sameLengths(D *d, F *f, L *l, S *s, const char *what)
{
    check((d == nullptr) == (f == nullptr) && (d == nullptr) == (l == nullptr) &&
              (d == nullptr) == (s == nullptr),
          what);
    if (d != nullptr)
        check(d->length > 0 && d->length == f->length && d->length == l->length && d->length == s->length,
              what);
    xdvfree(d);
    xfvfree(f);
    xlvfree(l);
    xsvfree(s);
}

void readText(const Input &in)
{
    const char *path = in.path.c_str();
    sameLengths(xdvreadcol(path, in.column), xfvreadcol(path, in.column), xlvreadcol(path, in.column),
                xsvreadcol(path, in.column), "the column readers of the four types agree");
    sameLengths(xdvreadtxt(path), xfvreadtxt(path), xlvreadtxt(path), xsvreadtxt(path),
                "the line readers of the four types agree");
}

// Every line shorter than a line the readers take, every row starting
// with a number.
bool textFits(const DMatrix *A, int precision)
{
    char text[512];
    for (int i = 0; i < A->row; i++) {
        if (!std::isfinite(A->data[i][0])) return false;
        int length = 0;
        for (int j = 0; j < A->col; j++)
            length += snprintf(text, sizeof text, "%.*f,", precision, A->data[i][j]);
        if (length >= 190) return false;
    }
    return true;
}

// A matrix written as text reads back, one line per row, as its first
// column at the precision written.
void textRoundTrip(const Input &in)
{
    DMatrix *A = xdmreaddfile(in.path.c_str(), in.col, in.swap);
    if (A == nullptr) return;
    const std::string out = writtenPath("written.txt");
    check(dmwritetxt(out.c_str(), A, in.precision, 0) == 1, "a matrix is written as text");
    DVector *v = xdvreadtxt(out.c_str());
    char line[512];
    if (textFits(A, in.precision)) {
        check(v != nullptr && v->length == A->row, "a text matrix has a number on every line");
        for (int i = 0; i < A->row; i++) {
            snprintf(line, sizeof line, "%.*f", in.precision, A->data[i][0]);
            check(v->data[i] == strtod(line, nullptr), "a text matrix reads back at its precision");
        }
    }
    xdvfree(v);
    xdmfree(A);
}

// ---- audio ----

struct AudioRead {
    const Input *in;
    int first_capacity;
};

int noteCapacity(DVector *x, int state, int, void *user_data)
{
    if (state == 1) static_cast<AudioRead *>(user_data)->first_capacity = x->length;
    return 1;
}

// The first block is sized from the file's header; it must stay within
// what the file can hold. The samples read may outnumber the bytes (a
// compressed file decodes to more), so only the first block is held to it.
void readAudio(const Input &in, const std::string &path)
{
    AudioRead seen = {&in, -1};
    double rate = 8000;
    int bits = 16, channels = 1 + (in.col & 1);
    DVector *v = xdvreadwavefilecb(path.c_str(), nullptr, &rate, &bits, &channels, noteCapacity, &seen, 1.0);
    if (seen.first_capacity >= 0)
        check(seen.first_capacity <= std::max<int64_t>(8192, static_cast<int64_t>(in.size)),
              "the first audio block stays within what the file can hold");
    xdvfree(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kAudioNames[] = {"input.wav", "input.raw", "input.txt", "input.wav"};
    const uint8_t shape = fuzz::takeByte(&data, &size);
    const uint8_t reading = fuzz::takeByte(&data, &size);
    const uint8_t writing = fuzz::takeByte(&data, &size);
    Input in = {data,
                size,
                fuzz::writeInput("input.dat", data, size),
                1 + (shape & 7),
                1 + ((shape >> 3) & 3),
                (shape >> 5) & 1,
                (reading & 31) - 4,
                (reading >> 5) & 3,
                reading >> 5,
                shape >> 6,
                writing % 7,
                (writing / 7) % 7,
                writing >> 7};
    readMatrices(in);
    readVectors(in);
    readText(in);
    if (in.text_written) textRoundTrip(in);
    readAudio(in, fuzz::writeInput(kAudioNames[in.audio], data, size));
    return 0;
}
