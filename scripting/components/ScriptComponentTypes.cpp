/*
 * Builds the audio waveform component, which adds nothing to the base but an initial size of 200
 * by 100.
 */
#include "scripting/components/ScriptComponentTypes.h"

namespace ovra
{
using Content = ScriptingApi::Content;

Content::ScriptAudioWaveform::ScriptAudioWaveform (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x,
                                                   int y)
    : ScriptComponent (p, c, n, x, y, 200, 100)
{
}
} // namespace ovra
