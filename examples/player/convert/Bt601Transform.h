#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

// The luma weights of a source's colour matrix; false for a matrix that is
// not a plain weighted Y'CbCr one (RGB, YCgCo, constant-luminance BT.2020...).
bool lumaWeights(AVColorSpace colorspace, double* kr, double* kb);

// Turns 8-bit Y'CbCr of one matrix and range into full-range BT.601, the
// widget's, in 16.16 fixed point, in loops the compiler can vectorise. With a
// BT.601 source only the range changes and each plane is scaled on its own.
class Bt601Transform
{
public:
    Bt601Transform(double kr, double kb, bool fullRange);

    // The chroma rows `u`, `v` of `chromaWidth` samples: writes the target
    // chroma rows and, into `lumaShift`, what each of the `lumaWidth` pixels
    // of the 2x2 blocks adds to its luma (nothing for a BT.601 source).
    void chromaRow(const uint8_t* u, const uint8_t* v, int chromaWidth, uint8_t* targetU, uint8_t* targetV,
                   int32_t* lumaShift, int lumaWidth) const;
    // One luma row with the shift its chroma row gave.
    void lumaRow(const uint8_t* y, const int32_t* lumaShift, uint8_t* target, int width) const;

private:
    // A plane whose samples each map to one target sample (a BT.601 source's
    // range stretch), in 16-bit steps, twice the samples per vector step of
    // the 32-bit form: min(255, (max(0, (s * 256 * factor >> 16) - subtrahend) * unshift) >> 16).
    // Used only where it gives the 32-bit form's bytes for every sample value.
    struct SampleMap
    {
        bool exact = false;
        uint16_t factor = 0;
        uint16_t subtrahend = 0;
        uint16_t unshift = 0;
    };
    // The SampleMap of clamp((offset + scale * s) >> 16), if one gives its bytes.
    static SampleMap sampleMapOf(int32_t scale, int32_t offset);

    int32_t m_lumaScale;
    int32_t m_lumaOffset;
    int32_t m_uToLuma;
    int32_t m_vToLuma;
    int32_t m_uToU;
    int32_t m_vToU;
    int32_t m_uToV;
    int32_t m_vToV;
    SampleMap m_lumaMap;
    SampleMap m_uMap;
    SampleMap m_vMap;
};
