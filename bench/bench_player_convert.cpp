// Times the demo player's frame conversion routes on one 1080p picture against
// a memcpy of its planes, all in one run, and prints the ratios after the
// usual table. It decides which route BT.709 sources take by default.
#include "convert/FrameConverter.h"

#include "RunWithReporter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace {

// The code halves both sizes without rounding, so they must stay even. At 1920x1080 the luma plane
// has 2,073,600 samples and each chroma plane 960x540 = 518,400.
constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
// Has to match the start of the name under which memcpyFrame() is registered, since Finalize()
// finds the floor by this prefix.
const std::string floorName = "memcpyFrame";

struct FrameFree
{
    // av_frame_free() wants the address of a pointer and sets that pointer to null. Here this is
    // the by-value parameter, so the unique_ptr's own pointer is not touched.
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// A decoder-like yuv420p picture of random samples with the given tags.
Frame picture(AVColorSpace colorspace, AVColorRange range)
{
    Frame frame(av_frame_alloc());
    // Format and size must be set before av_frame_get_buffer(), which works out the planes and
    // their line sizes from them.
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = frameWidth;
    frame->height = frameHeight;
    frame->colorspace = colorspace;
    frame->color_range = range;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    // The fixed seed gives each benchmark and each run the same samples, so the routes are
    // compared on equal content.
    QRandomGenerator random(709);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? frameHeight : frameHeight / 2;
        for (int row = 0; row < rows; ++row) {
            uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
            // Fills the whole line size, including any padding after the visible samples.
            // bounded(220) yields 0 to 219, so the samples lie in 16 to 235, the limited range of
            // luma, whatever range the frame is tagged with.
            for (int x = 0; x < frame->linesize[plane]; ++x)
                line[x] = uint8_t(16 + random.bounded(220));
        }
    }
    return frame;
}

// What every route must at least do: copy the picture's planes once.
void memcpyFrame(benchmark::State& state)
{
    const Frame frame = picture(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    const size_t lumaBytes = size_t(frameWidth) * frameHeight;
    QByteArray target(int(lumaBytes * 3 / 2), Qt::Uninitialized);
    char* bytes = target.data();
    for (auto _ : state) {
        // One block per plane, without stepping by line size, as only the amount of memory moved
        // matters here. U goes to offset 2,073,600 and V to 2,073,600 * 5 / 4 = 2,592,000, right
        // behind U.
        std::memcpy(bytes, frame->data[0], lumaBytes);
        std::memcpy(bytes + lumaBytes, frame->data[1], lumaBytes / 4);
        std::memcpy(bytes + lumaBytes * 5 / 4, frame->data[2], lumaBytes / 4);
        // Nothing reads the copy, so without these two calls the compiler could drop it.
        benchmark::DoNotOptimize(bytes);
        benchmark::ClobberMemory();
    }
}

// threads 0: the converter's defaults; otherwise both its own routes and
// swscale use that many.
void convert(benchmark::State& state, AVColorSpace colorspace, AVColorRange range, PathChoice choice,
             int threads)
{
    // Picture, converter and result are made once, outside the timed loop, so the iterations
    // measure conversions that reuse them and not their set-up.
    const Frame frame = picture(colorspace, range);
    FrameConverter converter = threads > 0 ? FrameConverter(threads, threads) : FrameConverter();
    ConvertedFrame converted;
    for (auto _ : state) {
        // SkipWithError() does not leave a range-based loop by itself, hence the return. The
        // message then stands in place of a time.
        if (!converter.convert(*frame, choice, converted)) {
            state.SkipWithError(converter.errorString().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(converted.yuv.yData.constData());
        benchmark::ClobberMemory();
    }
    // Set after the loop, so it names the route of the last conversion; Finalize() prints it in
    // brackets.
    state.SetLabel(converted.route.toStdString());
}

// By default the library decides on iterations by the CPU time of the calling thread, which misses
// work done on helper threads. UseRealTime() goes by wall time instead and adds "/real_time" to
// the name.
BENCHMARK(memcpyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt601_full/auto, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG, PathChoice::Auto, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt601_limited/auto, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, PathChoice::Auto, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt601_limited/auto/4threads, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, PathChoice::Auto, 4)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt709_limited/auto, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, PathChoice::Auto, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt709_limited/auto/4threads, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, PathChoice::Auto, 4)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt709_limited/auto/8threads, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, PathChoice::Auto, 8)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt709_limited/rgba, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, PathChoice::Rgba, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(convert, bt709_limited/rgba/1thread, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, PathChoice::Rgba, 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The console table, then each route as a multiple of the memcpy measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Repetitions share one run name, so each overwrites the last and the median, reported
        // after them, stays. The times are in milliseconds only because each benchmark above is
        // registered with kMillisecond.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_results[run.run_name.str()] = {run.GetAdjustedRealTime(), run.report_label};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        std::ostream& out = GetOutputStream();
        // Names carry suffixes such as "/real_time".
        const auto floor = std::find_if(m_results.begin(), m_results.end(),
                                        [](const auto& entry) { return entry.first.rfind(floorName, 0) == 0; });
        // If a command-line filter leaves the memcpy out, there is no floor to divide by and only
        // the usual table appears. The map is sorted, so the lines come in order of name, not of
        // registration.
        if (floor != m_results.end()) {
            for (const auto& [name, result] : m_results) {
                if (name != floor->first)
                    out << name << " (" << result.label << "): " << result.milliseconds << " ms, "
                        << result.milliseconds / floor->second.milliseconds << "x the memcpy of the frame ("
                        << floor->second.milliseconds << " ms)\n";
            }
        }
        ConsoleReporter::Finalize();
    }

private:
    struct Result
    {
        double milliseconds = 0;
        std::string label;
    };
    std::map<std::string, Result> m_results;
};

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter;
    return runWithReporter(argc, argv, reporter);
}
