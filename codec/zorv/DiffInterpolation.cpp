/*
 * Rebuilds 16-bit samples by linear interpolation between anchors and takes off stored residuals.
 * An encoder gathers anchors, calls reconstruct with null residuals, then passes that result to
 * computeResiduals; a decoder calls reconstruct with both. The round trip is exact only while the
 * scalar and vector paths round alike, so a change to the arithmetic here must also go into the
 * vector form.
 */
#include "codec/zorv/DiffInterpolation.h"

#include "codec/zorv/CpuFeatures.h"

namespace zorv::diff
{
void gatherAnchors (int16_t* anchors, const int16_t* x, int n) noexcept
{
    const int groups = n / 4;

    for (int j = 0; j < groups; ++j)
        anchors[j] = x[4 * j];

    anchors[groups] = x[n - 1];
}

void reconstructTail (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n, int firstGroup) noexcept
{
    // With n = 32 this is 0, so every regular group truncates. The two roundings differ for
    // negative sums: anchors -1 and 0 give y1 = -3 >> 2 = -1, but -3 / 4 = 0.
    const int groups = n / 4;
    // The last eight groups divide toward zero; the ones before round toward minus infinity.
    const int firstTruncatingGroup = groups - 8;

    for (int j = firstGroup; j < groups - 1; ++j)
    {
        const int32_t a0 = anchors[j], a1 = anchors[j + 1];
        int32_t y1, y2, y3;

        if (j < firstTruncatingGroup)
        {
            y1 = (a1 + 3 * a0) >> 2;
            y2 = (a1 + a0) >> 1;
            y3 = (a0 + 3 * a1) >> 2;
        }
        else
        {
            y1 = (a1 + 3 * a0) / 4;
            y2 = (a1 + a0) / 2;
            y3 = (a0 + 3 * a1) / 4;
        }

        int16_t* y = out + 4 * j;
        y[0] = (int16_t) a0;

        if (residuals != nullptr)
        {
            const int16_t* r = residuals + 3 * j;
            y[1] = (int16_t) (uint16_t) (y1 - r[0]);
            y[2] = (int16_t) (uint16_t) (y2 - r[1]);
            y[3] = (int16_t) (uint16_t) (y3 - r[2]);
        }
        else
        {
            y[1] = (int16_t) y1;
            y[2] = (int16_t) y2;
            y[3] = (int16_t) y3;
        }
    }

    // The last two anchors sit three samples apart, at n - 4 and n - 1, hence thirds: 0 and 9 give
    // 3 and 6.
    const int32_t p = anchors[groups - 1], q = anchors[groups];
    int32_t y1 = (q + 2 * p) / 3, y2 = (p + 2 * q) / 3;

    if (residuals != nullptr)
    {
        const int16_t* r = residuals + 3 * (groups - 1);
        y1 -= r[0];
        y2 -= r[1];
    }

    out[n - 4] = (int16_t) p;
    out[n - 3] = (int16_t) (uint16_t) y1;
    out[n - 2] = (int16_t) (uint16_t) y2;
    out[n - 1] = (int16_t) q;
}

void reconstructScalar (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept
{
    reconstructTail (out, anchors, residuals, n, 0);
}

void reconstruct (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept
{
    if (cpu::hasVectorCodecSupport())
        reconstructVector (out, anchors, residuals, n);
    else
        reconstructScalar (out, anchors, residuals, n);
}

// Wrap-around loses nothing: y = 30000 and x = -10000 store -25536, and y minus that wraps back to
// -10000.
void computeResiduals (int16_t* residuals, const int16_t* y, const int16_t* x, int n) noexcept
{
    const int groups = n / 4;
    int k = 0;

    for (int j = 0; j < groups - 1; ++j)
        for (int m = 1; m <= 3; ++m)
            residuals[k++] = (int16_t) (uint16_t) (y[4 * j + m] - x[4 * j + m]);

    residuals[k++] = (int16_t) (uint16_t) (y[n - 3] - x[n - 3]);
    residuals[k] = (int16_t) (uint16_t) (y[n - 2] - x[n - 2]);
}
} // namespace zorv::diff
