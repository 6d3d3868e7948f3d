// The YUV 4:2:0 renderer: plane upload (sizes, row alignment, storage life),
// the fragment program's colour conversion, and its refusals.
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TestAccess.h"
#include "YuvTestSupport.h"

#include <QOpenGLFunctions_3_3_Core>

#include <array>
#include <utility>

namespace {

const QString vertexFile = QStringLiteral(":/shaderCode/vertexShaderYUV420.glsl");
const QString fragmentFile = QStringLiteral(":/shaderCode/fragmentShaderYUV420.glsl");

// GoogleTest builds a new fixture for each test, so every test starts with its own context and a
// freshly built renderer that has been given no frame.
class YuvRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `gl33`
        // and the renderer without checking them again.
        ASSERT_TRUE(gl.isValid());
        gl33 = gl.functions();
        ASSERT_NE(gl33, nullptr);
        ASSERT_TRUE(buildRenderer(renderer, vertexFile, fragmentFile));
        // Drops whatever building the renderer logged, so a test can demand an empty log or
        // exactly one record.
        log.clear();
    }

    std::array<QOpenGLTexture*, 3> planes()
    {
        return { RendererTestAccess::texture(renderer, 0), RendererTestAccess::texture(renderer, 1),
                 RendererTestAccess::texture(renderer, 2) };
    }

    // Tags the texture objects that exist now; markedPlanes() later tells whether an upload kept
    // them or put new ones in their place. The planes must already have been created, since an
    // uncreated QOpenGLTexture has the id 0.
    void markPlanes()
    {
        for (QOpenGLTexture* texture : planes())
            markTexture(texture->textureId());
    }

    // After markPlanes(), 3 means that every plane kept its texture object and 0 that all were
    // replaced; a value between means that the planes were not treated alike.
    int markedPlanes()
    {
        int marked = 0;
        for (QOpenGLTexture* texture : planes())
            marked += isMarked(texture->textureId()) ? 1 : 0;
        return marked;
    }

    // The texture's level 0 as tightly packed bytes.
    QByteArray readBack(QOpenGLTexture* texture)
    {
        QByteArray bytes(texture->width() * texture->height(), Qt::Uninitialized);
        texture->bind();
        // With GL's default pack alignment of 4, a row 5 bytes wide would be written 8 bytes apart
        // and a 5 x 3 plane would run past its 15-byte buffer. The default is put back afterwards
        // so that no later read is affected.
        gl33->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl33->glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
        gl33->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return bytes;
    }

    // Members are built in this order and destroyed in reverse: `renderer` takes its functions
    // from `gl`, and must be gone before the context is.
    OffscreenGL gl;
    QOpenGLFunctions_3_3_Core* gl33 = nullptr;
    LogCapture log;
    ShaderYUV420 renderer{ gl.functions() };
};

} // namespace

TEST_F(YuvRendererTest, RegistersThreePlanesOnFixedUnits)
{
    // The map's key is the texture unit, its value the sampler name paired with the texture.
    const auto& textures = RendererTestAccess::textures(renderer);
    ASSERT_EQ(textures.size(), 3);
    EXPECT_EQ(textures.value(0).first, QStringLiteral("textureY"));
    EXPECT_EQ(textures.value(1).first, QStringLiteral("textureU"));
    EXPECT_EQ(textures.value(2).first, QStringLiteral("textureV"));
    EXPECT_NE(RendererTestAccess::vao(renderer), 0u);
}

TEST_F(YuvRendererTest, FragmentProgramConvertsFullRangeBT601)
{
    struct Case
    {
        const char* name;
        uchar y, u, v;
        QColor expected;
    };
    // The first two results are worked out by hand with chroma centred on 127.5, half of 255. Red:
    // 76 + 1.402 * 127.5 = 254.8, 76 + 0.344 * 42.5 - 0.714 * 127.5 = -0.4 and 76 - 1.772 * 42.5 =
    // 0.7, so (255, 0, 1). For grey, 128 lies half a step above that centre, which gives 128.7,
    // 127.5 and 128.9. The limited-range rows are not stretched to 0..255.
    const Case cases[] = {
        { "red", 76, 85, 255, QColor(255, 0, 1) },
        { "grey 128 is not quite neutral", 128, 128, 128, QColor(129, 127, 129) },
        { "limited-range black", 16, 128, 128, shownColour(16, 128, 128) },
        { "limited-range white", 235, 128, 128, shownColour(235, 128, 128) },
        { "limited-range blue", 41, 240, 110, shownColour(41, 240, 110) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All samples of a plane are equal, so the result depends on the conversion alone and not
        // on where the texture is sampled.
        ASSERT_TRUE(renderer.refreshFrameYUV420(uniformFrame(4, 4, c.y, c.u, c.v)));
        EXPECT_TRUE(pixelNear(drawToImage(renderer, { 4, 4 }), { 1, 2 }, c.expected, 1));
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

TEST_F(YuvRendererTest, TopRowIsShownAtTheTop)
{
    // Chroma is neutral throughout, so only luma tells the rows apart. GL counts texture and
    // window rows from the bottom while the planes and QImage count from the top, so a missing
    // flip would swap the two colours checked below.
    Image_YUV420P frame = uniformFrame(4, 4, 16, 128, 128);
    for (int x = 0; x < 8; ++x)
        frame.yData[x] = char(235); // the top two rows
    ASSERT_TRUE(renderer.refreshFrameYUV420(frame));
    const QImage shown = drawToImage(renderer, { 4, 4 });
    EXPECT_TRUE(pixelNear(shown, { 1, 0 }, shownColour(235, 128, 128), 1));
    EXPECT_TRUE(pixelNear(shown, { 1, 3 }, shownColour(16, 128, 128), 1));
}

TEST_F(YuvRendererTest, PlanesArriveUnskewedWhateverTheRowLength)
{
    // Y widths 641..643 and chroma widths 320 and 321 cover every row length
    // modulo 4.
    for (QSize size : { QSize(641, 6), QSize(642, 5), QSize(643, 4), QSize(644, 7) }) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        // Chroma is rounded down here: 641 gives 320, 642 and 643 give 321, 644 gives 322. Under
        // GL's default unpack alignment of 4 a 641-byte row would be taken as 644 bytes, shifting
        // each further row by 3.
        const int cw = size.width() / 2;
        const int ch = size.height() / 2;
        Image_YUV420P frame;
        frame.width = size.width();
        frame.height = size.height();
        frame.yData = patternPlane(size.width(), size.height(), 1);
        frame.uData = patternPlane(cw, ch, 2);
        frame.vData = patternPlane(cw, ch, 3);
        ASSERT_TRUE(renderer.refreshFrameYUV420(frame));

        const auto textures = planes();
        EXPECT_EQ(readBack(textures[0]), frame.yData);
        EXPECT_EQ(readBack(textures[1]), frame.uData);
        EXPECT_EQ(readBack(textures[2]), frame.vData);
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// Whoever made the renderer's context current before (a host calling
// makeCurrent on the widget) may have left any unpack state; the upload sets
// all it depends on and leaves GL's defaults behind.
TEST_F(YuvRendererTest, UploadIgnoresAndResetsTheUnpackStateItFinds)
{
    // While a buffer is bound to this target, GL takes the pointer given to a texture upload as an
    // offset into the buffer, so the planes' own bytes would not be read.
    GLuint unpackBuffer = 0;
    gl33->glGenBuffers(1, &unpackBuffer);
    gl33->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    gl33->glBufferData(GL_PIXEL_UNPACK_BUFFER, 4096, nullptr, GL_STREAM_DRAW);
    // None of these is GL's default, so each setting left in place would change how the rows are
    // fetched.
    const std::pair<GLenum, GLint> foundState[] = {
        { GL_UNPACK_ALIGNMENT, 8 },  { GL_UNPACK_ROW_LENGTH, 5 }, { GL_UNPACK_SKIP_ROWS, 1 },
        { GL_UNPACK_SKIP_PIXELS, 2 }, { GL_UNPACK_SWAP_BYTES, GL_TRUE },
    };
    for (const auto& [parameter, value] : foundState)
        gl33->glPixelStorei(parameter, value);

    // Rows of 7 bytes for luma and 3 for chroma are no multiple of 4 or 8, so a wrong alignment
    // shows up in every plane.
    const int width = 7;
    const int height = 6;
    Image_YUV420P frame;
    frame.width = width;
    frame.height = height;
    frame.yData = patternPlane(width, height, 1);
    frame.uData = patternPlane(width / 2, height / 2, 2);
    frame.vData = patternPlane(width / 2, height / 2, 3);
    ASSERT_TRUE(renderer.refreshFrameYUV420(frame));

    const auto textures = planes();
    EXPECT_EQ(readBack(textures[0]), frame.yData);
    EXPECT_EQ(readBack(textures[1]), frame.uData);
    EXPECT_EQ(readBack(textures[2]), frame.vData);
    for (const auto& [parameter, value] : foundState) {
        // Starts at a value that is no default, so a query that writes nothing cannot pass for a
        // reset parameter.
        GLint left = -1;
        gl33->glGetIntegerv(parameter, &left);
        EXPECT_EQ(left, parameter == GL_UNPACK_ALIGNMENT ? 4 : 0) << "parameter 0x" << std::hex << parameter;
    }
    // The binding has to be read before the buffer is deleted: deleting a bound buffer resets its
    // binding to 0, and the check would then pass whatever the upload had done.
    GLint boundUnpackBuffer = -1;
    gl33->glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &boundUnpackBuffer);
    EXPECT_EQ(boundUnpackBuffer, 0);
    gl33->glDeleteBuffers(1, &unpackBuffer);
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

TEST_F(YuvRendererTest, LumaIsShownOneToOne)
{
    for (int width : { 641, 642, 643 }) {
        SCOPED_TRACE(width);
        const int height = 4;
        Image_YUV420P frame = uniformFrame(width, height, 0, 128, 128);
        frame.yData = patternPlane(width, height, 5);
        ASSERT_TRUE(renderer.refreshFrameYUV420(frame));
        // The target has the frame's own size, so each pixel must show exactly the luma sample
        // with the same coordinates; any scaling or half-pixel shift would mix neighbours.
        const QImage shown = drawToImage(renderer, { width, height });
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Plain char may be signed, in which case a sample of 200 would come out as -56
                // without the cast.
                const uchar luma = uchar(frame.yData[y * width + x]);
                // A fatal check stops at the first wrong pixel instead of reporting up to 643 * 4
                // = 2572 of them.
                ASSERT_TRUE(pixelNear(shown, { x, y }, shownColour(luma, 128, 128), 1));
            }
    }
}

TEST_F(YuvRendererTest, OddSizesGiveRoundedDownChromaAndReadOnlyTheLayout)
{
    // 5 x 3: chroma 2 x 1; the planes hold exactly 15, 2 and 2 bytes.
    Image_YUV420P frame;
    frame.width = 5;
    frame.height = 3;
    // No plane has a spare byte, so an upload that rounds rows up to 8 or chroma up to 3 x 2 would
    // read past the end.
    frame.yData = patternPlane(5, 3, 1);
    frame.uData = QByteArray("\x10\x20", 2);
    frame.vData = QByteArray("\x30\x40", 2);
    ASSERT_TRUE(renderer.refreshFrameYUV420(frame));
    const auto textures = planes();
    EXPECT_EQ(QSize(textures[0]->width(), textures[0]->height()), QSize(5, 3));
    EXPECT_EQ(QSize(textures[1]->width(), textures[1]->height()), QSize(2, 1));
    EXPECT_EQ(QSize(textures[2]->width(), textures[2]->height()), QSize(2, 1));
    EXPECT_EQ(readBack(textures[0]), frame.yData);
    EXPECT_EQ(readBack(textures[1]), frame.uData);
    EXPECT_EQ(readBack(textures[2]), frame.vData);
    // One 8-bit channel per texel is what lets readBack() return a plane's bytes unchanged.
    for (QOpenGLTexture* texture : textures)
        EXPECT_EQ(texture->format(), QOpenGLTexture::R8_UNorm);

    // Longer planes are fine: the bytes past the layout are ignored.
    frame.vData.append(QByteArray(100, 'z'));
    // V now holds 102 bytes, which is neither the 2 of the rounded-down layout nor the 6 of the
    // rounded-up 3 x 2 one. The size is unchanged, so the textures fetched above are still the
    // ones to look at.
    ASSERT_TRUE(renderer.refreshFrameYUV420(frame));
    EXPECT_EQ(readBack(textures[2]), QByteArray("\x30\x40", 2));
    EXPECT_TRUE(log.records().empty()) << log.dump();
    EXPECT_EQ(gl.drainErrors(), 0);
}

namespace {

// The top-left `width` x `height` samples of a plane whose rows are `rowLength` bytes apart.
QByteArray shownPart(const QByteArray& plane, int rowLength, int width, int height)
{
    QByteArray part;
    // Rows start `rowLength` apart but only `width` bytes of each are kept: with 321 and 320, row
    // 1 starts at byte 321 and byte 320 is left out.
    for (int row = 0; row < height; ++row)
        part += plane.mid(row * rowLength, width);
    return part;
}

// A chroma plane of `rowLength` x `rows` whose shown `width` columns are
// `left` in the first 16, `right` in the last 16 and `middle` between; the
// columns and rows past the shown ones hold `padding`.
QByteArray bandedPlane(int rowLength, int rows, int width, uchar left, uchar middle, uchar right, uchar padding)
{
    // For a width of 320, columns 0 to 15 are `left`, 16 to 303 `middle` and 304 to 319 `right`;
    // in a 321-byte row, column 320 keeps the padding.
    QByteArray plane(rowLength * rows, char(padding));
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < width; ++x)
            plane[row * rowLength + x] = char(x < 16 ? left : x >= width - 16 ? right : middle);
    return plane;
}

} // namespace

TEST_F(YuvRendererTest, OddFramesAcceptFFmpegsRoundedUpChromaPlanes)
{
    // Chroma planes are given as rows x row length; `read` is the row length
    // the upload must use. Only planes of exactly the rounded-up size, both
    // of them, are read with it.
    struct Case
    {
        const char* name;
        QSize size;
        QSize uPlane;
        QSize vPlane;
        // Added to both chroma planes, so that their length matches neither rounding.
        int extraBytes;
        int read;
    };
    // For 641 x 361 the rounded-up chroma plane has 321 * 181 = 58101 bytes and the rounded-down
    // one 320 * 180 = 57600. One byte more, 58102, counts as a long rounded-down plane and is read
    // 320 bytes a row. With an even width both roundings give the same row length, so an odd
    // height only adds a row that is not shown.
    const Case cases[] = {
        { "odd width and height, rounded up", { 641, 361 }, { 321, 181 }, { 321, 181 }, 0, 321 },
        { "odd width, rounded up", { 641, 360 }, { 321, 180 }, { 321, 180 }, 0, 321 },
        { "odd height, rounded up", { 640, 361 }, { 320, 181 }, { 320, 181 }, 0, 320 },
        { "odd width and height, rounded down", { 641, 361 }, { 320, 180 }, { 320, 180 }, 0, 320 },
        { "only U rounded up", { 641, 361 }, { 321, 181 }, { 320, 180 }, 0, 320 },
        { "rounded up and one byte more", { 641, 361 }, { 321, 181 }, { 321, 181 }, 1, 320 },
        { "even size", { 642, 362 }, { 321, 181 }, { 321, 181 }, 0, 321 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The textures keep the rounded-down size in every case; only the distance between the
        // rows read from the plane varies.
        const int cw = c.size.width() / 2;
        const int ch = c.size.height() / 2;
        Image_YUV420P frame;
        frame.width = c.size.width();
        frame.height = c.size.height();
        frame.yData = patternPlane(frame.width, frame.height, 1);
        frame.uData = patternPlane(c.uPlane.width(), c.uPlane.height(), 2) + QByteArray(c.extraBytes, 'x');
        frame.vData = patternPlane(c.vPlane.width(), c.vPlane.height(), 3) + QByteArray(c.extraBytes, 'x');
        ASSERT_TRUE(renderer.refreshFrameYUV420(frame));

        const auto textures = planes();
        EXPECT_EQ(QSize(textures[1]->width(), textures[1]->height()), QSize(cw, ch));
        EXPECT_EQ(QSize(textures[2]->width(), textures[2]->height()), QSize(cw, ch));
        EXPECT_EQ(readBack(textures[0]), frame.yData);
        // The expected bytes are cut out with `read`, not with the width the plane was made with.
        // In the one-byte-more case these differ, 320 against 321, and the test still holds the
        // upload to 320.
        EXPECT_EQ(readBack(textures[1]), shownPart(frame.uData, c.read, cw, ch));
        EXPECT_EQ(readBack(textures[2]), shownPart(frame.vData, c.read, cw, ch));
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

TEST_F(YuvRendererTest, OddFrameShowsItsColoursAtTheCorners)
{
    // 641 x 361: 320 x 180 chroma samples shown; FFmpeg's planes are 321 x 181.
    // Blue on the left, red on the right, green between; a skewed read brings
    // green into the bottom corners.
    const QSize size(641, 361);
    // Luma is 128 everywhere, so the bands differ in chroma alone: blue comes out near (99, 99,
    // 255), red near (255, 52, 53) and the green between them near (0, 233, 0).
    const QColor blue = shownColour(128, 255, 107);
    const QColor red = shownColour(128, 85, 255);
    struct Case
    {
        const char* name;
        QSize plane;
    };
    const Case cases[] = {
        { "rounded-up planes", { 321, 181 } },
        { "rounded-down planes", { 320, 180 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image_YUV420P frame;
        frame.width = size.width();
        frame.height = size.height();
        frame.yData = QByteArray(size.width() * size.height(), char(128));
        // Suppose a 321-byte row were read as 320. Shown row 179 would then start at byte 57280,
        // which is column 142 of row 178, and end at column 140 of row 179. Both lie in the green
        // band, so the two bottom corners would fail while the top ones still passed.
        frame.uData = bandedPlane(c.plane.width(), c.plane.height(), 320, 255, 44, 85, 128);
        frame.vData = bandedPlane(c.plane.width(), c.plane.height(), 320, 107, 21, 255, 128);
        ASSERT_TRUE(renderer.refreshFrameYUV420(frame));
        const QImage shown = drawToImage(renderer, size);
        EXPECT_TRUE(pixelNear(shown, { 0, 0 }, blue, 1));
        EXPECT_TRUE(pixelNear(shown, { 0, 360 }, blue, 1));
        EXPECT_TRUE(pixelNear(shown, { 640, 0 }, red, 1));
        EXPECT_TRUE(pixelNear(shown, { 640, 360 }, red, 1));
    }
}

TEST_F(YuvRendererTest, StorageIsRebuiltForAllThreePlanesOnlyWhenTheSizeChanges)
{
    struct Step
    {
        const char* name;
        QSize size;
        bool rebuilt;
    };
    // Height and width change one at a time, so a comparison that looked at only one of them would
    // miss a step. The last step shows that the new size was remembered after a rebuild.
    const Step steps[] = {
        { "first frame", { 8, 6 }, true },
        { "same size", { 8, 6 }, false },
        { "height alone", { 8, 4 }, true },
        { "width alone", { 10, 4 }, true },
        { "same again", { 10, 4 }, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Before the first frame there is no texture object to mark. Later steps mark again, so
        // each is judged against the storage the step before it left.
        if (planes()[0]->isCreated())
            markPlanes();
        ASSERT_TRUE(renderer.refreshFrameYUV420(uniformFrame(step.size.width(), step.size.height(), 50, 60, 70)));
        // New texture objects carry no mark, so a rebuild must leave 0; a kept set must still show
        // all 3.
        EXPECT_EQ(markedPlanes(), step.rebuilt ? 0 : 3);
        EXPECT_EQ(RendererTestAccess::lastSize(renderer), step.size);
    }
}

TEST_F(YuvRendererTest, RefusedFramesLeaveTexturesAndPictureAlone)
{
    // This frame shows as (255, 0, 1), far from what the refused frames below hold, so a partly
    // uploaded one would be noticed.
    ASSERT_TRUE(renderer.refreshFrameYUV420(uniformFrame(4, 4, 76, 85, 255)));
    markPlanes();
    GLint maxSize = 0;
    gl33->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);

    // Takes the frame by value and shortens only the chosen plane. A 6 x 4 frame needs 24 bytes of
    // Y and 3 * 2 = 6 of each chroma plane, so 23 and 5 are each one byte short.
    auto withPlane = [](Image_YUV420P frame, QByteArray Image_YUV420P::*plane, int length) {
        (frame.*plane).truncate(length);
        return frame;
    };
    struct Case
    {
        const char* name;
        Image_YUV420P frame;
        std::string message;
    };
    // The planes keep their full 4 x 4 length, leaving the dimension as the only thing to refuse.
    Image_YUV420P zeroWidth = uniformFrame(4, 4, 1, 2, 3);
    zeroWidth.width = 0;
    Image_YUV420P negativeHeight = uniformFrame(4, 4, 1, 2, 3);
    negativeHeight.height = -4;
    // Below 2 x 2 the layout has no chroma at all; one byte keeps the planes non-empty.
    auto tiny = [](int width, int height) {
        // For 1 x 4 the chroma width is 1 / 2 = 0. Empty planes would be refused as invalid data,
        // as the empty V plane below is, and the message about the size would not be reached.
        Image_YUV420P frame = uniformFrame(width, height, 1, 2, 3);
        frame.uData = frame.vData = QByteArray(1, char(128));
        return frame;
    };
    // Every plane is as long as the layout asks, so only the texture limit can refuse this frame.
    // The limit is asked of the driver because it differs between machines.
    Image_YUV420P oversize;
    oversize.width = maxSize + 2;
    oversize.height = 2;
    oversize.yData = QByteArray(oversize.width * 2, 'y');
    oversize.uData = oversize.vData = QByteArray(oversize.width / 2, 'c');
    const Case cases[] = {
        { "zero width", zeroWidth, "Invalid YUV420 data" },
        { "negative height", negativeHeight, "Invalid YUV420 data" },
        { "empty V plane", withPlane(uniformFrame(4, 4, 1, 2, 3), &Image_YUV420P::vData, 0), "Invalid YUV420 data" },
        { "short Y plane", withPlane(uniformFrame(6, 4, 1, 2, 3), &Image_YUV420P::yData, 23),
          "YUV420 Y plane holds 23 bytes, 24 needed" },
        { "short U plane", withPlane(uniformFrame(6, 4, 1, 2, 3), &Image_YUV420P::uData, 5),
          "YUV420 U plane holds 5 bytes, 6 needed" },
        { "short V plane", withPlane(uniformFrame(6, 4, 1, 2, 3), &Image_YUV420P::vData, 1),
          "YUV420 V plane holds 1 bytes, 6 needed" },
        { "one pixel wide", tiny(1, 4),
          "YUV420 frame of 1x4 is too small: width and height must be at least 2" },
        { "one pixel high", tiny(4, 1),
          "YUV420 frame of 4x1 is too small: width and height must be at least 2" },
        { "beyond the texture limit", oversize,
          fmt::format("Frame size {}x2 exceeds the maximum texture size {}", maxSize + 2, maxSize) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_FALSE(renderer.refreshFrameYUV420(c.frame));
        // Fatal, because the lines below read the first record.
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, spdlog::level::err);
        EXPECT_EQ(log.records()[0].message, c.message);
        EXPECT_EQ(markedPlanes(), 3);
        // If a refused size were remembered, a later good frame of that size would look unchanged
        // and get no new storage.
        EXPECT_EQ(RendererTestAccess::lastSize(renderer), QSize(4, 4));
        EXPECT_TRUE(pixelNear(drawToImage(renderer, { 4, 4 }), { 2, 2 }, QColor(255, 0, 1), 1));
    }
    // GL raises an error when asked for a texture beyond its limit, so none here shows that the
    // oversize frame was turned down before any such call.
    EXPECT_EQ(gl.drainErrors(), 0);
}

TEST_F(YuvRendererTest, MissingPlaneTextureRefusesEveryFrame)
{
    // As after an initTextures that failed at V.
    auto& textures = RendererTestAccess::textures(renderer);
    // take() removes the entry from the renderer's map, so the test must free the texture itself,
    // and does so while the context is still there.
    QOpenGLTexture* v = textures.take(2).second;
    v->destroy();
    delete v;
    // The second round shows that the refusal lasts and is logged again for each frame.
    for (int i = 0; i < 2; ++i) {
        log.clear();
        EXPECT_FALSE(renderer.refreshFrameYUV420(uniformFrame(4, 4, 1, 2, 3)));
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].message, "Failed to get YUV textures");
    }
}

TEST_F(YuvRendererTest, NothingIsDrawnBeforeTheFirstFrame)
{
    // With no picture uploaded, the drawing must leave the cleared background as it was.
    EXPECT_TRUE(pixelNear(drawToImage(renderer, { 4, 4 }), { 2, 2 }, clearColour()));
}

TEST_F(YuvRendererTest, RgbaImagesGoThroughTheConversion)
{
    // The source is pure red, but its limited-range samples are not expanded: 81 + 1.402 * 111.5 =
    // 237, and the other two channels end near 14.
    EXPECT_TRUE(renderer.refreshFrameRGBA(solidImage({ 6, 4 }, Qt::red), 0));
    // Limited-range red (81, 90, 239) shown through the full-range program.
    EXPECT_TRUE(pixelNear(drawToImage(renderer, { 6, 4 }), { 3, 2 }, shownColour(81, 90, 239), 1));
    // The renderer keeps the converted picture in a frame of its own; 6 * 4 = 24 luma bytes means
    // rows without padding.
    const Image_YUV420P& own = RendererTestAccess::ownFrame(renderer);
    EXPECT_EQ(own.width, 6);
    EXPECT_EQ(own.yData.size(), 24);
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

TEST_F(YuvRendererTest, RgbaImageThatCannotBeShownReportsFailure)
{
    struct Case
    {
        const char* name;
        QImage image;
        std::string message;
    };
    // A null image has size 0 x 0 and is refused like a frame of zero width; an image one pixel
    // wide gets as far as the check on the smallest size. In both cases the failure has to reach
    // the caller through the return value.
    const Case cases[] = {
        { "null image", QImage(), "Invalid YUV420 data" },
        { "one pixel wide", solidImage({ 1, 4 }, Qt::red),
          "YUV420 frame of 1x4 is too small: width and height must be at least 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_FALSE(renderer.refreshFrameRGBA(c.image, 0));
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].message, c.message);
    }
}

TEST_F(YuvRendererTest, DestructionReleasesEverything)
{
    // Made on the heap so that it can be destroyed while the context lives on to be asked about
    // the names.
    auto* doomed = new ShaderYUV420(gl33);
    ASSERT_TRUE(buildRenderer(*doomed, vertexFile, fragmentFile));
    ASSERT_TRUE(doomed->refreshFrameYUV420(uniformFrame(4, 4, 1, 2, 3)));
    // The names are noted first, since after the delete there is no object left to ask.
    const GLuint vao = RendererTestAccess::vao(*doomed);
    const GLuint program = RendererTestAccess::program(*doomed)->programId();
    std::vector<GLuint> textures;
    for (int unit = 0; unit < 3; ++unit)
        textures.push_back(RendererTestAccess::texture(*doomed, unit)->textureId());

    // Deleting through the base class works only with a virtual destructor there, and checks that
    // the derived class's resources go too.
    delete static_cast<ShaderBase*>(doomed);
    EXPECT_FALSE(gl33->glIsVertexArray(vao));
    // GL only flags a program for deletion while it is in use, so this also needs the program not
    // to be current any more.
    EXPECT_FALSE(gl33->glIsProgram(program));
    for (GLuint id : textures)
        EXPECT_FALSE(gl33->glIsTexture(id));
}
