#include "convert/Bt601Transform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double bt601Kr = 0.299;
constexpr double bt601Kb = 0.114;
constexpr int fractionBits = 16;
constexpr int32_t half = 1 << (fractionBits - 1);
constexpr int32_t neutralChroma = 128 << fractionBits;

struct Yuv
{
    double y;
    double u;
    double v;
};

// Full-range BT.601 of the colour that (y, u, v) (chroma centred on 0) means
// under the weights kr, kb.
Yuv toBt601(Yuv sample, double kr, double kb)
{
    const double red = sample.y + 2 * (1 - kr) * sample.v;
    const double blue = sample.y + 2 * (1 - kb) * sample.u;
    const double green = (sample.y - kr * red - kb * blue) / (1 - kr - kb);
    const double luma = bt601Kr * red + (1 - bt601Kr - bt601Kb) * green + bt601Kb * blue;
    return {luma, (blue - luma) / (2 * (1 - bt601Kb)), (red - luma) / (2 * (1 - bt601Kr))};
}

int32_t fixedPoint(double value)
{
    return int32_t(std::lround(value * (1 << fractionBits)));
}

// `fixed` already holds the half for rounding.
uint8_t toSample(int32_t fixed)
{
    return uint8_t(std::clamp(fixed >> fractionBits, 0, 255));
}

// The row loops below are the player's hot path. The x86-64 baseline (SSE2)
// has no 32-bit vector multiply, which leaves the compiler emulating it; an
// AVX2 copy of each, chosen when the program loads on a processor that has
// AVX2, takes a fraction of the time (bench_player_convert).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

VECTOR_CLONES void chromaSamples(const uint8_t* __restrict u, const uint8_t* __restrict v, int width,
                                 uint8_t* __restrict targetU, uint8_t* __restrict targetV, int32_t uToU,
                                 int32_t vToU, int32_t uToV, int32_t vToV)
{
    for (int x = 0; x < width; ++x) {
        const int32_t cb = u[x] - 128;
        const int32_t cr = v[x] - 128;
        targetU[x] = toSample(neutralChroma + half + uToU * cb + vToU * cr);
        targetV[x] = toSample(neutralChroma + half + uToV * cb + vToV * cr);
    }
}

// Both pixels of a 2x2 block get their chroma sample's shift; written in
// pairs so that the loop needs no division.
VECTOR_CLONES void lumaShifts(const uint8_t* __restrict u, const uint8_t* __restrict v, int lumaWidth,
                              int32_t* __restrict shift, int32_t uToLuma, int32_t vToLuma)
{
    const int pairs = lumaWidth / 2;
    for (int x = 0; x < pairs; ++x) {
        const int32_t blockShift = uToLuma * (u[x] - 128) + vToLuma * (v[x] - 128);
        shift[2 * x] = blockShift;
        shift[2 * x + 1] = blockShift;
    }
    if (lumaWidth % 2 != 0)
        shift[lumaWidth - 1] = uToLuma * (u[pairs] - 128) + vToLuma * (v[pairs] - 128);
}

// The shift is a multiply that keeps the high half, as the scaling is: a
// variable shift would widen the loop to 32-bit lanes.
VECTOR_CLONES void mappedSamples(const uint8_t* __restrict source, uint8_t* __restrict target, int width,
                                 uint16_t factor, uint16_t subtrahend, uint16_t unshift)
{
    for (int x = 0; x < width; ++x) {
        const uint16_t scaled = uint16_t(((uint32_t(source[x]) << 8) * factor) >> 16);
        const uint16_t lowered = scaled > subtrahend ? uint16_t(scaled - subtrahend) : uint16_t(0);
        const uint16_t value = uint16_t((uint32_t(lowered) * unshift) >> 16);
        target[x] = uint8_t(value < 255 ? value : 255);
    }
}

VECTOR_CLONES void lumaSamples(const uint8_t* __restrict y, const int32_t* __restrict shift,
                               uint8_t* __restrict target, int width, int32_t scale, int32_t offset)
{
    for (int x = 0; x < width; ++x)
        target[x] = toSample(offset + scale * y[x] + shift[x]);
}

} // namespace

bool lumaWeights(AVColorSpace colorspace, double* kr, double* kb)
{
    switch (colorspace) {
    case AVCOL_SPC_BT709:
        *kr = 0.2126;
        *kb = 0.0722;
        return true;
    // Unspecified counts as BT.601, as it does for swscale and the ffmpeg tool.
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        *kr = bt601Kr;
        *kb = bt601Kb;
        return true;
    case AVCOL_SPC_FCC:
        *kr = 0.30;
        *kb = 0.11;
        return true;
    case AVCOL_SPC_SMPTE240M:
        *kr = 0.212;
        *kb = 0.087;
        return true;
    case AVCOL_SPC_BT2020_NCL:
        *kr = 0.2627;
        *kb = 0.0593;
        return true;
    default:
        return false;
    }
}

Bt601Transform::Bt601Transform(double kr, double kb, bool fullRange)
{
    const double lumaScale = fullRange ? 1 : 255.0 / 219;
    const double chromaScale = fullRange ? 1 : 255.0 / 224;
    const Yuv fromU = toBt601({0, 1, 0}, kr, kb);
    const Yuv fromV = toBt601({0, 0, 1}, kr, kb);
    // Luma maps to itself: a grey stays the same grey under any matrix.
    m_lumaScale = fixedPoint(lumaScale);
    m_lumaOffset = half - fixedPoint((fullRange ? 0 : 16) * lumaScale);
    m_uToLuma = fixedPoint(fromU.y * chromaScale);
    m_vToLuma = fixedPoint(fromV.y * chromaScale);
    m_uToU = fixedPoint(fromU.u * chromaScale);
    m_vToU = fixedPoint(fromV.u * chromaScale);
    m_uToV = fixedPoint(fromU.v * chromaScale);
    m_vToV = fixedPoint(fromV.v * chromaScale);
    // Only a BT.601 source maps each sample on its own: luma takes no chroma
    // shift, and neither chroma plane mixes in the other.
    if (m_uToLuma == 0 && m_vToLuma == 0)
        m_lumaMap = sampleMapOf(m_lumaScale, m_lumaOffset);
    if (m_vToU == 0 && m_uToV == 0) {
        m_uMap = sampleMapOf(m_uToU, neutralChroma + half - 128 * m_uToU);
        m_vMap = sampleMapOf(m_vToV, neutralChroma + half - 128 * m_vToV);
    }
}

Bt601Transform::SampleMap Bt601Transform::sampleMapOf(int32_t scale, int32_t offset)
{
    const auto expected = [&](int sample) { return toSample(offset + scale * sample); };
    const auto mapped = [](const SampleMap& map, int sample) {
        uint8_t out = 0;
        const uint8_t in = uint8_t(sample);
        mappedSamples(&in, &out, 1, map.factor, map.subtrahend, map.unshift);
        return out;
    };
    // The finest step first; the nearest constants, and their neighbours for rounding.
    for (int shift = 8; shift >= 1; --shift) {
        const int64_t factor = std::llround(double(scale) * (1 << shift) / 256);
        const int64_t subtrahend = std::llround(-double(offset) * (1 << shift) / 65536);
        for (int64_t nudge : {0, -1, 1}) {
            if (factor <= 0 || factor > UINT16_MAX || subtrahend + nudge < 0 || subtrahend + nudge > UINT16_MAX)
                continue;
            SampleMap map;
            map.factor = uint16_t(factor);
            map.subtrahend = uint16_t(subtrahend + nudge);
            map.unshift = uint16_t(1 << (16 - shift));
            bool same = true;
            for (int sample = 0; sample < 256 && same; ++sample)
                same = mapped(map, sample) == expected(sample);
            if (same) {
                map.exact = true;
                return map;
            }
        }
    }
    return {};
}

void Bt601Transform::chromaRow(const uint8_t* u, const uint8_t* v, int chromaWidth, uint8_t* targetU,
                               uint8_t* targetV, int32_t* lumaShift, int lumaWidth) const
{
    if (m_uMap.exact && m_vMap.exact) {
        mappedSamples(u, targetU, chromaWidth, m_uMap.factor, m_uMap.subtrahend, m_uMap.unshift);
        mappedSamples(v, targetV, chromaWidth, m_vMap.factor, m_vMap.subtrahend, m_vMap.unshift);
    } else {
        chromaSamples(u, v, chromaWidth, targetU, targetV, m_uToU, m_vToU, m_uToV, m_vToV);
    }
    if (m_uToLuma == 0 && m_vToLuma == 0)
        return; // a BT.601 source: the shift stays as the caller zeroed it
    lumaShifts(u, v, lumaWidth, lumaShift, m_uToLuma, m_vToLuma);
}

void Bt601Transform::lumaRow(const uint8_t* y, const int32_t* lumaShift, uint8_t* target, int width) const
{
    if (m_lumaMap.exact)
        mappedSamples(y, target, width, m_lumaMap.factor, m_lumaMap.subtrahend, m_lumaMap.unshift);
    else
        lumaSamples(y, lumaShift, target, width, m_lumaScale, m_lumaOffset);
}
