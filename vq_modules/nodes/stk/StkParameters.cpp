/*
 * Supplies, for each wrapped toolkit class, the node id, the parameter definitions, the in-place
 * construction and the mapping from a parameter index to a call on one voice's object. A wrapper
 * constructs into a slot's storage with make, then replays its stored values through apply, so
 * apply also has to cope with the zeros a new wrapper starts from. An index must mean the same
 * parameter in getDefinition and in apply. The release value is the exception to the object calls:
 * it is written to the voice's slot and waits there for a note-off.
 */
#include "vq_modules/nodes/stk/StkParameters.h"

#include <cmath>
#include <new>

namespace stk::helper
{
namespace
{
/** The filter keeps the resonance it was last given; its fields are the only record. */
struct FormSwepFields : public ::stk::FormSwep
{
    // The fields are protected in the toolkit class, so their addresses can only be taken through
    // a derived type. The resulting pointers belong to the base class and therefore work on a
    // plain filter object; no FormSwepFields is ever created.
    static constexpr StkFloat FormSwep::*frequency = &FormSwepFields::frequency_;
    static constexpr StkFloat FormSwep::*radius = &FormSwepFields::radius_;
};

vennet::ParameterData continuous (const char* id, double start, double end)
{
    return vennet::ParameterData (id, juce::NormalisableRange<double> (start, end));
}

vennet::ParameterData stepped (const char* id, double start, double end, double step)
{
    return vennet::ParameterData (id, juce::NormalisableRange<double> (start, end, step));
}

/** "Delay" in milliseconds at the voice's own rate, held within what the line accepts: never
    below half a sample (the linear line too), never above its longest delay. */
template <class Line>
void setDelayTime (Line& line, double sampleRate, double milliseconds) noexcept
{
    // For example, 10 ms at 44100 Hz gives 441 samples, well inside the 4095 both delay lines are
    // made with.
    double samples = milliseconds * 0.001 * sampleRate;

    // Written as a negated comparison so that a value that is not a number also lands on 0.5; 0 ms
    // takes this branch too.
    if (! (samples >= 0.5))
        samples = 0.5;
    else
        samples = std::min (samples, (double) line.getMaximumDelay());

    line.setDelay (samples);
}

/** "Release" as the float the next note-off hands on, within 0 and 1; a value that is not a
    number keeps the last one. */
void setRelease (VoiceState s, double v) noexcept
{
    const auto r = (float) v;

    // The state is passed by value but holds a reference, so the assignment reaches the voice's
    // slot. The check comes first because jlimit would let a NaN through.
    if (! std::isnan (r))
        s.noteOffAmplitude = juce::jlimit (0.0f, 1.0f, r);
}

/** The reverbs refuse a time of 0 or less and keep their decay; asking them only costs a warning
    text built on the audio thread. */
template <class Reverb>
void setReverbTime (Reverb& r, double seconds) noexcept
{
    if (seconds > 0.0)
        r.setT60 (seconds);
}
} // namespace

namespace definitions
{
vennet::ParameterData delay()
{
    return continuous ("Delay", 0.0, 10.0);
}

vennet::ParameterData reverbTime()
{
    return continuous ("Reverb Time", 0.0, 10.0);
}

vennet::ParameterData frequency()
{
    auto p = stepped ("Frequency", 20.0, 20000.0, 0.1);
    // Puts 1000 Hz at the middle of the control's travel, where a linear range would have about
    // 10010 Hz.
    p.range.setSkewForCentre (1000.0);
    return p;
}

vennet::ParameterData radius()
{
    return stepped ("Radius", 0.01, 0.99, 0.01);
}

vennet::ParameterData chorusDepth()
{
    return continuous ("Depth", 0.0, 1.0);
}

// Shares its name with frequency() but covers slow modulation rates, so the two are not
// interchangeable.
vennet::ParameterData chorusFrequency()
{
    return stepped ("Frequency", 0.1, 10.0, 0.1);
}

vennet::ParameterData release()
{
    return stepped ("Release", 0.0, 1.0, 0.1);
}
} // namespace definitions

// ---------------------------------------------------------------------------------------- delays

juce::Identifier DelayA::getNodeId()
{
    // Built once, on the first call; later calls return copies of it.
    static const juce::Identifier id ("delay_a");
    return id;
}

vennet::ParameterData DelayA::getDefinition (int)
{
    return definitions::delay();
}

DelayA::Object* DelayA::make (void* storage)
{
    // Placement new: the object lives in the caller's storage, so it must be ended by an explicit
    // destructor call, never by delete.
    return new (storage) Object (0.5, 4095);
}

void DelayA::apply (Object& o, VoiceState s, int, double v) noexcept
{
    setDelayTime (o, s.sampleRate, v);
}

juce::Identifier DelayL::getNodeId()
{
    static const juce::Identifier id ("delay_l");
    return id;
}

vennet::ParameterData DelayL::getDefinition (int)
{
    return definitions::delay();
}

DelayL::Object* DelayL::make (void* storage)
{
    // Starts at zero delay, but the first value applied raises it to at least half a sample.
    return new (storage) Object (0.0, 4095);
}

void DelayL::apply (Object& o, VoiceState s, int, double v) noexcept
{
    setDelayTime (o, s.sampleRate, v);
}

// ---------------------------------------------------------------------------------------- formant filter

juce::Identifier FormSwep::getNodeId()
{
    static const juce::Identifier id ("formswep");
    return id;
}

vennet::ParameterData FormSwep::getDefinition (int index)
{
    return index == 0 ? definitions::frequency() : definitions::radius();
}

FormSwep::Object* FormSwep::make (void* storage)
{
    return new (storage) Object();
}

double FormSwep::getFrequency (const Object& o) noexcept
{
    return o.*FormSwepFields::frequency;
}

double FormSwep::getRadius (const Object& o) noexcept
{
    return o.*FormSwepFields::radius;
}

void FormSwep::apply (Object& o, VoiceState, int index, double v) noexcept
{
    // The toolkit call takes both values at once, so the one not being changed is read back from
    // the filter. Replaying index 0 and then 1 therefore ends with both stored values in place.
    if (index == 0)
        o.setResonance (v, getRadius (o));
    else
        o.setResonance (getFrequency (o), v);
}

// ---------------------------------------------------------------------------------------- chorus and reverbs

juce::Identifier Chorus::getNodeId()
{
    static const juce::Identifier id ("chorus");
    return id;
}

vennet::ParameterData Chorus::getDefinition (int index)
{
    return index == 0 ? definitions::chorusDepth() : definitions::chorusFrequency();
}

Chorus::Object* Chorus::make (void* storage)
{
    // The base delay counts samples, so its time follows the rate: 6000 samples last 125 ms at
    // 48000 Hz.
    return new (storage) Object (6000.0);
}

void Chorus::apply (Object& o, VoiceState, int index, double v) noexcept
{
    if (index == 0)
    {
        // Refused outside 0 to 1, keeping the last depth.
        if (v >= 0.0 && v <= 1.0)
            o.setModDepth (v);
    }
    else
    {
        o.setModFrequency (v);
    }
}

juce::Identifier JCRev::getNodeId()
{
    static const juce::Identifier id ("jc_rev");
    return id;
}

vennet::ParameterData JCRev::getDefinition (int)
{
    return definitions::reverbTime();
}

JCRev::Object* JCRev::make (void* storage)
{
    // One second of decay stays in force until a positive time arrives, since the initial stored 0
    // is skipped by setReverbTime.
    return new (storage) Object (1.0);
}

void JCRev::apply (Object& o, VoiceState, int, double v) noexcept
{
    setReverbTime (o, v);
}

juce::Identifier PRCRev::getNodeId()
{
    static const juce::Identifier id ("prc_rev");
    return id;
}

vennet::ParameterData PRCRev::getDefinition (int)
{
    return definitions::reverbTime();
}

PRCRev::Object* PRCRev::make (void* storage)
{
    return new (storage) Object (1.0);
}

void PRCRev::apply (Object& o, VoiceState, int, double v) noexcept
{
    setReverbTime (o, v);
}

// ---------------------------------------------------------------------------------------- instruments

juce::Identifier Plucked::getNodeId()
{
    static const juce::Identifier id ("plucked");
    return id;
}

vennet::ParameterData Plucked::getDefinition (int index)
{
    return index == 0 ? definitions::frequency() : definitions::release();
}

Plucked::Object* Plucked::make (void* storage)
{
    // The lowest pitch in Hz, from which the string's delay line is sized at the toolkit's current
    // rate; it lies an octave below the 20 Hz bottom of the parameter.
    return new (storage) Object (10.0);
}

void Plucked::apply (Object& o, VoiceState s, int index, double v) noexcept
{
    if (index == 0)
        o.setFrequency (v);
    else
        setRelease (s, v);
}

juce::Identifier Guitar::getNodeId()
{
    static const juce::Identifier id ("guitar");
    return id;
}

vennet::ParameterData Guitar::getDefinition (int index)
{
    return index == 0 ? definitions::frequency() : definitions::release();
}

Guitar::Object* Guitar::make (void* storage)
{
    // No body file: the toolkit makes its enveloped noise excitation, and nothing reads a file.
    return new (storage) Object (6, "");
}

void Guitar::apply (Object& o, VoiceState s, int index, double v) noexcept
{
    // String 0 has to match the string that tick, noteOn and noteOff use, or the change would not
    // be heard.
    if (index == 0)
        o.setFrequency (v, 0);
    else
        setRelease (s, v);
}
} // namespace stk::helper
