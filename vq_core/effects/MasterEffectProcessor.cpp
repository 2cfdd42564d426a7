#include "vq_core/effects/MasterEffectProcessor.h"

#include "vq_core/effects/EffectIcons.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/LockHelpers.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr double softBypassSeconds = 0.1;
} // namespace

MasterEffectProcessor::MasterEffectProcessor (MainController* mc, const juce::String& id)
    : EffectProcessor (mc, id, 1),
      noSignalText ("\"" + id + "\": a block held a sample that is not finite or beyond " + juce::String ((int) maxSignal)
                    + "; the effect was reset and its block silenced")
{
    getMatrix().setOwningProcessor (this);
    getMatrix().resetToDefault();
    getMatrix().setNumAllowedConnections (2);
    softBypassRamp.reset (0);
}

juce::Path MasterEffectProcessor::getSymbol() const { return EffectIcons::createMasterEffectIcon(); }

MasterEffectProcessor::~MasterEffectProcessor() = default;

void MasterEffectProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    applyPendingSoftBypass();

    if (sampleRate > 0.0 && samplesPerBlock > 0)
    {
        // 100 ms of samples, whatever the block size; a running fade ends here.
        rampSteps = (int) std::floor (sampleRate * softBypassSeconds);
        softBypassRamp.reset (rampSteps);
        softBypassRamp.setCurrentAndTargetValue (softBypassRamp.getTargetValue());
    }
}

void MasterEffectProcessor::setBypassed (bool shouldBeBypassed, juce::NotificationType notify)
{
    EffectProcessor::setBypassed (shouldBeBypassed, notify);

    // While a preset is restored the effect takes its state at once. The ramp belongs to the
    // rendering thread: a caller that holds the audio lock changes it directly; any other hands
    // the change over. Taking the audio lock here would silence every block the audio thread
    // renders while this thread, lock held, waits to be scheduled again (scripts bypass effects
    // from their control callbacks on a thread of normal priority).
    auto* mc = getMainController();

    if (mc == nullptr)
    {
        updateSoftBypass (shouldBeBypassed, true);
        return;
    }

    const bool ramp = mc->areSoftBypassRampsEnabled();

    if (LockHelpers::isLockedBySameThread (mc, LockHelpers::AudioLock))
    {
        pendingSoftBypass.store (0);
        updateSoftBypass (shouldBeBypassed, ramp);
        return;
    }

    pendingSoftBypass.store (pendingFlag | (shouldBeBypassed ? pendingBypassed : 0) | (ramp ? pendingRamp : 0));
}

void MasterEffectProcessor::applyPendingSoftBypass() noexcept
{
    if (const int pending = pendingSoftBypass.exchange (0); pending != 0)
        updateSoftBypass ((pending & pendingBypassed) != 0, (pending & pendingRamp) != 0);
}

void MasterEffectProcessor::renderSubBlock (juce::AudioSampleBuffer&, int startSample, int numSamples)
{
    renderAllChains (startSample, numSamples);
}

bool MasterEffectProcessor::isSoftBypassed() const noexcept
{
    return softBypassState.load() == Fading && softBypassRamp.getTargetValue() < 0.5f;
}

void MasterEffectProcessor::applyBypassState() noexcept
{
    // The flag is newer than (or the same as) any change still waiting.
    pendingSoftBypass.store (0);
    const bool b = isBypassed();
    updateSoftBypass (b, ! b);
}

float MasterEffectProcessor::updateSoftBypass (bool shouldBeBypassed, bool useRamp) noexcept
{
    const float target = shouldBeBypassed ? 0.0f : 1.0f;
    const int settled = shouldBeBypassed ? Bypassed : Active;

    if (! useRamp)
    {
        softBypassState.store (settled);
        softBypassRamp.setCurrentAndTargetValue (target);
        return target;
    }

    // setTargetValue restarts the countdown with the step count of the last preparation, or
    // jumps when there is none.
    softBypassRamp.setTargetValue (target);

    if (softBypassState.load() != settled)
        softBypassState.store (Fading);

    if (softBypassRamp.getCurrentValue() == softBypassRamp.getTargetValue())
        softBypassState.store (settled);

    return softBypassRamp.getCurrentValue();
}

namespace
{
/** Whether every sample of both channels is a number no larger than maxSignal. NaN fails the
    comparison, so one counting pass covers NaN, infinities and absurd sizes alike. */
bool isSignal (const juce::AudioSampleBuffer& view, int numSamples) noexcept
{
    int outside = 0;

    for (int c = 0; c < 2; ++c)
    {
        const float* d = view.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
            outside += ! (std::abs (d[i]) <= MasterEffectProcessor::maxSignal);
    }

    return outside == 0;
}
} // namespace

void MasterEffectProcessor::recoverIfNoSignal (juce::AudioSampleBuffer& view, int numSamples, bool inputWasSignal)
{
    if (inputWasSignal && isSignal (view, numSamples))
        return;

    view.clear (0, numSamples);
    resetState();
    numNoSignalBlocks.fetch_add (1, std::memory_order_relaxed);

    // Said once: the text is made beforehand and the console queue never blocks nor allocates.
    if (! noSignalReported.exchange (true))
        if (auto* mc = getMainController())
            mc->getConsoleHandler().writeToConsole (noSignalText);
}

void MasterEffectProcessor::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    applyPendingSoftBypass();
    const int state = softBypassState.load();
    const int left = getFirstSourceChannel();
    const int right = getLastSourceChannel();
    const int numDestinations = getMatrix().getNumDestinationChannels();

    if (state == Bypassed || left < 0 || right < 0 || left >= numDestinations || right >= numDestinations
        || left >= buffer.getNumChannels() || right >= buffer.getNumChannels())
        return;

    const int n = buffer.getNumSamples();
    const bool wasClear = buffer.hasBeenCleared();
    buffer.setNotClear();

    float* channels[2] = { buffer.getWritePointer (left), buffer.getWritePointer (right) };
    juce::AudioSampleBuffer view (channels, 2, n);

    if (state == Fading && workBuffer != nullptr && workBuffer->getNumSamples() >= n)
    {
        for (int c = 0; c < 2; ++c)
            workBuffer->copyFrom (c, 0, view, c, 0, n);

        const bool inputWasSignal = isSignal (view, n);
        applyEffect (view, 0, n);
        recoverIfNoSignal (view, n, inputWasSignal);
        setTailActive (! isSilent (view, 0, n));

        // The fade moves by one step a sample, so a song sounds the same at every block size:
        // wet x g + dry x (1 - g), with g the ramp's value before its step at that sample.
        float* wet[2] = { view.getWritePointer (0), view.getWritePointer (1) };
        const float* dry[2] = { workBuffer->getReadPointer (0), workBuffer->getReadPointer (1) };

        for (int i = 0; i < n; ++i)
        {
            const float g = juce::jlimit (0.0f, 1.0f, softBypassRamp.getCurrentValue());

            for (int c = 0; c < 2; ++c)
                wet[c][i] = (wasClear ? 0.0f : wet[c][i] * g) + dry[c][i] * (1.0f - g);

            softBypassRamp.getNextValue();
        }

        if (! softBypassRamp.isSmoothing())
        {
            if (softBypassRamp.getTargetValue() < 0.5f)
            {
                clearTail();
                softBypassState.store (Bypassed);
            }
            else
            {
                softBypassState.store (Active);
            }
        }
    }
    else
    {
        const bool inputWasSignal = isSignal (view, n);
        applyEffect (view, 0, n);
        recoverIfNoSignal (view, n, inputWasSignal);
        setTailActive (! isSilent (view, 0, n));
    }

    if (softBypassState.load() == Bypassed)
    {
        setLevelValue (LeftOutput, 0.0f);
        setLevelValue (RightOutput, 0.0f);
    }
    else
    {
        setLevelValue (LeftOutput, view.getMagnitude (0, 0, n));
        setLevelValue (RightOutput, view.getMagnitude (1, 0, n));
    }

    if (getMatrix().wantsPeakValues())
    {
        float peaks[RoutableProcessor::MatrixData::maxChannels] = {};
        const int numChannels = juce::jmin (buffer.getNumChannels(), RoutableProcessor::MatrixData::maxChannels);

        if (! wasClear)
            for (int c = 0; c < numChannels; ++c)
                peaks[c] = buffer.getMagnitude (c, 0, n);

        // Both take the audio lock, which the rendering thread already holds.
        getMatrix().setPeakValues (peaks, true);
        getMatrix().setPeakValues (peaks, false);
    }
}

juce::ValueTree MasterEffectProcessor::exportAsValueTree() const
{
    auto v = EffectProcessor::exportAsValueTree();
    v.addChild (getMatrix().exportAsValueTree(), -1, nullptr);
    return v;
}

void MasterEffectProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    EffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    auto matrixTree = v.getChildWithName ("RoutingMatrix");

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);
}

} // namespace ovra
