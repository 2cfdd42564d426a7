#include "vq_core/effects/EffectIcons.h"

namespace ovra
{

namespace
{
// juce::Path stream data ('m', 'l', 'c' with little-endian floats, 'z' for even-odd filling,
// 'e' at the end).
const unsigned char masterIconData[] = {
    122, 109, 0, 0, 0, 0, 0, 0, 0, 0, 108, 0, 0, 200, 66, 0, 0, 0, 0, 108, 0, 0, 200, 66, 0, 0, 200, 66, 108, 0, 0, 0,
    0, 0, 0, 200, 66, 99, 109, 0, 0, 32, 65, 0, 0, 32, 65, 108, 0, 0, 180, 66, 0, 0, 32, 65, 108, 0, 0, 180, 66, 0, 0,
    180, 66, 108, 0, 0, 32, 65, 0, 0, 180, 66, 99, 109, 0, 0, 200, 65, 0, 0, 160, 65, 108, 0, 0, 44, 66, 0, 0, 160, 65,
    108, 0, 0, 44, 66, 0, 0, 160, 66, 108, 0, 0, 200, 65, 0, 0, 160, 66, 99, 109, 0, 0, 100, 66, 0, 0, 160, 65, 108, 0,
    0, 150, 66, 0, 0, 160, 65, 108, 0, 0, 150, 66, 0, 0, 160, 66, 108, 0, 0, 100, 66, 0, 0, 160, 66, 99, 101
};

const unsigned char voiceIconData[] = {
    109, 0, 0, 200, 65, 0, 0, 224, 65, 108, 0, 0, 60, 66, 0, 0, 72, 66, 108, 0, 0, 200, 65, 0, 0, 144, 66, 108, 0, 0,
    64, 64, 0, 0, 72, 66, 99, 109, 0, 0, 72, 66, 0, 0, 224, 65, 108, 0, 0, 144, 66, 0, 0, 72, 66, 108, 0, 0, 72, 66,
    0, 0, 144, 66, 108, 0, 0, 224, 65, 0, 0, 72, 66, 99, 109, 0, 0, 150, 66, 0, 0, 224, 65, 108, 0, 0, 194, 66, 0, 0,
    72, 66, 108, 0, 0, 150, 66, 0, 0, 144, 66, 108, 0, 0, 84, 66, 0, 0, 72, 66, 99, 101
};

const unsigned char monophonicIconData[] = {
    122, 109, 0, 0, 72, 66, 0, 0, 0, 64, 108, 0, 0, 196, 66, 0, 0, 72, 66, 108, 0, 0, 72, 66, 0, 0, 196, 66, 108, 0,
    0, 0, 64, 0, 0, 72, 66, 99, 109, 0, 0, 72, 66, 0, 0, 176, 65, 108, 0, 0, 156, 66, 0, 0, 72, 66, 108, 0, 0, 72, 66,
    0, 0, 156, 66, 108, 0, 0, 176, 65, 0, 0, 72, 66, 99, 101
};

template <size_t N>
juce::Path loadIcon (const unsigned char (&data)[N])
{
    juce::Path p;
    p.loadPathFromData (data, N);
    return p;
}
} // namespace

namespace EffectIcons
{
juce::Path createMasterEffectIcon() { return loadIcon (masterIconData); }
juce::Path createVoiceEffectIcon() { return loadIcon (voiceIconData); }
juce::Path createMonophonicEffectIcon() { return loadIcon (monophonicIconData); }
} // namespace EffectIcons

} // namespace ovra
