/*
 * Adds to the dry signal its convolution with an impulse that a loading thread computes from the
 * loaded sample. Setters that affect the impulse call requestImpulseRecalculation, which fades the
 * wet path out and flags the thread; LoadingThread::run then has prepareImpulse shape the impulse,
 * load both convolvers and switch the wet path on again. swapLock guards the convolvers and the
 * fade state: setters and the loader wait for it, while applyEffect only tries it and renders dry
 * when that fails. The calculating flag, raised before the loader takes the lock, keeps the audio
 * on the dry path during a calculation.
 */
#include "vq_modules/effects/ConvolutionEffect.h"

#include "dsp/convolution/ConvolutionBlockSizes.h"
#include "dsp/convolution/ImpulseShaping.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"

#include <cmath>

namespace ovra
{
namespace convolutionEffectHelpers
{
// Entry i is both the parameter name and the state key of attribute i, so the order must match the
// parameter indices, and a changed string would orphan values in saved states.
const char* const parameterIds[ConvolutionEffect::numParameters] = { "DryGain", "WetGain", "Latency", "ImpulseLength", "ProcessInput",
                                                                     "UseBackgroundThread", "Predelay", "HiCut", "Damping", "FFTType" };

// A gain of 0.5 gives about -6.02 dB. Zero, negative and very small gains all read as -100, so the
// logarithm never sees 0.
float gainToDecibels (float g) noexcept
{
    return g > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (g)) : -100.0f;
}

// The counterpart of gainToDecibels: -100 dB and below become exactly 0, so the bottom of the
// range is true silence and not a gain of 0.00001.
float decibelsToGain (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

constexpr int maximumTailBlock = 8192;
constexpr int pollIntervalMs = 100;
} // namespace convolutionEffectHelpers

ConvolutionEffect::ConvolutionEffect (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id), AudioSampleProcessor (this)
{
    finaliseModChains();

    for (auto* name : convolutionEffectHelpers::parameterIds)
        parameterNames.add (name);

    for (auto* line : { &leftPredelay, &rightPredelay })
    {
        // A starting rate only; prepareToPlay sets the real one together with the predelay time.
        line->setSampleRate (44100.0);
        line->setFadeTimeSamples (1024);
        line->setDelayTimeSamples (0);
    }

    selectFFTType (0);
}

ConvolutionEffect::~ConvolutionEffect()
{
    // A running calculation is cancelled at its next check; the thread goes before the convolvers
    // and the file it reads.
    loadingThread.restartRequested.store (true);
    // The raised restart flag makes resampleImpulse give up early, and the exit signal ends the
    // loop in run, so the wait of up to 1000 ms is normally short.
    loadingThread.signalThreadShouldExit();
    loadingThread.stopThread (1000);

    {
        const juce::ScopedLock sl (swapLock);
        leftConvolver.reset();
        rightConvolver.reset();
    }

    wetBuffer.setSize (0, 0);
    fadeInBuffer.setSize (0, 0);
}

// ---------------------------------------------------------------------------------------------
// Parameters

float ConvolutionEffect::getAttribute (int index) const
{
    switch (index)
    {
        case DryGain: return convolutionEffectHelpers::gainToDecibels (dryGain.load());
        case WetGain: return convolutionEffectHelpers::gainToDecibels (wetGain.load());
        case Latency: return (float) latency.load();
        case ImpulseLength: return 1.0f;
        case ProcessInput: return processInput.load() ? 1.0f : 0.0f;
        // Reports what the convolver does now, so it reads 0 during offline rendering even when
        // the user asked for the thread; exportAsValueTree therefore uses the request instead.
        case UseBackgroundThread: return leftConvolver != nullptr && leftConvolver->isBackgroundThreadEnabled() ? 1.0f : 0.0f;
        case Predelay: return predelayMs.load();
        case HiCut: return (float) hiCutFrequency.load();
        case Damping: return convolutionEffectHelpers::gainToDecibels (dampingGain.load());
        case FFTType: return (float) fftType;
        default: return 1.0f;
    }
}

float ConvolutionEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case DryGain: return -100.0f;
        case HiCut: return 20000.0f;
        case WetGain:
        case Latency:
        case UseBackgroundThread:
        case Predelay:
        case Damping:
        case FFTType: return 0.0f;
        default: return 1.0f; // "ImpulseLength", "ProcessInput" and unknown indices
    }
}

AttributeRange ConvolutionEffect::getAttributeRange (int index) const
{
    switch (index)
    {
        case DryGain:
        case WetGain:
        case Damping: return { -100.0f, 60.0f };
        case Latency: return { 0.0f, 65536.0f };
        case ProcessInput:
        case UseBackgroundThread: return AttributeRange::unit();
        case Predelay: return { 0.0f, 60000.0f };
        case HiCut: return { 20.0f, 40000.0f };
        case FFTType: return { 0.0f, 16.0f };
        default: return AttributeRange::any();
    }
}

// Gains and predelay take effect directly, while latency, impulse length, high cut and damping ask
// for a new impulse, which interrupts the wet signal with a fade.
void ConvolutionEffect::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case DryGain:
            dryGain.store (convolutionEffectHelpers::decibelsToGain (value));
            // Only the target is set here; the audio thread moves towards it sample by sample
            // through next(), so the gain does not jump.
            smoothedDryGain.target.store (dryGain.load());
            break;
        case WetGain:
            wetGain.store (convolutionEffectHelpers::decibelsToGain (value));
            smoothedWetGain.target.store (wetGain.load());
            break;
        case Latency:
            latency.store ((int) value);
            requestImpulseRecalculation();
            break;
        case ImpulseLength: requestImpulseRecalculation(); break;
        case ProcessInput:
            processInput.store (value >= 0.5f);
            setWetPathEnabled (processInput.load());
            break;
        case UseBackgroundThread:
        {
            backgroundThreadRequested.store (value > 0.5f);
            const juce::ScopedLock sl (swapLock);
            applyBackgroundThreadSetting();
            break;
        }
        case Predelay:
            predelayMs.store (value);
            // The attribute is in milliseconds, the delay lines take seconds: 250 becomes 0.25.
            leftPredelay.setDelayTimeSeconds (value / 1000.0);
            rightPredelay.setDelayTimeSeconds (value / 1000.0);
            break;
        case HiCut:
            hiCutFrequency.store ((double) value);
            requestImpulseRecalculation();
            break;
        case Damping:
            dampingGain.store (convolutionEffectHelpers::decibelsToGain (value));
            requestImpulseRecalculation();
            break;
        case FFTType: selectFFTType ((int) value); break;
        default: break;
    }
}

// The caller must hold swapLock, because selectFFTType replaces the convolvers under it. The
// thread runs only when it is requested and rendering is in real time.
void ConvolutionEffect::applyBackgroundThreadSetting()
{
    const bool on = backgroundThreadRequested.load() && ! nonRealtime.load();
    backgroundSettingPending.store (false);

    for (auto* c : { leftConvolver.get(), rightConvolver.get() })
        if (c != nullptr)
            c->enableBackgroundThread (on);
}

void ConvolutionEffect::offlineRenderingChanged (bool isOffline)
{
    // Stored before the lock is tried, so whoever applies the setting later already reads the new
    // mode.
    nonRealtime.store (isOffline);

    // Whoever holds the impulse lock next applies it when it cannot be taken now.
    const juce::ScopedTryLock sl (swapLock);

    if (sl.isLocked())
        applyBackgroundThreadSetting();
    else
        backgroundSettingPending.store (true);
}

// ---------------------------------------------------------------------------------------------
// Wet path and impulse requests

void ConvolutionEffect::setWetPathEnabled (bool shouldBeOn)
{
    // A call that changes nothing returns without the lock. The test is repeated once the lock is
    // held, since another thread may have switched the path in between.
    if (shouldBeOn == processingEnabled.load())
        return;

    const juce::ScopedLock sl (swapLock);

    if (shouldBeOn == processingEnabled.load())
        return;

    processingEnabled.store (shouldBeOn);

    if (shouldBeOn)
        fadeInInput = true;

    rampUp = shouldBeOn;
    rampIndex = 0;
    // After switching off, this flag alone keeps applyEffect on the wet path until the fade-out
    // has been rendered.
    rampActive.store (true);
}

// Fades the wet path out and leaves the calculation to the loading thread, which is started on
// first need. prepareImpulse brings the path back when it is done.
void ConvolutionEffect::requestImpulseRecalculation()
{
    if (processingEnabled.load())
    {
        const juce::ScopedLock sl (swapLock);

        if (processingEnabled.load())
        {
            rampUp = false;
            processingEnabled.store (false);
            rampIndex = 0;
            rampActive.store (true);
        }
    }

    if (! loadingThread.isThreadRunning())
        loadingThread.startThread (juce::Thread::Priority::normal);

    // A request is still open, perhaps being calculated with old values. The restart flag makes
    // that pass give up, and since its request then stays pending, the next poll starts again with
    // the new values.
    if (loadingThread.recalculationPending.load())
        loadingThread.restartRequested.store (true);
    else
        loadingThread.recalculationPending.store (true);
}

void ConvolutionEffect::selectFFTType (int type)
{
    if (type == fftType)
        return;

    fftType = type;

    const juce::ScopedLock sl (swapLock);
    // False when the constructor makes the first pair, so creating the effect starts no
    // calculation. Later pairs begin empty and need the impulse loaded again.
    const bool existed = leftConvolver != nullptr;

    // unique_ptr clears its pointer before it destroys the old convolver (and its thread).
    leftConvolver.reset();
    rightConvolver.reset();
    leftConvolver = std::make_unique<MultithreadedConvolver> (type);
    rightConvolver = std::make_unique<MultithreadedConvolver> (type);
    applyBackgroundThreadSetting();

    if (existed)
        requestImpulseRecalculation();
}

void ConvolutionEffect::setCalculationObserver (std::function<void()> f)
{
    // The loading thread calls the observer with this lock held, so it cannot be replaced in the
    // middle of a call.
    const juce::ScopedLock sl (swapLock);
    calculationObserver = std::move (f);
}

// The pointer is borrowed: a change of the FFT type destroys the convolver behind it. Channels
// other than 0 and 1 give nullptr.
const MultithreadedConvolver* ConvolutionEffect::getConvolver (int channel) const noexcept
{
    return channel == 0 ? leftConvolver.get() : (channel == 1 ? rightConvolver.get() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Audio

void ConvolutionEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    preparedBlockSize.store (samplesPerBlock);

    // The buffers only grow. A smaller block size keeps the larger ones, whose length is the piece
    // size in applyEffect.
    if (samplesPerBlock > 0 && wetBuffer.getNumSamples() < samplesPerBlock)
    {
        wetBuffer.setSize (2, samplesPerBlock, true, true, false);
        wetBuffer.clear();
        fadeInBuffer.setSize (2, samplesPerBlock, false, true, false);
    }

    // A change of block size alone keeps the current impulse; the size stored above counts from
    // the next calculation on.
    if (sampleRate == lastSampleRate)
        return;

    const juce::ScopedLock sl (swapLock);
    lastSampleRate = sampleRate;

    for (auto* line : { &leftPredelay, &rightPredelay })
    {
        line->setSampleRate (sampleRate);
        line->setDelayTimeSeconds (predelayMs.load() / 1000.0);
    }

    // Asked for while swapLock is held. That works because a JUCE critical section can be entered
    // again by the thread that owns it.
    requestImpulseRecalculation();
}

// Scales the buffer in place, so anything that needs the unscaled input must read it first. The
// meters show the signal after the dry gain.
void ConvolutionEffect::applyDryGainAndMeasure (juce::AudioSampleBuffer& buffer, int numSamples) noexcept
{
    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // One smoothing step per sample pair: both channels get the same gain and the stereo image
        // stays put.
        const float g = smoothedDryGain.next();
        l[i] *= g;
        r[i] *= g;
    }

    // The input meters show the signed maximum of the block, as the effect always has.
    setLevelValue (LeftInput, juce::FloatVectorOperations::findMaximum (l, numSamples));
    setLevelValue (RightInput, juce::FloatVectorOperations::findMaximum (r, numSamples));
}

void ConvolutionEffect::renderDryOnly (juce::AudioSampleBuffer& buffer, int numSamples) noexcept
{
    applyDryGainAndMeasure (buffer, numSamples);
}

void ConvolutionEffect::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    ScopedPerformanceCheck probe (ScopedPerformanceCheck::convolutionRendering, this);
    juce::ignoreUnused (startSample);

    if (numSamples <= 0 || buffer.getNumChannels() < 2)
        return;

    // A fade-out has processing already off but its ramp still active, and it needs the wet path
    // to be heard.
    const bool wantsWet = processingEnabled.load() || rampActive.load();

    if (calculating.load() || ! wantsWet || wetBuffer.getNumSamples() == 0)
    {
        renderDryOnly (buffer, numSamples);
        return;
    }

    // Never wait: while a setter or the loader holds the lock this block is dry.
    const juce::ScopedTryLock sl (swapLock);

    // The flag is tested again because the loader may have raised it after the first test; it is
    // then waiting for this very lock.
    if (! sl.isLocked() || calculating.load())
    {
        renderDryOnly (buffer, numSamples);
        return;
    }

    // A block longer than the prepared size runs in prepared-size pieces.
    const int capacity = wetBuffer.getNumSamples();

    // With a capacity of 512, a block of 1200 samples runs as pieces of 512, 512 and 176. Each
    // piece is a view, so the result lands in the caller's buffer.
    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const int n = juce::jmin (capacity, numSamples - offset);
        juce::AudioSampleBuffer piece (buffer.getArrayOfWritePointers(), 2, offset, n);
        renderWetChunk (piece, 0, n);
    }

    ScopedPerformanceCheck::checkSampleData (this, ScopedPerformanceCheck::convolutionRendering, false, buffer.getReadPointer (0), numSamples);
    ScopedPerformanceCheck::checkSampleData (this, ScopedPerformanceCheck::convolutionRendering, true, buffer.getReadPointer (1), numSamples);
}

void ConvolutionEffect::renderWetChunk (juce::AudioSampleBuffer& buffer, int, int n) noexcept
{
    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);
    auto* wetL = wetBuffer.getWritePointer (0);
    auto* wetR = wetBuffer.getWritePointer (1);

    const float* inL = l;
    const float* inR = r;

    if (fadeInInput)
    {
        // The first block after the path comes on feeds the convolvers a ramp from 0.
        auto* fl = fadeInBuffer.getWritePointer (0);
        auto* fr = fadeInBuffer.getWritePointer (1);
        // For n = 4 the factors are 0, 0.25, 0.5 and 0.75, and the following block continues at
        // full level. Starting the convolvers on a sudden step would put a click into the tail.
        const float step = 1.0f / (float) n;
        float factor = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            fl[i] = l[i] * factor;
            fr[i] = r[i] * factor;
            factor += step;
        }

        inL = fl;
        inR = fr;
        fadeInInput = false;
    }

    if (leftConvolver != nullptr)
        leftConvolver->process (inL, wetL, (size_t) n);
    else
        juce::FloatVectorOperations::clear (wetL, n);

    if (rightConvolver != nullptr)
        rightConvolver->process (inR, wetR, (size_t) n);
    else
        juce::FloatVectorOperations::clear (wetR, n);

    // Must follow the convolvers: outside the fade-in block their input is this same buffer, and
    // scaling it earlier would make the dry gain change the wet signal too.
    applyDryGainAndMeasure (buffer, n);

    // Delays the wet signal only; at 0 ms the lines are skipped.
    if (predelayMs.load() != 0.0f)
    {
        leftPredelay.processBlock (wetL, n);
        rightPredelay.processBlock (wetR, n);
    }

    if (! rampActive.load())
    {
        for (int i = 0; i < n; ++i)
        {
            // The wet signal enters at half its level: at a wet gain of 1 (0 dB) a convolved
            // sample of 0.4 adds 0.2.
            const float g = 0.5f * smoothedWetGain.next();
            l[i] += g * wetL[i];
            r[i] += g * wetR[i];
        }

        return;
    }

    // A fade: the steady signal times a linear 0..1 ramp (1..0 for a fade-out), so the path
    // arrives exactly at the steady signal when a fade-in ends.
    const int rampLength = juce::jmax (1, (int) getSampleRate() * 30 / 1000);

    for (int i = 0; i < n; ++i)
    {
        // The index can run past the end within a block; the limit then holds the ramp at 1 for
        // the remaining samples, or at 0 for a fade-out.
        float ramp = juce::jlimit (0.0f, 1.0f, (float) rampIndex / (float) rampLength);

        if (! rampUp)
            ramp = 1.0f - ramp;

        const float g = 0.5f * smoothedWetGain.next() * ramp;
        l[i] += g * wetL[i];
        r[i] += g * wetR[i];
        ++rampIndex;
    }

    if (rampIndex >= rampLength)
    {
        // After a fade-out the old tail is wiped, so it cannot sound when the path comes back.
        if (! processingEnabled.load())
        {
            for (auto* c : { leftConvolver.get(), rightConvolver.get() })
                if (c != nullptr)
                    c->clearState();
        }

        // Cleared last. It also releases the loader, which waits for the end of the fade before it
        // starts on a pending request.
        rampActive.store (false);
    }
}

void ConvolutionEffect::clearTail()
{
    // A calculation leaves the convolvers cleared; never touch them while one runs.
    if (calculating.load())
        return;

    // Does not wait: when another thread holds the lock, the tail is left as it is.
    const juce::ScopedTryLock sl (swapLock);

    if (! sl.isLocked() || calculating.load())
        return;

    for (auto* c : { leftConvolver.get(), rightConvolver.get() })
        if (c != nullptr)
            c->clearState();

    leftPredelay.clear();
    rightPredelay.clear();
}

// ---------------------------------------------------------------------------------------------
// State

juce::ValueTree ConvolutionEffect::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();

    // Gains are stored in decibels, as getAttribute reports them, under the same keys that the
    // restore reads.
    for (int i = 0; i < numParameters; ++i)
    {
        // The requested background thread is stored, not the current one: offline, the
        // convolvers run without it, and a state saved then keeps the user's choice.
        const float value = i == UseBackgroundThread ? (backgroundThreadRequested.load() ? 1.0f : 0.0f) : getAttribute (i);
        v.setProperty (convolutionEffectHelpers::parameterIds[i], (double) value, nullptr);
    }

    AudioSampleProcessor::saveToValueTree (v);
    return v;
}

void ConvolutionEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        // Only these three fall back to their default. A state without "HiCut" gets 20000, but one
        // without "DryGain" gets 0 dB instead of -100, and one without "ProcessInput" restores as
        // off.
        const bool hasOwnDefault = i == Predelay || i == HiCut || i == FFTType;
        const double fallback = hasOwnDefault ? (double) getDefaultValue (i) : 0.0;
        setInternalAttribute (i, (float) (double) v.getProperty (convolutionEffectHelpers::parameterIds[i], fallback));
    }

    AudioSampleProcessor::restoreFromValueTree (v);
}

// ---------------------------------------------------------------------------------------------
// Impulse calculation

void ConvolutionEffect::LoadingThread::run()
{
    while (! threadShouldExit())
    {
        // Picks up a setting that offlineRenderingChanged could not apply because the lock was
        // taken.
        if (parent.backgroundSettingPending.load())
        {
            const juce::ScopedLock sl (parent.swapLock);
            parent.applyBackgroundThreadSetting();
        }

        // A pending request waits until the fade-out is over, so the old tail is not cut off. The
        // restart flag also counts alone: raised after the last check in prepareImpulse, it
        // outlives the pending flag and brings another pass.
        if ((recalculationPending.load() && ! parent.rampActive.load()) || restartRequested.load())
        {
            // Raised before the lock is taken, so the audio thread stops trying for it.
            parent.calculating.store (true);

            {
                const juce::ScopedLock sl (parent.swapLock);
                // Lowered before the parameters are read, so a change that arrives from here on
                // raises it again and is not lost.
                restartRequested.store (false);

                // False keeps the request pending, and the next poll tries again.
                if (prepareImpulse())
                    recalculationPending.store (false);
            }

            parent.calculating.store (false);
        }

        wait (convolutionEffectHelpers::pollIntervalMs);
    }
}

// Runs on the loading thread with swapLock held and calculating raised. It answers true when the
// request is settled, also when there is nothing to load or the impulse was refused, and false
// when it was interrupted or the file was busy.
bool ConvolutionEffect::LoadingThread::prepareImpulse()
{
    if (parent.calculationObserver)
        parent.calculationObserver();

    if (parent.leftConvolver == nullptr || parent.rightConvolver == nullptr)
        return true;

    juce::AudioBuffer<float> source;
    double fileRate = -1.0;
    juce::Range<int> range;

    {
        // The file lock is taken after the impulse lock here, while a file change may hold it
        // and wait for the impulse lock: try it, and retry at the next poll when it is taken.
        const juce::ScopedTryLock fl (parent.fileLock);

        if (! fl.isLocked())
            return false;

        const auto& loaded = parent.getAudioSampleBuffer();

        // Without a sample the convolvers are emptied and the request counts as settled; this exit
        // does not switch the wet path on.
        if (loaded.getNumChannels() == 0 || loaded.getNumSamples() == 0)
        {
            parent.leftConvolver->reset();
            parent.rightConvolver->reset();
            return true;
        }

        // Copied so that the file lock is released before the slow work; the reference is used
        // only while that lock is held.
        source.makeCopyOf (loaded);
        fileRate = parent.getSampleRateForLoadedFile();
        range = parent.getRange();
    }

    // The rate and block size of the last preparation, which may run meanwhile on another thread.
    const double sampleRate = parent.lastSampleRate;

    // Written as a negated comparison so that a NaN rate is turned away as well as zero or a
    // negative one.
    if (! (sampleRate > 0.0))
        return true; // not prepared yet: preparing asks again

    juce::String shortened;

    if (auto r = limitImpulseRange (fileRate, sampleRate, source.getNumSamples(), range, shortened); r.failed())
    {
        // The convolvers keep the impulse they had, and the wet path that the request faded out
        // comes back with it.
        if (auto* mc = parent.getMainController())
            mc->writeToConsole ("\"" + parent.getId() + "\": the impulse was not loaded: " + r.getErrorMessage());

        parent.setWetPathEnabled (parent.processInput.load());
        return true;
    }

    if (shortened.isNotEmpty())
        if (auto* mc = parent.getMainController())
            mc->writeToConsole ("\"" + parent.getId() + "\": " + shortened);

    // Output samples per file sample: a 44100 Hz file at 48000 Hz gives about 1.088. An unknown
    // file rate leaves the length unchanged.
    const double ratio = fileRate > 0.0 ? sampleRate / fileRate : 1.0;
    juce::AudioBuffer<float> impulse (2, 0);

    // The flag is passed in so that a long resampling can stop partway; the extra test catches a
    // request that came right at its end.
    if (! resampleImpulse (source, impulse, &restartRequested, range, ratio) || restartRequested.load())
        return false;

    const int length = impulse.getNumSamples();
    const float damping = parent.dampingGain.load();

    if (damping != 1.0f)
    {
        for (int i = 0; i < length; ++i)
        {
            // A decay from 1 towards the damping gain, with the exponent running from 0 to -4. For
            // a gain of 0.5 the factor is 1 at the start, about 0.57 halfway and about 0.51 at the
            // end.
            const float g = (1.0f - damping) * std::exp ((float) i / ((float) length * -0.25f)) + damping;
            impulse.getWritePointer (0)[i] *= g;
            impulse.getWritePointer (1)[i] *= g;
        }
    }

    if (restartRequested.load())
        return false;

    const double hiCut = parent.hiCutFrequency.load();

    // Exactly 20000, the default, means no filter; any other value is applied. The filter runs
    // after resampling because it works at the playback rate.
    if (hiCut != 20000.0)
        applyHiCut (impulse, length, hiCut, sampleRate);

    // The last point to give up: until here the convolvers still hold the previous impulse, and
    // below they are emptied.
    if (restartRequested.load())
        return false;

    // reset and init wait for a late-stage job the audio thread started before.
    parent.leftConvolver->reset();
    parent.rightConvolver->reset();

    const auto stages = ConvolutionBlockSizes::choose (parent.preparedBlockSize.load(), length, convolutionEffectHelpers::maximumTailBlock);

    // An impulse of length 0 leaves both convolvers empty after their reset.
    if (length > 0)
    {
        parent.leftConvolver->init ((size_t) stages.head, (size_t) stages.tail, impulse.getReadPointer (0), (size_t) length);
        parent.rightConvolver->init ((size_t) stages.head, (size_t) stages.tail, impulse.getReadPointer (1), (size_t) length);
    }

    parent.applyBackgroundThreadSetting();
    // Starts the fade-in if input processing is on, otherwise the path stays off. It becomes
    // audible only once run has lowered calculating.
    parent.setWetPathEnabled (parent.processInput.load());
    return true;
}

} // namespace ovra
