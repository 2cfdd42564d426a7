#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace ovra::SamplePropertyIds
{
/** The properties of one "sample" tree of a sample map: what the sampler sound reads and
    reports, what scripts and the waveform editor edit. Identifiers compare by their pooled
    text, so every compile unit sees the same constants. */
extern const juce::Identifier ID;
extern const juce::Identifier FileName;
extern const juce::Identifier Root;
extern const juce::Identifier HiKey;
extern const juce::Identifier LoKey;
extern const juce::Identifier LoVel;
extern const juce::Identifier HiVel;
extern const juce::Identifier RRGroup;
extern const juce::Identifier Volume;
extern const juce::Identifier Pan;
extern const juce::Identifier Normalized;
extern const juce::Identifier NormalizedPeak;
extern const juce::Identifier Pitch;
extern const juce::Identifier SampleStart;
extern const juce::Identifier SampleEnd;
extern const juce::Identifier SampleStartMod;
extern const juce::Identifier LoopStart;
extern const juce::Identifier LoopEnd;
extern const juce::Identifier LoopXFade;
extern const juce::Identifier LoopEnabled;
extern const juce::Identifier LowerVelocityXFade;
extern const juce::Identifier UpperVelocityXFade;
extern const juce::Identifier SampleState;
extern const juce::Identifier Reversed;

constexpr int numProperties = 24;

/** All 24 identifiers in their fixed order ("ID" first, "Reversed" last). Safe to call from
    static initialisers of other compile units. */
const std::array<juce::Identifier, numProperties>& getAll();

/** True for the sample-range group ("SampleStart", "SampleEnd", "LoopStart", "LoopEnabled",
    "SampleStartMod", "LoopEnd", "LoopXFade", "SampleState"): changes to them rebuild the
    streaming sounds' buffers and are applied on the sample-loading thread once the voices
    stopped. */
bool isAsyncProperty (const juce::Identifier& id);
} // namespace ovra::SamplePropertyIds
