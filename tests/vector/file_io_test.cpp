/*
 * Checks reading and writing of vectors as raw binary, text, overlapping frames and audio files.
 * Binary and text output is compared with stored reference bytes or literal strings, and values
 * are read back where a reader exists. File tests work in a temporary folder whose final contents
 * must match the names they asked for. Frame tests run sequences of reads on memory streams,
 * because each read depends on what the previous one kept for that stream. Audio tests mostly
 * replace the plug-in host with functions that record each call, so block sizes, progress reports
 * and closes can be compared exactly, and one test goes through the real audio library.
 */
#include "vector/file_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "audio/io_plugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/wave_info.h"
#include "base/binary_io.h"
#include "capture.h"
#include "vector/vector.h"

namespace {

// Chosen for edge cases: halves of both signs for rounding, 0.1 which float cannot hold exactly,
// ±40000 beyond 16 bits, 3e9 beyond 32 bits, and a negative zero. Order and count are tied to the
// reference files and to index checks such as l->data[8], so a change here means new fixtures.
const std::vector<double> kValues = {1.0, -2.5, 0.1, 1.5, -1.5, 2.5, 40000.0, -40000.0, 3e9, -0.0};

// A file that cannot be opened gives an empty string rather than an error, so a caller that could
// pass on empty output has to check for that.
std::string fixture(const std::string &name)
{
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/vector/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void store(const std::string &path, const std::string &text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // store returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<double> values(const DVector *x) { return {x->data, x->data + x->length}; }

DVector *vec(const std::vector<double> &v) { return xdvfromarray(v.data(), static_cast<int>(v.size())); }

// A stream's whole output, read back after the writer ran.
std::string written(const std::function<void(FILE *)> &write)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    write(stream);
    // The buffer and size of a memory stream are valid only after a flush or close, so this must
    // come before they are read.
    fclose(stream);
    // Passing the size keeps zero bytes, which binary output is full of.
    std::string result(text, size);
    // open_memstream allocates the buffer with malloc and leaves it to the caller.
    free(text);
    return result;
}

// Gives each test its own folder and keeps a list of the names requested through path(). At the
// end the folder must hold exactly those names, which catches both a leftover temporary file and
// an output that was never created.
class VectorFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/vector_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        EXPECT_EQ(entries(), files_) << "a temporary file was left behind";
        // Goes by what is really in the folder, not by files_, so that an unexpected file is
        // deleted too; rmdir fails on a folder that is not empty.
        for (const std::string &name : entries()) unlink((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }
    // Registers the name as expected and returns its full path. Asking for the same name again is
    // harmless. A test that expects no file must build the path from dir_ itself, or the check in
    // TearDown fails.
    std::string path(const std::string &name)
    {
        files_.push_back(name);
        // std::unique drops only neighbouring duplicates, so the sort has to come first. It also
        // gives the order in which entries() returns names.
        std::sort(files_.begin(), files_.end());
        files_.erase(std::unique(files_.begin(), files_.end()), files_.end());
        return dir_ + "/" + name;
    }
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        DIR *d = opendir(dir_.c_str());
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
        // readdir returns names in no particular order, and the comparison with files_ depends on
        // order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::vector<std::string> files_;
};

// Pairs the writer to a path with the writer to an open stream, since both must produce the same
// bytes. The last argument of each is the swap flag; the stream writer takes a length before it.
struct Encoding {
    const char *name;
    int (*write_file)(const char *, DVector *, int);
    int (*write_stream)(FILE *, DVector *, int, int);
};

// The name is also part of the fixture's file name, for example "file_" + "s" + "_swap.bin".
const Encoding kEncodings[] = {
    {"d", dvwritedfile, dvfwrited},
    {"f", dvwriteffile, dvfwritef},
    {"l", dvwritelfile, dvfwritel},
    {"s", dvwritesfile, dvfwrites},
};

TEST_F(VectorFiles, DoubleVectorsInEveryEncodingMatchTheReferenceBytes)
{
    DVector *x = vec(kValues);
    for (const Encoding &e : kEncodings) {
        for (int swap : {0, 1}) {
            SCOPED_TRACE(std::string(e.name) + (swap ? " swapped" : ""));
            std::string expected = fixture(std::string("file_") + e.name + (swap ? "_swap" : "") + ".bin");
            // Stops here if the fixture is missing, because an empty reference would match a
            // writer that wrote nothing.
            ASSERT_FALSE(expected.empty());
            std::string target = path(std::string("out_") + e.name);
            EXPECT_EQ(e.write_file(target.c_str(), x, swap), 1);
            EXPECT_EQ(contents(target), expected);
            // Length 0 means the whole vector. The stream writer returns the number of elements,
            // whereas the writer to a path returns 1.
            EXPECT_EQ(written([&](FILE *s) { EXPECT_EQ(e.write_stream(s, x, 0, swap), x->length); }),
                      expected);
        }
    }
    xdvfree(x);
}

// Every writer of doubles as shorts rounds half up and clips what lies
// beyond the 16-bit range: a wrapped 40000 would be a negative full-scale
// click in the samples.
TEST_F(VectorFiles, ShortWritersClipInsteadOfWrapping)
{
    DVector *x = vec({1.5, -1.5, 40000.0, -40000.0, 32767.5, 1e12});
    // Halves go up, so 1.5 becomes 2 and -1.5 becomes -1. 32767.5 would round to 32768, one past
    // the range, and is therefore clipped after rounding.
    const std::vector<int16_t> expected = {2, -1, 32767, -32768, 32767, 32767};
    const std::string bytes(reinterpret_cast<const char *>(expected.data()), expected.size() * 2);
    ASSERT_EQ(dvwritesfile(path("s").c_str(), x, 0), 1);
    EXPECT_EQ(contents(path("s")), bytes);
    EXPECT_EQ(written([&](FILE *s) { dvfwrites(s, x, 0, 0); }), bytes);
    // Shift 0 and length 0 make the frame writer put out the whole vector, so its bytes can be
    // compared with the other two.
    EXPECT_EQ(written([&](FILE *s) { dvfwritesframe(x, 0, 0, 0, s); }), bytes);

    // What a short file holds comes back and is written again unchanged.
    SVector *s = xsvalloc(6);
    FILE *in = fopen(path("s").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(axFReadShort(s->data, 6, 0, in), 6);
    fclose(in);
    ASSERT_EQ(svwritesfile(path("s2").c_str(), s, 0), 1);
    EXPECT_EQ(contents(path("s2")), bytes);
    xsvfree(s);
    xdvfree(x);
}

// Loads each reference file into the matching vector type, checks a sample value, then writes it
// to a path and to a stream and expects the same bytes again.
TEST_F(VectorFiles, OwnTypeWritersMatchTheReferenceBytesAndReadBack)
{
    for (int swap : {0, 1}) {
        std::string suffix = swap ? "_swap.bin" : ".bin";
        std::string fbytes = fixture("file_f" + suffix), lbytes = fixture("file_l" + suffix);
        std::string sbytes = fixture("file_s" + suffix);
        // The memory stream reads straight from the string's buffer, so the string must stay alive
        // and unchanged until fclose.
        FILE *in = fmemopen(fbytes.data(), fbytes.size(), "rb");
        FVector *f = xfvalloc(10);
        EXPECT_EQ(axFReadFloat(f->data, 10, swap, in), 10);
        fclose(in);
        in = fmemopen(lbytes.data(), lbytes.size(), "rb");
        LVector *l = xlvalloc(10);
        EXPECT_EQ(axFReadInt32(l->data, 10, swap, in), 10);
        fclose(in);
        in = fmemopen(sbytes.data(), sbytes.size(), "rb");
        SVector *s = xsvalloc(10);
        EXPECT_EQ(axFReadShort(s->data, 10, swap, in), 10);
        fclose(in);
        // These value checks are needed besides the byte comparison: if reading and writing both
        // ignored the swap flag, the bytes would still match. They also show the clipping stored
        // in the files, 3e9 as 2147483647 and -40000 as -32768.
        EXPECT_EQ(f->data[2], 0.1f);
        EXPECT_EQ(l->data[8], 2147483647);
        EXPECT_EQ(s->data[7], -32768);

        EXPECT_EQ(fvwriteffile(path("f").c_str(), f, swap), 1);
        EXPECT_EQ(lvwritelfile(path("l").c_str(), l, swap), 1);
        EXPECT_EQ(svwritesfile(path("s").c_str(), s, swap), 1);
        EXPECT_EQ(contents(path("f")), fbytes);
        EXPECT_EQ(contents(path("l")), lbytes);
        EXPECT_EQ(contents(path("s")), sbytes);
        EXPECT_EQ(written([&](FILE *st) { fvfwritef(st, f, 0, swap); }), fbytes);
        EXPECT_EQ(written([&](FILE *st) { lvfwritel(st, l, 0, swap); }), lbytes);
        EXPECT_EQ(written([&](FILE *st) { svfwrites(st, s, 0, swap); }), sbytes);
        xfvfree(f);
        xlvfree(l);
        xsvfree(s);
    }
}

// A length below the vector's takes the leading elements, 2 * 8 = 16 bytes. A length beyond it is
// cut to the vector's 3 elements, 24 bytes, and the return value follows.
TEST_F(VectorFiles, StreamWritersTakeALeadingPart)
{
    DVector *x = vec({1, 2, 3});
    EXPECT_EQ(written([&](FILE *s) { EXPECT_EQ(dvfwrited(s, x, 2, 0), 2); }).size(), 16u);
    EXPECT_EQ(written([&](FILE *s) { EXPECT_EQ(dvfwrited(s, x, 7, 0), 3); }).size(), 24u);
    xdvfree(x);
}

// Vectors are written one after another, each filled with zeros to the longest length, and that
// length is returned. For {1, 2} and {3, 4, 5} the file holds 1 2 0 3 4 5 and the result is 3.
TEST_F(VectorFiles, ListsArePaddedToTheLongestVector)
{
    DVectors *list = xdvsalloc(2);
    list->vector[0] = vec({1, 2, 3});
    list->vector[1] = vec({4, 5, 6, 7, 8});
    for (int swap : {0, 1}) {
        EXPECT_EQ(dvswritedfile(path("list").c_str(), list, swap), 5);
        EXPECT_EQ(contents(path("list")), fixture(swap ? "file_list_d_swap.bin" : "file_list_d.bin"));
    }
    LVectors *longs = xlvsalloc(2);
    const int32_t a[] = {1, 2}, b[] = {3, 4, 5};
    longs->vector[0] = xlvfromarray(a, 2);
    longs->vector[1] = xlvfromarray(b, 3);
    EXPECT_EQ(lvswritelfile(path("longs").c_str(), longs, 0), 3);
    std::string bytes = contents(path("longs"));
    ASSERT_EQ(bytes.size(), 24u);
    int32_t read_back[6];
    // Copied rather than cast, so that neither alignment nor aliasing of the string's buffer
    // matters.
    memcpy(read_back, bytes.data(), 24);
    EXPECT_EQ(std::vector<int32_t>(read_back, read_back + 6), (std::vector<int32_t>{1, 2, 0, 3, 4, 5}));
    DVectors *empty = xdvsalloc(0);
    // An empty list returns 0 and creates no file. The path is built from dir_ so that TearDown
    // does not expect one.
    EXPECT_EQ(dvswritedfile((dir_ + "/none").c_str(), empty, 0), 0);
    xdvsfree(list);
    xlvsfree(longs);
    xdvsfree(empty);
}

// The binary and text writers differ on an empty vector: both leave an empty file, but the binary
// one returns 1 and the text one 0.
TEST_F(VectorFiles, EmptyVectorsAndUnwritablePaths)
{
    DVector *empty = xdvalloc(0);
    EXPECT_EQ(dvwritedfile(path("empty.bin").c_str(), empty, 0), 1);
    EXPECT_EQ(contents(path("empty.bin")), "");
    EXPECT_EQ(dvwritetxt(path("empty.txt").c_str(), empty), 0);
    EXPECT_EQ(contents(path("empty.txt")), "");
    ErrorCapture capture;
    DVector *x = vec({1});
    std::string missing = dir_ + "/no/such/folder/x";
    EXPECT_EQ(dvwritedfile(missing.c_str(), x, 0), 0);
    EXPECT_EQ(dvwritetxt(missing.c_str(), x), 0);
    DVectors *list = xdvsalloc(1);
    list->vector[0] = vec({1});
    // A list that cannot be written gives -1, because 0 is already the result for an empty list.
    EXPECT_EQ(dvswritedfile(missing.c_str(), list, 0), -1);
    xdvsfree(list);
    xdvfree(empty);
    xdvfree(x);
}

// The old text is longer than the new, so a writer that overwrote in place without truncating
// would leave its tail behind.
TEST_F(VectorFiles, AWriteReplacesTheOldFileWhole)
{
    std::string target = path("replace.txt");
    store(target, "old content that is longer than the new one\n");
    DVector *x = vec({2});
    EXPECT_EQ(dvwritetxt(target.c_str(), x), 1);
    EXPECT_EQ(contents(target), "2.000000000000000\n");
    xdvfree(x);
}

TEST_F(VectorFiles, TextFilesRoundTrip)
{
    DVector *x = vec(kValues);
    EXPECT_EQ(dvwritetxt(path("values.txt").c_str(), x), 1);
    EXPECT_EQ(contents(path("values.txt")), fixture("file_text_d.txt"));
    // Two elements longer than the file has values, to show that what remains after the last line
    // reads as 0.
    DVector *back = xdvalloc(12);
    EXPECT_EQ(dvreadtxt(path("values.txt").c_str(), back), 1);
    // The comparison cannot tell -0.0 from 0.0; the sign is covered by the text comparison with
    // the fixture above.
    std::vector<double> expected = kValues;
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(values(back), expected);
    LVector *l = xlvalloc(2);
    const int32_t longs[] = {-7, 12};
    memcpy(l->data, longs, sizeof(longs));
    EXPECT_EQ(lvwritetxt(path("longs.txt").c_str(), l), 1);
    EXPECT_EQ(contents(path("longs.txt")), "-7\n12\n");
    FVector *f = xfvalloc(1);
    f->data[0] = 0.25f;
    EXPECT_EQ(fvwritetxt(path("floats.txt").c_str(), f), 1);
    EXPECT_EQ(contents(path("floats.txt")), "0.250000\n");
    xdvfree(x);
    xdvfree(back);
    xlvfree(l);
    xfvfree(f);
}

// Covers which lines count as values, how integers out of range are narrowed, and how a single
// column is picked.
TEST_F(VectorFiles, TextReadersFollowTheLineGrammar)
{
    // A line that does not begin with a number uses up no element, so the comment, "abc" and the
    // blank line vanish and 1.5, 2 and 35 follow each other. Text after the number is ignored,
    // including a carriage return.
    store(path("grammar.txt"), "1.5\n# a comment line\nabc\n\n  2 # after a value\r\n3.5e1\tignored\n");
    DVector *x = xdvalloc(5);
    EXPECT_EQ(dvreadtxt(path("grammar.txt").c_str(), x), 1);
    EXPECT_EQ(values(x), (std::vector<double>{1.5, 2, 35, 0, 0}));
    // 3000000000 is first limited to 2147483647, whose low 16 bits are all ones, hence the short
    // -1. For the others, -40000 + 65536 = 25536 and 40000 - 65536 = -25536. Note the contrast
    // with the writers, which clip.
    store(path("ints.txt"), "3000000000\n-40000\n40000\n-32768\n");
    LVector *l = xlvalloc(4);
    SVector *s = xsvalloc(4);
    EXPECT_EQ(lvreadtxt(path("ints.txt").c_str(), l), 1);
    EXPECT_EQ(svreadtxt(path("ints.txt").c_str(), s), 1);
    EXPECT_EQ(l->data[0], 2147483647);
    EXPECT_EQ(l->data[1], -40000);
    // A short keeps the low 16 bits of the integer read.
    const int16_t shorts[] = {-1, 25536, -25536, -32768};
    for (int i = 0; i < 4; i++) EXPECT_EQ(s->data[i], shorts[i]) << i;
    // Shorter than the file: reading stops when the vector is full, and values are narrowed as in
    // svreadtxt.
    SVector *column = xsvalloc(2);
    EXPECT_EQ(svreadcol(path("ints.txt").c_str(), 0, column), 1);
    EXPECT_EQ(column->data[0], -1);
    EXPECT_EQ(column->data[1], 25536);
    xsvfree(column);

    store(path("columns.txt"), "1 10\n# skipped\n2 x\n3 30\n4\n5 50\n");
    // Filled with 9 to show which elements the column reader leaves alone; unlike dvreadtxt it
    // does not clear the rest. The line "4" has no second column, and the 50 after it is never
    // stored.
    DVector *col = vec({9, 9, 9, 9, 9});
    EXPECT_EQ(dvreadcol(path("columns.txt").c_str(), 1, col), 1);
    EXPECT_EQ(values(col), (std::vector<double>{10, 9, 30, 9, 9}));

    ErrorCapture capture;
    EXPECT_EQ(dvreadtxt((dir_ + "/missing.txt").c_str(), x), 0);
    EXPECT_EQ(dvreadcol((dir_ + "/missing.txt").c_str(), 0, x), 0);
    EXPECT_NE(capture.take().find("Can't open file: "), std::string::npos);
    for (DVector *v : {x, col}) xdvfree(v);
    xlvfree(l);
    xsvfree(s);
}

// One element is printed on each line and a blank line ends the vector. A complex element gets its
// sign as a separate character followed by the magnitude, so a zero imaginary part prints as "+
// 0".
TEST(VectorPrinting, LineForms)
{
    DVector *x = vec({1.5, -2});
    EXPECT_EQ(written([&](FILE *s) { dvfprint(x, s); }), "1.500000000000000\n-2.000000000000000\n\n");
    DVector *z = xdvrialloc(2);
    z->data[0] = 1, z->imag[0] = -2, z->data[1] = 3, z->imag[1] = 0;
    EXPECT_EQ(written([&](FILE *s) { dvfprint(z, s); }),
              "1.000000000000000 - 2.000000000000000i\n3.000000000000000 + 0.000000000000000i\n\n");
    LVector *l = xlvrialloc(1);
    // The magnitude of INT32_MIN does not fit in 32 bits, so negating it as an int32_t would
    // overflow; the expected text needs a wider type.
    l->data[0] = 5, l->imag[0] = INT32_MIN;
    EXPECT_EQ(written([&](FILE *s) { lvfprint(l, s); }), "5 - 2147483648i\n\n");
    FVector *f = xfvalloc(1);
    f->data[0] = 0.5f;
    EXPECT_EQ(written([&](FILE *s) { fvfprint(f, s); }), "0.5000000\n\n");
    // A null vector prints nothing, not even the closing blank line.
    EXPECT_EQ(written([&](FILE *s) { dvfprint(nullptr, s); }), "");
    xdvfree(x);
    xdvfree(z);
    xlvfree(l);
    xfvfree(f);
}

// The two column printers treat unequal lengths differently: dvsfprint fills the short vector with
// zeros up to 3 rows and adds a blank line, while dvfprintcols stops at the shortest vector, after
// 2 rows, and adds none.
TEST(VectorPrinting, SideBySide)
{
    DVectors *list = xdvsalloc(2);
    list->vector[0] = vec({1, 2, 3});
    list->vector[1] = vec({4, 5});
    EXPECT_EQ(written([&](FILE *s) { dvsfprint(list, s); }), "1.000000000000000  4.000000000000000  \n"
                                                             "2.000000000000000  5.000000000000000  \n"
                                                             "3.000000000000000  0.000000000000000  \n\n");
    EXPECT_EQ(written([&](FILE *s) {
                  // The argument list is variadic and ends at a null pointer. The cast makes sure
                  // that a DVector pointer is what gets passed.
                  dvfprintcols(s, list->vector[0], list->vector[1], static_cast<DVector *>(nullptr));
              }),
              "1.000000000000000 4.000000000000000 \n2.000000000000000 5.000000000000000 \n");
    SVectors *shorts = xsvsalloc(1);
    shorts->vector[0] = xsvrialloc(1);
    shorts->vector[0]->data[0] = -3, shorts->vector[0]->imag[0] = 4;
    EXPECT_EQ(written([&](FILE *s) { svsfprint(shorts, s); }), "-3 + 4i  \n\n");
    xdvsfree(list);
    xsvsfree(shorts);
}

// With 15 decimals -1e300 takes 319 characters including its blank, so six columns need over 1900.
// A line buffer of modest fixed size would cut this or overflow.
TEST(VectorPrinting, HugeValuesPrintWhole)
{
    DVector *x = vec({-1e300});
    std::string line =
        written([&](FILE *s) { dvfprintcols(s, x, x, x, x, x, x, static_cast<DVector *>(nullptr)); });
    std::string one = written([&](FILE *s) { fprintf(s, "%.15f ", -1e300); });
    EXPECT_GT(one.size(), 300u);
    std::string expected;
    for (int i = 0; i < 6; i++) expected += one;
    EXPECT_EQ(line, expected + "\n");
    xdvfree(x);
}

// Normalizing scales the vector to the given peak and returns the peak it had before: {0.5, -2} to
// 1 gives {0.25, -1} and returns 2.
TEST(VectorPeaks, NormalizeAndLimit)
{
    DVector *x = vec({0.5, -2});
    EXPECT_EQ(dvabsmax(x), 2);
    EXPECT_EQ(dvnormalize(x, 1), 2);
    EXPECT_EQ(values(x), (std::vector<double>{0.25, -1}));
    DVector *zeros = vec({0, 0});
    // Without a peak there is nothing to scale by; the vector stays as it is instead of being
    // divided by zero.
    EXPECT_EQ(dvnormalize(zeros, 1), 0);
    EXPECT_EQ(values(zeros), (std::vector<double>{0, 0}));
    ErrorCapture capture;
    DVector *y = vec({0.5, -2});
    // A peak of 2 lies within the limit of 4, so the values stay and no message appears. The later
    // call with limit 1 does scale and reports it. Both return the peak found.
    EXPECT_EQ(dvlimitpower(y, 4), 2);
    EXPECT_EQ(values(y), (std::vector<double>{0.5, -2}));
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(dvlimitpower(y, 1), 2);
    EXPECT_EQ(values(y), (std::vector<double>{0.25, -1}));
    EXPECT_EQ(capture.take(), "power is too big: 2.000000\nexecute normalization\n");
    FVector *f = xfvalloc(2);
    f->data[0] = 3, f->data[1] = -1.5f;
    EXPECT_EQ(fvnormalize(f, 1.5f), 3.0f);
    EXPECT_EQ(f->data[0], 1.5f);
    EXPECT_EQ(fvabsmax(f), 1.5f);
    // The normalization above left {1.5, -0.75}, so a limit of 1 scales by 1/1.5 and the second
    // element becomes -0.5.
    EXPECT_EQ(fvlimitpower(f, 1), 1.5f);
    EXPECT_EQ(f->data[1], -0.5f);
    DVector *empty = xdvalloc(0);
    EXPECT_EQ(dvabsmax(empty), 0);
    for (DVector *v : {x, zeros, y, empty}) xdvfree(v);
    xfvfree(f);
}

// ---- frames ----

struct FrameStep {
    bool next;
    int shift, length;
    std::vector<double> expected;
    int result;
};

struct FrameCase {
    const char *name;
    int samples; // the stream holds 1, 2, ..., samples as doubles
    int x_length;
    std::vector<FrameStep> steps;
    const char *message;
};

// A first frame with shift -2 begins with two zeros and reads 1 and 2. A next frame with shift 2
// and length 4 keeps two samples and reads two. Shift 6 after a frame of 4 skips 5 and 6 and
// starts at 7. Without an earlier frame the shift of a next frame has no effect and reading starts
// at 1. A rejected next frame leaves x as it was, whereas a rejected first frame leaves zeros.
const FrameCase kFrameCases[] = {
    {"zero head then overlaps",
     20,
     4,
     {{false, -2, 4, {0, 0, 1, 2}, 2}, {true, 2, 4, {1, 2, 3, 4}, 2}, {true, 2, 4, {3, 4, 5, 6}, 2}},
     nullptr},
    {"skip then short frame",
     20,
     4,
     {{false, 3, 2, {4, 5, 0, 0}, 2}, {true, 1, 2, {5, 6, 0, 0}, 1}},
     nullptr},
    {"hop past the kept frame",
     20,
     4,
     {{false, 0, 4, {1, 2, 3, 4}, 4}, {true, 6, 4, {7, 8, 9, 10}, 4}},
     nullptr},
    {"end of stream",
     3,
     4,
     {{false, 0, 4, {1, 2, 3, 0}, 3}, {true, 4, 4, {0, 0, 0, 0}, 0}, {true, 0, 4, {0, 0, 0, 0}, 0}},
     nullptr},
    {"next without a first frame", 5, 3, {{true, 2, 3, {1, 2, 3}, 3}, {true, 2, 3, {3, 4, 5}, 2}}, nullptr},
    {"overlap longer than the frame",
     20,
     6,
     {{false, 0, 6, {1, 2, 3, 4, 5, 6}, 6}, {true, 1, 3, {2, 3, 4, 0, 0, 0}, 0}},
     nullptr},
    {"negative shift beyond the vector",
     20,
     4,
     {{false, -100000, 4, {0, 0, 0, 0}, 0}},
     "-shift must be less than input length"},
    {"negative shift beyond the frame",
     20,
     8,
     {{false, -5, 2, {0, 0, 0, 0, 0, 0, 0, 0}, 0}},
     "-shift must be less than input length"},
    {"negative shift of a next frame",
     20,
     2,
     {{false, 0, 2, {1, 2}, 2}, {true, -1, 2, {1, 2}, 0}},
     "shift must be 0 or more"},
};

void PrintTo(const FrameCase &c, std::ostream *os) { *os << c.name; }

class FrameSequence : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSequence, ReadsFramesThatStartShiftApart)
{
    const FrameCase &c = GetParam();
    std::vector<double> samples(c.samples);
    // Each sample equals its position counted from 1, so a wrong frame shows directly where
    // reading went astray.
    for (int i = 0; i < c.samples; i++) samples[i] = i + 1;
    FILE *stream = fmemopen(samples.data(), samples.size() * sizeof(double), "rb");
    ErrorCapture capture;
    DVector *x = xdvalloc(c.x_length);
    // The steps share one stream and one vector on purpose: each next frame builds on the overlap
    // left by the step before.
    for (const FrameStep &step : c.steps) {
        int result = step.next ? dvfreaddnextframe(x, step.shift, step.length, 0, stream)
                               : dvfreaddframe(x, step.shift, step.length, 0, stream);
        EXPECT_EQ(result, step.result) << "shift " << step.shift;
        EXPECT_EQ(values(x), step.expected) << "shift " << step.shift;
    }
    std::string messages = capture.take();
    if (c.message != nullptr)
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    else
        EXPECT_EQ(messages, "");
    // Drops what is kept for this stream while the pointer is still valid. The C library may give
    // a later stream the same address, which must not inherit an old overlap.
    dvfreleaseframe(stream);
    fclose(stream);
    xdvfree(x);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameSequence, ::testing::ValuesIn(kFrameCases), [](const auto &info) {
    // Test names may hold only letters, digits and underscores, so blanks in the case names are
    // replaced.
    std::string name = info.param.name;
    for (char &ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Reads from two streams in turn. With a single shared overlap, the second frame of sa would begin
// with 20 and 30 instead of 2 and 3.
TEST(FrameStreams, EachStreamKeepsItsOwnOverlap)
{
    std::vector<double> a = {1, 2, 3, 4, 5, 6}, b = {10, 20, 30, 40, 50, 60};
    FILE *sa = fmemopen(a.data(), a.size() * sizeof(double), "rb");
    FILE *sb = fmemopen(b.data(), b.size() * sizeof(double), "rb");
    DVector *x = xdvalloc(3);
    dvfreaddframe(x, 0, 3, 0, sa);
    dvfreaddframe(x, 0, 3, 0, sb);
    EXPECT_EQ(dvfreaddnextframe(x, 1, 3, 0, sa), 1);
    EXPECT_EQ(values(x), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(dvfreaddnextframe(x, 1, 3, 0, sb), 1);
    EXPECT_EQ(values(x), (std::vector<double>{20, 30, 40}));
    for (FILE *s : {sa, sb}) {
        dvfreleaseframe(s);
        fclose(s);
    }
    xdvfree(x);
}

TEST(FrameStreams, SixteenBitSamplesAndSwappedDoubles)
{
    const int16_t shorts[] = {256, -2, 7};
    FILE *s = fmemopen(const_cast<int16_t *>(shorts), sizeof(shorts), "rb");
    DVector *x = xdvalloc(4);
    // Shift -1 puts one zero in front, then three swapped samples follow: 256 is 0x0100 and
    // becomes 1, -2 is 0xFFFE and becomes 0xFEFF = -257, and 7 becomes 0x0700 = 1792.
    EXPECT_EQ(dvfreadsframe(x, -1, 4, 1, s), 3);
    EXPECT_EQ(values(x), (std::vector<double>{0, 1, -257, 1792}));
    dvfreleaseframe(s);
    fclose(s);
    std::string bytes = fixture("file_d_swap.bin");
    s = fmemopen(bytes.data(), bytes.size(), "rb");
    // Shift 1 skips the leading 1.0, and length 0 fills the whole vector, hence 4 samples.
    EXPECT_EQ(dvfreadframe(x, 1, 0, 1, 1, s), 4);
    EXPECT_EQ(values(x), (std::vector<double>{-2.5, 0.1, 1.5, -1.5}));
    dvfreleaseframe(s);
    fclose(s);
    xdvfree(x);
}

TEST(FrameStreams, AReadErrorIsAFailure)
{
    // A stream opened just for writing makes a read fail with an error rather than reach the end.
    // That must give -1, since 0 already stands for the end of the stream, and x is cleared all
    // the same.
    FILE *unreadable = fopen("/dev/null", "wb");
    ASSERT_NE(unreadable, nullptr);
    DVector *x = vec({5, 5});
    EXPECT_EQ(dvfreaddframe(x, 0, 2, 0, unreadable), -1);
    EXPECT_EQ(values(x), (std::vector<double>{0, 0}));
    dvfreleaseframe(unreadable);
    fclose(unreadable);
    ErrorCapture capture;
    // On Linux a directory can be opened for reading but not read, so this reaches the failure
    // after a successful open.
    EXPECT_EQ(dvreadtxt("/", x), 0);
    xdvfree(x);
}

TEST(FrameStreams, WritingAFrameShiftsItDown)
{
    DVector *x = vec({1, 2, 3.5, 4});
    std::string bytes = written([&](FILE *s) { EXPECT_EQ(dvfwritedframe(x, 2, 0, 0, s), 4); });
    EXPECT_EQ(bytes.size(), 32u);
    EXPECT_EQ(values(x), (std::vector<double>{3.5, 4, 0, 0}));
    bytes = written([&](FILE *s) { EXPECT_EQ(dvfwritesframe(x, 1, 2, 0, s), 2); });
    int16_t shorts[2];
    ASSERT_EQ(bytes.size(), sizeof(shorts));
    memcpy(shorts, bytes.data(), sizeof(shorts));
    EXPECT_EQ(shorts[0], 4);
    EXPECT_EQ(shorts[1], 4);
    EXPECT_EQ(values(x), (std::vector<double>{4, 0, 0, 0}));
    EXPECT_EQ(dvfwriteframe(nullptr, 1, 1, 0, 1, stdout), 0);
    xdvfree(x);
}

// ---- audio files through a recording host ----

struct Recorder {
    AxWaveInfo info{};
    std::string mode, plugin_name;
    std::vector<int> blocks;
    std::vector<std::pair<int, int64_t>> progress;
    int opened = 0, closed = 0, fail_opens = 0;
    std::function<int(int)> write_result = [](int count) { return count; };
};
// The host's open function receives no user data, so the current recorder has to be reachable
// through a global. It is set just while a WaveFiles test runs.
Recorder *recorder = nullptr;

AxPlugin *fakeOpen(const char *plugin_name, const char *path, const char *mode, AxWaveInfo *info)
{
    if (recorder->fail_opens > 0) {
        recorder->fail_opens--;
        return nullptr;
    }
    // Copied at once, so a test can examine the requested format after the call has ended.
    recorder->info = *info;
    recorder->mode = mode;
    recorder->plugin_name = plugin_name != nullptr ? plugin_name : "";
    recorder->opened++;
    // Merely a non-null handle. The other fake functions ignore it, so it is never used as a real
    // plug-in.
    return reinterpret_cast<AxPlugin *>(recorder);
}

int fakeWrite(AxPlugin *, double *, int count, double)
{
    recorder->blocks.push_back(count);
    // Far above the four blocks that the longest test needs; the error makes a writer that makes
    // no progress stop, so the test fails instead of hanging.
    if (recorder->blocks.size() > 100) return -1; // a loop that never ends
    return recorder->write_result(count);
}

int fakeClose(AxPlugin *)
{
    recorder->closed++;
    return 1;
}

// Logs each report and returns 1 to go on. With the plug-in name "cancel" it returns 0 once 16384
// samples are written, which asks the writer to stop between blocks.
int recordProgress(DVector *, int code, int64_t count, void *data)
{
    auto *r = static_cast<Recorder *>(data);
    r->progress.emplace_back(code, count);
    return code == 16 && count >= 16384 && r->plugin_name == "cancel" ? 0 : 1;
}

// Installs the recording host around each test. gtest builds a new fixture object for every test,
// so the counters start at zero.
class WaveFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = &rec_;
        _dvSetWaveFileHost(&host_);
    }
    void TearDown() override
    {
        // Removes the fake host before its recorder goes away; tests without this fixture then
        // reach the real audio library.
        _dvSetWaveFileHost(nullptr);
        recorder = nullptr;
    }
    Recorder rec_;
    AxDVWaveFileHost host_ = {fakeOpen, fakeWrite, fakeClose};
};

// 20001 samples go out as 8192 + 8192 + 3617. Progress comes once with code 8 before the first
// block, with code 16 and the running total after each block, and with code 32 at the end. The
// length in the header counts samples per channel, 20001 / 2 = 10000.
TEST_F(WaveFiles, WritesInBlocksAndReportsProgress)
{
    DVector *x = xdvinit(0, 0, 20001);
    EXPECT_EQ(dvwritewavefilecb(x, "out.wav", nullptr, 16, 2, 44100, 1.0, recordProgress, &rec_), 20001);
    EXPECT_EQ(rec_.blocks, (std::vector<int>{8192, 8192, 3617}));
    using P = std::pair<int, int64_t>;
    EXPECT_EQ(rec_.progress, (std::vector<P>{{8, 0}, {16, 8192}, {16, 16384}, {16, 20001}, {32, 20001}}));
    EXPECT_EQ(rec_.mode, "w");
    EXPECT_EQ(rec_.info.samp_bit, 16);
    EXPECT_EQ(rec_.info.num_channel, 2);
    EXPECT_EQ(rec_.info.samp_rate, 44100);
    EXPECT_EQ(rec_.info.length, 10000);
    EXPECT_EQ(rec_.closed, 1);
    xdvfree(x);
}

TEST_F(WaveFiles, ABlockThatWritesNothingEndsTheWriting)
{
    DVector *x = xdvinit(0, 0, 20000);
    // fakeWrite logs the block before asking for the result, so a size of 1 means the first block.
    // That one is accepted and the second writes nothing.
    rec_.write_result = [](int count) { return count == 8192 && recorder->blocks.size() == 1 ? count : 0; };
    EXPECT_EQ(dvwritewavefile(x, "out.wav", "raw", 16, 1, 8000, 1.0), 8192);
    EXPECT_EQ(rec_.blocks.size(), 2u);
    EXPECT_EQ(rec_.plugin_name, "raw");
    EXPECT_EQ(rec_.info.length, 20000);
    rec_.blocks.clear();
    rec_.write_result = [](int) { return -1; };
    // An error in the first block gives 0, the count written so far, and not the negative value;
    // the file is still closed.
    EXPECT_EQ(dvwritewavefile(x, "out.wav", nullptr, 16, 1, 8000, 1.0), 0);
    EXPECT_EQ(rec_.blocks.size(), 1u);
    EXPECT_EQ(rec_.closed, 2);
    xdvfree(x);
}

// At most 5000 samples are taken at a time, so the writer must advance by the count returned. With
// 20000, 15000, 10000 and 5000 samples left it asks for 8192 three times and then for 5000.
TEST_F(WaveFiles, ABlockWrittenInPartGoesOnWhereItEnded)
{
    DVector *x = xdvinit(0, 0, 20000);
    rec_.write_result = [](int count) { return std::min(count, 5000); };
    EXPECT_EQ(dvwritewavefilecb(x, "out.wav", nullptr, 16, 1, 8000, 1.0, recordProgress, &rec_), 20000);
    EXPECT_EQ(rec_.blocks, (std::vector<int>{8192, 8192, 8192, 5000}));
    using P = std::pair<int, int64_t>;
    EXPECT_EQ(rec_.progress,
              (std::vector<P>{{8, 0}, {16, 5000}, {16, 10000}, {16, 15000}, {16, 20000}, {32, 20000}}));
    EXPECT_EQ(rec_.closed, 1);
    xdvfree(x);
}

TEST_F(WaveFiles, CancelsAndFailuresCloseWhatWasOpened)
{
    DVector *x = xdvinit(0, 0, 20000);
    auto refuse = [](DVector *, int, int64_t, void *) { return 0; };
    // The refusal comes at the opening report, before any block is written, yet the file was
    // already open and has to be closed.
    EXPECT_EQ(dvwritewavefilecb(x, "out.wav", nullptr, 16, 1, 8000, 1.0, refuse, nullptr), 0);
    EXPECT_TRUE(rec_.blocks.empty());
    EXPECT_EQ(rec_.closed, 1);
    // Cancelling returns the samples written so far and leaves out the closing report, so the last
    // entry still has code 16.
    EXPECT_EQ(dvwritewavefilecb(x, "out.wav", "cancel", 16, 1, 8000, 1.0, recordProgress, &rec_), 16384);
    EXPECT_EQ(rec_.progress.back(), (std::pair<int, int64_t>{16, 16384}));
    EXPECT_EQ(rec_.closed, 2);
    rec_.fail_opens = 1;
    // A failed open gives -1, distinct from 0 samples written, and the close count must not move
    // because nothing was opened.
    EXPECT_EQ(dvwritewavefile(x, "out.wav", nullptr, 16, 1, 8000, 1.0), -1);
    EXPECT_EQ(rec_.closed, 2);
    xdvfree(x);
}

// One refused open makes the first attempt fail, so success shows a second attempt under the given
// name. With an empty name a second attempt would have succeeded, so the 0 shows that none is
// made.
TEST_F(WaveFiles, TestingAFileTriesTheNamedPlugInSecond)
{
    rec_.fail_opens = 1;
    EXPECT_EQ(dviswavefile("in.wav", "input_raw"), 1);
    EXPECT_EQ(rec_.plugin_name, "input_raw");
    EXPECT_EQ(rec_.mode, "r");
    EXPECT_EQ(rec_.closed, 1);
    rec_.fail_opens = 1;
    EXPECT_EQ(dviswavefile("in.wav", ""), 0);
    rec_.fail_opens = 2;
    EXPECT_EQ(dviswavefile("in.wav", "input_raw"), 0);
}

// Uses no fake host: the file is written and recognized through the vector functions, then opened
// directly with the audio library to compare format, length and samples.
TEST(WaveFilesThroughPlugins, AWrittenWaveFileReadsBackThroughTheAudioLibrary)
{
    char folder[] = "/tmp/ax_vector_wave_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/out.wav";
    DVector *x = xdvinit(0, 0, 4);
    const double values[] = {0.0, 0.5, -0.5, 0.25};
    for (int i = 0; i < 4; i++) x->data[i] = values[i];

    EXPECT_EQ(dvwritewavefile(x, path.c_str(), nullptr, 16, 1, 8000, 1.0), 4);
    EXPECT_EQ(dviswavefile(path.c_str(), nullptr), 1);

    AxWaveInfo info;
    axInitWaveInfo(&info);
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(nullptr, path.c_str(), "r", AX_DEVICE_TYPE_FILE, &info, nullptr,
                                        nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr) << error;
    EXPECT_STREQ(info.file_type, "wav");
    EXPECT_EQ(info.length, 4);
    double back[4] = {};
    EXPECT_EQ(axReadPluginDouble(plugin, back, 4), 4);
    // A 16-bit file stores steps of 1/32768, so one step is the tolerance allowed.
    for (int i = 0; i < 4; i++) EXPECT_NEAR(back[i], values[i], 1.0 / 32768) << i;
    axCloseFilePlugin(plugin);
    xdvfree(x);
    // The file goes first, since rmdir removes only an empty folder.
    remove(path.c_str());
    rmdir(folder);
}

// With no fake host installed, a missing folder makes writing return -1 and the file test return
// 0. The capture keeps messages from the library out of the test output.
TEST(WaveFilesWithoutAHost, AFileThatCannotBeOpenedFails)
{
    DVector *x = xdvinit(0, 0, 4);
    ErrorCapture capture;
    EXPECT_EQ(dvwritewavefile(x, "/nonexistent-folder/out.wav", nullptr, 16, 1, 8000, 1.0), -1);
    EXPECT_EQ(dviswavefile("/nonexistent-folder/in.wav", nullptr), 0);
    xdvfree(x);
}

} // namespace
