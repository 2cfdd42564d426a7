/*
 * Runs one voice from its start event to its reset. Once setStartEvent and startNote have set it
 * up, each block is filled by the subclass, shaped by the volume fade and the kill fade, added to
 * the output and then put to checkRelease. The kill flag and kill fade level link these steps: a
 * volume fade resting at silence sets the flag, the fade lowers the level over as many blocks as
 * it needs, and checkRelease answers a low level with resetVoice, which restores neutral fades for
 * the next note.
 */
#include "vq_core/synth/ModulatorSynthVoice.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/MonophonicEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"

namespace ovra
{

namespace
{
/** A voice being killed has faded out once its fade level falls below this. */
constexpr float killFadeEndLevel = 0.001f;

// Turns the event's gain in decibels into a factor: 0 gives 1.0, -6 gives about 0.501. The minimum
// gain gives exactly 0.0 rather than a tiny number, because finishBlock compares with 0.0f to end
// a silent voice.
float gainFactorOf (const OvraEvent& e) noexcept
{
    return e.getGain() <= OvraEvent::minGain ? 0.0f : std::pow (10.0f, (float) e.getGain() * 0.05f);
}

bool chainWantsVoiceCalls (const ModulatorChain* c) noexcept
{
    return c != nullptr && ! c->isBypassed() && (c->getModulatorHandler().hasPolyEnvelopes || c->getModulatorHandler().hasMonoEnvelopes);
}
} // namespace

// The index is the number of voices the owner holds before this one is added, so the fourth voice
// gets 3. It stays unique only if each voice is added before the next is constructed.
ModulatorSynthVoice::ModulatorSynthVoice (ModulatorSynth* owner)
    : voiceIndex ((juce::uint32) owner->getNumVoices()), ownerSynth (owner)
{
    pitchFadeRamp.setCurrentAndTargetValue (1.0);
    volumeFadeRamp.setCurrentAndTargetValue (1.0f);
}

ModulatorSynthVoice::~ModulatorSynthVoice()
{
    voiceBuffer.setSize (0, 0);
}

void ModulatorSynthVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setCurrentPlaybackSampleRate (sampleRate);

    if (samplesPerBlock > 0 && voiceBuffer.getNumSamples() < samplesPerBlock)
    {
        // Existing content is not kept when the buffer grows, hence the clear.
        voiceBuffer.setSize (voiceBuffer.getNumChannels(), samplesPerBlock);
        voiceBuffer.clear();
    }
}

void ModulatorSynthVoice::setInactive()
{
    uptimeDelta = 0.0;
    active = false;
}

// Sets value and ramp together, so the note starts at its own gain and detune with no ramp towards
// them. A note without detune gets exactly 1.0.
void ModulatorSynthVoice::setStartEvent (const OvraEvent& e) noexcept
{
    startEvent = e;
    transposeAmount = e.getTransposeAmount();
    volumeFadeValue = gainFactorOf (e);
    pitchFadeValue = (e.getCoarseDetune() == 0 && e.getFineDetune() == 0) ? 1.0 : e.getPitchFactor();
    volumeFadeRamp.setCurrentAndTargetValue (volumeFadeValue);
    pitchFadeRamp.setCurrentAndTargetValue (pitchFadeValue);
}

void ModulatorSynthVoice::startNote (int, float, juce::SynthesiserSound*, int)
{
    killThisVoice = false;
    isReleaseStarted = false;
    uptimeDelta = 0.0;
    baseUptimeDelta = 0.0;
    voiceUptime = 0.0;
    active = true;
}

void ModulatorSynthVoice::stopNote (float, bool)
{
    // juce::Synthesiser's all-notes-off reaches idle voices too; they have nothing to release.
    if (! active)
        return;

    isReleaseStarted = true;

    const int index = getVoiceIndex();

    for (auto* chain : ownerSynth->getModulationChains())
    {
        auto* c = chain->getChain();
        const auto& h = c->getModulatorHandler();

        // Chains with only voice-start modulators are told about the stop too, whereas resetVoice
        // calls only chains that have envelopes.
        if (! c->isBypassed() && (h.hasVoiceStart || h.hasPolyEnvelopes || h.hasMonoEnvelopes))
            chain->stopVoice (index);
    }

    if (auto* fx = ownerSynth->getEffectChain(); fx != nullptr && ! fx->isBypassed())
    {
        for (auto* v : fx->voiceEffects)
            if (! v->isBypassed())
                v->stopVoice (index);

        for (auto* m : fx->monophonicEffects)
            if (! m->isBypassed())
                m->stopMonophonicVoice();

        // Master effects are skipped only in the state Bypassed; in any other soft-bypass state
        // they still get the call.
        for (auto* m : fx->masterEffects)
            if (m->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                m->stopMonophonicVoice();
    }

    // With no gain envelope playing and no effect tailing, the voice is reset right here and
    // renders no further block.
    checkRelease();
}

void ModulatorSynthVoice::setVolumeFade (double fadeTimeSeconds, float targetGain) noexcept
{
    // Whole samples, rounded down: 0.01 s at 44100 Hz gives 441 steps. Anything shorter than one
    // sample is applied at once.
    const int steps = (int) std::floor (fadeTimeSeconds * getSampleRate());

    if (steps <= 0)
    {
        volumeFadeRamp.setCurrentAndTargetValue (targetGain);
        volumeFadeValue = targetGain;
        return;
    }

    // Must come before reset, which snaps the ramp to its current target. Making the present value
    // that target lets a new fade take over from an unfinished one without a jump.
    volumeFadeRamp.setCurrentAndTargetValue (volumeFadeValue);
    volumeFadeRamp.reset (steps);
    volumeFadeRamp.setTargetValue (targetGain);
}

void ModulatorSynthVoice::setPitchFade (double fadeTimeSeconds, double targetPitchFactor) noexcept
{
    const int steps = (int) std::floor (fadeTimeSeconds * getSampleRate());

    if (steps <= 0)
    {
        pitchFadeRamp.setCurrentAndTargetValue (targetPitchFactor);
        pitchFadeValue = targetPitchFactor;
        return;
    }

    pitchFadeRamp.setCurrentAndTargetValue (pitchFadeValue);
    pitchFadeRamp.reset (steps);
    pitchFadeRamp.setTargetValue (targetPitchFactor);
}

// Moves the ramp on by numSamples, so each sample of a block must pass through here just once or
// the fade runs at the wrong speed. The last value is kept as the starting point of the next pitch
// fade.
void ModulatorSynthVoice::applyPitchFade (float* pitchValues, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        pitchFadeValue = pitchFadeRamp.getNextValue();
        pitchValues[i] *= (float) pitchFadeValue;
    }
}

void ModulatorSynthVoice::applyGainModulation (int startSample, int numSamples) noexcept
{
    auto& g = ownerSynth->getGainChain();

    // The returned values are read from index 0, while the voice buffer is written from
    // startSample. Without per-sample values the constant is used, and 1.0 costs nothing.
    if (const float* values = g.getVoiceValues (startSample))
    {
        for (int c = 0; c < juce::jmin (2, voiceBuffer.getNumChannels()); ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), values, numSamples);
    }
    else if (g.getConstantValue() != 1.0f)
    {
        for (int c = 0; c < juce::jmin (2, voiceBuffer.getNumChannels()); ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), g.getConstantValue(), numSamples);
    }
}

void ModulatorSynthVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! active)
        return;

    calculateBlock (startSample, numSamples);
    finishBlock (output, startSample, numSamples);
}

void ModulatorSynthVoice::finishBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const int numChannels = voiceBuffer.getNumChannels();

    // A ramp that reaches its target inside a block holds it for the remaining samples. This
    // branch takes over from the following block, so a ramp down to silence sets the kill flag one
    // block after it lands.
    if (! volumeFadeRamp.isSmoothing())
    {
        if (volumeFadeValue != 1.0f)
        {
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), volumeFadeValue, numSamples);

            // A fade to silence ends the voice through the kill path.
            if (volumeFadeValue == 0.0f)
                killThisVoice = true;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            volumeFadeValue = volumeFadeRamp.getNextValue();

            for (int c = 0; c < numChannels; ++c)
                voiceBuffer.getWritePointer (c)[startSample + i] *= volumeFadeValue;
        }
    }

    if (killThisVoice)
    {
        // Read once, so a change from another thread takes effect at the next block. The level
        // carries over between blocks: with a factor of 0.5 it falls below 0.001 at the tenth
        // sample (0.5^10 is about 0.00098).
        const float fadeFactor = getKillFadeFactor();

        for (int i = 0; i < numSamples; ++i)
        {
            killFadeLevel *= fadeFactor;

            // The fade ends at the sample where it falls below the end level (the voice is reset
            // after this block): the samples after it stay silent, so that where the host's
            // block happens to end does not decide how long the voice sounds.
            if (killFadeLevel < killFadeEndLevel)
                killFadeLevel = 0.0f;

            for (int c = 0; c < numChannels; ++c)
                voiceBuffer.getWritePointer (c)[startSample + i] *= killFadeLevel;
        }
    }

    for (int c = 0; c < juce::jmin (output.getNumChannels(), numChannels); ++c)
        output.addFrom (c, startSample, voiceBuffer, c, startSample, numSamples);

    // Comes last because a reset puts both fades back to full level, which must not happen before
    // this block has been faded and summed.
    checkRelease();
}

// Also reached from inside stopNote and finishBlock by way of checkRelease, so callers must expect
// the voice to be idle when those return.
void ModulatorSynthVoice::resetVoice()
{
    clearCurrentNote();

    const int index = getVoiceIndex();

    auto* gainChain = ownerSynth->getGainModulatorChain();
    auto* pitchChain = ownerSynth->getPitchModulatorChain();

    if (chainWantsVoiceCalls (gainChain))
        ownerSynth->getGainChain().resetVoice (index);

    if (chainWantsVoiceCalls (pitchChain))
        ownerSynth->getPitchChain().resetVoice (index);

    if (auto* fx = ownerSynth->getEffectChain(); fx != nullptr && ! fx->isBypassed())
    {
        for (auto* v : fx->voiceEffects)
            if (! v->isBypassed())
                v->reset (index);

        for (auto* m : fx->monophonicEffects)
            if (! m->isBypassed())
                m->resetMonophonicVoice();

        for (auto* m : fx->masterEffects)
            if (m->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                m->resetMonophonicVoice();
    }

    startTime = std::numeric_limits<double>::max();
    blockDataHint = {};
    pitchFadeRamp.setCurrentAndTargetValue (1.0);
    volumeFadeRamp.setCurrentAndTargetValue (1.0f);
    pitchFadeValue = 1.0;
    volumeFadeValue = 1.0f;
    uptimeDelta = 0.0;
    voiceUptime = 0.0;
    killThisVoice = false;
    isReleaseStarted = false;
    active = false;
    killFadeLevel = 1.0f;

    // Only queues the voice; it is already inactive, so renderNextBlock skips it until the owner
    // purges its list.
    ownerSynth->addToPendingRemoval (this);

    startEvent = OvraEvent();
}

void ModulatorSynthVoice::checkRelease()
{
    // Tested first so that a finished kill fade ends the voice even while an envelope or an effect
    // tail would keep it alive.
    if (killThisVoice && killFadeLevel < killFadeEndLevel)
    {
        resetVoice();
        return;
    }

    const int index = getVoiceIndex();

    // Only polyphonic envelopes in the gain chain can hold the voice; envelopes in other chains
    // have no say here.
    if (auto* g = ownerSynth->getGainModulatorChain();
        g != nullptr && ! g->isBypassed() && g->getModulatorHandler().hasPolyEnvelopes && g->isPlaying (index))
        return;

    if (auto* fx = ownerSynth->getEffectChain(); fx != nullptr)
        for (auto* v : fx->voiceEffects)
            if (! v->isBypassed() && v->hasTail() && v->isTailing())
                return;

    resetVoice();
}

double ModulatorSynthVoice::getGlobalPitchFactor() const noexcept
{
    auto* mc = ownerSynth != nullptr ? ownerSynth->getMainController() : nullptr;
    return mc != nullptr ? mc->getGlobalPitchFactor() : 1.0;
}

} // namespace ovra
