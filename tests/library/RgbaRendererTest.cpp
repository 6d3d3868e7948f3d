// The RGBA renderer: quad set-up, texture storage life, orientation and row
// strides, and its refusals.
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "TestAccess.h"

#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>

#include <sys/mman.h>

#include <vector>

namespace {

const QString vertexFile = QStringLiteral(":/shaderCode/vertexShaderRGBA.glsl");
const QString fragmentFile = QStringLiteral(":/shaderCode/fragmentShaderRGBA.glsl");

class RgbaRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid());
        ASSERT_TRUE(buildRenderer(renderer, vertexFile, fragmentFile));
        log.clear();
    }

    QOpenGLTexture* texture() { return RendererTestAccess::texture(renderer, 0); }

    OffscreenGL gl;
    LogCapture log;
    ShaderRect renderer{ gl.functions() };
};

// Each column its own colour, so a skewed upload shows as shifted columns.
QImage columnPattern(QSize size, QImage::Format format = QImage::Format_RGBA8888)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (x * 91 + y * 7) % 256, (x * 13 + 100) % 256));
    return image;
}

::testing::AssertionResult sameImage(const QImage& shown, const QImage& expected)
{
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            ::testing::AssertionResult near = pixelNear(shown, { x, y }, expected.pixelColor(x, y), 1);
            if (!near)
                return near;
        }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(RgbaRendererSetup, InitShapeNeedsAFunctionTable)
{
    OffscreenGL gl;
    LogCapture log;
    ShaderRect orphan(nullptr);
    EXPECT_EQ(orphan.initShape(), 0u);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, spdlog::level::err);
    EXPECT_EQ(log.records()[0].message, "Failed to get OpenGL functions");
    // Nor can it register a texture, so no frame gets as far as an upload.
    log.clear();
    EXPECT_FALSE(orphan.initTextures());
    EXPECT_FALSE(orphan.refreshFrameRGBA(solidImage({ 4, 4 }, Qt::red), 0));
    EXPECT_EQ(log.withMessage("错误的纹理编号:0").size(), 1u) << log.dump();
    EXPECT_EQ(gl.drainErrors(), 0);

    ShaderRect renderer(gl.functions());
    const GLuint vao = renderer.initShape();
    EXPECT_NE(vao, 0u);
    EXPECT_EQ(vao, RendererTestAccess::vao(renderer));
}

TEST_F(RgbaRendererTest, RegistersOneTextureOnUnitZero)
{
    const auto& textures = RendererTestAccess::textures(renderer);
    ASSERT_EQ(textures.size(), 1);
    EXPECT_EQ(textures.firstKey(), 0);
    EXPECT_EQ(textures.first().first, QStringLiteral("textureRGBA"));
}

TEST_F(RgbaRendererTest, RefusedFramesChangeNothing)
{
    ASSERT_TRUE(renderer.refreshFrameRGBA(solidImage({ 4, 4 }, Qt::red), 0));
    markTexture(texture()->textureId());
    log.clear();

    struct Case
    {
        const char* name;
        QImage image;
        int unit;
        spdlog::level::level_enum level;
        std::string message;
    };
    const Case cases[] = {
        { "null image", QImage(), 0, spdlog::level::warn, "Image is null" },
        { "unit without texture", solidImage({ 4, 4 }, Qt::blue), 1, spdlog::level::err, "错误的纹理编号:1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_FALSE(renderer.refreshFrameRGBA(c.image, c.unit));
        ASSERT_EQ(log.records().size(), 1u) << log.dump();
        EXPECT_EQ(log.records()[0].level, c.level);
        EXPECT_EQ(log.records()[0].message, c.message);
        EXPECT_EQ(RendererTestAccess::lastSize(renderer), QSize(4, 4));
        EXPECT_TRUE(isMarked(texture()->textureId()));
        EXPECT_TRUE(pixelNear(drawToImage(renderer, { 4, 4 }), { 1, 1 }, Qt::red));
    }
}

TEST_F(RgbaRendererTest, StorageIsRebuiltOnlyWhenTheSizeChanges)
{
    struct Step
    {
        const char* name;
        QSize size;
        bool rebuilt;
    };
    const Step steps[] = {
        { "first frame", { 8, 6 }, true },
        { "same size", { 8, 6 }, false },
        { "width alone", { 10, 6 }, true },
        { "height alone", { 10, 3 }, true },
        { "same again", { 10, 3 }, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (texture()->isCreated())
            markTexture(texture()->textureId());
        ASSERT_TRUE(renderer.refreshFrameRGBA(solidImage(step.size, Qt::green), 0));
        EXPECT_EQ(!isMarked(texture()->textureId()), step.rebuilt);
        EXPECT_EQ(QSize(texture()->width(), texture()->height()), step.size);
        EXPECT_EQ(texture()->format(), QOpenGLTexture::RGBA8_UNorm);
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
    EXPECT_EQ(gl.drainErrors(), 0);
}

TEST_F(RgbaRendererTest, NullImageKeepsTheSizeSoTheNextFrameReusesStorage)
{
    ASSERT_TRUE(renderer.refreshFrameRGBA(solidImage({ 5, 5 }, Qt::red), 0));
    markTexture(texture()->textureId());
    EXPECT_FALSE(renderer.refreshFrameRGBA(QImage(), 0));
    ASSERT_TRUE(renderer.refreshFrameRGBA(solidImage({ 5, 5 }, Qt::blue), 0));
    EXPECT_TRUE(isMarked(texture()->textureId()));
}

TEST_F(RgbaRendererTest, SamplingSetupSurvivesTheStorageRebuild)
{
    ASSERT_TRUE(renderer.refreshFrameRGBA(solidImage({ 4, 4 }, Qt::red), 0));
    texture()->bind();
    GLint minFilter = 0;
    GLint magFilter = 0;
    GLint wrap = 0;
    QOpenGLFunctions* f = gl.context()->functions();
    f->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    f->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    f->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(RgbaRendererTest, NothingIsDrawnBeforeTheFirstFrame)
{
    const QImage shown = drawToImage(renderer, { 6, 6 });
    EXPECT_TRUE(pixelNear(shown, { 3, 3 }, clearColour()));
}

TEST_F(RgbaRendererTest, TopRowIsShownAtTheTop)
{
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    for (int x = 0; x < 4; ++x)
        image.setPixelColor(x, 0, Qt::red);
    ASSERT_TRUE(renderer.refreshFrameRGBA(image, 0));
    const QImage shown = drawToImage(renderer, { 4, 4 });
    EXPECT_TRUE(pixelNear(shown, { 1, 0 }, Qt::red));
    EXPECT_TRUE(pixelNear(shown, { 1, 3 }, Qt::blue));
}

TEST_F(RgbaRendererTest, RowStridesAreHonoured)
{
    const QSize size(7, 5);
    const QImage pattern = columnPattern(size);
    // Padding after each row, as a decoder's line size or a sub-image gives.
    for (int padding : { 0, 12, 4 * 9, 3 }) {
        SCOPED_TRACE(padding);
        const int stride = size.width() * 4 + padding;
        std::vector<uchar> memory(size_t(stride) * size.height() + 4, 0xAB);
        for (int y = 0; y < size.height(); ++y)
            memcpy(memory.data() + y * stride, pattern.constScanLine(y), size_t(size.width()) * 4);
        const QImage strided(memory.data(), size.width(), size.height(), stride, QImage::Format_RGBA8888);
        ASSERT_EQ(strided.bytesPerLine(), stride);

        ASSERT_TRUE(renderer.refreshFrameRGBA(strided, 0));
        EXPECT_TRUE(sameImage(drawToImage(renderer, size), pattern));
    }
}

// Qt 6 measures strides in qsizetype; a stride of more than INT_MAX pixels
// (2^32 + 4 here, which an int keeps as 4) cannot be a GL row length. The
// rows are mapped without being backed, so only the touched pages cost memory.
TEST_F(RgbaRendererTest, StridesBeyondAGLRowLengthAreRepacked)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    GTEST_SKIP() << "a Qt 5 QImage cannot have a stride beyond INT_MAX bytes";
#else
    const QSize size(2, 2);
    const QImage pattern = columnPattern(size);
    const qsizetype stride = ((qsizetype(1) << 32) + 4) * 4;
    const size_t length = size_t(stride) + size_t(size.width()) * 4;
    void* rows = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(rows, MAP_FAILED);
    auto* bytes = static_cast<uchar*>(rows);
    for (int y = 0; y < size.height(); ++y)
        memcpy(bytes + y * stride, pattern.constScanLine(y), size_t(size.width()) * 4);
    const QImage strided(bytes, size.width(), size.height(), stride, QImage::Format_RGBA8888);
    ASSERT_EQ(strided.bytesPerLine(), stride);

    EXPECT_TRUE(renderer.refreshFrameRGBA(strided, 0));
    EXPECT_TRUE(sameImage(drawToImage(renderer, size), pattern));
    munmap(rows, length);
#endif
}

TEST_F(RgbaRendererTest, FramesBeyondTheTextureLimitAreRefused)
{
    GLint maxSize = 0;
    gl.context()->functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_TRUE(renderer.refreshFrameRGBA(solidImage({ 4, 4 }, Qt::red), 0));
    log.clear();

    EXPECT_FALSE(renderer.refreshFrameRGBA(solidImage({ maxSize + 1, 1 }, Qt::blue), 0));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].level, spdlog::level::err);
    EXPECT_EQ(log.records()[0].message,
              fmt::format("Frame size {}x1 exceeds the maximum texture size {}", maxSize + 1, maxSize));
    EXPECT_EQ(RendererTestAccess::lastSize(renderer), QSize(4, 4));
    EXPECT_TRUE(pixelNear(drawToImage(renderer, { 4, 4 }), { 1, 1 }, Qt::red));
    EXPECT_EQ(gl.drainErrors(), 0);
}

TEST_F(RgbaRendererTest, DestructionReleasesQuadProgramAndTexture)
{
    auto* doomed = new ShaderRect(gl.functions());
    ASSERT_TRUE(buildRenderer(*doomed, vertexFile, fragmentFile));
    ASSERT_TRUE(doomed->refreshFrameRGBA(solidImage({ 2, 2 }, Qt::red), 0));
    const GLuint vao = RendererTestAccess::vao(*doomed);
    const GLuint program = RendererTestAccess::program(*doomed)->programId();
    const GLuint textureId = RendererTestAccess::texture(*doomed, 0)->textureId();

    delete static_cast<ShaderBase*>(doomed);
    QOpenGLFunctions_3_3_Core* gl33 = gl.functions();
    ASSERT_NE(gl33, nullptr);
    EXPECT_FALSE(gl33->glIsVertexArray(vao));
    EXPECT_FALSE(gl33->glIsProgram(program));
    EXPECT_FALSE(gl33->glIsTexture(textureId));
}

namespace {

// Level 0 of the texture as tightly packed RGBA8888 rows.
QImage textureContent(QOpenGLFunctions_3_3_Core* gl33, QOpenGLTexture* texture)
{
    QImage content(texture->width(), texture->height(), QImage::Format_RGBA8888);
    texture->bind();
    gl33->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl33->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, content.bits());
    return content;
}

// Foreign memory of `stride` bytes a row; every component and alpha value
// turns up, premultiplied components above their alpha among them.
struct ForeignImage
{
    ForeignImage(QSize size, int stride, QImage::Format format)
        : memory(size_t(stride) * size.height(), 0)
    {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                uchar* pixel = memory.data() + y * stride + 4 * x;
                for (int k = 0; k < 3; ++k)
                    pixel[k] = uchar(x + 85 * k + 31 * y * k);
                // Also RGB32's unused byte, which only Qt's own images keep at 0xff.
                pixel[3] = uchar(y * 17 + x / 16);
            }
        image = QImage(memory.data(), size.width(), size.height(), stride, format);
    }

    std::vector<uchar> memory;
    QImage image;
};

} // namespace

// Every format RgbaSource takes, as Qt would convert it to RGBA8888.
const QImage::Format qtsOwnFormats[] = { QImage::Format_RGBA8888, QImage::Format_RGB32, QImage::Format_ARGB32,
                                         QImage::Format_ARGB32_Premultiplied,
                                         QImage::Format_RGBA8888_Premultiplied };

// R, G, B and A of every pixel within `tolerance`; on a mismatch names the
// first pixel that differs.
::testing::AssertionResult sameRgba(const QImage& shown, const QImage& expected, int tolerance = 1)
{
    if (shown.size() != expected.size() || shown.format() != QImage::Format_RGBA8888
        || expected.format() != QImage::Format_RGBA8888)
        return ::testing::AssertionFailure() << "not two RGBA8888 images of one size";
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            for (int k = 0; k < 4; ++k) {
                const int seen = shown.constScanLine(y)[4 * x + k];
                const int wanted = expected.constScanLine(y)[4 * x + k];
                if (qAbs(seen - wanted) > tolerance)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") byte " << k << " is "
                                                         << seen << ", expected " << wanted;
            }
    return ::testing::AssertionSuccess();
}

// The picture, alpha included, is that of the image's conversion to RGBA8888.
TEST_F(RgbaRendererTest, QtsOwnFormatsShowWhatTheirConversionHolds)
{
    struct Shape
    {
        QSize size;
        int padding;
    };
    // 256 x 16 holds every component at 16 alphas; odd widths, and padding
    // that is and is not a whole number of pixels.
    const Shape shapes[] = { { { 256, 16 }, 0 }, { { 5, 3 }, 0 }, { { 5, 3 }, 8 }, { { 7, 4 }, 3 } };
    for (QImage::Format format : qtsOwnFormats) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", " << shape.size.width() << "x"
                                              << shape.size.height() << " padded by " << shape.padding);
            const ForeignImage source(shape.size, shape.size.width() * 4 + shape.padding, format);
            // A copy first: Qt's own conversion overruns padded foreign rows.
            const QImage expected = source.image.copy().convertToFormat(QImage::Format_RGBA8888);
            ASSERT_TRUE(renderer.refreshFrameRGBA(source.image, 0));
            EXPECT_TRUE(sameRgba(drawToRgba8888(renderer, shape.size), expected));
            // Uploaded again, what the texture holds shows the same picture.
            const QImage kept = renderer.currentFrame(0);
            ASSERT_TRUE(renderer.refreshFrameRGBA(kept, 0));
            EXPECT_TRUE(sameRgba(drawToRgba8888(renderer, shape.size), expected));
        }
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// Each frame is presented by its own format's swizzle, whatever came before:
// every ordered pair of formats, on one texture of one size.
TEST_F(RgbaRendererTest, SwitchingFormatsBetweenFramesSwitchesThePresentation)
{
    const QSize size(6, 4);
    for (QImage::Format before : qtsOwnFormats) {
        for (QImage::Format after : qtsOwnFormats) {
            SCOPED_TRACE(::testing::Message() << "format " << before << ", then " << after);
            const ForeignImage first(size, size.width() * 4, before);
            const ForeignImage second(size, size.width() * 4, after);
            ASSERT_TRUE(renderer.refreshFrameRGBA(first.image, 0));
            ASSERT_TRUE(renderer.refreshFrameRGBA(second.image, 0));
            EXPECT_TRUE(sameRgba(drawToRgba8888(renderer, size), second.image.convertToFormat(QImage::Format_RGBA8888)));
        }
    }
    EXPECT_TRUE(log.records().empty()) << log.dump();
}

// FFmpeg's bgr0 wrapped as RGB32 has 0 where Qt keeps 0xff; the conversion
// shows it opaque, and so must the texture.
TEST_F(RgbaRendererTest, Rgb32ShowsOpaqueWhateverItsUnusedByteHolds)
{
    const QSize size(4, 4);
    std::vector<QRgb> memory(size_t(size.width()) * size.height(), qRgb(200, 40, 10) & 0x00ffffffu);
    const QImage bgr0(reinterpret_cast<const uchar*>(memory.data()), size.width(), size.height(),
                      QImage::Format_RGB32);
    ASSERT_TRUE(renderer.refreshFrameRGBA(bgr0, 0));
    const QImage shown = drawToImage(renderer, size);
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 255);
    EXPECT_TRUE(pixelNear(shown, { 1, 1 }, QColor(200, 40, 10)));

    // The next frame, with alpha that counts, is sampled as stored again.
    QImage translucent(size, QImage::Format_ARGB32);
    translucent.fill(qRgba(200, 40, 10, 128));
    ASSERT_TRUE(renderer.refreshFrameRGBA(translucent, 0));
    EXPECT_NEAR(qAlpha(drawToImage(renderer, size).pixel(1, 1)), 128, 1);
}

// RGB32 and ARGB32 reach the texture as the caller's bytes, with no pass of
// their own over the frame: the sampler reorders them.
TEST_F(RgbaRendererTest, Rgb32AndArgb32GoUpAsTheCallersBytes)
{
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32 }) {
        for (int padding : { 0, 8 }) {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", padded by " << padding);
            const QSize size(7, 4);
            const ForeignImage source(size, size.width() * 4 + padding, format);
            ASSERT_TRUE(renderer.refreshFrameRGBA(source.image, 0));
            const QImage content = textureContent(gl.functions(), texture());
            for (int y = 0; y < size.height(); ++y)
                EXPECT_EQ(memcmp(content.constScanLine(y), source.image.constScanLine(y), size_t(size.width()) * 4), 0)
                    << "row " << y;
        }
    }
}

// A premultiplied frame goes through a buffer of width x 4 x height bytes,
// which no longer fits an int from about 23170 x 23170 on, within a 32768
// texture limit (common on GPUs). The rows are mapped inaccessible, so the
// frame must be refused before a byte of it is read or written.
TEST(RgbaSourceSize, PremultipliedFramesBeyondWhatTheBufferHoldsAreRefusedUnread)
{
    struct Case
    {
        QSize size;
        const char* what;
    };
    const Case cases[] = {
        { { 23200, 23200 }, "2.15 GB, negative as an int" },
        { { 32768, 32768 }, "4 GiB, 0 as an int" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int stride = c.size.width() * 4;
        const size_t length = size_t(stride) * size_t(c.size.height());
        void* rows = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(rows, MAP_FAILED);
        for (QImage::Format format : { QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied }) {
            SCOPED_TRACE(format);
            const QImage image(static_cast<const uchar*>(rows), c.size.width(), c.size.height(), stride, format);
            ASSERT_FALSE(image.isNull());
            RgbaSource source;
            EXPECT_EQ(source.pixels(image).data, nullptr);
        }
        munmap(rows, length);
    }
}
