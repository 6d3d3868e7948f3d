// Times the RGBA to YUV 4:2:0 conversion on one 1080p frame against the plain
// per-pixel reference and against the memory traffic it cannot avoid, all in
// one run, and prints the ratios after the usual table.
#include "GLShader/RgbaToYuv420.h"
#include "ReferenceYuv420.h"

#include "RunWithReporter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QRandomGenerator>

#include <cstring>
#include <map>
#include <ostream>
#include <string>

namespace {

const QSize frameSize(1920, 1080);
const std::string fastPrefix = "convertFrame/Fast/";
const std::string referencePrefix = "convertFrame/Reference/";
const std::string floorName = "memoryFloor";

// Random bytes, so no branch or table access becomes predictable.
QImage frame(QImage::Format format)
{
    QImage image(frameSize, format);
    QRandomGenerator random(1080);
    uchar* bytes = image.bits();
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
        bytes[i] = uchar(random.bounded(256));
    return image;
}

using Conversion = void (*)(const QImage&, Image_YUV420P&);

void fast(const QImage& image, Image_YUV420P& yuvData)
{
    convertRgbaToYuv420(image, yuvData);
}

void convertFrame(benchmark::State& state, Conversion convert, QImage::Format format)
{
    const QImage image = frame(format);
    Image_YUV420P yuvData;
    for (auto _ : state) {
        convert(image, yuvData);
        benchmark::DoNotOptimize(yuvData.yData.constData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qint64(image.width()) * image.height());
}

// What any conversion must move: read 4 bytes and write 1.5 bytes per pixel.
// A memcpy writes the planes' worth of bytes and a plain sum reads the rest of
// the source.
void memoryFloor(benchmark::State& state)
{
    const QImage image = frame(QImage::Format_RGBA8888);
    const qsizetype pixels = qsizetype(image.width()) * image.height();
    QByteArray planes(int(pixels * 3 / 2), Qt::Uninitialized);
    char* planeBytes = planes.data();
    const uchar* source = image.constBits();
    const qsizetype restWords = (image.sizeInBytes() - planes.size()) / qsizetype(sizeof(quint64));
    for (auto _ : state) {
        std::memcpy(planeBytes, source, size_t(planes.size()));
        const uchar* rest = source + planes.size();
        quint64 sum = 0;
        for (qsizetype i = 0; i < restWords; ++i) {
            quint64 word;
            std::memcpy(&word, rest + i * qsizetype(sizeof(word)), sizeof(word));
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

BENCHMARK_CAPTURE(convertFrame, Fast/RGBA8888, fast, QImage::Format_RGBA8888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertFrame, Reference/RGBA8888, referenceRgbaToYuv420, QImage::Format_RGBA8888)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertFrame, Fast/RGB32, fast, QImage::Format_RGB32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertFrame, Reference/RGB32, referenceRgbaToYuv420, QImage::Format_RGB32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertFrame, Fast/ARGB32_Premultiplied, fast, QImage::Format_ARGB32_Premultiplied)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertFrame, Reference/ARGB32_Premultiplied, referenceRgbaToYuv420,
                  QImage::Format_ARGB32_Premultiplied)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(memoryFloor)->Unit(benchmark::kMillisecond);

// The console table, then one line per format comparing the fast conversion
// with the reference and with the floor measured in the same run, in wall
// time and in the thread's CPU time (steadier on a machine with more work
// than cores: both conversions run on the calling thread alone).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median, reported after them, has the last word.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                m_milliseconds[run.run_name.str()] = run.GetAdjustedRealTime();
                m_cpuMilliseconds[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        const auto floor = m_milliseconds.find(floorName);
        for (const auto& [name, fastMs] : m_milliseconds) {
            if (name.compare(0, fastPrefix.size(), fastPrefix) != 0)
                continue;
            const std::string format = name.substr(fastPrefix.size());
            out << format << " " << frameSize.width() << "x" << frameSize.height() << ": fast " << fastMs
                << " ms";
            const auto reference = m_milliseconds.find(referencePrefix + format);
            if (reference != m_milliseconds.end())
                out << ", reference " << reference->second << " ms, " << reference->second / fastMs
                    << "x faster (in CPU time " << m_cpuMilliseconds[reference->first] / m_cpuMilliseconds[name]
                    << "x)";
            if (floor != m_milliseconds.end())
                out << ", memory floor " << floor->second << " ms, fast takes " << fastMs / floor->second
                    << "x the floor";
            out << "\n";
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> m_milliseconds;
    std::map<std::string, double> m_cpuMilliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runWithReporter(argc, argv, reporter);
}
