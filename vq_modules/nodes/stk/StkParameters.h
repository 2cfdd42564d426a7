#pragma once

#include "nodegraph/parameters/ParameterData.h"

#include <stk/Chorus.h>
#include <stk/DelayA.h>
#include <stk/DelayL.h>
#include <stk/FormSwep.h>
#include <stk/Guitar.h>
#include <stk/JCRev.h>
#include <stk/PRCRev.h>
#include <stk/Plucked.h>

namespace stk::helper
{
/** How a wrapper runs a block through its object. */
enum class Processing
{
    /** Channel 0 only: x = tick (x). */
    oneChannelEffect,
    /** Channels 0 and 1 through the same filter, one after the other: one state for both. */
    sharedFilter,
    /** Channels 0 and 1: x0 = tick (x0, 0), then x1 = tick (x1, 1); the object advances twice per
        frame, as stored networks were made to sound. */
    stereoEffect,
    /** Channel 0 only: x = x + tick (), played by note events. */
    instrument
};

/** The parameter definitions of one name, shared by the node types that show it (ranges, steps
    and skews; default 0, no callback). */
namespace definitions
{
vennet::ParameterData delay();
vennet::ParameterData reverbTime();
/** "Frequency" of the formant filter and both strings: 20 to 20000 Hz, 1000 Hz in the middle. */
vennet::ParameterData frequency();
vennet::ParameterData radius();
vennet::ParameterData chorusDepth();
vennet::ParameterData chorusFrequency();
vennet::ParameterData release();
} // namespace definitions

/** What a parameter writes besides the object: the amplitude the voice's next note-off hands on. */
struct VoiceState
{
    float& noteOffAmplitude;
    double sampleRate;
};

/** One parameter set per wrapped class: its node id, how it processes, how its object is made,
    its parameter definitions in order and what each one calls on one voice's object (inside a
    RateScope section, with the node's rate made the toolkit's). */
struct DelayA
{
    using Object = ::stk::DelayA;
    static constexpr Processing processing = Processing::oneChannelEffect;
    static constexpr int numParameters = 1;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;
};

struct DelayL
{
    using Object = ::stk::DelayL;
    static constexpr Processing processing = Processing::oneChannelEffect;
    static constexpr int numParameters = 1;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;
};

struct FormSwep
{
    using Object = ::stk::FormSwep;
    static constexpr Processing processing = Processing::sharedFilter;
    static constexpr int numParameters = 2;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;

    /** The resonance the filter holds now (frequency, radius), which each parameter keeps half of. */
    static double getFrequency (const Object& o) noexcept;
    static double getRadius (const Object& o) noexcept;
};

struct Chorus
{
    using Object = ::stk::Chorus;
    static constexpr Processing processing = Processing::stereoEffect;
    static constexpr int numParameters = 2;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;
};

struct JCRev
{
    using Object = ::stk::JCRev;
    static constexpr Processing processing = Processing::stereoEffect;
    static constexpr int numParameters = 1;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;
};

struct PRCRev
{
    using Object = ::stk::PRCRev;
    static constexpr Processing processing = Processing::stereoEffect;
    static constexpr int numParameters = 1;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;
};

struct Plucked
{
    using Object = ::stk::Plucked;
    static constexpr Processing processing = Processing::instrument;
    static constexpr int numParameters = 2;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;

    /** Through the toolkit's instrument interface. */
    static double tick (Object& o) noexcept { return static_cast<::stk::Instrmnt&> (o).tick(); }
    static void noteOn (Object& o, double frequency, double amplitude) { static_cast<::stk::Instrmnt&> (o).noteOn (frequency, amplitude); }
    static void noteOff (Object& o, double amplitude) { static_cast<::stk::Instrmnt&> (o).noteOff (amplitude); }
};

struct Guitar
{
    using Object = ::stk::Guitar;
    static constexpr Processing processing = Processing::instrument;
    static constexpr int numParameters = 2;
    static juce::Identifier getNodeId();
    static vennet::ParameterData getDefinition (int index);
    static Object* make (void* storage);
    static void apply (Object& o, VoiceState s, int index, double v) noexcept;

    /** String 0 of six, the only one played. */
    static double tick (Object& o) noexcept { return o.tick (0.0); }
    static void noteOn (Object& o, double frequency, double amplitude) { o.noteOn (frequency, amplitude, 0); }
    static void noteOff (Object& o, double amplitude) { o.noteOff (amplitude, 0); }
};
} // namespace stk::helper
