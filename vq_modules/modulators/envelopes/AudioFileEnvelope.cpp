#include "vq_modules/modulators/envelopes/AudioFileEnvelope.h"

#include "vq_core/factory/Constrainers.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_core/modulation/ModulatorChain.h"

#include <cmath>

namespace ovra
{

namespace
{
const char* const fileEnvelopeChainIds[AudioFileEnvelope::numInternalChains] = { "Intensity Modulation", "Frequency Modulation" };
const char* const fileEnvelopeChainStates[AudioFileEnvelope::numInternalChains] = { "IntensityChainShown", "FrequencyChainShown" };

// Indices 0 .. 6 are parameters; 7 and 8 are stored attributes without a parameter id.
const juce::Identifier fileEnvelopeKeys[AudioFileEnvelope::numParameters] = {
    "Legato", "SmoothTime", "Mode", "AttackTime", "ReleaseTime", "Gain", "Offset", "RampLength", "SyncMode"
};

constexpr int numParameterIds = 7;

/** Quarter-note groups a sync mode ties the range to. */
int quartersForSyncMode (int m) noexcept
{
    switch (m)
    {
        case 3: return 2;
        case 4: return 4;
        case 5: return 8;
        case 6: return 16;
        default: return 1;
    }
}
} // namespace

AudioFileEnvelope::AudioFileEnvelope (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), TimeVariantModulator (mc, id, m), AudioSampleProcessor (this)
{
    for (int i = 0; i < numInternalChains; ++i)
    {
        ModulatorChain::BufferedChain::Spec spec;
        spec.parent = this;
        spec.id = fileEnvelopeChainIds[i];
        spec.mode = i == IntensityChain ? m : Modulation::Mode::Pitch;
        internalChains.add (spec);
    }

    internalChains.finalise();

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto* chain = internalChains[i].getChain();
        chain->setParentProcessor (this);
        chain->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);
        editorStateIdentifiers.add (fileEnvelopeChainStates[i]);
    }

    for (int i = 0; i < numParameterIds; ++i)
        parameterNames.add (fileEnvelopeKeys[i]);

    setInternalAttribute (RampLength, 1024.0f);
    displayCounter.setPeriod (5);

    if (mc != nullptr)
        mc->addTempoListener (this);
}

AudioFileEnvelope::~AudioFileEnvelope()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);

    for (auto* c : internalChains)
        c->destroy();

    masterReference.clear();
}

// ------------------------------------------------------------------------------------ attributes

float AudioFileEnvelope::getAttribute (int index) const
{
    switch (index)
    {
        case Legato: return legato.load() ? 1.0f : 0.0f;
        case SmoothTime: return smoothTime.load();
        case FollowMode: return (float) followMode.load();
        case AttackTime: return attackTime.load();
        case ReleaseTime: return releaseTime.load();
        case Gain: return gain.load();
        case Offset: return offset.load();
        case RampLength: return (float) rampLength.load();
        case SyncMode: return (float) syncMode.load();
        default: return -1.0f;
    }
}

AttributeRange AudioFileEnvelope::getAttributeRange (int index) const
{
    if (index == RampLength)
        return { 0.0f, (float) maxRampLength };

    return AttributeRange::any();
}

void AudioFileEnvelope::applyInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Legato: legato.store (newValue >= 0.5f); break;
        case SmoothTime:
            smoothTime.store (newValue);
            smoother.setSmoothingTime (newValue);
            break;
        case FollowMode:
        {
            // The follower belongs to the audio thread; it changes under the file lock.
            const juce::ScopedLock sl (fileLock);
            followMode.store ((int) newValue);
            follower.calculateCoefficients();
            break;
        }
        case AttackTime:
        {
            const juce::ScopedLock sl (fileLock);
            attackTime.store (newValue);

            if (newValue == 0.0f)
            {
                follower.attack = 0.0f;
                follower.attackCoefficient = 0.0;
            }
            else
            {
                follower.setAttack (newValue);
            }

            break;
        }
        case ReleaseTime:
        {
            const juce::ScopedLock sl (fileLock);
            releaseTime.store (newValue);
            follower.setRelease (newValue);
            break;
        }
        case Gain: gain.store (newValue); break;
        case Offset: offset.store (newValue); break;
        case RampLength:
        {
            // Resizing allocates: it happens here, under the lock the audio thread only tries.
            const juce::ScopedLock sl (fileLock);
            rampLength.store ((int) newValue);
            ramp.setRampLength ((int) newValue);
            break;
        }
        case SyncMode: setSyncMode ((int) newValue); break;
        default: break;
    }
}

const Processor* AudioFileEnvelope::getChildProcessor (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? internalChains[index].getChain() : nullptr;
}

Processor* AudioFileEnvelope::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? internalChains[index].getChain() : nullptr;
}

// ------------------------------------------------------------------------------------------ file

void AudioFileEnvelope::takeFile()
{
    const juce::ScopedLock sl (fileLock);
    position = 0.0;
    speedRatio = getSampleRate() > 0.0 && getSampleRateForLoadedFile() > 0.0 ? getSampleRateForLoadedFile() / getSampleRate() : 1.0;

    const auto& buffer = getAudioSampleBuffer();
    const auto range = getRange();
    const int start = juce::jlimit (0, buffer.getNumSamples(), range.getStart());
    const int length = juce::jmin (getSampleLength(), buffer.getNumSamples() - start);

    peak = length > 0 ? buffer.getMagnitude (start, length) : 0.0f;
}

void AudioFileEnvelope::fileChanged()
{
    takeFile();
}

void AudioFileEnvelope::rangeChanged()
{
    takeFile();
}

// ----------------------------------------------------------------------------------------- tempo

void AudioFileEnvelope::setSyncMode (int m)
{
    syncMode.store (m);

    auto bpm = getMainController() != nullptr ? getMainController()->getBpm() : 120.0;

    if (bpm <= 0.0)
        bpm = 120.0;

    const auto rate = getSampleRate();
    const auto length = getSampleLength();
    double ratio = 1.0;

    // A synchronised range lasts n x Q control-rate samples, that is 8 x n quarter notes.
    if (bpm < 1000.0 && rate > 0.0 && length != 0 && m != 1)
    {
        const auto quarter = getTempoInSamples (bpm, rate);

        if (quarter != 0)
            ratio = (double) length / (double) (quartersForSyncMode (m) * quarter);
    }

    tempoRatio.store (ratio);
}

void AudioFileEnvelope::tempoChanged (double)
{
    setSyncMode (syncMode.load());
}

// ---------------------------------------------------------------------------------------- render

void AudioFileEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock sl (fileLock);
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate == -1.0)
        return;

    for (auto* c : internalChains)
        c->prepareToPlay (sampleRate, samplesPerBlock);

    smoother.setSampleRate ((float) getControlRate());
    smoother.setSmoothingTime (smoothTime.load());
    displayCounter.setPeriod (5);
    follower.setSampleRate (getControlRate());
    speedRatio = getSampleRateForLoadedFile() > 0.0 ? getSampleRateForLoadedFile() / sampleRate : 1.0;
    setSyncMode (syncMode.load());
}

float AudioFileEnvelope::calculateNewValue() noexcept
{
    const auto& buffer = getAudioSampleBuffer();
    const auto range = getRange();
    const int start = juce::jlimit (0, buffer.getNumSamples(), range.getStart());
    // Whatever the range says, reads stay inside the samples that are there.
    const int length = juce::jmin (getSampleLength(), buffer.getNumSamples() - start);

    if (length <= 0 || buffer.getNumChannels() == 0)
        return 1.0f;

    position += (double) frequencyValue * tempoRatio.load (std::memory_order_relaxed) * speedRatio;

    const auto index = (juce::int64) position % (juce::int64) length;
    const float s = buffer.getSample (0, start + (int) juce::jmax ((juce::int64) 0, index));
    // A silent range has peak 0: its level is 0, not a division by 0.
    const float d = peak > 0.0f ? std::abs (s / peak) : 0.0f;

    float v;

    switch (followMode.load (std::memory_order_relaxed))
    {
        case 1: v = d; break;
        case 2: v = ramp.process (d); break;
        case 3: v = follower.process (d); break;
        default: v = 1.0f; break;
    }

    const float out = (smoother.smooth (v) + offset.load (std::memory_order_relaxed)) * gain.load (std::memory_order_relaxed);
    lastOutput = std::isfinite (out) ? juce::jlimit (0.0f, 1.0f, out) : 1.0f;
    return lastOutput;
}

void AudioFileEnvelope::computeBlock (int startIndex, int numValues)
{
    float* out = getBlockWritePointer();

    {
        const juce::ScopedTryLock sl (fileLock);

        if (sl.isLocked())
        {
            for (int k = 0; k < numValues; ++k)
                out[startIndex + k] = calculateNewValue();

            if (const int length = getSampleLength(); length != 0 && displayCounter.tick())
                displayPosition.store ((float) ((juce::int64) position % length) / (float) length, std::memory_order_relaxed);
        }
        else
        {
            // A file is being swapped in: the neutral value for this block rather than a wait.
            juce::FloatVectorOperations::fill (out + startIndex, 1.0f, numValues);
        }
    }

    if (numValues > 0)
        setDisplayValue (out[startIndex]);

    const int startSample = startIndex * Modulation::controlRateDownsamplingFactor;
    const int numSamples = numValues * Modulation::controlRateDownsamplingFactor;

    for (auto* c : internalChains)
    {
        c->calculateMonophonicValues (startSample, numSamples);
        c->calculateVoiceValues (0, startSample, numSamples);
    }
}

void AudioFileEnvelope::handleEvent (const OvraEvent& e)
{
    for (auto* c : internalChains)
        c->handleEvent (e);

    if (e.isNoteOn())
    {
        if (! (legato.load() && keysPressed > 0))
        {
            {
                // A file being swapped in resets the position itself.
                const juce::ScopedTryLock sl (fileLock);

                if (sl.isLocked())
                    position = 0.0;
            }

            for (int i = 0; i < numInternalChains; ++i)
            {
                const float startValue = internalChains[i].startVoice (0);

                if (i == FrequencyChain)
                    frequencyValue = startValue;
            }
        }

        ++keysPressed;
    }
    else if (e.isNoteOff())
    {
        keysPressed = juce::jmax (0, keysPressed - 1);

        if (! (legato.load() && keysPressed > 0))
            for (auto* c : internalChains)
                c->stopVoice (0);
    }
}

// ----------------------------------------------------------------------------------------- state

juce::ValueTree AudioFileEnvelope::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        v.setProperty (fileEnvelopeKeys[i], (double) getAttribute (i), nullptr);

    saveToValueTree (v);
    return v;
}

void AudioFileEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    // The file first: its range decides the tempo ratio.
    AudioSampleProcessor::restoreFromValueTree (v);

    for (int i = 0; i < numParameters; ++i)
        setInternalAttribute (i, (float) v.getProperty (fileEnvelopeKeys[i], 0.0));
}

} // namespace ovra
