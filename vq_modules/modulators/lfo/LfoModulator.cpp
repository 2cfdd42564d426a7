/*
 * Computes a low-frequency oscillator at control rate, one value per step of a phase counted in
 * table samples. Each value comes from a shape table, a random level or a step slider, then passes
 * the fade-in gain and the smoother; computeBlock finally scales the block by the intensity chain.
 * Note-ons restart the phase, the fade and voice 0 of both internal chains, with legato only for
 * the first key held. Frequency and tempo changes just raise frequencyChanged, and the next block
 * recomputes the phase increment. Faded out or without depth, the output rests at restingValue.
 */
#include "vq_modules/modulators/lfo/LfoModulator.h"

#include "dsp/blocks/SharedWaveformTables.h"
#include "vq_core/factory/Constrainers.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/TempoSyncer.h"

#include <cmath>

namespace ovra
{

namespace
{
// Both arrays are indexed by the internal chain number, so their order has to follow the chain
// enum.
const char* const lfoChainIds[LfoModulator::numInternalChains] = { "LFO Intensity Mod", "LFO Frequency Mod" };
const char* const lfoChainEditorStates[LfoModulator::numInternalChains] = { "IntensityChainShown", "FrequencyChainShown" };

// Stored-state keys that differ from the attribute ids.
const juce::Identifier lfoWaveformKey ("WaveformType");
const juce::Identifier lfoCustomWaveformKey ("CustomWaveform");
const juce::Identifier lfoStepDataKey ("StepData");

constexpr int lfoInitialSteps = 16;
} // namespace

// A null controller is accepted: the step data then gets no undo manager or updater, and no tempo
// listener is registered.
LfoModulator::LfoModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      TimeVariantModulator (mc, id, m),
      ParameterTargetList (static_cast<Processor&> (*this)),
      stepData (mc != nullptr ? mc->getControlUndoManager() : nullptr, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr)
{
    for (int i = 0; i < numInternalChains; ++i)
    {
        ModulatorChain::BufferedChain::Spec spec;
        spec.parent = this;
        spec.id = lfoChainIds[i];
        spec.mode = Modulation::Mode::Gain;
        internalChains.add (spec);
    }

    // The specs are all added before this call, and the chains are fetched only after it.
    internalChains.finalise();

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto* chain = internalChains[i].getChain();
        chain->setParentProcessor (this);
        chain->getFactoryType()->setConstrainer (new NoGlobalEnvelopeConstrainer(), true);
        editorStateIdentifiers.add (lfoChainEditorStates[i]);
    }

    for (const auto& a : attributes)
        parameterNames.add (a.id);

    if (mc != nullptr)
        mc->addTempoListener (this);

    stepData.setNumSliders (lfoInitialSteps);

    fillSharedRandomTable();

    // Maps 0 .. 1 onto -1 .. 1, so 0.5 becomes 0, the middle of a bipolar range.
    scaleFunction = [] (float v) { return 2.0f * v - 1.0f; };
    triggerWaveformUpdate();

    customTable.addChangeListener (&waveformUpdater);
    stepData.addChangeListener (&waveformUpdater);

    // The converter holds a weak reference instead of this, so a call that outlives the modulator
    // gives an empty text.
    juce::WeakReference<Processor> self (this);
    customTable.setXTextConverter ([self] (float x) -> juce::String
    {
        if (auto* lfo = dynamic_cast<LfoModulator*> (self.get()))
            return lfo->getTablePositionText (x);

        return {};
    });

    random.setSeedRandomly();
    smoother.setSmoothingTime (smoothingTime.load());
}

LfoModulator::~LfoModulator()
{
    for (auto* c : internalChains)
        c->destroy();

    // The listeners go before the members are destroyed, so that no late table or step change
    // reaches an updater that is being torn down.
    customTable.removeAllChangeListeners();
    stepData.removeAllChangeListeners();

    if (auto* mc = getMainController())
        mc->removeTempoListener (this);
}

//===================================================================================== attributes

float LfoModulator::getAttribute (int index) const
{
    switch (index)
    {
        // This attribute has two meanings: a tempo index while synced, otherwise a rate in Hz.
        // Both are stored separately, so switching the sync off brings back the earlier rate.
        case Frequency: return isTempoSynced() ? (float) tempoIndex.load() : rate.load();
        case FadeIn: return fadeInTime.load();
        case WaveFormType: return (float) getWaveform();
        case Legato: return legato.load() ? 1.0f : 0.0f;
        case TempoSync: return isTempoSynced() ? 1.0f : 0.0f;
        case SmoothingTime: return smoothingTime.load();
        case NumSteps: return (float) stepData.getNumSliders();
        case LoopEnabled: return loopEnabled.load() ? 1.0f : 0.0f;
        case PhaseOffset: return (float) phaseOffset.load();
        default: return -1.0f;
    }
}

float LfoModulator::getDefaultValue (int index) const
{
    if (index == Frequency && isTempoSynced())
        return (float) defaultTempoIndex;

    return juce::isPositiveAndBelow (index, (int) numAttributes) ? attributes[index].defaultValue : -1.0f;
}

void LfoModulator::applyInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Frequency:
            if (isTempoSynced())
                tempoIndex.store ((int) newValue);
            else
                rate.store (newValue);

            frequencyChanged.store (true);
            break;

        case FadeIn:
            if (newValue != fadeInTime.load())
                setFadeInTime (newValue);
            break;

        case WaveFormType:
            waveform.store ((int) newValue);
            triggerWaveformUpdate();
            break;

        case Legato: legato.store (newValue >= 0.5f); break;
        // This does not raise frequencyChanged; the switch takes effect when updateFrequency next
        // runs, at a restart or at the periodic update in computeBlock.
        case TempoSync: tempoSync.store (newValue >= 0.5f); break;

        case SmoothingTime:
            smoothingTime.store (newValue);
            smoother.setSmoothingTime (newValue);
            break;

        // At least one step is kept, as restart and the step shape read slider 0.
        case NumSteps: stepData.setNumSliders (juce::jmax (1, (int) newValue)); break;
        case LoopEnabled: loopEnabled.store (newValue > 0.5f); break;
        case PhaseOffset: phaseOffset.store ((double) newValue); break;
        default: break;
    }
}

void LfoModulator::setFadeInTime (float milliseconds) noexcept
{
    fadeInTime.store (milliseconds);

    // The gain follows g = c g + b from 0 towards 1 + r and passes 1 after the fade-in time. It is
    // kept in double precision: with c this close to 1 a float fixed point misses 1 by up to 1e-4.
    if (milliseconds == 0.0f)
    {
        // With these two values a single step of the recurrence gives a gain of 1, whatever it was
        // before.
        fadeInCoefficient.store (0.0);
        fadeInBase.store (1.0);
        return;
    }

    const double r = fadeInRatio;
    // The lower limit keeps the division below defined when the control rate is 0 or the time is
    // negative.
    const double samples = juce::jmax (getControlRate() * 0.001 * (double) milliseconds, 0.000001);
    // After n values the gain is (1 + r)(1 - c^n), and c is chosen so that c^samples = r / (1 +
    // r). For example, with r = 0.01, 50 ms at a control rate of 1000 are 50 values: c^50 is about
    // 0.0099, and 1.01 * 0.9901 gives 1.
    const double c = std::exp (-std::log ((1.0 + r) / r) / samples);
    fadeInCoefficient.store (c);
    fadeInBase.store ((1.0 - c) * (1.0 + r));
}

const Processor* LfoModulator::getChildProcessor (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? internalChains[index].getChain() : nullptr;
}

Processor* LfoModulator::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? internalChains[index].getChain() : nullptr;
}

//========================================================================================= tempo

float LfoModulator::getCurrentFrequency() const noexcept
{
    float hz = rate.load();

    if (isTempoSynced())
    {
        auto* mc = getMainController();
        double bpm = mc != nullptr ? mc->getBpm() : 120.0;

        // Written as a negation so that a NaN tempo falls back to 120 as well, not only 0 or a
        // negative one.
        if (! (bpm > 0.0))
            bpm = 120.0;

        // 60 / bpm is one beat in seconds. At 120 bpm and a tempo factor of 0.5 a cycle lasts 0.5
        // * 0.5 = 0.25 s, which is 4 Hz.
        hz = 1.0f / (float) ((60.0 / bpm) * (double) TempoSyncer::getTempoFactor (tempoIndex.load()));
    }

    // The frequency chain scales the synced frequency as well as the free rate.
    return hz * frequencyModulationValue;
}

void LfoModulator::updateFrequency() noexcept
{
    const double cr = getControlRate();
    // The increment is in table samples per control value: 2 Hz at a control rate of 1000 advances
    // by tableSize / 500. Without a control rate the phase stands still.
    phaseIncrement = cr > 0.0 ? (double) getCurrentFrequency() / cr * (double) tableSize : 0.0;
}

void LfoModulator::tempoChanged (double)
{
    frequencyChanged.store (true);
}

juce::String LfoModulator::getTablePositionText (float x) const
{
    if (isTempoSynced())
        return Table::getDefaultTextValue (x) + " of " + TempoSyncer::getTempoName (tempoIndex.load());

    const float hz = rate.load();
    // x is a fraction of one cycle at the unmodulated rate: 0.25 at 2 Hz reads "125 ms".
    return juce::String (juce::roundToInt (1000.0f * x / hz)) + " ms";
}

//================================================================================== preparation

void LfoModulator::setBypassed (bool shouldBeBypassed, juce::NotificationType n)
{
    // Forgets the held keys. A count left over from notes whose note-offs never arrive would keep
    // a legato LFO from restarting at the next first key.
    keysPressed.store (0);
    TimeVariantModulator::setBypassed (shouldBeBypassed, n);
}

void LfoModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    TimeVariantModulator::prepareToPlay (sampleRate, samplesPerBlock);

    // With this rate only the base is prepared; the chains, the fade, the increment and the
    // smoother keep what they had.
    if (sampleRate == -1.0)
        return;

    for (auto* c : internalChains)
        c->prepareToPlay (sampleRate, samplesPerBlock);

    // The fade coefficients depend on the control rate, so they are computed again for the same
    // time.
    setFadeInTime (fadeInTime.load());
    // The flag is cleared before the update: a change that arrives in between raises it again and
    // is handled by the next block, where the other order could lose it.
    frequencyChanged.store (false);
    updateFrequency();

    smoother.setSampleRate ((float) getControlRate());
    smoother.setSmoothingTime (smoothingTime.load());
    // The smoother starts from the neutral output, so the first values do not dip towards 0.
    smoother.setValueDirect (lastOutput);

    displayCounter.setPeriod (displayUpdateInterval);
    random.setSeedRandomly();
}

//======================================================================================== events

void LfoModulator::setDisplayedStep (int index) noexcept
{
    // Only a real change is announced, so a step that stays the same sends no message.
    if (stepData.getDisplayedIndex() != index)
    {
        stepData.setDisplayedIndex (index);
        stepData.sendPooledChangeMessage();
    }
}

void LfoModulator::restart() noexcept
{
    // The phase starts at the offset, a fraction of a cycle: 0.25 begins a quarter into the table.
    // A heldValue of -1 means that nothing is held yet.
    lastCycle = 0;
    heldValue = -1.0f;
    phase = phaseOffset.load() * (double) tableSize;

    if (getWaveform() == Steps)
    {
        // The steps begin at step 0 whatever the phase offset. currentStepValue is stored
        // inverted, as calculateNewValue works with 1 minus the shape.
        currentStep = 0;
        currentStepValue = 1.0f - stepData.getValue (0);
        setDisplayedStep (0);
    }

    for (int i = 0; i < numInternalChains; ++i)
    {
        // The chains start before updateFrequency below, so the first increment already uses the
        // start value of the frequency chain.
        const float startValue = internalChains[i].startVoice (0);

        if (i == FrequencyChain)
            frequencyModulationValue = startValue;
    }

    fadeInGain = 0.0;
    updateFrequency();
}

void LfoModulator::handleEvent (const OvraEvent& e)
{
    // The chains see the event before restart starts their voice or a note-off stops it. Chains
    // that are bypassed or have no active modulators are passed over.
    for (auto* c : internalChains)
    {
        auto* chain = c->getChain();

        if (! chain->isBypassed() && chain->hasActiveMods())
            chain->handleEvent (e);
    }

    if (e.isAllNotesOff())
    {
        keysPressed.store (0);
    }
    else if (e.isNoteOn())
    {
        // With legato two overlapping notes restart once: the count goes 0, 1, 2 on the note-ons,
        // and only the first finds it at 0. Going back to 1 stops nothing; reaching 0 stops the
        // chain voices.
        if (! legato.load() || keysPressed.load() == 0)
            restart();

        keysPressed.store (keysPressed.load() + 1);
    }
    else if (e.isNoteOff())
    {
        // Limited to 0, so a surplus note-off can't push the count below zero and hide the next
        // first key.
        const int keys = juce::jmax (0, keysPressed.load() - 1);
        keysPressed.store (keys);

        if (! legato.load() || keys == 0)
        {
            for (auto* c : internalChains)
            {
                auto* chain = c->getChain();

                if (! chain->isBypassed() && (chain->hasActiveTimeVariantMods() || chain->hasActiveEnvelopes()))
                    c->stopVoice (0);
            }
        }
    }
}

//===================================================================================== rendering

const float* LfoModulator::getCurrentTable() const noexcept
{
    using T = SharedWaveformTables;

    switch (getWaveform())
    {
        case Triangle: return T::getTriangleTable();
        case Saw: return T::getSawTable();
        case Square: return T::getSquareTable();
        case Random: return T::getRandomTable();
        case Custom: return customTable.getReadPointer();
        default: return T::getSineTable();
    }
}

float LfoModulator::calculateNewValue() noexcept
{
    // The phase is not wrapped, so the cycle number keeps counting. It is taken one increment
    // ahead: the value is treated as a new cycle when the next phase passes the table's end.
    const auto cycle = (juce::int64) std::floor ((phase + phaseIncrement) / (double) tableSize);
    const bool newCycle = cycle != lastCycle;
    lastCycle = cycle;

    const int shape = getWaveform();
    const bool loop = loopEnabled.load (std::memory_order_relaxed);
    float e;

    if (shape == Random)
    {
        // A level is drawn once per cycle and held. A restart draws none itself, so the old level
        // stays until the cycle changes.
        if (newCycle)
            randomLevel = random.nextFloat();

        e = randomLevel;
    }
    else if (shape == Steps)
    {
        const int numSteps = juce::jmax (1, stepData.getNumSliders());

        if (! newCycle)
        {
            e = currentStepValue;
        }
        else if (loop || currentStep + 1 != numSteps)
        {
            // One cycle of the phase lasts one step, so the frequency is the step rate. The double
            // modulo keeps the index in range for a negative cycle too: with 16 steps, cycle 17
            // gives step 1 and cycle -1 gives step 15.
            currentStep = (int) (((cycle % numSteps) + numSteps) % numSteps);
            const float v = stepData.getValue (currentStep);
            setDisplayedStep (currentStep);

            // The step edge gives the mean of the old and the new step for one value.
            const float newValue = 1.0f - v;
            e = 0.5f * currentStepValue + 0.5f * newValue;
            currentStepValue = newValue;
        }
        else
        {
            // Without a loop the last step is taken over once and kept until a restart, even if
            // its slider moves. It is held inverted, while the custom shape below holds the plain
            // table value.
            if (heldValue == -1.0f)
                heldValue = 1.0f - stepData.getValue (numSteps - 1);

            e = heldValue;
            currentStepValue = heldValue;
        }
    }
    else if (shape == Custom && ! loop && phase > (double) (tableSize - 1))
    {
        // A custom shape without a loop stops at its last point. Going on to the interpolation
        // would blend that point with the first one.
        if (heldValue == -1.0f)
            heldValue = customTable.getReadPointer()[tableSize - 1];

        e = 1.0f - heldValue;
    }
    else
    {
        const float* table = getCurrentTable();
        const auto i = (juce::int64) phase;
        const auto d = (float) (phase - (double) i);
        // The indices wrap around the table: at phase tableSize - 0.5 the value is the mean of the
        // last point and point 0, which joins the cycles.
        const int i0 = (int) (i % tableSize);
        const int i1 = (i0 + 1) % tableSize;
        e = 1.0f - ((1.0f - d) * table[i0] + d * table[i1]);
    }

    const double coefficient = fadeInCoefficient.load (std::memory_order_relaxed);

    // The second condition lets a running fade finish when its time is set to 0: the next step
    // takes the gain to 1.
    if (fadeInTime.load (std::memory_order_relaxed) != 0.0f || fadeInGain < 1.0)
        fadeInGain = coefficient * fadeInGain + fadeInBase.load (std::memory_order_relaxed);
    else
        fadeInGain = 1.0;

    // The recurrence heads for 1 + r, so the limit is what ends the fade at exactly 1.
    fadeInGain = juce::jlimit (0.0, 1.0, fadeInGain);

    // Faded out, the LFO rests at the value that leaves its target as it is.
    const float n = restingValue();
    const float g = (float) fadeInGain;
    // e is 1 minus the shape value. For a shape value of 0.8 and a gain of 0.5, a gain LFO gives 1
    // - 0.5 * 0.2 = 0.9, a unipolar one 0.4 and a bipolar one 0.5 + 0.5 * 0.3 = 0.65. At full gain
    // all three give 0.8.
    const float output = smoother.smooth (n == 1.0f ? 1.0f - g * e : n + g * ((1.0f - e) - n));
    // The phase advances after the read, so the first value after a restart lies at the phase
    // offset itself.
    phase += phaseIncrement;
    lastOutput = output;
    return output;
}

void LfoModulator::computeBlock (int startIndex, int numValues)
{
    // The exchange reads and clears the flag in one step, so a change made during the update is
    // not lost.
    if (frequencyChanged.exchange (false))
        updateFrequency();

    float* out = getBlockWritePointer();

    for (int k = 0; k < numValues; ++k)
        out[startIndex + k] = calculateNewValue();

    if (displayCounter.tick() && getWaveform() == Custom)
    {
        // The ruler shows the position within the cycle. A shape that has run out without a loop
        // is shown at its end instead of starting over.
        float p = (float) (((juce::int64) phase) % tableSize) / (float) tableSize;

        if (! loopEnabled.load() && phase >= (double) tableSize)
            p = 1.0f;

        reportTableRead (false, &customTable, p);
    }

    // The chains count in audio samples, this block in control values: with a factor of 8, index 4
    // is sample 32.
    const int startSample = startIndex * Modulation::controlRateDownsamplingFactor;
    const int numSamples = numValues * Modulation::controlRateDownsamplingFactor;

    for (auto* c : internalChains)
    {
        // The LFO is monophonic and uses voice 0 of its chains throughout, the same voice that
        // restart starts and handleEvent stops.
        c->calculateMonophonicValues (startSample, numSamples);
        c->calculateVoiceValues (0, startSample, numSamples);
    }

    frequencyCounter += numValues;

    if (frequencyCounter >= frequencyUpdateInterval)
    {
        // The remainder is kept, so block sizes that don't divide the interval cause no drift. The
        // values of this block are already computed, so the new increment applies from the next
        // one.
        frequencyCounter %= frequencyUpdateInterval;
        frequencyModulationValue = internalChains[FrequencyChain].getValueAt (startSample);
        updateFrequency();
    }

    auto& intensity = internalChains[IntensityChain];

    // The depth draws the output towards the resting value: with no depth a vibrato (a bipolar
    // pitch LFO) stays on the note, as a tremolo (a gain LFO) stays at full level.
    const float n = restingValue();

    // Each value has its own depth here. For a bipolar LFO, a depth of 0.25 turns 0.9 into 0.75 *
    // 0.5 + 0.25 * 0.9 = 0.6.
    if (const float* m = intensity.getControlRateVoiceValues (startSample))
    {
        for (int k = 0; k < numValues; ++k)
            out[startIndex + k] = (1.0f - m[k]) * n + m[k] * out[startIndex + k];
    }
    else
    {
        const float depth = intensity.getConstantValue();

        // A constant depth of 1 would leave the values as they are, so the loop is skipped.
        if (depth != 1.0f)
            for (int k = 0; k < numValues; ++k)
                out[startIndex + k] = (1.0f - depth) * n + depth * out[startIndex + k];
    }
}

// Used by both the fade-in and the depth, so that they draw the output towards the same value.
float LfoModulator::restingValue() const noexcept
{
    // A gain value of 1, the middle of a bipolar range (no offset), the bottom of a unipolar one.
    if (getMode() == Modulation::Mode::Gain)
        return 1.0f;

    return isBipolar() ? 0.5f : 0.0f;
}

//======================================================================================= display

void LfoModulator::getWaveformValues (int, const float** tableValues, int& numValues, float& normalisationValue)
{
    normalisationValue = 1.0f;

    // The display shows the shared random table, not the levels being played, which
    // calculateNewValue draws as it goes.
    if (getWaveform() == Random)
    {
        *tableValues = SharedWaveformTables::getRandomTable();
        numValues = tableSize;
        interpolate = false;
        return;
    }

    if (getWaveform() == Steps)
    {
        const int n = stepData.getNumSliders();

        if (n != stepDisplaySize)
        {
            // The caller gets a pointer into this buffer, so a pointer from an earlier call is no
            // longer valid once the number of steps has changed.
            stepDisplayValues.realloc ((size_t) juce::jmax (1, n));
            stepDisplaySize = n;
        }

        for (int i = 0; i < n; ++i)
            stepDisplayValues[i] = stepData.getValue (i);

        *tableValues = n > 0 ? stepDisplayValues.get() : nullptr;
        numValues = n;
        interpolate = false;
        return;
    }

    *tableValues = getCurrentTable();
    numValues = tableSize;
    interpolate = true;
}

//========================================================================================= state

juce::ValueTree LfoModulator::exportAsValueTree() const
{
    auto v = TimeVariantModulator::exportAsValueTree();

    auto put = [&v, this] (const juce::Identifier& key, int index) { v.setProperty (key, (double) getAttribute (index), nullptr); };

    // Written as a tempo index or as a rate, whichever is active, so the number can only be read
    // together with the stored tempo sync.
    put (attributes[Frequency].id, Frequency);
    put (attributes[FadeIn].id, FadeIn);
    put (lfoWaveformKey, WaveFormType);
    put (attributes[Legato].id, Legato);
    put (attributes[TempoSync].id, TempoSync);
    put (attributes[SmoothingTime].id, SmoothingTime);
    put (attributes[LoopEnabled].id, LoopEnabled);
    put (attributes[PhaseOffset].id, PhaseOffset);
    v.setProperty (lfoCustomWaveformKey, customTable.exportData(), nullptr);
    // The number of steps has no key of its own here; the steps are stored only through this text.
    v.setProperty (lfoStepDataKey, stepData.toBase64(), nullptr);
    exportParameterTargets (v);
    return v;
}

void LfoModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    TimeVariantModulator::restoreFromValueTree (v);

    // A refused state leaves the attributes, the table, the steps and the targets untouched.
    if (restoreWasRefused())
        return;

    auto apply = [&v, this] (const juce::Identifier& key, int index, float missing)
    {
        // A missing key takes the fallback given with each call, which is not always the
        // attribute's default: smoothing and fade-in fall back to 0.
        setInternalAttribute (index, (float) v.getProperty (key, missing));
    };

    // Tempo sync first, so that "Frequency" is read as a rate or as a tempo index as stored.
    apply (attributes[TempoSync].id, TempoSync, 0.0f);
    apply (attributes[Frequency].id, Frequency, 0.0f);
    apply (attributes[FadeIn].id, FadeIn, 0.0f);
    apply (lfoWaveformKey, WaveFormType, 0.0f);
    apply (attributes[Legato].id, Legato, 0.0f);
    apply (attributes[PhaseOffset].id, PhaseOffset, getDefaultValue (PhaseOffset));
    apply (attributes[SmoothingTime].id, SmoothingTime, 0.0f);

    // Without the key the current loop setting stays.
    if (v.hasProperty (attributes[LoopEnabled].id))
        apply (attributes[LoopEnabled].id, LoopEnabled, 1.0f);

    customTable.restoreData (v.getProperty (lfoCustomWaveformKey, juce::String()).toString());
    if (const auto r = stepData.fromBase64 (v.getProperty (lfoStepDataKey, juce::String()).toString()); r.failed())
        getMainController()->writeToConsole ("\"" + getId() + "\" " + lfoStepDataKey.toString() + ": " + r.getErrorMessage());
    restoreParameterTargets (v);
    // Comes last, so the display is refreshed with the table and the steps just restored.
    triggerWaveformUpdate();
}

} // namespace ovra
