/*
 * Renders a stereo delay whose settings live in atomics, written by applyInternalAttribute and
 * read by applyEffect on the audio thread. A new delay time, sync state or sample rate, and a new
 * tempo while synced, end in updateDelayTimes, which turns tempo indices into milliseconds if sync
 * is on and hands both lengths to the lines. timeLock covers that step and the storing of a new
 * time, so it must be free when updateDelayTimes is called.
 */
#include "vq_modules/effects/DelayEffect.h"

#include "vq_core/main/MainController.h"
#include "vq_core/main/TempoSyncer.h"

#include <climits>

namespace ovra
{

namespace
{
// In samples: about 23 ms at 44.1 kHz.
constexpr int delayLineCrossfade = 1024;
constexpr int delayScratchSize = 256;

/** A stored tempo index: the value truncated toward zero, held inside int's range. */
int toTempoIndex (float value) noexcept
{
    // The bounds are strict because (float) INT_MAX rounds up to 2^31, which no longer fits an
    // int. NaN fails both comparisons and gives 0, as does anything at or below INT_MIN.
    if (! (value > (float) INT_MIN && value < (float) INT_MAX))
        return value > 0.0f ? INT_MAX : 0;

    return (int) value;
}
} // namespace

DelayEffect::DelayEffect (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    left.timeMs.store (300.0f);
    right.timeMs.store (250.0f);
    left.tempoIndex.store (TempoSyncer::QuarterTriplet);
    right.tempoIndex.store (TempoSyncer::Quarter);

    // A provisional rate: the lines receive delay times on registration below, before
    // prepareToPlay supplies the real one.
    for (auto* side : { &left, &right })
    {
        side->line.setSampleRate (44100.0);
        side->line.setFadeTimeSamples (delayLineCrossfade);
    }

    // Same order as the Parameters enum, so a name's position is its parameter index.
    for (auto* name : { "DelayTimeLeft", "DelayTimeRight", "FeedbackLeft", "FeedbackRight", "LowPassFreq",
                        "HiPassFreq", "Mix", "TempoSync" })
        parameterNames.add (name);

    savedAttributes = { DelayTimeLeft, DelayTimeRight, FeedbackLeft, FeedbackRight, LowPassFreq, HiPassFreq, Mix, TempoSync };
    // The switch first, so that the two times are read as indices or milliseconds to match.
    restoreOrder = { TempoSync, DelayTimeLeft, DelayTimeRight, FeedbackLeft, FeedbackRight, LowPassFreq, HiPassFreq, Mix };

    finaliseModChains();

    // Registration hears the current tempo at once, so the synced times replace 300 and 250 ms.
    if (mc != nullptr)
        mc->addTempoListener (this);
}

DelayEffect::~DelayEffect()
{
    if (auto* mc = getMainController())
        mc->removeTempoListener (this);
}

// Falls back to 120 bpm without a controller or with a tempo that is not above 0, so the note
// lengths stay finite.
double DelayEffect::getHostTempo() const noexcept
{
    auto* mc = getMainController();
    const double bpm = mc != nullptr ? mc->getBpm() : 120.0;
    return bpm > 0.0 ? bpm : 120.0;
}

float DelayEffect::getAttribute (int index) const
{
    const bool synced = tempoSync.load();

    switch (index)
    {
        // The same attribute is an index or a time depending on the switch, mirroring how
        // applyInternalAttribute stores it.
        case DelayTimeLeft: return synced ? (float) left.tempoIndex.load() : left.timeMs.load();
        case DelayTimeRight: return synced ? (float) right.tempoIndex.load() : right.timeMs.load();
        case FeedbackLeft: return left.feedback.load();
        case FeedbackRight: return right.feedback.load();
        case LowPassFreq: return lowPassFrequency.load();
        case HiPassFreq: return highPassFrequency.load();
        case Mix: return mix.load();
        case TempoSync: return synced ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

float DelayEffect::getDefaultValue (int index) const
{
    if (index == Mix)
        return 0.5f;

    if (index == TempoSync)
        return 1.0f;

    // The remaining parameters report their present setting as the default.
    return getAttribute (index);
}

AttributeRange DelayEffect::getAttributeRange (int index) const
{
    switch (index)
    {
        // milliseconds, or a tempo index while synced; the lines clamp the length to their size
        case DelayTimeLeft:
        case DelayTimeRight: return { 0.0f, 60000.0f };
        // a recirculation gain of more than 1 grows without bound
        case FeedbackLeft:
        case FeedbackRight: return { -1.0f, 1.0f };
        case LowPassFreq:
        case HiPassFreq: return { 0.0f, 40000.0f };
        case Mix:
        case TempoSync: return AttributeRange::unit();
        default: return AttributeRange::any();
    }
}

void DelayEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case DelayTimeLeft:
        case DelayTimeRight:
        {
            auto& side = index == DelayTimeLeft ? left : right;

            {
                // This scope must close before updateDelayTimes, which takes the same lock:
                // juce::SpinLock is not re-entrant and would spin forever.
                const juce::SpinLock::ScopedLockType sl (timeLock);

                if (tempoSync.load())
                    side.tempoIndex.store (toTempoIndex (value));
                else
                    side.timeMs.store (value);
            }

            updateDelayTimes (getHostTempo());
            break;
        }
        case FeedbackLeft: left.feedback.store (value); break;
        case FeedbackRight: right.feedback.store (value); break;
        case LowPassFreq: lowPassFrequency.store (value); break;
        case HiPassFreq: highPassFrequency.store (value); break;
        case Mix: mix.store (value); break;
        case TempoSync:
            // Exactly 1 means on; 0.99 switches sync off. After switching off, timeMs still holds
            // the last synced length, so the delay carries on unchanged.
            tempoSync.store (value == 1.0f);
            updateDelayTimes (getHostTempo());
            break;
        default: break;
    }
}

void DelayEffect::tempoChanged (double newTempo)
{
    // Unsynced times do not depend on the tempo.
    if (! tempoSync.load())
        return;

    updateDelayTimes (newTempo > 0.0 ? newTempo : 120.0);
}

void DelayEffect::updateDelayTimes (double bpm) noexcept
{
    const juce::SpinLock::ScopedLockType sl (timeLock);

    if (tempoSync.load())
    {
        for (auto* side : { &left, &right })
        {
            // A value beyond the table was given in milliseconds: it becomes the nearest note
            // value. Only that side changes; an index of the other side stays as it is.
            if (side->tempoIndex.load() >= TempoSyncer::numTempos)
                side->tempoIndex.store (TempoSyncer::getTempoIndexForTime (bpm, (double) side->tempoIndex.load()));

            side->timeMs.store (TempoSyncer::getTempoInMilliSeconds (bpm, side->tempoIndex.load()));
        }
    }

    // Milliseconds to seconds: 300 becomes 0.3. Both lines are set even if one side changed.
    for (auto* side : { &left, &right })
        side->line.setDelayTimeSeconds ((double) side->timeMs.load() * 0.001);
}

void DelayEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    AttributeMasterEffect::prepareToPlay (sampleRate, samplesPerBlock);

    // The rate comes before the times, since a length in samples depends on it: 0.3 s is 13230
    // samples at 44.1 kHz but 14400 at 48 kHz.
    left.line.setSampleRate (sampleRate);
    right.line.setSampleRate (sampleRate);
    updateDelayTimes (getHostTempo());
}

void DelayEffect::clearTail()
{
    left.line.clear();
    right.line.clear();
}

void DelayEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // exchange reads and clears the flag in one step. The skipped block is not fed to the lines
    // either, so it leaves no echo.
    if (skipFirstBlock.exchange (false))
        return;

    const float m = mix.load();
    // Both gains are 1 at the centre and one of them falls towards each end: a mix of 0.25 gives
    // dry 1 and wet 0.5, 0.75 gives dry 0.5 and wet 1.
    const float dry = m < 0.5f ? 1.0f : 2.0f - 2.0f * m;
    const float wet = m > 0.5f ? 1.0f : 2.0f * m;

    float delayed[delayScratchSize];

    for (int c = 0; c < 2; ++c)
    {
        auto& side = c == 0 ? left : right;
        const float feedback = side.feedback.load();
        float* data = buffer.getWritePointer (c, startSample);

        // Pieces of at most 256 samples keep the scratch on the stack: 600 samples run as 256, 256
        // and 88.
        for (int done = 0; done < numSamples; done += delayScratchSize)
        {
            const int n = juce::jmin (delayScratchSize, numSamples - done);
            // The echoes go to the scratch because the mix below still needs the dry input in
            // data.
            side.line.processBlockWithFeedback (data + done, delayed, n, feedback);

            for (int i = 0; i < n; ++i)
                data[done + i] = data[done + i] * dry + delayed[i] * wet;
        }
    }

    buffer.setNotClear();
}

} // namespace ovra
