/*
 * Mixes a metronome click into the buffer while a connected MIDI player runs. Each applyEffect
 * call asks the player for its time signature and position, turns them into a beat index and
 * starts a decaying sine and noise click when that index changes. The last beat, click level and
 * phase persist between calls, so a click can ring across several blocks. connectTo sets the
 * player and its playback interface as a pair, and a restored state finds the player again by its
 * ID.
 */
#include "vq_modules/effects/MidiMetronome.h"

#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <cmath>

namespace ovra
{

MidiMetronome::MidiMetronome (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    finaliseModChains();
}

MidiMetronome::~MidiMetronome()
{
    connectTo (nullptr);
}

float MidiMetronome::getAttribute (int index) const
{
    switch (index)
    {
        case Enabled: return enabled ? 1.0f : 0.0f;
        // The volume is kept as a linear gain and shown in decibels. A gain of 0 has no logarithm,
        // so it reads as -100.
        case Volume: return gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
        case NoiseAmount: return noiseAmount;
        default: return 0.0f;
    }
}

float MidiMetronome::getDefaultValue (int index) const
{
    switch (index)
    {
        case Volume: return -12.0f;
        case NoiseAmount: return 0.5f;
        default: return 0.0f;
    }
}

AttributeRange MidiMetronome::getAttributeRange (int index) const
{
    switch (index)
    {
        case Enabled:
        case NoiseAmount: return AttributeRange::unit();
        case Volume: return { -100.0f, 60.0f };
        default: return AttributeRange::any();
    }
}

void MidiMetronome::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Enabled: enabled = value > 0.5f; break;
        // -100 and below become exactly 0, the silence that getAttribute reports as -100. A value
        // of -12 gives a gain of about 0.25.
        case Volume: gain = value > -100.0f ? std::pow (10.0f, value * 0.05f) : 0.0f; break;
        case NoiseAmount: noiseAmount = value; break;
        default: break;
    }
}

void MidiMetronome::connectTo (Processor* p)
{
    // A processor that is no playback source disconnects, just as null does.
    auto* s = dynamic_cast<MidiPlaybackSource*> (p);
    player = s != nullptr ? p : nullptr;
    source = s;
}

void MidiMetronome::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (! enabled || player.get() == nullptr || source == nullptr)
        return;

    MidiPlaybackSource::Timeline timeline;
    const bool hasSequence = source->getPlaybackTimeline (timeline);

    if (hasSequence)
    {
        // A numerator below 1 would leave no first beat of a bar (and nothing to divide by).
        numerator = juce::jmax (1, (int) timeline.numerator);
        denominator = (int) timeline.denominator;
    }

    if (! hasSequence || ! source->isPlaybackRunning())
    {
        // Forgetting the beat makes playback click again on restart, even if it resumes within the
        // same beat.
        lastBeat = -1;
        phaseIncrement = 0.0;
        return;
    }

    const double position = source->getPlaybackPosition();
    // The position counts in sequence lengths, so 1.25 wraps to 0.25. NaN is treated as the start.
    const double fraction = std::isnan (position) ? 0.0 : std::fmod (position, 1.0);
    // Quarters become beats of the denominator: 8 quarters at 0.25 give beat 2 in x/4 and beat 4
    // in x/8.
    beatPosition = timeline.lengthInQuarters * fraction * (denominator * 0.25);
    const int beat = (int) std::floor (beatPosition);

    // A position slightly below zero floors to -1, which is also the "no beat yet" mark.
    if (beat == -1)
    {
        lastBeat = -1;
        phaseIncrement = 0.0;
        return;
    }

    // The position is read once per call, so a click starts at the first sample of the block in
    // which the new beat is seen.
    if (beat != lastBeat && beat >= 0)
    {
        clickLevel = 1.0f;
        phase = 0.0;
        // Radians per sample, so the pitch follows the sample rate: about 1404 Hz on the first
        // beat of a bar and 702 Hz on the others at 44100 Hz.
        phaseIncrement = beat % numerator == 0 ? 0.2 : 0.1;
        lastBeat = beat;
    }

    if (clickLevel == 0.0f)
        return;

    auto* l = buffer.getWritePointer (0, startSample);
    auto* r = buffer.getWritePointer (1, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        // Halves the level about every 577 samples.
        clickLevel *= 0.9988f;
        const float rnd = noise.nextFloat();
        const float s = (float) std::sin (phase);
        phase += phaseIncrement;

        const float click = (s * clickLevel * (1.0f - noiseAmount) + (rnd * 0.5f - 0.5f) * clickLevel * noiseAmount) * gain;
        l[i] += click;
        r[i] += click;
    }
}

juce::ValueTree MidiMetronome::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();
    auto* p = player.get();
    // Without a player an empty ID is stored, which restores as no connection.
    v.setProperty ("PlayerID", p != nullptr ? p->getId() : juce::String(), nullptr);
    v.setProperty ("Enabled", (double) getAttribute (Enabled), nullptr);
    v.setProperty ("Volume", (double) getAttribute (Volume), nullptr);
    v.setProperty ("NoiseAmount", (double) getAttribute (NoiseAmount), nullptr);
    return v;
}

void MidiMetronome::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    const auto id = v.getProperty ("PlayerID", "").toString();
    Processor* found = nullptr;

    // An ID that matches nothing in the tree at this moment leaves found null, and connectTo then
    // drops any earlier player.
    if (id.isNotEmpty() && getMainController() != nullptr)
        found = ProcessorTreeOperations::findProcessorWithId (getMainController()->getMainSynthChain(), id);

    connectTo (found);
    // Sent after connecting, so listeners that look up the player find the new one.
    sendChangeMessage();

    setInternalAttribute (Enabled, (float) (double) v.getProperty ("Enabled", 0.0));
    // A missing property counts as 0, which for the volume means 0 dB, a gain of 1.
    setInternalAttribute (Volume, (float) (double) v.getProperty ("Volume", 0.0));
    setInternalAttribute (NoiseAmount, (float) (double) v.getProperty ("NoiseAmount", 0.0));
}

} // namespace ovra
