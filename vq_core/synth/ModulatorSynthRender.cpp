#include "vq_core/synth/ModulatorSynth.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/MonophonicEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"

#include <cmath>

namespace ovra
{

// The block render of a sound generator. Everything here runs on the audio thread with the audio
// lock held by the audio callback, and never allocates.

float ModulatorSynth::getPeak (const juce::AudioSampleBuffer& b, int channel, int numSamples) noexcept
{
    if (b.hasBeenCleared() || ! juce::isPositiveAndBelow (channel, b.getNumChannels()))
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (channel), numSamples);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}

void ModulatorSynth::clearInternalBuffer()
{
    internalBuffer.clear();
}

const float* ModulatorSynth::getPitchValues (int startSample) noexcept
{
    if (pitchBufferWasFilled)
        return getPitchChain().getScratchBuffer() + startSample;

    return getPitchChain().getVoiceValues (startSample);
}

float* ModulatorSynth::getWritablePitchValues (int startSample) noexcept
{
    if (pitchBufferWasFilled)
        return getPitchChain().getScratchBuffer() + startSample;

    return getPitchChain().getWritableVoiceValues (startSample);
}

float* ModulatorSynth::usePitchScratchBuffer (int startSample) noexcept
{
    pitchBufferWasFilled = true;
    return getPitchChain().getScratchBuffer() + startSample;
}

void ModulatorSynth::addTimerEvents (int numSamples) noexcept
{
    // The buffer is new: no tick waits in it, and what changed before counts from now.
    for (int slot = 0; slot < numTimerSlots; ++slot)
    {
        tickWaiting[slot] = false;
        timerChanged[slot].store (false);
    }

    auto* mc = getMainController();

    if (! timersInUse || mc == nullptr)
        return;

    const double uptime = mc->getUptime();

    // Only each slot's first tick of the block goes in here; the MIDI chain places the following
    // ones as it handles the events, so that a timer (re)started by an event counts from there.
    for (int slot = 0; slot < numTimerSlots; ++slot)
        if (isTimerDue (slot, uptime, numSamples))
            placeTimerEvent (slot, eventBuffer, uptime, numSamples, 0);
}

bool ModulatorSynth::placeTimerEvent (int slot, OvraEventBuffer& buffer, double uptime, int numSamples, int firstIndex) noexcept
{
    const double interval = timerIntervals[slot].load();
    double due = nextTimerCallbackTimes[slot].load();

    if (! (interval > 0.0) || due == 0.0 || buffer.getNumUsed() >= OvraEventBuffer::capacity)
        return false;

    // A timer that fell more than a tick behind (its synthesiser did not render) resumes now
    // instead of catching up with a burst of ticks.
    if (due < uptime - interval)
        due = uptime;

    // Only the tick's place in the block is snapped to the raster; its time stays exact. The
    // thousandth of a sample keeps a tick that falls exactly on a raster line there, where the
    // rounding of the summed seconds would move it a whole raster step early.
    int offset = ((int) (juce::jmax (due - uptime, 0.0) * getSampleRate() + 1.0e-3)) & ~7;

    // The chain has handled the events before firstIndex: the tick goes after them, never
    // earlier than the last of them, so that the chain still meets it in this block.
    firstIndex = juce::jlimit (0, buffer.getNumUsed(), firstIndex);

    if (firstIndex > 0)
        offset = juce::jmax (offset, buffer.getEvent (firstIndex - 1).getTimestamp());

    if (offset >= numSamples)
        return false;

    int index = firstIndex;

    while (index < buffer.getNumUsed() && buffer.getEvent (index).getTimestamp() <= offset)
        ++index;

    ScopedPerformanceCheck probe (FaultRecorder::TimerCallback, this);

    OvraEvent e (OvraEvent::Type::TimerEvent, 0, 0, (juce::uint8) slot);
    e.setTimestamp (offset & 0xffff);
    e.setArtificial();
    buffer.insertEventAt (e, index);

    tickTimes[slot] = due;
    tickWaiting[slot] = true;
    nextTimerCallbackTimes[slot].store (due + interval);
    return true;
}

void ModulatorSynth::placeTimerEventsAfter (OvraEventBuffer& buffer, int index, int numSamples) noexcept
{
    auto* mc = getMainController();

    if (! timersInUse || mc == nullptr || ! juce::isPositiveAndBelow (index, buffer.getNumUsed()))
        return;

    if (const auto& handled = buffer.getEvent (index); handled.isTimerEvent() && juce::isPositiveAndBelow ((int) handled.getChannel(), numTimerSlots))
        tickWaiting[handled.getChannel()] = false;

    const double uptime = mc->getUptime();

    for (int slot = 0; slot < numTimerSlots; ++slot)
    {
        if (timerChanged[slot].exchange (false) && tickWaiting[slot])
        {
            // The tick was due under the timer's old start or interval; it leaves the buffer, so
            // that the chain meeting it later cannot take it for the tick placed now.
            for (int i = buffer.getNumUsed() - 1; i > index; --i)
                if (const auto& e = buffer.getEvent (i); e.isTimerEvent() && (int) e.getChannel() == slot)
                    buffer.removeEventAt (i);

            tickWaiting[slot] = false;
        }

        if (! tickWaiting[slot] && isTimerDue (slot, uptime, numSamples))
            placeTimerEvent (slot, buffer, uptime, numSamples, index + 1);
    }
}

int ModulatorSynth::calculateClockGridOffset (double ppq, double bpm, double sampleRate, int numSamples, int exponent, int& gridIndex) noexcept
{
    if (bpm <= 0.0)
        bpm = 120.0;

    const double f = std::pow (2.0, (double) exponent);
    const int a = (int) (f * ppq);
    const int b = (int) ((bpm / 60.0 * (double) numSamples / sampleRate + ppq) * f);

    // A grid line of spacing 1/f quarter notes falls into this block.
    if (a == b)
        return -1;

    gridIndex = a;
    const double t = 60.0 / bpm * ((double) b / f - ppq) * sampleRate;
    return t < (double) numSamples ? (int) t : -1;
}

void ModulatorSynth::addTransportEvents (int numSamples) noexcept
{
    auto* mc = getMainController();
    const bool playing = mc->isHostPlaying();
    int gridOffset = -1;

    if (playing && clockExponent != clockOff && getSampleRate() > 0.0)
        gridOffset = calculateClockGridOffset (mc->getHostPpqPosition(), mc->getHostBpm(), getSampleRate(), numSamples, clockExponent, lastClockCounter);

    if (playing != lastTransportState)
    {
        eventBuffer.addEvent (OvraEvent (playing ? OvraEvent::Type::MidiStart : OvraEvent::Type::MidiStop, 0, 0, 1));
        lastTransportState = playing;
    }

    if (gridOffset >= 0)
        eventBuffer.addEvent (createSongPositionEvent (gridOffset));
}

OvraEvent ModulatorSynth::createSongPositionEvent (int offset) noexcept
{
    OvraEvent e (OvraEvent::Type::SongPosition, (juce::uint8) (offset & 127), (juce::uint8) ((offset >> 7) & 127), 1);
    e.setTimestamp (offset);
    return e;
}

void ModulatorSynth::prepareEventBuffer (OvraEventBuffer& parentEvents, int numSamples)
{
    eventBuffer.copyFrom (parentEvents);

    // Timer slots count per sound generator: the parent's ticks are no business of this one's
    // MIDI processors, and the chain takes every tick it meets for one of its own timers.
    for (int i = eventBuffer.getNumUsed() - 1; i >= 0; --i)
        if (eventBuffer.getEvent (i).isTimerEvent())
            eventBuffer.removeEventAt (i);

    addTimerEvents (numSamples);

    if (isRootChain())
        addTransportEvents (numSamples);

    midiProcessorChain->renderEventBuffer (eventBuffer, numSamples);
    eventBuffer.snapTimestampsToRaster (numSamples);
}

void ModulatorSynth::renderNextBlockWithModulators (juce::AudioSampleBuffer& output, OvraEventBuffer& parentEvents)
{
    ScopedPerformanceCheck probe (FaultRecorder::SynthRendering, this);

    const int numSamples = output.getNumSamples();
    clearInternalBuffer();
    prepareEventBuffer (parentEvents, numSamples);

    hasEvents = ! eventBuffer.isEmpty();

    int position = 0;
    int remaining = numSamples;
    int index = 0;

    while (remaining > 0)
    {
        while (index < eventBuffer.getNumUsed() && eventBuffer.getEvent (index).isIgnored())
            ++index;

        if (index >= eventBuffer.getNumUsed())
        {
            renderSegment (position, remaining);
            remaining = 0;
            break;
        }

        const OvraEvent e = eventBuffer.getEvent (index++);

        // An out-of-order event never moves the position backwards.
        const int length = juce::jlimit (0, remaining, e.getTimestamp() - position);

        if (length > 0)
            renderSegment (position, length);

        handleEvent (e);
        remaining -= length;
        position += length;
    }

    // Events at or after the end of the block still take effect.
    for (; index < eventBuffer.getNumUsed(); ++index)
    {
        const OvraEvent e = eventBuffer.getEvent (index);

        if (! e.isIgnored())
            handleEvent (e);
    }

    auto* mc = getMainController();
    const int numInternal = internalBuffer.getNumChannels();

    // A view of the rendered part; same channel memory, no copy.
    juce::AudioSampleBuffer view (internalBuffer.getArrayOfWritePointers(), numInternal, numSamples);

    if (auto* recorder = mc != nullptr ? mc->getFaultRecorder() : nullptr; recorder != nullptr && recorder->isLogging())
        for (int c = 0; c < numInternal; ++c)
            recorder->checkSampleData (this, FaultRecorder::SynthRendering, (c & 1) != 0, view.getReadPointer (c), numSamples);

    effectChain->renderMasterEffects (view);

    const float g = getGain();
    mixThroughMatrix (view, output, numSamples, g * getLeftBalanceGain(), g * getRightBalanceGain());

    updateOutputPeaks (numSamples);
}

void ModulatorSynth::mixThroughMatrix (const juce::AudioSampleBuffer& source, juce::AudioSampleBuffer& output,
                                       int numSamples, float leftGain, float rightGain) noexcept
{
    auto& matrix = getMatrix();
    const int numSources = matrix.getNumSourceChannels();
    const int numDestinations = matrix.getNumDestinationChannels();
    const int numInternal = source.getNumChannels();

    for (int j = 0; j < juce::jmin (numInternal, numSources); ++j)
    {
        const int d = matrix.getDestinationForSource (j);

        if (d >= 0 && d < numDestinations && d < output.getNumChannels())
            output.addFrom (d, 0, source, j, 0, numSamples, (j & 1) != 0 ? rightGain : leftGain);
    }

    if (! matrix.wantsPeakValues())
        return;

    // Level meters show how loud a channel is, so they take the absolute peak.
    constexpr int maxChannels = RoutableProcessor::MatrixData::maxChannels;
    float peaks[maxChannels] = {};

    for (int j = 0; j < juce::jmin (numInternal, maxChannels); ++j)
        peaks[j] = getPeak (source, j, numSamples);

    matrix.setPeakValues (peaks, true);

    for (int j = 0; j < juce::jmin (output.getNumChannels(), maxChannels); ++j)
        peaks[j] = getPeak (output, j, numSamples);

    matrix.setPeakValues (peaks, false);
}

void ModulatorSynth::updateOutputPeaks (int numSamples)
{
    const float g = getGain();

    // A one-channel generator has no right level.
    const float l = getPeak (internalBuffer, 0, numSamples) * g * getLeftBalanceGain();
    const float r = getPeak (internalBuffer, 1, numSamples) * g * getRightBalanceGain();
    setOutputLevels (l, r);
}

void ModulatorSynth::prepareSegment (int startSample, int numSamples)
{
    for (auto* c : modChains)
    {
        c->calculateMonophonicValues (startSample, numSamples);
        c->prepareVoicePass();
    }

    for (auto* v : effectChain->voiceEffects)
        if (! v->isBypassed())
            v->renderChainsForBlock (startSample, numSamples);
}

void ModulatorSynth::renderSegment (int startSample, int numSamples)
{
    prepareSegment (startSample, numSamples);

    {
        ScopedPerformanceCheck probe (FaultRecorder::SynthVoiceRendering, this);

        purgePendingVoices();

        // The voices' memory lies far apart and was last read a whole round of voices ago: while
        // one voice renders, the source data of the next is asked for, and the first lines of
        // the one after (where that one's hint lies).
        const int numActive = activeVoices.size();

        for (int i = 0; i < numActive; ++i)
        {
            auto* v = activeVoices[i];

            if (i + 2 < numActive)
                activeVoices[i + 2]->prefetchVoiceObject();

            if (i + 1 < numActive)
                activeVoices[i + 1]->prefetchBlockData();

            calculateVoiceModulation (v, startSample, numSamples);
            v->renderNextBlock (internalBuffer, startSample, numSamples);
        }

        purgePendingVoices();
    }

    finishSegment (startSample, numSamples);
}

void ModulatorSynth::calculateVoiceModulation (ModulatorSynthVoice* v, int startSample, int numSamples) noexcept
{
    const int index = v->getVoiceIndex();

    // Chains that do nothing this segment (empty, bypassed, or taken only at voice start) are not
    // walked per voice.
    for (auto* c : modChains)
    {
        using Pass = ModulatorChain::BufferedChain::VoicePass;
        const auto pass = c->getVoicePass();

        if (pass == Pass::none)
            continue;

        if (pass == Pass::neutral)
        {
            c->setNeutralVoiceValues (index);
            continue;
        }

        c->calculatePassVoiceValues (index, startSample, numSamples);

        if (c->shouldExpandToAudioRate())
            c->expandVoiceValuesToAudioRate (index, startSample, numSamples);
    }

    auto& pitch = getPitchChain();
    const bool pitchFading = v->isPitchFadeActive();

    v->uptimeDelta = (pitchFading ? 1.0 : v->getPitchFadeValue()) * v->getBaseUptimeDelta() * (double) pitch.getConstantValue();
    pitchBufferWasFilled = false;

    if (pitchFading)
    {
        float* values = pitch.getWritableVoiceValues (startSample);

        if (values == nullptr)
        {
            values = pitch.getScratchBuffer() + startSample;
            juce::FloatVectorOperations::fill (values, 1.0f, numSamples);
            pitchBufferWasFilled = true;
        }

        v->applyPitchFade (values, numSamples);
    }
}

void ModulatorSynth::finishSegment (int startSample, int numSamples)
{
    auto& g = getGainChain();
    g.expandMonophonicValuesToAudioRate (startSample, numSamples);

    const auto& h = gainChain->getModulatorHandler();

    if (! gainChain->isBypassed() && (h.hasTimeVariant || h.hasMonoEnvelopes) && numSamples > 0)
    {
        if (const float* mono = g.getMonophonicValues (startSample))
        {
            auto* mc = getMainController();
            auto* recorder = mc != nullptr ? mc->getFaultRecorder() : nullptr;
            const bool logging = recorder != nullptr && recorder->isLogging();

            if (logging)
                recorder->checkSampleData (this, FaultRecorder::SynthPostVoiceRenderingGainMod, false, mono, numSamples);

            for (int c = 0; c < internalBuffer.getNumChannels(); ++c)
            {
                juce::FloatVectorOperations::multiply (internalBuffer.getWritePointer (c, startSample), mono, numSamples);

                if (logging)
                    recorder->checkSampleData (this, FaultRecorder::SynthPostVoiceRendering, (c & 1) != 0, internalBuffer.getReadPointer (c, startSample), numSamples);
            }
        }
    }

    if (isEffectChainDisabled() || effectChain->isBypassed())
        return;

    if (monophonicVoiceEffects)
        for (auto* v : effectChain->voiceEffects)
            if (! v->isBypassed())
                v->renderChainsForBlock (startSample, numSamples);

    for (auto* m : effectChain->monophonicEffects)
        if (! m->isBypassed())
            m->renderSubBlock (internalBuffer, startSample, numSamples);

    // Master effects only compute their chains' values here; their audio runs once per block.
    for (auto* m : effectChain->masterEffects)
        if (! m->isBypassed())
            m->renderSubBlock (internalBuffer, startSample, numSamples);

    // Voice effects may work on the summed signal too (a filter without per-voice modulation).
    for (auto* v : effectChain->voiceEffects)
        if (! v->isBypassed())
            v->renderSubBlock (internalBuffer, startSample, numSamples);
}

} // namespace ovra
