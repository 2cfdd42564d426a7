#pragma once

#include "vq_core/factory/FactoryType.h"

// The constrainers that narrow a chain's factory type. Each answers allowType and a short reason
// for display. Plain objects without locks: used where their factory type is (message thread or a
// loading thread).

namespace ovra
{

// Refuses every type of a fixed list; an empty list allows everything.
class ListConstrainer : public FactoryType::Constrainer
{
public:
    bool allowType (const juce::Identifier& typeName) override;

protected:
    juce::Array<FactoryType::ProcessorEntry> forbiddenModulators;
};

// For chains of a container without voices: no voice modulators, no effects that need voices.
class NoMidiInputConstrainer : public ListConstrainer
{
public:
    NoMidiInputConstrainer();
    juce::String getDescription() const override { return "No voice modulators"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoMidiInputConstrainer)
};

// For the child list of a synth group: no container modules.
class SynthGroupConstrainer : public ListConstrainer
{
public:
    SynthGroupConstrainer();
    juce::String getDescription() const override { return "No container modules"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthGroupConstrainer)
};

// Refuses every type whose identifier starts with "GlobalEnvelope".
class NoGlobalEnvelopeConstrainer : public FactoryType::Constrainer
{
public:
    NoGlobalEnvelopeConstrainer() = default;
    bool allowType (const juce::Identifier& typeName) override;
    juce::String getDescription() const override { return "No global modulators"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoGlobalEnvelopeConstrainer)
};

// Refuses every type whose identifier starts with "Global".
class NoGlobalsConstrainer : public FactoryType::Constrainer
{
public:
    NoGlobalsConstrainer() = default;
    bool allowType (const juce::Identifier& typeName) override;
    juce::String getDescription() const override { return "No global modulators"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoGlobalsConstrainer)
};

// The effect slot's constrainer: only master effects that can stand alone in a slot, so no voice
// or monophonic effects, no routing, no plug-in wrapper and no nested slot. The effect slot
// exposes it as its nested Constrainer type.
class SlotFXConstrainer : public ListConstrainer
{
public:
    SlotFXConstrainer();
    juce::String getDescription() const override { return "No poly FX"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotFXConstrainer)
};

} // namespace ovra
