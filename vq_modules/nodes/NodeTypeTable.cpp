#include "vq_modules/nodes/NodeTypeTable.h"

#include <array>
#include <cstring>

namespace vennet
{
namespace
{
// The editor sizes the node around these displays and offers the first group as modulation
// sources. A type without a row is no modulation source and answers its object's display size
// (0 x 0 unless the object defines one, as fm and the compiled networks do).
constexpr std::array<NodeTypeInfo, 31> rows { {
    // Modulation sources.
    { "smoother", true, 0, 25 },
    { "midi", true, 256, 40 },
    { "timer", true, 256, 40 },
    { "tempo_sync", true, 0, 24 },
    { "peak", true, 0, 60 },
    { "ramp", true, 0, 60 },
    { "table", true, 512, 100 },
    { "seq", true, 512, 100 },
    { "ovra_mod", true, 0, 30 },
    { "limiter", true, 0, 30 },
    { "comp", true, 0, 30 },
    { "gate", true, 0, 30 },

    // Displays only.
    { "simple_jit", false, 384, 50 },
    { "file_player", false, 256, 100 },
    { "fir", false, 256, 100 },
    { "convolution", false, 256, 100 },
    { "oscilloscope", false, 512, 128 },
    { "fft", false, 512, 128 },
    { "oscillator", false, 0, 50 },
    { "matrix", false, 0, 200 },
    { "receive", false, 0, 5 },
    { "send", false, 64, 5 },

    // Every filter of the filter nodes shows its response in the same strip.
    { "one_pole", false, 0, 60 },
    { "svf", false, 0, 60 },
    { "svf_eq", false, 0, 60 },
    { "biquad", false, 0, 60 },
    { "ladder", false, 0, 60 },
    { "ring_mod", false, 0, 60 },
    { "moog", false, 0, 60 },
    { "allpass", false, 0, 60 },
    { "linkwitzriley", false, 0, 60 },

} };
} // namespace

namespace NodeTypeTable
{
const NodeTypeInfo* find (const juce::String& nodeId) noexcept
{
    const auto* text = nodeId.toRawUTF8();

    for (const auto& r : rows)
        if (std::strcmp (r.nodeId, text) == 0)
            return &r;

    return nullptr;
}

juce::Array<NodeTypeInfo> getAll()
{
    juce::Array<NodeTypeInfo> all;

    for (const auto& r : rows)
        all.add (r);

    return all;
}
} // namespace NodeTypeTable
} // namespace vennet
