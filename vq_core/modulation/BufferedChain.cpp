/*
 * Renders a modulator chain at one value per eight samples and stretches the result to audio rate
 * on request. Monophonic values come first, because a voice may fold them into its own; each voice
 * is then calculated, optionally expanded, and read before the next voice reuses the same buffer.
 * A voice result is a buffer when currentValues is set, otherwise the single constantValue. Ramp
 * values remembered per voice let an expansion continue where the previous block ended. For a pass
 * over many voices, prepareVoicePass must run before calculatePassVoiceValues, which relies on the
 * flags it stores.
 */
#include "vq_core/modulation/BufferedChain.h"

#include <cmath>

namespace ovra
{

namespace
{
// Start values that differ by no more than this count as settled: the block is filled flat instead
// of ramped, and the steady path is allowed.
constexpr float voiceRampThreshold = 0.01f;
// Spare floats for the three alignUp calls in prepareToPlay, each of which can skip up to three
// floats.
constexpr int storagePaddingFloats = 48;

// Rounds up to the next 16-byte boundary: an address ending in 0x04 moves to 0x10, and an aligned
// one stays where it is.
float* alignUp (float* p) noexcept
{
    const auto a = (juce::pointer_sized_uint) p;
    return reinterpret_cast<float*> ((a + 15u) & ~(juce::pointer_sized_uint) 15u);
}

inline float combine (Modulation::Mode m, float a, float b) noexcept
{
    return m == Modulation::Mode::Additive ? a + b : a * b;
}
} // namespace

// Without a parent the chain is built for one voice and with a null main controller.
ModulatorChain::BufferedChain::BufferedChain (const Spec& spec)
    : chain (std::make_unique<ModulatorChain> (spec.parent != nullptr ? spec.parent->getMainController() : nullptr,
                                               spec.id,
                                               spec.parent != nullptr ? spec.parent->getVoiceAmount() : 1,
                                               spec.mode,
                                               spec.parent)),
      type (spec.type),
      mode (spec.mode),
      monoRampValue (Modulation::getNeutralValue (spec.mode))
{
    for (int i = 0; i < ModulatorChain::maxVoices; ++i)
    {
        lastVoiceValues[i] = neutral();
        voiceRampValues[i] = neutral();
    }

    if (type == Spec::VoiceStartOnly)
        chain->setVoiceStartOnly();
}

ModulatorChain::BufferedChain::~BufferedChain()
{
    destroy();
}

// Frees the buffers and nulls the pointers into them together, so none is left dangling. Setting
// storageSize to 0 makes a later prepareToPlay allocate again.
void ModulatorChain::BufferedChain::destroy()
{
    chain.reset();
    storage.free();
    voiceValues = monoValues = scratch = currentValues = nullptr;
    storageSize = 0;
}

void ModulatorChain::BufferedChain::prepareToPlay (double sampleRate, int blockSize)
{
    chain->prepareToPlay (sampleRate, blockSize);

    // A chain that only has voice-start values is never rendered over time, so it gets no buffers;
    // the calculate methods return early for it.
    if (type == Spec::VoiceStartOnly)
        return;

    const int needed = 3 * blockSize + storagePaddingFloats;

    // The storage only grows. bufferSize changes with it and so keeps the largest block size
    // allocated for: after 512 (1584 floats), a prepare with 256 keeps the spacing of 512 between
    // the buffers.
    if (storageSize < needed)
    {
        storage.calloc ((size_t) needed);
        storageSize = needed;
        bufferSize = blockSize;
    }

    // Each buffer starts at an aligned address after the room of the one before it, so these three
    // lines depend on their order.
    voiceValues = alignUp (storage.get());
    monoValues = alignUp (voiceValues + bufferSize);
    scratch = alignUp (monoValues + bufferSize);
}

bool ModulatorChain::BufferedChain::shouldBeProcessed() const noexcept
{
    return chain->hasActiveMods();
}

void ModulatorChain::BufferedChain::handleEvent (const OvraEvent& e) noexcept
{
    if (shouldBeProcessed())
        chain->handleEvent (e);
}

//----------------------------------------------------------------------------------------- voices

float ModulatorChain::BufferedChain::startVoice (int voiceIndex) noexcept
{
    const bool additive = mode == Modulation::Mode::Additive;
    float a = 1.0f;

    if (includeMonophonicValues && chain->hasMonophonicModulation())
        a = monoRampValue + (additive ? 1.0f : 0.0f);

    // Starts the voice in the chain before getVoiceStartValue is asked for its value below.
    if (chain->hasVoiceModulation())
        a = combine (mode, a, chain->startVoice (voiceIndex));

    a = combine (mode, a, chain->getMonoEnvelopeStartValue());

    const float x = chain->getVoiceStartValue (voiceIndex);
    lastVoiceStartValue = x;
    constantValue = x;

    // An index out of range still gets its start value back, but nothing is remembered for it.
    if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices))
    {
        // Storing x as the last value keeps the first block from ramping in from whatever the
        // previous note on this voice left.
        lastVoiceValues[voiceIndex] = x;
        voiceRampValues[voiceIndex] = a;
    }

    return x;
}

void ModulatorChain::BufferedChain::stopVoice (int voiceIndex) noexcept
{
    if (chain->hasVoiceModulation())
        chain->stopVoice (voiceIndex);
}

void ModulatorChain::BufferedChain::resetVoice (int voiceIndex) noexcept
{
    // Without active envelopes the chain is not reset and the ramp values stay as they are.
    if (! chain->hasActiveEnvelopes())
        return;

    chain->reset (voiceIndex);

    if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices))
        voiceRampValues[voiceIndex] = 0.0f;

    monoRampValue = neutral();
}

//------------------------------------------------------------------------------------- rendering

void ModulatorChain::BufferedChain::calculateMonophonicValues (int startSample, int numSamples) noexcept
{
    if (type == Spec::VoiceStartOnly || ! chain->hasMonophonicModulation() || monoValues == nullptr)
        return;

    // Positions and lengths are in control values from here on: startSample 64 and numSamples 128
    // give s = 8 and n = 16. A remainder below eight samples is cut off.
    const int s = startSample / 8;
    const int n = numSamples / 8;

    if (n <= 0)
        return;

    juce::FloatVectorOperations::fill (monoValues + s, neutral(), n);

    auto& h = *chain->handler;

    for (auto* m : h.activeTimeVariant)
    {
        // The modulator is asked to compute from index s, so the scratch it is given has to reach
        // to s + n. All modulators share this scratch, which therefore holds only the latest one's
        // values.
        m->referToScratch (scratch, s + n);
        m->computeBlock (s, n);
        m->applyTimeModulation (monoValues, s, n);
        m->lastValue = monoValues[s];
        // Shows the running result up to and including this modulator, unlike the envelopes below,
        // which show their own output from scratch.
        m->setDisplayValue (monoValues[s]);
        m->pushPlotterValues (monoValues, s, n);
    }

    for (auto* e : h.activeMonoEnvelopes)
    {
        // Monophonic envelopes are computed as voice 0; currentVoice returns to -1 once the block
        // is done.
        e->currentVoice = 0;
        e->referToScratch (scratch, s + n);
        e->computeBlock (s, n);
        e->applyTimeModulation (monoValues, s, n);

        if (e->isMonophonic() || e->lastStartedVoice == 0)
        {
            e->setDisplayValue (scratch[s]);
            e->pushPlotterValues (scratch, s, n);
        }

        e->currentVoice = -1;
    }

    monoValueAtBlockStart = monoValues[s];
    monoFlag = false;
}

// The chain's half of the steady test. Merged monophonic values can move within a block, and
// calculateSteadyVoiceValues multiplies its factors, so only Gain mode without a merge qualifies.
bool ModulatorChain::BufferedChain::mayBeSteady() const noexcept
{
    const auto& h = *chain->handler;
    const bool active = ! chain->isBypassed();
    const bool mergeMono = includeMonophonicValues && active && (h.hasTimeVariant || h.hasMonoEnvelopes);
    return active && (h.hasVoiceStart || h.hasPolyEnvelopes) && ! mergeMono && mode == Modulation::Mode::Gain;
}

bool ModulatorChain::BufferedChain::envelopesMayBeSteady() const noexcept
{
    for (auto* e : chain->handler->activePolyEnvelopes)
    {
        const auto& intensity = e->getSmoothedIntensity();

        // A running intensity ramp, or a target that no longer matches the set intensity, means
        // the factor can change during the block, so the envelope has to be rendered.
        if (e->getMode() != Modulation::Mode::Gain || e->isMonophonic() || intensity.isSmoothing()
            || intensity.getTargetValue() != e->getIntensity())
            return false;
    }

    return true;
}

// Tries the steady shortcut and renders in full when it declines. It asks the chain and its
// envelopes anew for each voice, so it needs no prepareVoicePass.
void ModulatorChain::BufferedChain::calculateVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept
{
    if (type == Spec::VoiceStartOnly || voiceValues == nullptr)
        return;

    if (mayBeSteady() && envelopesMayBeSteady()
        && calculateSteadyVoiceValues (voiceIndex, startSample / 8, numSamples / 8, ! chain->handler->hasVoiceStart))
        return;

    renderVoiceValues (voiceIndex, startSample, numSamples);
}

// Does the same work as calculateVoiceValues, but takes the steady conditions from the flags of
// the last prepareVoicePass. Those flags must belong to the current pass, as a stale one could
// pick the shortcut for a chain that has changed.
void ModulatorChain::BufferedChain::calculatePassVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept
{
    if (type == Spec::VoiceStartOnly || voiceValues == nullptr)
        return;

    if (passMayBeSteady && calculateSteadyVoiceValues (voiceIndex, startSample / 8, numSamples / 8, passStartsNeutral))
        return;

    renderVoiceValues (voiceIndex, startSample, numSamples);

    // Rendering the envelopes moves (or starts) their intensity ramps, after which the next voice
    // may find them settled or ramping.
    passMayBeSteady = passChainMayBeSteady && envelopesMayBeSteady();
}

// The full path: start value, then envelopes, then the monophonic merge, each applied to
// voiceValues. It ends by choosing whether readers get a buffer or constantValue.
void ModulatorChain::BufferedChain::renderVoiceValues (int voiceIndex, int startSample, int numSamples) noexcept
{
    const int s = startSample / 8;
    const int n = numSamples / 8;

    const auto& h = *chain->handler;
    const bool active = ! chain->isBypassed();
    const bool mergeMono = includeMonophonicValues && active && (h.hasTimeVariant || h.hasMonoEnvelopes);
    const bool validVoice = juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices);

    // Marks the voice being rendered; it goes back to -1 at the end, so the code between must not
    // return early.
    chain->currentVoice = voiceIndex;

    if (active && (h.hasVoiceStart || h.hasPolyEnvelopes))
    {
        // For an index out of range p equals v, so the block is flat.
        const float v = chain->getVoiceStartValue (voiceIndex);
        const float p = validVoice ? lastVoiceValues[voiceIndex] : v;

        if (std::abs (p - v) > voiceRampThreshold && n > 0)
        {
            // The ramp starts at the old value and stops one step short of the new one: from 0.2
            // to 1.0 in four steps it writes 0.2, 0.4, 0.6, 0.8. The next block, with v stored as
            // the last value, continues flat at 1.0.
            const float delta = (v - p) / (float) n;

            for (int k = 0; k < n; ++k)
                voiceValues[s + k] = p + (float) k * delta;
        }
        else if (n > 0)
        {
            juce::FloatVectorOperations::fill (voiceValues + s, v, n);
        }

        lastVoiceStartValue = v;
        constantValue = v;

        if (validVoice)
            lastVoiceValues[voiceIndex] = v;

        const bool polyEnvelopes = h.hasPolyEnvelopes;

        if (polyEnvelopes && n > 0)
        {
            for (auto* e : h.activePolyEnvelopes)
            {
                e->currentVoice = voiceIndex;
                e->referToScratch (scratch, s + n);
                e->computeBlock (s, n);
                e->applyTimeModulation (voiceValues, s, n);

                // One envelope serves many voices but has one display, so only the voice it
                // started last feeds it, unless the envelope is monophonic.
                if (e->isMonophonic() || e->lastStartedVoice == voiceIndex)
                {
                    e->setDisplayValue (scratch[s]);
                    e->pushPlotterValues (scratch, s, n);
                }

                e->currentVoice = -1;
            }
        }

        if (mergeMono)
        {
            if (mode == Modulation::Mode::Additive)
                juce::FloatVectorOperations::add (voiceValues + s, monoValues + s, n);
            else
                juce::FloatVectorOperations::multiply (voiceValues + s, monoValues + s, n);

            currentValues = voiceValues;
        }
        else
        {
            // With neither envelopes nor merged values the result is the constant v, and
            // voiceValues is not handed out.
            currentValues = polyEnvelopes ? voiceValues : nullptr;
        }
    }
    else
    {
        // Nothing in the chain acts per voice here, so the voice's start value is neutral and the
        // result is the monophonic values or nothing.
        lastVoiceStartValue = neutral();
        constantValue = neutral();

        if (validVoice)
            lastVoiceValues[voiceIndex] = neutral();

        if (mergeMono)
        {
            // Sharing skips the copy, but a later expandVoiceValuesToAudioRate then works in place
            // on monoValues itself. The copy in the other branch keeps monoValues intact for the
            // next voice.
            if (shareMonophonicBuffer)
            {
                currentValues = monoValues;
            }
            else
            {
                juce::FloatVectorOperations::copy (voiceValues + s, monoValues + s, n);
                currentValues = voiceValues;
            }
        }
        else
        {
            currentValues = nullptr;
        }
    }

    if (voiceIndex == chain->lastStartedVoice)
    {
        const float x = currentValues != nullptr ? currentValues[s] : constantValue;
        // Moves an additive value from the range -1 to 1 into 0 to 1 for display: -1 shows as 0, 0
        // as 0.5 and 1 as 1.
        chain->setDisplayValue (mode == Modulation::Mode::Additive ? x * 0.5f + 0.5f : x);

        if (currentValues != nullptr)
            chain->pushPlotterValues (currentValues, s, n);
    }

    chain->currentVoice = -1;
}

void ModulatorChain::BufferedChain::prepareVoicePass() noexcept
{
    // The same switches calculateVoiceValues reads for every voice, read once.
    if (type == Spec::VoiceStartOnly || voiceValues == nullptr)
    {
        // Its voice values never change; the expansion of none is nothing.
        voicePass = currentValues == nullptr ? VoicePass::none : VoicePass::full;
        passChainMayBeSteady = passMayBeSteady = false;
        return;
    }

    const auto& h = *chain->handler;
    const bool active = ! chain->isBypassed();
    const bool mergeMono = includeMonophonicValues && active && (h.hasTimeVariant || h.hasMonoEnvelopes);

    // Full means that at least one voice-start modulator, envelope or monophonic merge can shape a
    // voice; neutral means renderVoiceValues would give each voice the neutral constant.
    voicePass = (active && (h.hasVoiceStart || h.hasPolyEnvelopes)) || mergeMono ? VoicePass::full : VoicePass::neutral;
    displayedVoice = chain->lastStartedVoice;

    // What the steady path asks of the chain and its envelopes is the same for every voice until
    // a voice renders them (calculatePassVoiceValues asks again then).
    passChainMayBeSteady = mayBeSteady();
    passMayBeSteady = passChainMayBeSteady && envelopesMayBeSteady();
    passStartsNeutral = ! h.hasVoiceStart;
}

bool ModulatorChain::BufferedChain::calculateSteadyVoiceValues (int voiceIndex, int s, int n, bool startsNeutral) noexcept
{
    // A voice whose start value has settled and whose envelopes all hold one value for the block
    // (a held note, mostly) needs no envelope rendered: the block's value is the product the full
    // path would form, in the same order, so the result is the same to the bit. Anything else,
    // and the voice whose values are on display, takes the full path. The caller has found that
    // the chain and its envelopes allow it (mayBeSteady, envelopesMayBeSteady).
    const auto& h = *chain->handler;

    // The voice started last feeds the display and plotter, which only the full path does.
    if (n <= 0 || ! juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices) || voiceIndex == chain->lastStartedVoice)
        return false;

    // Without voice-start modulators the start value is the neutral one.
    const float v = startsNeutral ? neutral() : chain->getVoiceStartValue (voiceIndex);

    // A start value that still has to ramp needs the full path.
    if (std::abs (lastVoiceValues[voiceIndex] - v) > voiceRampThreshold)
        return false;

    float x = v;

    if (h.hasPolyEnvelopes)
    {
        for (auto* e : h.activePolyEnvelopes)
        {
            // An envelope started last by this voice has its own display to feed, so it is
            // rendered too. Up to the end of this loop no member of this object has been written,
            // so returning false leaves the full path its usual starting state.
            float c = 0.0f;

            if (e->lastStartedVoice == voiceIndex || ! e->getSteadyBlockValue (voiceIndex, c))
                return false;

            const float I = e->getSmoothedIntensity().getCurrentValue();
            // Blends the envelope value with 1 by its intensity: I = 0.5 and c = 0.4 give 0.2 +
            // 0.5 = 0.7, while I = 0 gives 1 and leaves x unchanged.
            x *= I * c + (1.0f - I);
        }
    }

    lastVoiceStartValue = v;
    constantValue = v;
    lastVoiceValues[voiceIndex] = v;

    // Start values alone make a constant, already stored in constantValue.
    if (! h.hasPolyEnvelopes)
    {
        currentValues = nullptr;
        return true;
    }

    // A chain expanded to audio rate whose ramp already stands at the value keeps it as its
    // constant (the expansion would find the block flat); otherwise the values are written out
    // for the expansion or the reader.
    if (expandToAudioRate && voiceRampValues[voiceIndex] == x)
    {
        voiceRampValues[voiceIndex] = x; // as the expansion leaves it (0 and -0 compare equal)
        expanded = true;
        constantValue = x;
        currentValues = nullptr;
        return true;
    }

    juce::FloatVectorOperations::fill (voiceValues + s, x, n);
    currentValues = voiceValues;
    return true;
}

// Stretches control values in place to eight samples each, and returns false when the block is
// constant. r is the value reached by the block before; it is updated to the last control value,
// so consecutive blocks join.
bool ModulatorChain::BufferedChain::expand (float* p, int startSample, int numSamples, float& r) noexcept
{
    const int s = startSample / 8;
    const int n = numSamples / 8;

    // Under eight samples there is no control value to ramp to. Both callers answer false by using
    // the standing ramp value.
    if (n <= 0)
        return false;

    // Only a block that holds the ramp value exactly is a constant: the ramp would write that same
    // value everywhere, so the shortcut cannot change a sample. Letting a nearly constant block
    // collapse to its first value would make the result depend on how long the block is (a slow
    // decay stays under any tolerance in short blocks and not in long ones), and with it on the
    // host's block size.
    const auto range = juce::FloatVectorOperations::findMinAndMax (p + s, n);

    if (range.getStart() == r && range.getEnd() == r)
    {
        r = p[s];
        return false;
    }

    // The audio-rate region overlaps the control values, so they are read from a copy.
    float c[ModulatorChain::maxVoices * 8];
    const int maxControlValues = (int) (sizeof (c) / sizeof (float));

    // Input and output share one buffer at different scales: startSample 64 has its control values
    // at index 8 but its samples at 64. Control values of a later stretch thus land among samples
    // expanded earlier, which must have been read by then.
    float* out = p + startSample;

    for (int offset = 0; offset < n; offset += maxControlValues)
    {
        const int count = juce::jmin (maxControlValues, n - offset);
        juce::FloatVectorOperations::copy (c, p + s + offset, count);

        for (int k = 0; k < count; ++k)
        {
            // Each group runs from the previous control value towards the new one: from 0 to 0.8
            // the step is 0.1 and the samples are 0 to 0.7. The next group begins at exactly 0.8.
            const float prev = r;
            const float delta = (c[k] - prev) * 0.125f;
            float* o = out + 8 * (offset + k);

            for (int j = 0; j < 8; ++j)
                o[j] = prev + delta * (float) j;

            r = c[k];
        }
    }

    return true;
}

void ModulatorChain::BufferedChain::expandVoiceValuesToAudioRate (int voiceIndex, int startSample, int numSamples) noexcept
{
    // Null means constantValue already holds the result, either because nothing varies or because
    // the steady path has settled the expansion itself.
    if (currentValues == nullptr)
        return;

    expanded = true;

    // An index out of range ramps from neutral, and its end value is thrown away.
    float dummy = neutral();
    float& r = juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices) ? voiceRampValues[voiceIndex] : dummy;

    if (expand (currentValues, startSample, numSamples, r))
    {
        constantValue = 1.0f;
    }
    else
    {
        // A flat block becomes a constant, which spares the reader the buffer.
        constantValue = r;
        currentValues = nullptr;
    }
}

// Overwrites the control values in monoValues, so voices that merge them must be calculated first.
// Unlike the voice version it writes a constant block out, since getMonophonicValues hands out a
// buffer and no constant.
void ModulatorChain::BufferedChain::expandMonophonicValuesToAudioRate (int startSample, int numSamples) noexcept
{
    if (! chain->hasMonophonicModulation() || monoValues == nullptr)
        return;

    if (! expand (monoValues, startSample, numSamples, monoRampValue))
        juce::FloatVectorOperations::fill (monoValues + startSample, monoRampValue, numSamples);
}

//-------------------------------------------------------------------------------------- accessors

const float* ModulatorChain::BufferedChain::getControlRateVoiceValues (int startSample) noexcept
{
    readPointerRequested = true;
    return currentValues != nullptr ? currentValues + startSample / 8 : nullptr;
}

// Indexes by sample, so it expects expandMonophonicValuesToAudioRate to have run for this stretch.
const float* ModulatorChain::BufferedChain::getMonophonicValues (int startSample) const noexcept
{
    return chain->hasMonophonicModulation() && monoValues != nullptr ? monoValues + startSample : nullptr;
}

// The index is at control rate here too; with no buffer the constant answers for any position.
float ModulatorChain::BufferedChain::getValueAt (int startSample) const noexcept
{
    return currentValues != nullptr ? currentValues[startSample / 8] : constantValue;
}

void ModulatorChain::BufferedChain::clearCurrentValues() noexcept
{
    currentValues = nullptr;
    constantValue = neutral();
}

// Sets where the voice's next expansion starts; an index out of range is ignored.
void ModulatorChain::BufferedChain::setVoiceRampValue (int voiceIndex, float value) noexcept
{
    if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxVoices))
        voiceRampValues[voiceIndex] = value;
}

void ModulatorChain::BufferedChain::setDisplayValue (float value) noexcept
{
    chain->setDisplayValue (value);
}

//=========================================================================================== list

void ModulatorChain::BufferedChainList::finalise()
{
    for (auto& s : specs)
        chains.push_back (new BufferedChain (s));

    specs.clear();
    specs.shrink_to_fit();
    finalised = true;
}

ModulatorChain::BufferedChainList::~BufferedChainList()
{
    for (auto* c : chains)
        delete c;
}

} // namespace ovra
