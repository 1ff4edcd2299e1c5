// The enhanced-metafile recording DC: files read back record by record
// (header counts and sizes, bounds of a known drawing, objects, UTF-16
// text), written safely, converted by emf2svg-conv and compared in pixels
// with the same calls drawn on a surface.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "native/windows.h"
#include "tests/native/gdi_test_support.h"
#include "tests/support/emf_file.h"
#include "tests/support/png_picture.h"

namespace {

namespace fs = std::filesystem;

// These are the type numbers stored at the start of each record in the file, so they are fixed by
// the format and cannot be renumbered. kPolygon holds 32-bit points and kPolygon16 holds 16-bit
// ones.
enum : uint32_t {
    kHeader = 1,
    kPolygon = 3,
    kEof = 14,
    kSetPixel = 15,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrush = 39,
    kDeleteObject = 40,
    kRectangle = 43,
    kStretchDIBits = 81,
    kFont = 82,
    kTextW = 84,
    kPolygon16 = 86,
    kExtCreatePen = 95,
};

// Gives each test a folder to record into and removes it afterwards. The tests of one process use
// the same folder one after the other.
class MetafileTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = fs::path(::testing::TempDir()) / ("metafile_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Runs even after a test that ended early, so that a forced write failure cannot carry
        // over into the next one.
        axSetReplaceFileWriteFailure(-1, 0);
        std::error_code ignored;
        // A failed test keeps its files for a look at them. With the error_code overload a folder
        // that cannot be removed does not throw out of the teardown.
        if (!HasFailure()) fs::remove_all(dir, ignored);
    }
    std::string path(const char *name) const { return (dir / name).string(); }

    // The files in the folder, for checks that nothing was left behind.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        // The directory order is unspecified, so a comparison with more than one expected name
        // would need sorting first.
        for (const auto &entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// Closes the recording and releases the handle; false when closing failed.
bool finish(HDC dc)
{
    // Closing ends the DC and hands back a separate handle. Deleting that handle releases the
    // metafile but leaves the file on disk, which is why the tests can read it after this returns.
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    if (metafile == nullptr) return false;
    EXPECT_TRUE(DeleteEnhMetaFile(metafile));
    return true;
}

TEST_F(MetafileTest, HeaderCountsSizesAndBoundsDescribeTheDrawing)
{
    std::string file = path("shapes.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_ENHMETADC));
    Rectangle(dc, 10, 20, 50, 60); // thin pen: pixels 10..49, 20..59
    MoveToEx(dc, 5, 8, nullptr);
    // The line starts at (5, 8), left of and above the rectangle, and the pixel at (120, 70) lies
    // beyond both. The header's bounds therefore need all three calls, not just the last one.
    LineTo(dc, 100, 30);
    SetPixel(dc, 120, 70, RGB(255, 0, 0));
    ASSERT_TRUE(finish(dc));

    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    const test_emf::Record &header = emf.records.front();
    ASSERT_EQ(header.type, kHeader);
    // Offsets count from the start of the record, its type and size included. The signature is
    // little-endian, so the bytes in the file read as a space, E, M, F.
    EXPECT_EQ(header.u32(40), 0x464D4520u); // " EMF"
    EXPECT_EQ(header.u32(44), 0x10000u);
    // The total size and the record count are known only at the end of a recording, so they must
    // match what was really written, the header and the end record included.
    EXPECT_EQ(header.u32(48), emf.bytes.size());
    EXPECT_EQ(header.u32(52), emf.records.size());
    // 108 bytes is the header form that ends with the device size in micrometres, which is read at
    // offset 100 below.
    EXPECT_GE(header.bytes.size(), 108u);
    // Bounds: inclusive device pixels of everything drawn.
    EXPECT_EQ(header.i32(8), 5);
    // The top comes from the start of the line at y 8, since the rectangle begins only at 20.
    EXPECT_EQ(header.i32(12), 8);
    EXPECT_EQ(header.i32(16), 120);
    EXPECT_EQ(header.i32(20), 70);
    // The reference device is the screen: its pixels and millimetres.
    HDC screen = CreateCompatibleDC(nullptr); // answers as the screen
    // Asked of a live DC instead of written as numbers, because the values depend on the display
    // that the tests run with.
    int res_x = GetDeviceCaps(screen, HORZRES), res_y = GetDeviceCaps(screen, VERTRES);
    int mm_x = GetDeviceCaps(screen, HORZSIZE), mm_y = GetDeviceCaps(screen, VERTSIZE);
    DeleteDC(screen);
    EXPECT_EQ(header.i32(72), res_x);
    EXPECT_EQ(header.i32(76), res_y);
    EXPECT_EQ(header.i32(80), mm_x);
    EXPECT_EQ(header.i32(84), mm_y);
    // The same width in micrometres, 1000 to the millimetre.
    EXPECT_EQ(header.i32(100), mm_x * 1000);
    // The frame: the bounds in 0.01 mm of that device.
    EXPECT_NEAR(header.i32(24), 5 * 100.0 * mm_x / res_x, 1);
    // With 270 mm for 1080 rows, row 8 would lie at 8 * 100 * 270 / 1080 = 200, that is 2 mm down.
    // The tolerance of 1 allows for either way of rounding.
    EXPECT_NEAR(header.i32(28), 8 * 100.0 * mm_y / res_y, 1);
    EXPECT_NEAR(header.i32(32), 120 * 100.0 * mm_x / res_x, 1);
    EXPECT_NEAR(header.i32(36), 70 * 100.0 * mm_y / res_y, 1);
    const test_emf::Record &eof = emf.records.back();
    EXPECT_EQ(eof.bytes.size(), 20u);
    // The end record repeats its own size in its last four bytes, so that a reader can find its
    // start from the end of the file.
    EXPECT_EQ(eof.u32(16), 20u);

    auto rectangles = test_emf::ofType(emf, kRectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles[0]->i32(8), 10);
    // The record keeps the bottom edge as it was passed, 60 and exclusive, whereas the header's
    // bounds would count row 59 as the last one.
    EXPECT_EQ(rectangles[0]->i32(20), 60);
    auto pixels = test_emf::ofType(emf, kSetPixel);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0]->u32(16), RGB(255, 0, 0));
}

TEST_F(MetafileTest, AnEmptyDrawingHasEmptyBoundsAndOnlyHeaderAndEnd)
{
    std::string file = path("empty.emf");
    ASSERT_TRUE(finish(CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr)));
    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    // Selecting nothing and drawing nothing must add no records, so default objects or modes may
    // not be written on their own.
    ASSERT_EQ(emf.records.size(), 2u);
    // The bounds are inclusive, so 0..0 would already mean one pixel. Only a right edge below the
    // left one can say that nothing was drawn.
    EXPECT_EQ(emf.records[0].i32(16), -1); // right < left: nothing drawn
    EXPECT_EQ(emf.records[0].u16(56), 1);  // handle table: the metafile itself
}

TEST_F(MetafileTest, MappedDrawingIsRecordedInLogicalUnitsWithDeviceBounds)
{
    std::string file = path("mapped.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The mode has to come first, since the extents set below are ignored in the fixed mapping
    // modes.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    // Makes the horizontal scale 200 / 100 = 2 and the vertical one 300 / 100 = 3. They differ so
    // that a mix-up of the axes shows in the bounds.
    SetViewportExtEx(dc, 200, 300, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 10, 10, 21, 21); // filled without outline: 20..42 and 30..63 less two
    ASSERT_TRUE(finish(dc));
    // The brush stays alive until the recording is closed, because the DC still has it selected.
    DeleteObject(brush);

    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    const test_emf::Record &header = emf.records.front();
    EXPECT_EQ(header.i32(8), 20);
    EXPECT_EQ(header.i32(12), 30);
    // The right edge 21 maps to 42. It is exclusive, which leaves 41, and the null pen takes one
    // more off, so 40 is the last column filled. Downwards 21 maps to 63 and the last row is 61.
    EXPECT_EQ(header.i32(16), 40);
    EXPECT_EQ(header.i32(20), 61);
    auto rectangles = test_emf::ofType(emf, kRectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles[0]->i32(8), 10); // logical, for the player to map
    auto selects = test_emf::ofType(emf, kSelectObject);
    // One record for the brush and one for the null pen.
    ASSERT_EQ(selects.size(), 2u);
    // A stock object needs no create record: the high bit marks the number as a stock one instead
    // of an index into the file's handle table.
    EXPECT_EQ(selects[1]->u32(8), 0x80000000u | NULL_PEN);
    auto brushes = test_emf::ofType(emf, kCreateBrush);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(brushes[0]->u32(12), DWORD(BS_SOLID));
    EXPECT_EQ(brushes[0]->u32(16), RGB(0, 0, 255));
}

TEST_F(MetafileTest, ObjectsAreCreatedOnceSelectedByIndexAndDeleted)
{
    std::string file = path("objects.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    LOGBRUSH solid = {BS_SOLID, RGB(10, 20, 30), 0};
    HPEN dashed = ExtCreatePen(PS_GEOMETRIC | PS_DASH, 3, &solid, 0, nullptr);
    HPEN plain = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    // Keeps the DC's default pen, the stock black one. It has to be selected again before the
    // others are deleted, as a pen should not be deleted while a DC uses it.
    HGDIOBJ old = SelectObject(dc, dashed);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 10, 0);
    SelectObject(dc, plain);
    SelectObject(dc, dashed); // already in the file: selected again only
    SelectObject(dc, old);
    // Both pens are out of the DC by now, so their indexes in the file can be given out again
    // before the next pen is made.
    DeleteObject(dashed);
    DeleteObject(plain);
    HPEN late = CreatePen(PS_DOT, 1, RGB(9, 9, 9));
    SelectObject(dc, late); // takes a freed index again
    SelectObject(dc, old);
    DeleteObject(late);
    ASSERT_TRUE(finish(dc));

    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    auto ext = test_emf::ofType(emf, kExtCreatePen);
    ASSERT_EQ(ext.size(), 1u);
    // The style is at 28, the width at 32 and the brush colour at 40. The fields between 8 and 28
    // are the pen's index and the place of a pattern bitmap.
    EXPECT_EQ(ext[0]->u32(28), DWORD(PS_GEOMETRIC | PS_DASH));
    EXPECT_EQ(ext[0]->u32(32), 3u);
    EXPECT_EQ(ext[0]->u32(40), RGB(10, 20, 30));
    auto pens = test_emf::ofType(emf, kCreatePen);
    // The plain pen and the late one. The dashed pen has a record type of its own and is not among
    // them.
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[1]->u32(12), DWORD(PS_DOT));
    uint32_t dashed_index = ext[0]->u32(8);
    auto selects = test_emf::ofType(emf, kSelectObject);
    // One record for each call, in order: dashed, plain, dashed, old, late, old. Entry 2 is thus
    // the second use of the dashed pen and entry 3 the return to the default.
    ASSERT_EQ(selects.size(), 6u);
    EXPECT_EQ(selects[2]->u32(8), dashed_index);
    EXPECT_EQ(selects[3]->u32(8), 0x80000000u | BLACK_PEN);
    auto deletes = test_emf::ofType(emf, kDeleteObject);
    EXPECT_EQ(deletes.size(), 3u);
    // Dashed and plain held indexes 1 and 2 and both were freed, so the late pen must get one of
    // these and not 3.
    EXPECT_LE(pens[1]->u32(8), 2u);            // a freed index
    EXPECT_EQ(emf.records.front().u16(56), 3); // two at most at once, plus index 0
}

TEST_F(MetafileTest, TextIsRecordedAsUtf16WithAdvancesMeasuredAsOnScreen)
{
    std::string file = path("text.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    LOGFONTA font{};
    // A negative height asks for the height of the characters without the internal leading. It
    // must reach the record with its sign.
    font.lfHeight = -20;
    strcpy(font.lfFaceName, "Sans");
    HFONT handle = CreateFontIndirectA(&font);
    SelectObject(dc, handle);
    // The narrow string is UTF-8. The four escaped bytes are U+1F3B5, which becomes a surrogate
    // pair in the file.
    const char *text = "日本語 A\xF0\x9F\x8E\xB5"; // a character beyond 16 bits: two units
    TextOutA(dc, 30, 40, text, int(strlen(text)));
    SIZE on_metafile{};
    // Measured before finish, since the DC is gone after that.
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &on_metafile);
    ASSERT_TRUE(finish(dc));
    HDC screen = CreateCompatibleDC(nullptr); // answers as the screen
    SelectObject(screen, handle);
    SIZE on_screen{};
    GetTextExtentPoint32A(screen, text, int(strlen(text)), &on_screen);
    // Takes the font out of the screen DC so that it can be deleted below.
    SelectObject(screen, GetStockObject(SYSTEM_FONT));
    DeleteDC(screen);
    DeleteObject(handle);
    EXPECT_EQ(on_metafile.cx, on_screen.cx);
    EXPECT_EQ(on_metafile.cy, on_screen.cy);

    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    auto fonts = test_emf::ofType(emf, kFont);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->i32(12), -20);
    EXPECT_EQ(fonts[0]->u16(40), u'S');
    // The face name starts at 40 with two bytes for each letter, so S, a, n and s fill 40 to 47
    // and the terminator is at 48.
    EXPECT_EQ(fonts[0]->u16(48), 0); // "Sans" ends there
    auto texts = test_emf::ofType(emf, kTextW);
    ASSERT_EQ(texts.size(), 1u);
    const test_emf::Record &t = *texts[0];
    EXPECT_EQ(t.i32(36), 30);
    EXPECT_EQ(t.i32(40), 40);
    std::u16string expected = u"日本語 A\U0001F3B5";
    // Three kanji, a space, an A and two surrogates make 7 units. This is an ASSERT because the
    // loops below read that many entries from the record.
    ASSERT_EQ(t.u32(44), expected.size());
    // The record gives the places of the string and of the advances as offsets from its own start,
    // so they are read and not assumed.
    uint32_t string_at = t.u32(48);
    std::u16string got;
    for (size_t i = 0; i < expected.size(); i++) got.push_back(char16_t(t.u16(string_at + 2 * i)));
    EXPECT_EQ(got, expected);
    uint32_t dx_at = t.u32(72);
    int64_t sum = 0;
    // There is one 32-bit advance for each UTF-16 unit, so a surrogate pair has two. Their sum
    // must still be the width on screen, or a player would set the text wider or narrower.
    for (size_t i = 0; i < expected.size(); i++) sum += t.i32(dx_at + 4 * i);
    EXPECT_EQ(sum, on_screen.cx);
    // The text's box lies in the header's bounds and reaches past its origin.
    const test_emf::Record &header = emf.records.front();
    EXPECT_LE(header.i32(8), 30);
    EXPECT_LE(header.i32(12), 40);
    // Bounds are inclusive, hence the less one. The check allows more, because glyphs may reach
    // beyond their advance box.
    EXPECT_GE(header.i32(16), 30 + on_screen.cx - 1);
    EXPECT_GE(header.i32(20), 40 + on_screen.cy - 1);
}

TEST_F(MetafileTest, PolygonsUseTheShortFormOnlyWhenEveryPointFits)
{
    std::string file = path("polygons.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const POINT small[] = {{1, 2}, {30, 4}, {5, 60}};
    // 16-bit coordinates end at 32767 and -32768, so one x and one y are out of range here. The
    // points that would fit must go into the long form with them.
    const POINT large[] = {{1, 2}, {40000, 4}, {5, -40000}};
    Polygon(dc, small, 3);
    Polygon(dc, large, 3);
    ASSERT_TRUE(finish(dc));
    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    auto shorts = test_emf::ofType(emf, kPolygon16);
    auto longs = test_emf::ofType(emf, kPolygon);
    ASSERT_EQ(shorts.size(), 1u);
    ASSERT_EQ(longs.size(), 1u);
    // The fixed part is 28 bytes, up to and including the point count, and three points of two
    // 16-bit values add 12.
    EXPECT_EQ(shorts[0]->bytes.size(), 28u + 3 * 4);
    EXPECT_EQ(shorts[0]->i16(30), 2);
    // The first point takes bytes 28 to 31, so the second one's x is at 32.
    EXPECT_EQ(shorts[0]->i16(32), 30);
    EXPECT_EQ(longs[0]->i32(36), 40000);
    // Points take 8 bytes here: the third starts at 28 + 2 * 8 = 44 and its y is at 48. The value
    // also shows that the sign is kept.
    EXPECT_EQ(longs[0]->i32(48), -40000);
}

TEST_F(MetafileTest, ImagesAreRecordedAsStretchedDibsOfTheSourcePixels)
{
    TestCanvas source(4, 3, RGB(255, 255, 255));
    SetPixel(source.dc, 1, 1, RGB(200, 10, 20));
    SetPixel(source.dc, 3, 2, RGB(0, 128, 0));
    std::string file = path("image.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Copies columns 1 to 3 and rows 1 to 2 of the source and enlarges them to 8 by 6. Starting at
    // (1, 1) shows whether the source offset is respected.
    EXPECT_TRUE(StretchBlt(dc, 100, 50, 8, 6, source.dc, 1, 1, 3, 2, SRCCOPY));
    ASSERT_TRUE(finish(dc));
    test_emf::File emf = test_emf::read(file);
    ASSERT_EQ(emf.error, "");
    auto dibs = test_emf::ofType(emf, kStretchDIBits);
    ASSERT_EQ(dibs.size(), 1u);
    const test_emf::Record &d = *dibs[0];
    EXPECT_EQ(d.i32(24), 100);
    EXPECT_EQ(d.i32(28), 50);
    // The source size stays 3 by 2, while the enlarged size is stored apart at 72 and 76. The
    // player does the stretching.
    EXPECT_EQ(d.i32(40), 3);
    EXPECT_EQ(d.i32(44), 2);
    EXPECT_EQ(d.i32(72), 8);
    EXPECT_EQ(d.i32(76), 6);
    // Offsets of the bitmap header and of the pixel bytes, both from the start of the record.
    uint32_t bmi = d.u32(48), bits = d.u32(56);
    EXPECT_EQ(d.i32(bmi + 4), 3);
    EXPECT_EQ(d.i32(bmi + 8), 2); // bottom-up
    EXPECT_EQ(d.u16(bmi + 14), 24);
    // Bottom row first: source row 2 holds the green pixel at x 3 (column 2).
    EXPECT_EQ(d.bytes[bits + 6 + 1], 128);
    // Each pixel is blue, green, red. Column 2 begins at byte 6, so its green is byte 7, checked
    // above, and the red of column 0 is byte 2.
    EXPECT_EQ(d.bytes[bits + 0 + 2], 255); // white at (1, 2)
    // Top row: the red pixel at (1, 1), column 0; rows padded to 12 bytes.
    EXPECT_EQ(d.bytes[bits + 12 + 2], 200);
    // Three pixels take 9 bytes and are padded to 12, so the top row starts at 12 with 20, 10, 200
    // for the red pixel.
    EXPECT_EQ(d.bytes[bits + 12 + 0], 20);
    const test_emf::Record &header = emf.records.front();
    EXPECT_EQ(header.i32(8), 100);
    // The last column covered is 100 + 8 - 1 = 107, and the last row 50 + 6 - 1 = 55.
    EXPECT_EQ(header.i32(16), 107);
    EXPECT_EQ(header.i32(20), 55);
}

TEST_F(MetafileTest, TheRecordingDcAnswersForItsReferenceDevice)
{
    // Without a file name the recording stays in memory and is fetched as bytes below.
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    HDC screen = CreateCompatibleDC(nullptr); // answers as the screen
    for (int index : {HORZRES, VERTRES, HORZSIZE, VERTSIZE, LOGPIXELSX, LOGPIXELSY, TECHNOLOGY, BITSPIXEL})
        EXPECT_EQ(GetDeviceCaps(dc, index), GetDeviceCaps(screen, index)) << index;
    DeleteDC(screen);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    ASSERT_NE(metafile, nullptr);
    // A null buffer asks only for the size, so that the vector can be made to fit before the
    // second call fills it.
    UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::vector<BYTE> bytes(size);
    EXPECT_EQ(GetEnhMetaFileBits(metafile, size, bytes.data()), size);
    EXPECT_EQ(test_emf::parse(bytes).error, "");
    EXPECT_TRUE(DeleteEnhMetaFile(metafile));
    // The handle is used up by the first call, and a second one must report failure instead of
    // releasing it twice.
    EXPECT_FALSE(DeleteEnhMetaFile(metafile));
    EXPECT_EQ(CloseEnhMetaFile(dc), nullptr); // the DC went with the recording
}

TEST_F(MetafileTest, AFailedWriteLeavesTheOldFileAndNoPartialOne)
{
    std::string file = path("kept.emf");
    {
        // The inner block closes the stream, so the old contents are on disk before the recording
        // starts.
        std::ofstream old(file);
        old << "previous contents";
    }
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    Rectangle(dc, 0, 0, 100, 100);
    // Armed only after the drawing, so the failure meets the write that closing does.
    axSetReplaceFileWriteFailure(50, ENOSPC);
    // Cleared first, so that the value checked afterwards can only come from the close.
    errno = 0;
    EXPECT_EQ(CloseEnhMetaFile(dc), nullptr);
    EXPECT_EQ(errno, ENOSPC);
    axSetReplaceFileWriteFailure(-1, 0);
    std::ifstream in(file);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "previous contents");
    // The old file is the single entry, so a partly written temporary file would show up here.
    EXPECT_EQ(entries(), std::vector<std::string>{"kept.emf"});

    // The last steps of the write fail.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        SCOPED_TRACE(step);
        HDC again = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
        ASSERT_NE(again, nullptr);
        Rectangle(again, 0, 0, 100, 100);
        // Each round lets one later step fail, so the old file must survive right up to the rename
        // that would replace it.
        axSetReplaceFileStepFailure(step, EIO);
        errno = 0;
        EXPECT_EQ(CloseEnhMetaFile(again), nullptr);
        EXPECT_EQ(errno, EIO);
        // Disarms this step, or it would fail again in the next round before the step under test.
        axSetReplaceFileStepFailure(step, 0);
        std::ifstream kept(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
                  "previous contents");
        EXPECT_EQ(entries(), std::vector<std::string>{"kept.emf"});
    }

    // A folder that does not exist: no recording at all.
    std::string missing = path("no/such/folder.emf");
    errno = 0;
    // The missing folder is reported when the recording is created, before a caller draws anything
    // that could not be saved.
    EXPECT_EQ(CreateEnhMetaFileA(nullptr, missing.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// The same calls on a surface and into a metafile, the metafile converted
// by emf2svg-conv and rendered by rsvg-convert: the ink must agree.
void drawScene(HDC dc)
{
    LOGBRUSH red = {BS_SOLID, RGB(200, 0, 0), 0};
    HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 5, &red, 0, nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 220));
    HGDIOBJ old_pen = SelectObject(dc, wide);
    HGDIOBJ old_brush = SelectObject(dc, blue);
    Rectangle(dc, 20, 20, 120, 80);
    Ellipse(dc, 150, 20, 250, 100);
    // From here on the outlines are thin and black, but the blue brush stays selected and fills
    // the star and the pie.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 10, 150, nullptr);
    LineTo(dc, 290, 110);
    // The star's lines cross, and its middle is wound around twice. WINDING fills it, where the
    // default mode would leave it empty, so a lost mode shows as missing ink.
    SetPolyFillMode(dc, WINDING);
    const POINT star[] = {{60, 190}, {90, 110}, {120, 190}, {40, 140}, {140, 140}};
    Polygon(dc, star, 5);
    // The box has its centre at (220, 155). The arc runs counterclockwise from the point to the
    // right of it to the one above it, which makes the upper right quarter.
    Pie(dc, 170, 120, 270, 190, 270, 155, 220, 120);
    // The old objects go back in before the pen and the brush are deleted.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(wide);
    DeleteObject(blue);
}

// Nearly the same colour, or an anti-aliased edge: lighter than the ink
// beside it in every channel.
bool alike(uint32_t p, uint32_t q)
{
    if (test_png::channelDistance(p, q) < 90) return true;
    // Blank paper in q must not count as a match, so a missing shape cannot pass as a very light
    // edge.
    if (test_png::channelDistance(q, 0xFFFFFF) <= 60) return false;
    // With q a blue 0x0000DC, an edge 0x8080EE passes, since no channel falls below q's. Black
    // fails, as its blue of 0 is less than 220 - 40. The test is one-sided: p may be lighter than
    // q but hardly darker.
    for (int shift : {0, 8, 16})
        if (int(p >> shift & 0xFF) < int(q >> shift & 0xFF) - 40) return false;
    return true;
}

// Pixels of `a` that are ink (clearly not white) and have a pixel alike
// within two pixels in `b`, over the area both pictures cover; *ink
// counts a's ink there.
int inkMatch(const test_png::Picture &a, const test_png::Picture &b, int *ink)
{
    // The rendered picture may differ by a pixel in size, so only the shared part is compared.
    int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    auto isInk = [](uint32_t p) { return test_png::channelDistance(p, 0xFFFFFF) > 60; };
    int matched = 0;
    *ink = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Each picture is indexed with its own width, not the shared one, or the rows would
            // shift against each other.
            uint32_t p = a.pixels[size_t(y * a.width + x)];
            if (!isInk(p)) continue;
            (*ink)++;
            bool found = false;
            // A window of 5 by 5 pixels allows for the two renderers placing edges differently.
            // The search ends at the first match, so one ink pixel counts at most once.
            for (int dy = -2; dy <= 2 && !found; dy++)
                for (int dx = -2; dx <= 2 && !found; dx++) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= width || yy >= height) continue;
                    found = alike(p, b.pixels[size_t(yy * b.width + xx)]);
                }
            if (found) matched++;
        }
    return matched;
}

TEST_F(MetafileTest, ConvertedFileShowsWhatTheSurfaceShows)
{
    if (!test_emf::haveTool("emf2svg-conv"))
        GTEST_SKIP() << "emf2svg-conv is not installed (package emf2svg)";
    constexpr int kWidth = 300, kHeight = 200;
    TestCanvas canvas(kWidth, kHeight);
    drawScene(canvas.dc);
    std::string file = path("scene.emf");
    HDC dc = CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // A white page the size of the canvas, so that the picture is placed
    // as the surface is: the converter places it by the header's bounds.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // With the null pen the fill stops one pixel short of the exclusive edge, so 301 by 201 covers
    // columns 0 to 299 and rows 0 to 199.
    Rectangle(dc, 0, 0, kWidth + 1, kHeight + 1);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    drawScene(dc);
    ASSERT_TRUE(finish(dc));
    ASSERT_EQ(test_emf::toSvg(file), "");
    // Asked only after the conversion, so that the conversion itself is still checked where no
    // renderer is installed.
    if (!test_emf::haveTool("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    std::string png = file + ".png";
    ASSERT_EQ(test_emf::svgToPng(file + ".svg", png), "");
    test_png::Picture rendered = test_png::readPng(png);
    EXPECT_GE(rendered.width, kWidth - 1); // the bounds' extent
    EXPECT_GE(rendered.height, kHeight - 1);
    test_png::Picture drawn{.width = kWidth, .height = kHeight, .pixels = {}};
    // A COLORREF has red in its low byte, while the picture has it in the high one: RGB(200, 0, 0)
    // is 0x0000C8 and becomes 0xC80000.
    for (COLORREF c : canvas.pixels())
        drawn.pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    // Not read again. It lies beside the rendered picture for comparison when a failed test keeps
    // its folder.
    test_emf::writePng(drawn.pixels, kWidth, kHeight, file + ".surface.png");
    int ink = 0;
    int matched = inkMatch(drawn, rendered, &ink);
    // Without ink the next check would be 0 >= 0 and pass for an empty scene.
    EXPECT_GT(ink, 1000);
    EXPECT_GE(matched, ink * 97 / 100) << matched << " of " << ink;
    int rendered_ink = 0;
    // The other direction: the first count finds shapes that the conversion lost, this one finds
    // ink that it added.
    int back = inkMatch(rendered, drawn, &rendered_ink);
    EXPECT_GE(back, rendered_ink * 97 / 100) << back << " of " << rendered_ink;
}

} // namespace
