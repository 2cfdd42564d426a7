/*
 * Applies control-rate modulation to a destination buffer and manages the link between a
 * modulation and its plotter. A block travels from the lent scratch buffer, which computeBlock
 * fills, through applyTimeModulation, which scales it by the intensity and merges it according to
 * the mode. A new intensity is published in an atomic and moved into the smoother by the rendering
 * thread. Plotter links are changed under one shared lock, whereas pushing values takes no lock
 * and relies on a counter that detaching waits for.
 */
#include "vq_core/modulation/Modulation.h"

#include "vq_core/modulation/ModulationPlotter.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace ovra
{

namespace
{
constexpr double intensityRampSeconds = 0.05;

/** Guards both sides of every modulation-plotter link. Links change rarely and never on the
    audio thread, so one lock for all of them is enough. */
juce::CriticalSection& getPlotterLinkLock()
{
    static juce::CriticalSection lock;
    return lock;
}

} // namespace

// Pitch starts at intensity 0, which gives 2^0 = 1 and so leaves the destination unchanged until
// an intensity is set. The smoother starts at 0 in every mode and receives the real intensity
// later, from setIntensity or prepareModulation.
Modulation::Modulation (Mode m) noexcept
    : smoothedIntensity (0.0f),
      mode (m),
      intensity (m == Mode::Pitch ? 0.0f : 1.0f),
      bipolar (m != Mode::Gain)
{
    smoothedIntensity.reset (0);
    smoothedIntensity.setCurrentAndTargetValue (0.0f);
}

Modulation::~Modulation()
{
    const juce::ScopedLock sl (getPlotterLinkLock());
    detachPlotterLocked();
}

void Modulation::setIntensity (float newIntensity) noexcept
{
    intensity.store (newIntensity, std::memory_order_relaxed);

    // Nothing renders before the first preparation, so the smoother can follow at once.
    if (! intensityPrepared.load())
        smoothedIntensity.setTargetValue (newIntensity);
}

void Modulation::syncIntensity() noexcept
{
    // The comparison leaves a ramp already under way alone while the published intensity stays the
    // same.
    const float t = getIntensity();

    if (t != smoothedIntensity.getTargetValue())
        smoothedIntensity.setTargetValue (t);
}

void Modulation::pushPlotterValues (const float* values, int startIndex, int numValues) noexcept
{
    // This first look at the pointer is just a cheap way out when nothing is attached; the pointer
    // may still be cleared before it is used, so it is read again below.
    if (values == nullptr || numValues <= 0 || attachedPlotter.load (std::memory_order_relaxed) == nullptr)
        return;

    if (! wantsPlotterValues())
        return;

    // The count must go up before the second read. A detach then either sees the count and waits,
    // or has already cleared the pointer and this push finds null.
    plotterPushes.fetch_add (1);

    if (auto* p = attachedPlotter.load())
        p->pushValues (values, startIndex, numValues);

    plotterPushes.fetch_sub (1);
}

// The caller holds the link lock. Must not be reached from inside a push, because the wait below
// would then never end.
void Modulation::detachPlotterLocked()
{
    auto* old = attachedPlotter.exchange (nullptr);

    // A push that read the pointer before it was cleared finishes first (it neither locks nor
    // waits, so this is short).
    while (plotterPushes.load() != 0)
        juce::Thread::yield();

    if (old != nullptr && old->source == this)
        old->source = nullptr;
}

void Modulation::setPlotter (juce::Component* plotterComponent)
{
    auto* plotter = dynamic_cast<ModulationPlotter*> (plotterComponent);

    {
        const juce::ScopedLock sl (getPlotterLinkLock());

        // Attaching the same plotter again changes nothing, and the mode and text function are not
        // sent a second time.
        if (plotter != nullptr && plotter == attachedPlotter.load())
            return;

        detachPlotterLocked();

        if (plotter == nullptr)
            return;

        // A plotter has one source, so its former one lets go first and waits for its own pushes
        // to finish. It cannot be this modulation, whose link has just been cleared.
        if (plotter->source != nullptr)
            plotter->source->detachPlotterLocked();

        plotter->source = this;
        attachedPlotter.store (plotter);
    }

    plotter->setMode ((int) mode);

    // The chain is either this modulation's own processor or, for a modulator inside a chain, the
    // parent of that processor. If neither is a chain, the plotter's text function stays
    // untouched.
    auto* chain = dynamic_cast<ModulatorChain*> (getProcessor());

    if (chain == nullptr)
        if (auto* p = getProcessor())
            chain = dynamic_cast<ModulatorChain*> (p->getParentProcessor (false));

    if (chain != nullptr)
        plotter->setValueTextFunction (chain->getModulatorHandler().tableValueConverter);
}

//==================================================================================================

ModulationPlotter::~ModulationPlotter()
{
    detach();
}

void ModulationPlotter::detach()
{
    const juce::ScopedLock sl (getPlotterLinkLock());

    if (source != nullptr)
        source->detachPlotterLocked();
}

Modulation* ModulationPlotter::getSource() const
{
    const juce::ScopedLock sl (getPlotterLinkLock());
    return source;
}

void convertToPitchFactors (float* values, int numValues) noexcept
{
    // Every control value gets its own factor. Interpolating between the ends of the block would
    // bend a vibrato into straight lines whose length is the host's block size.
    for (int k = 0; k < numValues; ++k)
        values[k] = std::exp2 (values[k]);
}

//==================================================================================================

TimeModulation::TimeModulation (Mode m) noexcept : Modulation (m) {}

TimeModulation::~TimeModulation() = default;

// At 48000 Hz the control rate is 6000 values per second, so a 50 ms ramp spans 300 values. The
// flag is set last: from then on setIntensity no longer writes the smoother, which now belongs to
// the audio thread.
void TimeModulation::prepareModulation (double sampleRate)
{
    controlRate = sampleRate / (double) controlRateDownsamplingFactor;
    setTargetAndRampLength (smoothedIntensity, getIntensity(), controlRate, intensityRampSeconds);
    intensityPrepared.store (true);
}

bool TimeModulation::isInitialized()
{
    auto* p = getProcessor();
    return p != nullptr && p->getSampleRate() != -1.0;
}

void TimeModulation::referToScratch (float* scratch, int numValues) noexcept
{
    // Nothing is copied, so scratch must stay valid for as long as the internal buffer is used.
    // Its contents are arbitrary, hence the buffer must not count as cleared, or a later clear()
    // could be skipped.
    float* channels[1] = { scratch };
    internalBuffer.setDataToReferTo (channels, 1, numValues);
    internalBuffer.setNotClear();
}

// The destination and the internal buffer are both indexed from startIndex, so startIndex +
// numValues must fit in each. In Pitch mode the internal buffer is overwritten with the factors,
// so the raw values have to be read or plotted before this call.
void TimeModulation::applyTimeModulation (float* d, int startIndex, int numValues) noexcept
{
    if (numValues <= 0)
        return;

    syncIntensity();

    const Mode m = getMode();

    if (m != Mode::Gain && m != Mode::Pitch && m != Mode::Additive)
        return;

    float* v = internalBuffer.getWritePointer (0) + startIndex;
    d += startIndex;

    const bool bip = isBipolar();

    if (! smoothedIntensity.isSmoothing())
    {
        const float I = smoothedIntensity.getCurrentValue();

        switch (m)
        {
            // The intensity blends between no effect and the full value: with I = 0.5, a value of
            // 0.2 gives the factor 0.5 x 0.2 + 0.5 = 0.6.
            case Mode::Gain:
                for (int i = 0; i < numValues; ++i)
                    d[i] *= I * v[i] + (1.0f - I);
                break;
            // A bipolar value of 0.75 at intensity 1 becomes 0.5 octaves, a factor of about 1.414.
            // Multiplying factors equals adding octaves, so several modulators can be applied one
            // after the other.
            case Mode::Pitch:
                for (int i = 0; i < numValues; ++i)
                    v[i] = (bip ? 2.0f * v[i] - 1.0f : v[i]) * I;
                convertToPitchFactors (v, numValues);
                juce::FloatVectorOperations::multiply (d, v, numValues);
                break;
            // For a bipolar modulation 0.5 is the centre and adds nothing, while 0 and 1 add -I
            // and +I.
            case Mode::Additive:
                for (int i = 0; i < numValues; ++i)
                    d[i] += (bip ? 2.0f * v[i] - 1.0f : v[i]) * I;
                break;
        }

        return;
    }

    // A ramping intensity: one smoothed value per control value, done in pieces so the
    // temporary block stays on the stack.
    float f[256];

    // 600 values, for example, are done as 256, 256 and 88. The smoother advances once per value
    // and carries on across the pieces, so the ramp has no seam.
    for (int offset = 0; offset < numValues; offset += 256)
    {
        const int n = juce::jmin (256, numValues - offset);

        for (int i = 0; i < n; ++i)
            f[i] = smoothedIntensity.getNextValue();

        float* vv = v + offset;
        float* dd = d + offset;

        switch (m)
        {
            case Mode::Gain:
                for (int i = 0; i < n; ++i)
                    dd[i] *= f[i] * vv[i] + (1.0f - f[i]);
                break;
            case Mode::Pitch:
                for (int i = 0; i < n; ++i)
                    vv[i] = (bip ? 2.0f * vv[i] - 1.0f : vv[i]) * f[i];
                break;
            case Mode::Additive:
                for (int i = 0; i < n; ++i)
                    dd[i] += (bip ? 2.0f * vv[i] - 1.0f : vv[i]) * f[i];
                break;
        }
    }

    // The pieces left scaled octaves in v, so the conversion and the multiplication run once over
    // the whole block.
    if (m == Mode::Pitch)
    {
        convertToPitchFactors (v, numValues);
        juce::FloatVectorOperations::multiply (d, v, numValues);
    }

}

//==================================================================================================

VoiceModulation::VoiceModulation (int voices, Mode m) noexcept : Modulation (m), numVoices (voices) {}

// Covers idle voices as well, so stopVoice has to accept a voice that is not playing.
void VoiceModulation::allNotesOff()
{
    for (int i = 0; i < numVoices; ++i)
        stopVoice (i);
}

} // namespace ovra
