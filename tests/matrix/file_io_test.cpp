// Matrix and vector file readers and the matrix writers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "audio/wave_info.h"
#include "matrix/file_io.h"
#include "matrix_helpers.h"

using namespace mtest;

namespace {

// These tests write files into a temporary directory, read them back through the matrix and vector
// readers, and compare values or raw bytes. The fixture makes a new directory before each test and
// removes it afterwards, so file names can repeat between tests. Malformed files must be refused
// with null and, where the test checks it, an exact message on stderr. The audio tests replace the
// wave reading host with a fake whose counters are static, so each run has to set them again
// before it starts.
class MatrixFiles : public testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/matrix_files_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string path(const char *name) const { return dir + "/" + name; }
    std::string write(const char *name, const std::string &bytes) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    std::string read(const char *name) const
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    template <class T> std::string bytes(std::initializer_list<T> values) const
    {
        std::string s;
        // Values are appended in the byte order of the machine, which is also what the writers
        // produce without swapping.
        for (T v : values) s.append(reinterpret_cast<const char *>(&v), sizeof v);
        return s;
    }
};

} // namespace

TEST_F(MatrixFiles, BinaryMatricesRoundTripInEveryEncoding)
{
    DM A(make(2, 3, {1, 2, 3, 4, 5, -6.5}));
    // Writing and reading with the same swap flag must cancel out. The values are exact as floats
    // too, so the float trip is also compared without a tolerance.
    for (int swap : {0, 1}) {
        ASSERT_EQ(dmwritedfile(path("d").c_str(), A.get(), swap), 1);
        DM back(xdmreaddfile(path("d").c_str(), 3, swap));
        EXPECT_EQ(relDiff(back.get(), A.get()), 0.0);
        ASSERT_EQ(dmwriteffile(path("f").c_str(), A.get(), swap), 1);
        DM f(xdmreadffile(path("f").c_str(), 3, swap));
        EXPECT_EQ(relDiff(f.get(), A.get()), 0.0);
    }
    // Six doubles of 8 bytes and nothing else: the file has no header, which is why the readers
    // need the column count.
    EXPECT_EQ(read("d").size(), 48u);
    DM r(make(1, 2, {2.5, -2.5}));
    ASSERT_EQ(dmwritesfile(path("s").c_str(), r.get(), 0), 1);
    // Halves round upwards, so 2.5 becomes 3 but -2.5 becomes -2.
    EXPECT_EQ(read("s"), bytes<int16_t>({3, -2}));
    // Beyond the 16-bit range a value is clipped, never wrapped to the other sign.
    DM over(make(1, 2, {40000, -40000}));
    ASSERT_EQ(dmwritesfile(path("over").c_str(), over.get(), 0), 1);
    EXPECT_EQ(read("over"), bytes<int16_t>({32767, -32768}));
    ASSERT_EQ(dmwritelfile(path("l").c_str(), r.get(), 1), 1);
    DM l(xdmreadlfile(path("l").c_str(), 2, 1));
    EXPECT_EQ(relDiff(l.get(), DM(make(1, 2, {3, -2})).get()), 0.0);
    SMatrix *s = xsmreadsfile(path("s").c_str(), 1, 0);
    EXPECT_EQ(s->row, 2);
    EXPECT_EQ(smwritesfile(path("s2").c_str(), s, 0), 1);
    EXPECT_EQ(read("s2"), read("s"));
    xsmfree(s);
}

// A double is stored as it is, with its bytes reversed or not: a NaN keeps
// its payload and its quiet bit in either byte order, as the bare element
// stream it is.
TEST_F(MatrixFiles, DoublesAreWrittenBitForBitInEitherByteOrder)
{
    // The first pattern has its quiet bit clear and a nonzero payload, which makes it a signaling
    // NaN.
    const uint64_t kSignalingNan = 0x7ff7ffff00000000u, kPayloadNan = 0xfff0000000000123u;
    DM A(make(1, 3, {0, 0, -1.5}));
    // The bits are copied with memcpy because passing a signaling NaN around as a double can quiet
    // it on some processors.
    memcpy(&A->data[0][0], &kSignalingNan, 8);
    memcpy(&A->data[0][1], &kPayloadNan, 8);
    DMatrices *list = xdmsalloc(1);
    // The list takes over the matrix here, so only the list is freed at the end.
    list->matrix[0] = A.release();
    for (int swap : {0, 1}) {
        std::string expected;
        for (int j = 0; j < 3; j++) {
            std::string element(reinterpret_cast<const char *>(&list->matrix[0]->data[0][j]), 8);
            if (swap) std::reverse(element.begin(), element.end());
            expected += element;
        }
        ASSERT_EQ(dmwritedfile(path("m").c_str(), list->matrix[0], swap), 1);
        EXPECT_EQ(read("m"), expected) << "swap " << swap;
        ASSERT_EQ(dmswritedfile(path("l").c_str(), list, swap), 1);
        EXPECT_EQ(read("l"), expected) << "swap " << swap;
        DM back(xdmreaddfile(path("m").c_str(), 3, swap));
        ASSERT_NE(back, nullptr);
        // Compared as bytes because a NaN never equals itself. The 24 bytes are the three doubles.
        EXPECT_EQ(memcmp(back->data[0], list->matrix[0]->data[0], 24), 0) << "swap " << swap;
    }
    xdmsfree(list);
}

TEST_F(MatrixFiles, ListsOfMatricesAndVectors)
{
    DMatrices *list = xdmsalloc(2);
    list->matrix[0] = make(2, 3, {1, 2, 3, 4, 5, 6});
    list->matrix[1] = make(3, 2, {7, 8, 9, 10, 11, 12});
    ASSERT_EQ(dmswritedfile(path("l").c_str(), list, 0), 1);
    // Two matrices of 6 doubles each take 2 * 6 * 8 = 96 bytes. Their shapes differ, but their
    // element counts agree.
    EXPECT_EQ(read("l").size(), 96u);
    xdmfree(list->matrix[1]);
    list->matrix[1] = make(2, 2, {1, 2, 3, 4});
    // Now the matrices hold 6 and 4 elements, and the file could not be split evenly again, so the
    // list is refused before anything is created.
    EXPECT_EQ(dmswritedfile(path("bad").c_str(), list, 0), 0);
    EXPECT_NE(access(path("bad").c_str(), F_OK), 0); // no file made
    xdmsfree(list);
    // The row count follows from the file: 12 doubles over 2 matrices of 3 columns give 2 rows
    // each. The second matrix was written as 3 x 2 and comes back as 2 x 3.
    DMatrices *back = xdmsreaddfile(path("l").c_str(), 2, 3, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->matrix[1]->data[1][2], 12.0);
    xdmsfree(back);
    testing::internal::CaptureStderr();
    // Twelve doubles divide neither into 5 matrices of 3 columns nor into rows of 5.
    EXPECT_EQ(xdmsreaddfile(path("l").c_str(), 5, 3, 0), nullptr);
    EXPECT_EQ(xdmreaddfile(path("l").c_str(), 5, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Wrong data format: " + path("l") + "\nWrong data format: " + path("l") + "\n");
    write("f", bytes<float>({1, 2, 3, 4, 5, 6, 7, 8}));
    FMatrices *fl = xfmsreadffile(path("f").c_str(), 2, 2, 0);
    ASSERT_NE(fl, nullptr);
    EXPECT_EQ(fl->matrix[1]->data[1][1], 8.0f);
    xfmsfree(fl);
    // The same 12 doubles as 4 vectors of 3, so the last element of the last vector is 12.
    DVectors *vl = xdvsreaddfile(path("l").c_str(), 4, 0);
    ASSERT_EQ(vl->num_vector, 4);
    EXPECT_EQ(vl->vector[3]->data[2], 12.0);
    xdvsfree(vl);
}

TEST_F(MatrixFiles, VectorsWithOffsetsAndMalformedFiles)
{
    write("v", bytes<double>({1, 2, 3}));
    // The offset counts bytes, so 8 skips one double.
    DV tail(xdvreaddfile(path("v").c_str(), 8, 0));
    ASSERT_EQ(tail->length, 2);
    EXPECT_EQ(tail->data[0], 2.0);
    // An offset equal to the file size leaves nothing to read, which gives null and not an empty
    // vector.
    EXPECT_EQ(xdvreaddfile(path("v").c_str(), 24, 0), nullptr);
    // A table of malformed inputs: each is refused without a crash, a huge
    // allocation or a read past the end.
    write("odd", std::string(13, '\1'));
    write("empty", "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(xdmreaddfile(path("empty").c_str(), 1, 0), nullptr);
    EXPECT_EQ(xdmreaddfile(path("missing").c_str(), 1, 0), nullptr);
    EXPECT_EQ(xdmreaddfile(path("v").c_str(), 0, 0), nullptr);
    EXPECT_EQ(xdmreaddfile(path("v").c_str(), -3, 0), nullptr);
    EXPECT_EQ(xdmsreaddfile(path("v").c_str(), 0, 1, 0), nullptr);
    // Three doubles cannot be shared evenly between two vectors.
    EXPECT_EQ(xdvsreaddfile(path("v").c_str(), 2, 0), nullptr);
    EXPECT_EQ(xsvreadsfile(path("empty").c_str(), 0, 0), nullptr);
    EXPECT_EQ(xdvreadtxt(path("missing").c_str()), nullptr);
    testing::internal::GetCapturedStderr();
    // 13 / 8 leaves one whole double; the 5 bytes over are dropped, not treated as an error.
    DMatrix *one = xdmreaddfile(path("odd").c_str(), 1, 0); // 13 bytes hold one double
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->row, 1);
    xdmfree(one);
    // A file too large for any vector is refused before allocating.
    std::string big = path("big");
    FILE *f = fopen(big.c_str(), "wb");
    // Extending an empty file this way normally leaves a hole, so 4 GiB of length costs almost no
    // disk space. As 16-bit samples it would be 2^31 elements, one more than an int can count.
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(1) << 32), 0);
    fclose(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(xdvreaddfile(big.c_str(), 0, 0), nullptr);
    EXPECT_EQ(xdmreadsfile(big.c_str(), 2, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Wrong data format: " + big + "\nWrong data format: " + big + "\n");
    // A file that fits a block but asks for more matrices than a list's
    // pointer array can hold: 300 million one-element short matrices.
    std::string many = path("many");
    f = fopen(many.c_str(), "wb");
    // The data is only 600 million bytes, but 300 million pointers of 8 bytes need 2.4 billion,
    // more than a signed 32-bit size can express.
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(2) * 300000000), 0);
    fclose(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(xsmsreadsfile(many.c_str(), 300000000, 1, 0), nullptr);
    EXPECT_EQ(xdmsreadsfile(many.c_str(), 300000000, 1, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Wrong data format: " + many + "\nWrong data format: " + many + "\n");
}

TEST_F(MatrixFiles, TextColumnsAndLines)
{
    write("c", "1 2\n3\n5 6\n");
    DV c1(xdvreadcol(path("c").c_str(), 1));
    ASSERT_EQ(c1->length, 3);
    EXPECT_EQ(c1->data[0], 2.0);
    EXPECT_EQ(c1->data[1], 0.0);
    EXPECT_EQ(c1->data[2], 0.0);
    write("c0", "1 # note\n\nx\n4\n");
    // The blank line is skipped, while "x" still counts as a line and gives 0. Text after "#" is
    // ignored.
    DV c0(xdvreadcol(path("c0").c_str(), 0));
    ASSERT_EQ(c0->length, 3);
    EXPECT_EQ(c0->data[0], 1.0);
    EXPECT_EQ(c0->data[1], 0.0);
    EXPECT_EQ(c0->data[2], 4.0);
    write("t", "1\nx\n2 # two\n\n3\n");
    // Unlike the column reader, this one drops a line that is not a number, so "x" leaves no 0
    // behind.
    DV t(xdvreadtxt(path("t").c_str()));
    ASSERT_EQ(t->length, 3);
    EXPECT_EQ(t->data[2], 3.0);
    write("s", "abc\n70000\n-70000\n");
    // 70000 - 65536 = 4464, so a value beyond 16 bits wraps here, whereas the binary writer clips.
    SVector *s = xsvreadcol(path("s").c_str(), 0);
    ASSERT_EQ(s->length, 3);
    EXPECT_EQ(s->data[0], 0);
    EXPECT_EQ(s->data[1], 4464); // the low 16 bits of the integer read
    EXPECT_EQ(s->data[2], -4464);
    xsvfree(s);
    // The same file through the line reader: "abc" is dropped, leaving two values.
    SVector *lines = xsvreadtxt(path("s").c_str());
    ASSERT_EQ(lines->length, 2);
    EXPECT_EQ(lines->data[0], 4464);
    EXPECT_EQ(lines->data[1], -4464);
    xsvfree(lines);
    LVector *l = xlvreadtxt(path("t").c_str());
    EXPECT_EQ(l->data[1], 2);
    xlvfree(l);
}

TEST_F(MatrixFiles, TextWriterAndPrinting)
{
    DM A(make(2, 3, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(dmwritetxt(path("t").c_str(), A.get(), 2, 0), 1);
    EXPECT_EQ(read("t"), "1.00,2.00,3.00\n4.00,5.00,6.00\n");
    // The last argument writes the transpose, one line for each column of A. The file is replaced,
    // not appended to.
    ASSERT_EQ(dmwritetxt(path("t").c_str(), A.get(), 2, 1), 1);
    EXPECT_EQ(read("t"), "1.00,4.00\n2.00,5.00\n3.00,6.00\n");
    char *text = nullptr;
    size_t size = 0;
    FILE *mem = open_memstream(&text, &size);
    dmfprint(DM(make(1, 2, {1, 3}, {-2, 0})).get(), mem);
    // The buffer and size are only sure to be current after a flush or close, and the buffer then
    // belongs to the caller, hence the free below.
    fclose(mem);
    EXPECT_EQ(std::string(text),
              "1.000000000000000 - 2.000000000000000i  3.000000000000000 + 0.000000000000000i  \n\n");
    free(text);
    // A path whose directory does not exist makes the writer return 0.
    EXPECT_EQ(dmwritedfile((dir + "/no/such/dir/x").c_str(), A.get(), 0), 0);
}

TEST_F(MatrixFiles, ChannelsOfInterleavedVectors)
{
    DV x(vec({1, 2, 3, 4, 5}));
    // Channel 1 of 2 takes elements 1 and 3, which are 2 and 4. The fifth value starts a frame
    // that has no second channel, so the length is 2.
    DV c1(xdvchannel(x.get(), 1, 2));
    ASSERT_EQ(c1->length, 2);
    EXPECT_EQ(c1->data[1], 4.0);
    // A channel number out of range falls back to channel 0, giving 1, 3, 5. Taking 7 modulo 2
    // would select channel 1 and give 4 here.
    DV c7(xdvchannel(x.get(), 7, 2));
    EXPECT_EQ(c7->data[1], 3.0);
    EXPECT_EQ(xdvchannel(x.get(), 0, 0), nullptr);
}

namespace {

// A fake audio file: `total` samples of value 0.5, header length `length`.
struct FakeWave {
    static int64_t length;
    static int total, served, closes;
    static AxPlugin *open(const char *name, const char *, AxWaveInfo *info)
    {
        // Only a null first argument opens. The runs below therefore rely on the file name not
        // arriving in this position.
        if (name != nullptr) return nullptr;
        info->length = length;
        info->num_channel = 2;
        info->samp_rate = 44100;
        // The handle only has to be non-null; the fake's read and close ignore it.
        return reinterpret_cast<AxPlugin *>(&served);
    }
    static int read(AxPlugin *, double *data, int count, double weight)
    {
        // The last block comes out short and later calls return 0, which marks the end of the
        // data.
        int n = std::min(count, total - served);
        for (int i = 0; i < n; i++) data[i] = 0.5 * weight;
        served += n;
        return n;
    }
    static int close(AxPlugin *)
    {
        closes++;
        return 1;
    }
};
int64_t FakeWave::length = 0;
int FakeWave::total = 0, FakeWave::served = 0, FakeWave::closes = 0;
const AxDVReadWaveHost kFakeHost = {FakeWave::open, FakeWave::read, FakeWave::close};

std::vector<int> states;
int record(DVector *, int state, int, void *)
{
    states.push_back(state);
    return 1;
}
// Returning 0 asks the reader to stop, where the other callbacks return 1 to go on.
int stopAtStart(DVector *, int, int, void *) { return 0; }
int first_block = 0;
int noteFirstBlock(DVector *x, int state, int, void *)
{
    // State 1 comes before any samples are reported, so the vector length seen here is the size of
    // the first allocation.
    if (state == 1) first_block = x->length;
    return 1;
}

} // namespace

TEST_F(MatrixFiles, AudioFilesGrowAndHeadersAreNotTrusted)
{
    // The host is shared by the whole process, so the test puts the null one back at the end.
    _dvSetReadWaveHost(&kFakeHost);
    // A header claiming 2^40 frames must not size the first allocation.
    FakeWave::length = static_cast<int64_t>(1) << 40, FakeWave::total = 20000, FakeWave::served = 0;
    // Both start with values unlike the fake header's 44100 and 2, so the checks below prove that
    // they were overwritten.
    double rate = 8000;
    int channels = 1;
    states.clear();
    DV x(xdvreadwavefilecb("x.wav", nullptr, &rate, nullptr, &channels, record, nullptr, 2.0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->length, 20000);
    // The last sample is 0.5 times the weight of 2.0, so the weight reaches the final block as
    // well.
    EXPECT_EQ(x->data[19999], 1.0);
    EXPECT_EQ(rate, 44100.0);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(states.front(), 1);
    EXPECT_EQ(states.back(), 4);
    // This count depends on how the reader splits 20000 samples into blocks, so a different block
    // size would change it.
    EXPECT_EQ(std::count(states.begin(), states.end(), 2), 3);
    // Clearing served lets the fake deliver from the start again; length and total carry over from
    // the run above.
    FakeWave::served = 0, FakeWave::closes = 0;
    DV stopped(xdvreadwavefilecb("x.wav", nullptr, nullptr, nullptr, nullptr, stopAtStart, nullptr, 1.0));
    ASSERT_NE(stopped, nullptr);
    // Stopping at the start gives an empty vector and not null, and the file is still closed
    // exactly once.
    EXPECT_EQ(stopped->length, 0);
    EXPECT_EQ(FakeWave::closes, 1);
    // A header that claims more samples than its file could hold (a sample
    // takes at least a byte) sizes the first block by the file: 2^20 frames
    // of 2 channels in a file of 1000 bytes.
    std::string small = write("small.wav", std::string(1000, '\0'));
    FakeWave::length = static_cast<int64_t>(1) << 20, FakeWave::total = 20000, FakeWave::served = 0;
    first_block = 0;
    DV grown(
        xdvreadwavefilecb(small.c_str(), nullptr, nullptr, nullptr, nullptr, noteFirstBlock, nullptr, 1.0));
    ASSERT_NE(grown, nullptr);
    // The header claims 2^21 samples, yet the first block stays small, and the vector then grows
    // to the 20000 samples actually delivered.
    EXPECT_LE(first_block, 8192);
    EXPECT_EQ(grown->length, 20000);
    // A negative length together with no samples gives null.
    FakeWave::total = 0, FakeWave::served = 0, FakeWave::length = -5;
    EXPECT_EQ(xdvreadwavefile("x.wav", nullptr, nullptr, nullptr, nullptr, 1.0), nullptr);
    _dvSetReadWaveHost(nullptr);
}
