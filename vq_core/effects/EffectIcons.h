#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** The icons of the three kinds of effect, read from path data kept in the program: a frame with
    a stereo pair (master effects), three diamonds side by side (voice effects) and one hollow
    diamond (monophonic effects). Each fits the square 0..100. Any thread. */
namespace EffectIcons
{
juce::Path createMasterEffectIcon();
juce::Path createVoiceEffectIcon();
juce::Path createMonophonicEffectIcon();
} // namespace EffectIcons

} // namespace ovra
