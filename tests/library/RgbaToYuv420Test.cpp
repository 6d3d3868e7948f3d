/*
 * Checks convertRgbaToYuv420, which turns a QImage into a record with a size, a Y plane and
 * subsampled U and V planes. The tests run an image through converted and compare the result
 * either with literal samples or, through sameRecord, with the record that referenceOf builds from
 * separate reference code. They start with single colours, go on to odd sizes, null and oversized
 * images, alpha and reused records, and end with byte comparisons over many formats and all 2^24
 * opaque 8-bit colours. Random images come from fixed seeds, so a failure repeats on the next run.
 */
#include "GLShader/RgbaToYuv420.h"
#include "GLShader/ShaderYUV420.h"
#include "LogCapture.h"
#include "ReferenceYuv420.h"
#include "TestAccess.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QVector>

#include <ostream>
#include <string>
#include <vector>

// Test names and failure messages show sizes as 7x5.
static void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << "x" << size.height();
}

namespace {

// Cases print as their names.
template <typename Case>
auto operator<<(std::ostream& os, const Case& testCase) -> decltype(testCase.name, os)
{
    // The comma expression in the return type takes this overload out of consideration for types
    // without a name member; for the others it yields std::ostream&.
    return os << testCase.name;
}

// One pixel's samples as the conversion stores them.
struct Yuv
{
    int y;
    int u;
    int v;
    // Needed by EXPECT_EQ on whole pixels and by the hand-written comparison in the sweep over all
    // colours.
    bool operator==(const Yuv& other) const { return y == other.y && u == other.u && v == other.v; }
};

// GoogleTest finds this through the argument's namespace, both for failed EXPECT_EQ checks and for
// the explicit PrintToString call in the colour sweep.
void PrintTo(const Yuv& yuv, std::ostream* os)
{
    *os << "Y " << yuv.y << " U " << yuv.u << " V " << yuv.v;
}

int byteAt(const QByteArray& plane, int index)
{
    // QByteArray holds char, which may be signed: without the cast a sample of 235 would come out
    // as -21 on such platforms.
    return uchar(plane.at(index));
}

Image_YUV420P converted(const QImage& image)
{
    Image_YUV420P yuv;
    // A non-fatal check, because the ASSERT macros need a void function. If the conversion refuses
    // the image, the failure is recorded and the caller still gets the record to look at.
    EXPECT_TRUE(convertRgbaToYuv420(image, yuv));
    return yuv;
}

// Builds the expected record independently of the conversion under test, so comparing the two
// means something.
Image_YUV420P referenceOf(const QImage& image)
{
    Image_YUV420P yuv;
    referenceRgbaToYuv420(image, yuv);
    return yuv;
}

// The samples of one colour on its own, from a 1 x 1 image.
Yuv samplesOf(QColor colour)
{
    // With a single pixel there is no choice about where the chroma comes from. The values still
    // come from the conversion under test, so callers of this helper check where samples are
    // placed, not the arithmetic; the literal and reference tests cover that.
    QImage pixel(1, 1, QImage::Format_RGBA8888);
    pixel.setPixelColor(0, 0, colour);
    const Image_YUV420P one = converted(pixel);
    return {byteAt(one.yData, 0), byteAt(one.uData, 0), byteAt(one.vData, 0)};
}

::testing::AssertionResult sameRecord(const Image_YUV420P& actual, const Image_YUV420P& expected)
{
    // Compared first because planes of equal length can belong to different sizes: 4 x 2 and 2 x 4
    // both have 8 Y bytes.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    struct PlanePair
    {
        const char* name;
        // References avoid copying the planes. They stay valid because the records passed in,
        // temporaries included, live until the caller's full expression ends.
        const QByteArray& got;
        const QByteArray& want;
    };
    const PlanePair planes[] = {
        {"Y", actual.yData, expected.yData},
        {"U", actual.uData, expected.uData},
        {"V", actual.vData, expected.vData},
    };
    for (const PlanePair& plane : planes) {
        // The length check must come before the byte loop, which indexes the expected plane with
        // the actual plane's indices.
        if (plane.got.size() != plane.want.size())
            return ::testing::AssertionFailure()
                   << plane.name << " plane holds " << plane.got.size() << " bytes, expected " << plane.want.size();
        for (int i = 0; i < plane.got.size(); ++i) {
            // Stops at the first difference, so a wrong image gives one readable message instead
            // of one for every byte.
            if (plane.got.at(i) != plane.want.at(i))
                return ::testing::AssertionFailure() << plane.name << "[" << i << "] is " << byteAt(plane.got, i)
                                                     << ", expected " << byteAt(plane.want, i);
        }
    }
    return ::testing::AssertionSuccess();
}

// --- Values of single colours -------------------------------------------

struct ColourCase
{
    std::string name;
    QColor colour;
    Yuv expected;
};

class RgbaToYuv420Colour : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(RgbaToYuv420Colour, GivesTheBt601LimitedRangeSamples)
{
    // The smallest size with even sides: four Y samples and exactly one chroma pair, all from the
    // same colour.
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.fill(GetParam().colour);
    const Image_YUV420P solid = converted(image);
    // Fatal checks, since the code below indexes the planes and must not run on shorter ones.
    ASSERT_EQ(solid.yData.size(), 4);
    ASSERT_EQ(solid.uData.size(), 1);
    ASSERT_EQ(solid.vData.size(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(byteAt(solid.yData, i), GetParam().expected.y) << "Y[" << i << "]";
    EXPECT_EQ((Yuv{byteAt(solid.yData, 0), byteAt(solid.uData, 0), byteAt(solid.vData, 0)}), GetParam().expected);
}

// These expectations are literals and do not come from the reference code, so an error common to
// the conversion and the reference would still show here. Black and white give the ends of the Y
// range, 16 and 235, with neutral chroma.
INSTANTIATE_TEST_SUITE_P(Colours, RgbaToYuv420Colour,
                         ::testing::Values(ColourCase{"Black", QColor(0, 0, 0), {16, 128, 128}},
                                           ColourCase{"White", QColor(255, 255, 255), {235, 128, 128}},
                                           // 125.952, truncated.
                                           ColourCase{"MidGrey", QColor(128, 128, 128), {125, 128, 128}},
                                           ColourCase{"Red", QColor(255, 0, 0), {81, 90, 239}},
                                           ColourCase{"Green", QColor(0, 255, 0), {144, 53, 34}},
                                           ColourCase{"Blue", QColor(0, 0, 255), {40, 239, 109}}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

// Neutral chroma for every grey depends on the order of the sums and on
// double precision; adding 128 first or using float gives 127 for some levels.
TEST(RgbaToYuv420, EveryGreyLevelHasNeutralChroma)
{
    // Grey level k at pixel (2k, 0), so chroma sample k comes from it.
    QImage image(512, 2, QImage::Format_RGBA8888);
    // Halving x gives two columns to each level: columns 0 and 1 hold grey 0, columns 510 and 511
    // hold grey 255. The 512 columns therefore cover all 256 levels.
    for (int x = 0; x < image.width(); ++x) {
        image.setPixelColor(x, 0, QColor(x / 2, x / 2, x / 2));
        image.setPixelColor(x, 1, QColor(x / 2, x / 2, x / 2));
    }
    const Image_YUV420P yuv = converted(image);
    ASSERT_EQ(yuv.uData.size(), 256);
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(byteAt(yuv.uData, level), 128) << "grey " << level;
        EXPECT_EQ(byteAt(yuv.vData, level), 128) << "grey " << level;
    }
}

// The four colours tell picking from averaging: red alone has U 90 and V 239, while the mean over
// the block would be about 127 for both.
TEST(RgbaToYuv420, TwoByTwoMixTakesChromaFromTheTopLeftPixel)
{
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(1, 0, Qt::green);
    image.setPixelColor(0, 1, Qt::blue);
    image.setPixelColor(1, 1, Qt::white);
    const Image_YUV420P yuv = converted(image);
    EXPECT_EQ(yuv.width, 2);
    EXPECT_EQ(yuv.height, 2);
    // The constructor reads up to the terminating zero, which works because none of the four
    // samples is 0.
    EXPECT_EQ(yuv.yData, QByteArray("\x51\x90\x28\xeb"));  // 81, 144, 40, 235
    EXPECT_EQ(yuv.uData, QByteArray(1, char(90)));
    EXPECT_EQ(yuv.vData, QByteArray(1, char(239)));
}

// --- Odd sizes -------------------------------------------------------------

struct OddSizeCase
{
    std::string name;
    QSize size;
    // For each chroma index, the pixel whose sample it ends up holding.
    std::vector<QPoint> chromaSources;
};

class RgbaToYuv420OddSize : public ::testing::TestWithParam<OddSizeCase>
{
};

// Every pixel a different colour, so each byte tells which pixel it came from.
QImage distinctColours(QSize size)
{
    // The components stay within 0 to 255 for x up to 6 and y up to 4; pixel (4, 0), for example,
    // is (160, 0, 80). Keep to that range when a test relies on the colours being distinct.
    QImage image(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(40 * x, 60 * y, 200 - 30 * x));
    return image;
}

// Pins the chroma layout for sizes that do not divide evenly. Pixel (x, y) with even coordinates
// writes index (y / 2) * (width / 2) + x / 2, with integer division, and later rows win. At 3 x 3
// the row step is 1, so (2, 0) and (0, 2) both go to index 1 and (2, 2) goes to index 2.
TEST_P(RgbaToYuv420OddSize, OverlapsChromaRowsAndLengthensThePlanes)
{
    const QImage image = distinctColours(GetParam().size);
    const Image_YUV420P yuv = converted(image);
    const int width = image.width();

    ASSERT_EQ(yuv.yData.size(), width * image.height());
    // The Y plane has no row padding, so index i belongs to column i % width of row i / width.
    for (int i = 0; i < yuv.yData.size(); ++i)
        EXPECT_EQ(byteAt(yuv.yData, i), samplesOf(image.pixelColor(i % width, i / width)).y) << "Y[" << i << "]";

    const std::vector<QPoint>& sources = GetParam().chromaSources;
    // The number of listed sources is also the expected plane length. At 3 x 3 that is 3 bytes,
    // although 9 / 4 gives only 2.
    ASSERT_EQ(yuv.uData.size(), int(sources.size()));
    ASSERT_EQ(yuv.vData.size(), int(sources.size()));
    for (int i = 0; i < int(sources.size()); ++i) {
        const Yuv expected = samplesOf(image.pixelColor(sources[i]));
        EXPECT_EQ(byteAt(yuv.uData, i), expected.u) << "U[" << i << "]";
        EXPECT_EQ(byteAt(yuv.vData, i), expected.v) << "V[" << i << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RgbaToYuv420OddSize,
    ::testing::Values(
        // (2, 0) lands on index 1, then (0, 2) overwrites it.
        OddSizeCase{"ThreeByThree", {3, 3}, {{0, 0}, {0, 2}, {2, 2}}},
        // 12 / 4 = 3 bytes, lengthened to 4 by the sample of (2, 2).
        OddSizeCase{"FourByThree", {4, 3}, {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        OddSizeCase{"OneByOne", {1, 1}, {{0, 0}}},
        // One row: three samples at a stride of two, 5 / 4 = 1 byte lengthened to 3.
        OddSizeCase{"FiveByOne", {5, 1}, {{0, 0}, {2, 0}, {4, 0}}},
        // Width 1: a chroma row is 0 bytes long, so every row writes index 0.
        OddSizeCase{"OneByFour", {1, 4}, {{0, 2}}},
        OddSizeCase{"TwoByThree", {2, 3}, {{0, 0}, {0, 2}}}),
    [](const ::testing::TestParamInfo<OddSizeCase>& info) { return info.param.name; });

// --- Input that must not be trusted ---------------------------------------

TEST(RgbaToYuv420, NullImageGivesAnEmptyRecord)
{
    LogCapture log;
    // Starts from a filled record, so the checks below prove that the old size and planes are
    // cleared and not merely left at their defaults.
    Image_YUV420P yuv = converted(distinctColours({4, 4}));
    // A null image counts as success with nothing to convert, unlike an oversized one: the call
    // returns true and logs nothing.
    EXPECT_TRUE(convertRgbaToYuv420(QImage(), yuv));
    EXPECT_EQ(yuv.width, 0);
    EXPECT_EQ(yuv.height, 0);
    EXPECT_TRUE(yuv.yData.isEmpty());
    EXPECT_TRUE(yuv.uData.isEmpty());
    EXPECT_TRUE(yuv.vData.isEmpty());
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

struct OversizeCase
{
    std::string name;
    QSize size;
};

class RgbaToYuv420Oversize : public ::testing::TestWithParam<OversizeCase>
{
};

// Mono images are small enough to exist at these sizes while their Y plane
// would not fit in a QByteArray; products like these wrap around in int.
TEST_P(RgbaToYuv420Oversize, RefusesWithOneErrorAndAnEmptyRecord)
{
    // At one bit per pixel the largest case takes 8192 x 65536 bytes, 512 MiB, while its Y plane
    // would need 4 GiB.
    const QImage image(GetParam().size, QImage::Format_Mono);
    // QImage becomes null when its allocation fails. A null image converts successfully to an
    // empty record, so going on would report a misleading failure.
    ASSERT_FALSE(image.isNull()) << "the test needs a real image of this size";
    Image_YUV420P yuv = converted(distinctColours({4, 4}));

    // Capturing starts after the 4 x 4 conversion, so the single record expected below can only
    // come from the refusal.
    LogCapture log;
    EXPECT_FALSE(convertRgbaToYuv420(image, yuv));

    ASSERT_EQ(log.records().size(), 1u) << log.dump();
    EXPECT_EQ(log.records()[0].level, spdlog::level::err);
    const std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height());
    // The message has to name the rejected size, for example 65536x32768, so that the log alone
    // identifies the image.
    EXPECT_NE(log.records()[0].message.find(size), std::string::npos) << log.records()[0].message;
    EXPECT_EQ(yuv.width, 0);
    EXPECT_EQ(yuv.height, 0);
    EXPECT_TRUE(yuv.yData.isEmpty());
    EXPECT_TRUE(yuv.uData.isEmpty());
    EXPECT_TRUE(yuv.vData.isEmpty());
}

// The products go wrong in different ways. 46341 x 46341 is 2147488281, which is 4634 above
// INT_MAX and negative once wrapped, whereas 2^32 wraps to 0 and would pass a check that looks
// only for negative values.
INSTANTIATE_TEST_SUITE_P(Sizes, RgbaToYuv420Oversize,
                         ::testing::Values(
                             // Just past INT_MAX pixels.
                             OversizeCase{"Side46341", {46341, 46341}},
                             // 2^31 pixels: INT_MIN in int.
                             OversizeCase{"TwoToThe31", {65536, 32768}},
                             // 2^32 pixels: 0 in int.
                             OversizeCase{"TwoToThe32", {65536, 65536}}),
                         [](const ::testing::TestParamInfo<OversizeCase>& info) { return info.param.name; });

struct FormatName
{
    QImage::Format format;
    const char* name;
};

// The order matters: the premultiplied suite picks its two formats as formats[5] and formats[6],
// so new entries belong after those or the indices must change too.
const FormatName formats[] = {
    {QImage::Format_RGBA8888, "RGBA8888"},
    {QImage::Format_RGBX8888, "RGBX8888"},
    {QImage::Format_ARGB32, "ARGB32"},
    {QImage::Format_RGB32, "RGB32"},
    {QImage::Format_RGB888, "RGB888"},
    {QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied"},
    {QImage::Format_RGBA8888_Premultiplied, "RGBA8888_Premultiplied"},
    // Through pixelColor.
    {QImage::Format_RGB16, "RGB16"},
    {QImage::Format_Indexed8, "Indexed8"},
    {QImage::Format_Grayscale8, "Grayscale8"},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique within a suite.
std::string formatName(const ::testing::TestParamInfo<FormatName>& info)
{
    return info.param.name;
}

// --- Alpha and the output record --------------------------------------------

class RgbaToYuv420StraightAlpha : public ::testing::TestWithParam<FormatName>
{
};

TEST_P(RgbaToYuv420StraightAlpha, AlphaChangesNoSample)
{
    QImage opaque(6, 4, GetParam().format);
    QImage translucent(6, 4, GetParam().format);
    QRandomGenerator random(7);
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) {
            // One colour object feeds both images, so the unspecified order in which the three
            // arguments are drawn cannot make them differ.
            const QColor colour(random.bounded(256), random.bounded(256), random.bounded(256));
            opaque.setPixelColor(x, y, colour);
            QColor seeThrough = colour;
            // Alpha may come out as 0. These formats store colour unmultiplied, so even a fully
            // transparent pixel keeps its components and must convert like the opaque one.
            seeThrough.setAlpha(random.bounded(256));
            translucent.setPixelColor(x, y, seeThrough);
        }
    }
    EXPECT_TRUE(sameRecord(converted(translucent), converted(opaque)));
}

// RGBA64 is not in the formats table, so this is the only suite that converts it.
INSTANTIATE_TEST_SUITE_P(Formats, RgbaToYuv420StraightAlpha,
                         ::testing::Values(FormatName{QImage::Format_RGBA8888, "RGBA8888"},
                                           FormatName{QImage::Format_ARGB32, "ARGB32"},
                                           FormatName{QImage::Format_RGBA64, "RGBA64"}),
                         formatName);

TEST(RgbaToYuv420, RecordThatHeldALargerFrameGetsExactlyTheNewLengths)
{
    const QImage small = distinctColours({4, 2});
    // The record first holds 128 Y bytes and then needs 8, plus 2 for each chroma plane. Leftover
    // length would fail the size check in sameRecord.
    Image_YUV420P yuv = converted(distinctColours({16, 8}));
    EXPECT_TRUE(convertRgbaToYuv420(small, yuv));
    EXPECT_TRUE(sameRecord(yuv, referenceOf(small)));
}

TEST(RgbaToYuv420, RecordSharingPlanesLeavesTheOtherUnchanged)
{
    Image_YUV420P yuv = converted(distinctColours({4, 4}));
    // Copying the record shares the QByteArray data until one side detaches. A conversion that
    // wrote into the shared buffer without detaching would change this copy too.
    const Image_YUV420P other = yuv;
    // Built separately by the reference code, so it shares no plane with the two records above and
    // cannot change along with them.
    const Image_YUV420P before = referenceOf(distinctColours({4, 4}));

    QImage white(4, 4, QImage::Format_RGBA8888);
    white.fill(Qt::white);
    EXPECT_TRUE(convertRgbaToYuv420(white, yuv));

    EXPECT_TRUE(sameRecord(other, before));
    EXPECT_TRUE(sameRecord(yuv, referenceOf(white)));
}

// --- Same bytes as the per-pixel reference --------------------------------

// Random bytes everywhere, padding included. Premultiplied formats then also
// hold components above their alpha, which pixelColor still unpremultiplies
// in its own way.
QImage randomImage(QSize size, QImage::Format format, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(size, format);
    if (format == QImage::Format_Indexed8) {
        // A full table of 256 entries makes every random byte a valid index. The entries are
        // random in all four bytes, so their alpha varies too.
        QVector<QRgb> table(256);
        for (QRgb& entry : table)
            entry = random.generate();
        image.setColorTable(table);
    }
    // Filling the raw bytes also randomises the unused byte of formats such as RGB32, so a result
    // that depended on it or on row padding would differ from the reference.
    uchar* bytes = image.bits();
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
        bytes[i] = uchar(random.bounded(256));
    return image;
}

class RgbaToYuv420MatchesReference : public ::testing::TestWithParam<std::tuple<FormatName, QSize> >
{
};

TEST_P(RgbaToYuv420MatchesReference, ByteForByteOnRandomImages)
{
    const QImage::Format format = std::get<0>(GetParam()).format;
    const QSize size = std::get<1>(GetParam());
    for (quint32 seed = 1; seed <= 3; ++seed) {
        const QImage image = randomImage(size, format, seed);
        EXPECT_TRUE(sameRecord(converted(image), referenceOf(image))) << "seed " << seed;
    }
}

// Ten formats by six sizes. The sizes cover even and odd widths and heights in each combination,
// and 7 x 5 forces padding in RGB888, where 21 bytes of pixels occupy a 24-byte row.
INSTANTIATE_TEST_SUITE_P(Images, RgbaToYuv420MatchesReference,
                         ::testing::Combine(::testing::ValuesIn(formats),
                                            ::testing::Values(QSize(16, 8), QSize(7, 5), QSize(6, 3), QSize(5, 4),
                                                              QSize(1, 1), QSize(64, 33))),
                         [](const ::testing::TestParamInfo<std::tuple<FormatName, QSize> >& info) {
                             const QSize size = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width())
                                    + "x" + std::to_string(size.height());
                         });

class RgbaToYuv420ForeignMemory : public ::testing::TestWithParam<FormatName>
{
};

// An image over a decoder's buffer: rows that start at odd addresses and
// carry padding. The scanline readers must not assume word-aligned rows.
TEST_P(RgbaToYuv420ForeignMemory, UnalignedPaddedRowsMatchTheReference)
{
    const QImage::Format format = GetParam().format;
    const QImage packed = randomImage({ 9, 5 }, format, 7);
    // QImage's own rows are multiples of 4 bytes long, so adding 3 shifts each row within a word.
    // Together with the one-byte offset below, the five rows start at 1, 0, 3, 2 and 1 modulo 4
    // from the start of the buffer.
    const int stride = packed.bytesPerLine() + 3;
    // The extra byte makes room for the offset of one; without it the last row's padding would run
    // past the end.
    std::vector<uchar> memory(size_t(stride) * packed.height() + 1, 0x5A);
    uchar* rows = memory.data() + 1;
    for (int y = 0; y < packed.height(); ++y)
        memcpy(rows + y * stride, packed.constScanLine(y), size_t(packed.bytesPerLine()));
    // This constructor uses the buffer in place and does not own it, so memory has to outlive
    // foreign. Declaring it earlier ensures that.
    QImage foreign(rows, packed.width(), packed.height(), stride, format);
    // The copied rows hold only indices; the colours they refer to have to be carried over
    // separately.
    if (format == QImage::Format_Indexed8)
        foreign.setColorTable(packed.colorTable());

    // The expected bytes come from the packed image, so the two sides differ only in memory
    // layout.
    EXPECT_TRUE(sameRecord(converted(foreign), referenceOf(packed)));
}

INSTANTIATE_TEST_SUITE_P(Formats, RgbaToYuv420ForeignMemory, ::testing::ValuesIn(formats),
                         [](const ::testing::TestParamInfo<FormatName>& info) { return std::string(info.param.name); });

class RgbaToYuv420Premultiplied : public ::testing::TestWithParam<FormatName>
{
};

// Pixel (c, a) holds every component c with alpha a: all 65536 pairs the
// unpremultiplication can meet.
TEST_P(RgbaToYuv420Premultiplied, EveryComponentAlphaPairMatchesThePixelColorReference)
{
    // setPixel stores premultiplied values as given, unchecked.
    QImage image(256, 256, GetParam().format);
    // Red and blue hold the component and green its complement, so each channel meets all 256
    // values at each alpha. Row 0 covers alpha 0, where there is nothing to divide by.
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int component = 0; component < 256; ++component)
            image.setPixel(component, alpha, qRgba(component, 255 - component, component, alpha));
    // Component 200 with alpha 10 is not a valid premultiplied pair. If storing it had altered it,
    // the image would not cover the pairs this test is about, so the test stops here.
    ASSERT_EQ(image.pixel(200, 10), qRgba(200, 55, 200, 10));
    EXPECT_TRUE(sameRecord(converted(image), referenceOf(image)));
}

INSTANTIATE_TEST_SUITE_P(Formats, RgbaToYuv420Premultiplied,
                         ::testing::Values(formats[5], formats[6]),
                         formatName);

// Every 8-bit colour, each filling one 2 x 2 block so that it gives chroma
// too: a faster formula that differs from the double arithmetic for a
// handful of colours shows here. Sixteen slices of 2^20 colours keep the
// images small.
TEST(RgbaToYuv420, EveryColourMatchesTheReferenceArithmetic)
{
    // 1024 x 1024 blocks hold the low 20 bits of a colour and the slice supplies the top 4, which
    // makes 2^24 colours over the 16 slices.
    constexpr int blocksPerSide = 1024;
    QImage image(2 * blocksPerSide, 2 * blocksPerSide, QImage::Format_RGBA8888);
    Image_YUV420P yuv;
    for (int slice = 0; slice < 16; ++slice) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* pixel = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, pixel += 4) {
                // Slice 1 with y 5 and x 7 gives 1 << 20 | 2 << 10 | 3, which is 0x100803: red
                // 0x10, green 0x08, blue 0x03. Halving x and y gives the four pixels of a block
                // the same colour.
                const int colour = slice << 20 | (y / 2) << 10 | (x / 2);
                pixel[0] = uchar(colour >> 16);
                pixel[1] = uchar(colour >> 8);
                pixel[2] = uchar(colour);
                pixel[3] = 255;
            }
        }
        // Fatal, because the record is reused between slices and comparing after a refusal would
        // not test this slice.
        ASSERT_TRUE(convertRgbaToYuv420(image, yuv));
        for (int block = 0; block < blocksPerSide * blocksPerSide; ++block) {
            const int colour = slice << 20 | block;
            const ReferenceSamples expected = referenceSamples(colour >> 16, (colour >> 8) & 255, colour & 255);
            // Finds the block's first pixel in the Y plane. Block 2051 is row 2, column 3 of the
            // blocks, so its pixel is at row 4, column 6: 2 * 2 * 2048 + 6 = 8198.
            const int topLeft = (block / blocksPerSide) * 2 * image.width() + (block % blocksPerSide) * 2;
            const Yuv got{byteAt(yuv.yData, topLeft), byteAt(yuv.uData, block), byteAt(yuv.vData, block)};
            // The opposite corner of the block lies in the next row and column, so both rows and
            // both columns of Y are sampled.
            const int yBelowRight = byteAt(yuv.yData, topLeft + image.width() + 1);
            // A plain comparison keeps the loop cheap over about a million blocks per slice; the
            // message is built only for the first mismatch, which ends the test.
            if (!(got == Yuv{expected.y, expected.u, expected.v}) || yBelowRight != expected.y) {
                FAIL() << "colour 0x" << std::hex << colour << std::dec << ": got " << ::testing::PrintToString(got)
                       << " and Y " << yBelowRight << " below right, expected Y " << expected.y << " U "
                       << expected.u << " V " << expected.v;
            }
        }
    }
}

// The renderer's private conversion is the one tested above.
TEST(RgbaToYuv420, RendererConversionGivesTheSameBytes)
{
    // The conversion makes no GL call.
    ShaderYUV420 renderer(nullptr);
    // Both sides are odd, so the chroma rows overlap and the planes are lengthened: 63 / 4 gives
    // 15 bytes, but pixel (8, 6) writes index 3 * 4 + 4 = 16, which makes 17.
    const QImage image = randomImage({9, 7}, QImage::Format_RGBA8888, 11);
    Image_YUV420P yuv;
    EXPECT_TRUE(RendererTestAccess::convert(renderer, image, yuv));
    EXPECT_TRUE(sameRecord(yuv, referenceOf(image)));
}

} // namespace
