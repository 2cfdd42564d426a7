#include "vq_modules/nodes/routing/MidSideNodes.h"

namespace vennet::routing
{
namespace
{
/** Replaces each pair (a, b) of the two channels by f (a, b); both are read before either is
    written. The samples are independent, so the loop vectorises. */
template <typename F>
void convertPairs (ProcessBlockData& d, F&& f) noexcept
{
    if (d.numChannels != 2)
        return;

    float* first = d.data[0];
    float* second = d.data[1];

    for (int i = 0; i < d.numSamples; ++i)
        f (first[i], second[i]);
}

void encode (float& a, float& b) noexcept
{
    const float l = a, r = b;
    a = (l + r) * 0.5f;
    b = (l - r) * 0.5f;
}

void decode (float& a, float& b) noexcept
{
    const float m = a, s = b;
    a = m + s;
    b = m - s;
}
} // namespace

void MsEncoder::process (ProcessBlockData& d) noexcept
{
    convertPairs (d, encode);
}

void MsDecoder::process (ProcessBlockData& d) noexcept
{
    convertPairs (d, decode);
}
} // namespace vennet::routing
