// The cost of keeping the picture over a context re-creation: reading back
// what the renderers hold, against uploading one frame of the same size, all
// in one run and one context, at 1080p and 4K. Prints the ratios after the
// usual table.
#include "GLShader/GLFunctions.h"
#include "GLShader/ShaderRect.h"
#include "GLShader/ShaderYUV420.h"
#include "GLWidget/PictureKeeper.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace {

// One frame size to measure. The name is the last part of each benchmark's name, so it is also
// part of the key under which RatioReporter finds the time again.
struct Size
{
    const char* name;
    int width;
    int height;
};
const Size sizes[] = { { "1920x1080", 1920, 1080 }, { "3840x2160", 3840, 2160 } };

// One context and one pair of renderers for the whole run.
struct Renderers
{
    explicit Renderers(QOpenGLFunctions_3_3_Core* gl)
        : rgba(gl)
        , yuv(gl)
    {
    }

    ShaderRect rgba;
    ShaderYUV420 yuv;
};
// Set by main before the benchmarks run and owned there by a unique_ptr. It is a global because
// the benchmark functions are registered as plain function pointers that receive just the state
// and a size.
Renderers* renderers = nullptr;

// Runs the set-up steps in order and stops at the first that fails. The kind fills %1 in both
// paths, so "RGBA" loads :/shaderCode/vertexShaderRGBA.glsl and its fragment counterpart.
bool build(ShaderBase& renderer, const char* kind)
{
    return renderer.initShape() != 0
        && renderer.loadShaderCode(QStringLiteral(":/shaderCode/vertexShader%1.glsl").arg(QLatin1String(kind)),
                                   QStringLiteral(":/shaderCode/fragmentShader%1.glsl").arg(QLatin1String(kind)))
        && renderer.compileShader() && renderer.initTextures();
}

// Fills the plane with a repeating pattern of values from 0 to 250. With seed 1 it starts 1, 8,
// 15, and byte 36 wraps round: 36 * 7 + 1 = 253, which leaves 2. The largest plane here, 15360 x
// 2160 bytes, keeps i * 7 well inside an int.
QByteArray plane(int width, int height, int seed)
{
    QByteArray bytes(width * height, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + seed) % 251);
    return bytes;
}

// Chroma planes have half the width and half the height, which divides exactly because both sizes
// are even: 1920x1080 gives 960x540 for U and V. The seeds differ so that the three planes do too.
Image_YUV420P yuvFrame(const Size& size)
{
    Image_YUV420P frame;
    frame.width = size.width;
    frame.height = size.height;
    frame.yData = plane(size.width, size.height, 1);
    frame.uData = plane(size.width / 2, size.height / 2, 2);
    frame.vData = plane(size.width / 2, size.height / 2, 3);
    return frame;
}

QImage rgbaFrame(const Size& size)
{
    QImage image(size.width, size.height, QImage::Format_RGBA8888);
    const QByteArray bytes = plane(size.width * 4, size.height, 4);
    // One straight copy is enough because rows of four-byte pixels already end on QImage's 32-bit
    // boundary and carry no padding. At 1920x1080 both sides hold 7680 * 1080 = 8294400 bytes.
    std::copy(bytes.constBegin(), bytes.constEnd(), reinterpret_cast<char*>(image.bits()));
    return image;
}

// Uploads are asynchronous and readbacks are not: wait for the GPU after each.
void finish()
{
    QOpenGLContext::currentContext()->functions()->glFinish();
}

void uploadYuv(benchmark::State& state, Size size)
{
    const Image_YUV420P frame = yuvFrame(size);
    // An untimed first upload, so that one-off work caused by a change of size stays out of the
    // measurement.
    renderers->yuv.refreshFrameYUV420(frame);
    for (auto _ : state) {
        renderers->yuv.refreshFrameYUV420(frame);
        // Inside the loop on purpose: without it the time could cover just the queuing of the
        // upload, not its completion.
        finish();
    }
}

void uploadRgba(benchmark::State& state, Size size)
{
    const QImage image = rgbaFrame(size);
    renderers->rgba.refreshFrameRGBA(image, 0);
    for (auto _ : state) {
        renderers->rgba.refreshFrameRGBA(image, 0);
        finish();
    }
}

void readBackYuv(benchmark::State& state, Size size)
{
    renderers->yuv.refreshFrameYUV420(yuvFrame(size));
    // Drains the upload first, or the first readback would also be charged for waiting on it.
    finish();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderers->yuv.currentFrame().yData.constData());
}

void readBackRgba(benchmark::State& state, Size size)
{
    renderers->rgba.refreshFrameRGBA(rgbaFrame(size), 0);
    finish();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderers->rgba.currentFrame(0).constBits());
}

// What the widget does when its context is about to go: both renderers read back.
void keepBoth(benchmark::State& state, Size size)
{
    // Both renderers need a frame of this size before the loop, since keep() reads back both
    // whichever one is named as shown. Each pass overwrites the pictures kept by the one before,
    // and restore() is not part of the time.
    renderers->yuv.refreshFrameYUV420(yuvFrame(size));
    renderers->rgba.refreshFrameRGBA(rgbaFrame(size), 0);
    finish();
    PictureKeeper keeper;
    for (auto _ : state)
        keeper.keep(renderers->rgba, renderers->yuv, &renderers->yuv);
}

void registerAll()
{
    using Bench = void (*)(benchmark::State&, Size);
    // The names must match those in RatioReporter::Finalize, which looks the times up by the same
    // strings plus "/" and the size name.
    const std::pair<const char*, Bench> kinds[] = {
        { "upload/YUV", uploadYuv }, { "readback/YUV", readBackYuv }, { "upload/RGBA", uploadRgba },
        { "readback/RGBA", readBackRgba }, { "keep/both", keepBoth },
    };
    // Registers each kind for each size, for example "upload/YUV/1920x1080". Real time is used
    // because CPU time would miss what the thread spends waiting for the GPU.
    for (const Size& size : sizes)
        for (const auto& [name, bench] : kinds)
            benchmark::RegisterBenchmark((std::string(name) + "/" + size.name).c_str(), bench, size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
}

// The console table, then per size each readback against the upload of its kind.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions, the single runs overwrite one another and the median, reported after
        // them, is what remains. The key is function_name because the full run name also carries
        // suffixes such as "/real_time". Times are in milliseconds, the unit set at registration.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        // Each pair is a measured benchmark and its baseline. Keeping both pictures is set against
        // one YUV upload, so its ratio covers two readbacks.
        const std::pair<const char*, const char*> pairs[] = {
            { "readback/YUV", "upload/YUV" }, { "readback/RGBA", "upload/RGBA" }, { "keep/both", "upload/YUV" },
        };
        for (const Size& size : sizes)
            for (const auto& [measured, baseline] : pairs) {
                // A readback of 6 ms against an upload of 2 ms would print as 3x.
                const double ms = m_milliseconds[std::string(measured) + "/" + size.name];
                const double baseMs = m_milliseconds[std::string(baseline) + "/" + size.name];
                out << size.name << " " << measured << ": " << ms << " ms, " << ms / baseMs << "x one "
                    << baseline << " (" << baseMs << " ms)\n";
            }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> m_milliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    // The default format has to be set before the context is created, as a new QOpenGLContext
    // takes its format from it.
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL 3.3 core context\n");
        return 1;
    }
    // The renderers' table, resolved as the widget resolves its own.
    QOpenGLFunctions_3_3_Core table;
    // Needs the context made current above, because the functions are looked up in that context.
    if (!GL33::resolve(table)) {
        std::fprintf(stderr, "no OpenGL 3.3 core table\n");
        return 1;
    }
    // Declared after the context and the table, so on an early return the renderers are destroyed
    // before either of them.
    auto owned = std::make_unique<Renderers>(&table);
    renderers = owned.get();
    if (!build(renderers->rgba, "RGBA") || !build(renderers->yuv, "YUV420")) {
        std::fprintf(stderr, "the renderers could not be built\n");
        return 1;
    }

    // Takes the library's own flags out of argv; whatever is left over then ends the program
    // before anything is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The renderers go while their context is still current, so this must stay ahead of
    // doneCurrent().
    owned.reset();
    context.doneCurrent();
    return 0;
}
