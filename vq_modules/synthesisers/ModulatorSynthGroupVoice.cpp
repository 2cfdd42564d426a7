/*
 * Plays one note of a synth group through voices taken from its children. startNote fixes the FM
 * decision, carrier, modulator and unison count for the whole note, then fills the modulator slot
 * and one slot per unison copy. calculateBlock cuts the range into chunks and sends each down the
 * plain or the FM path; both prepare, render and mix a child voice with the same helpers, and read
 * detune, spread and the mono fold from the group afresh. The slots hold bare pointers to voices
 * the children own, so ended voices are dropped after rendering and a slot is reset before it is
 * filled again.
 */
#include "vq_modules/synthesisers/ModulatorSynthGroupVoice.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"

#include <cmath>

namespace ovra
{

//================================================================================= child voice list

bool ModulatorSynthGroupVoice::ChildVoiceList::add (ModulatorSynthVoice* v) noexcept
{
    if (isFull())
        return false;

    voices[(size_t) count++] = v;
    return true;
}

// Closing the gap keeps the start order: removing entry 1 of 4 moves entries 2 and 3 down, nulls
// position 3 and leaves a count of 3.
bool ModulatorSynthGroupVoice::ChildVoiceList::remove (ModulatorSynthVoice* v) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (voices[(size_t) i] != v)
            continue;

        for (int k = i; k < count - 1; ++k)
            voices[(size_t) k] = voices[(size_t) k + 1];

        voices[(size_t) count - 1] = nullptr;
        --count;
        return true;
    }

    return false;
}

// Only forgets the pointers. The voices themselves are not stopped, which is why resetSlot resets
// each one before it calls this.
void ModulatorSynthGroupVoice::ChildVoiceList::clear() noexcept
{
    voices.fill (nullptr);
    count = 0;
}

//==================================================================================== group voice

ModulatorSynthGroupVoice::ModulatorSynthGroupVoice (ModulatorSynthGroup* ownerGroup)
    : ModulatorSynthVoice (ownerGroup), random (getStartSeed())
{
}

// Depends on the voice index alone, so a seed given through setRandomSeed lasts only until the
// next prepareToPlay.
juce::int64 ModulatorSynthGroupVoice::getStartSeed() const noexcept
{
    return (juce::int64) 0x5eed0000 + getVoiceIndex();
}

void ModulatorSynthGroupVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A seed of its own per voice, the same in every instance and after every prepare: the
    // offsets still differ from copy to copy and note to note, and a sound renders alike every
    // time it is played from the start (two instances, an offline bounce, any host block size).
    random.setSeed (getStartSeed());
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);
}

ModulatorSynthGroupVoice::~ModulatorSynthGroupVoice()
{
    // Drops the entries, not the child synths they point to; those belong to the group.
    children.clear();
}

ModulatorSynthGroup& ModulatorSynthGroupVoice::getGroup() const noexcept
{
    // The unchecked cast holds because the constructor accepts nothing but a ModulatorSynthGroup
    // as owner.
    return *static_cast<ModulatorSynthGroup*> (getOwnerSynth());
}

void ModulatorSynthGroupVoice::addChildSynth (ModulatorSynth* child)
{
    // Adding may reallocate the array, which the audio thread walks while it starts and renders
    // notes. The entry starts disabled, so a note already sounding does not pick up the new child.
    LockHelpers::SafeLock sl (getGroup().getMainController(), LockHelpers::AudioLock);
    children.add ({ child, false });
}

void ModulatorSynthGroupVoice::removeChildSynth (ModulatorSynth* child)
{
    // Every child voice goes, whichever child it belongs to: the note falls silent and ends at
    // its next block.
    for (auto& slot : slots)
        resetSlot (slot);

    resetSlot (modulatorSlot);

    // Runs backwards because a removal shifts the later entries down.
    for (int i = children.size(); --i >= 0;)
        if (children.getReference (i).synth == child)
            children.remove (i);

    // The note may still be active, so its own pointers to the removed child must go too; the FM
    // path tests both for null before it uses them.
    if (noteCarrier == child)
        noteCarrier = nullptr;

    if (noteModulator == child)
        noteModulator = nullptr;
}

// Includes the FM modulator's voices. calculateBlock subtracts them again, so a modulator left
// alone does not keep the note alive.
int ModulatorSynthGroupVoice::getNumChildVoices() const noexcept
{
    int n = modulatorSlot.count;

    for (const auto& slot : slots)
        n += slot.count;

    return n;
}

// In FM mode the enabled flags are not consulted and the modulator is not visited, since startNote
// and renderFmBlock handle it separately.
template <class Function>
void ModulatorSynthGroupVoice::forEachPlayingChild (Function&& f)
{
    if (fmForThisNote)
    {
        if (noteCarrier != nullptr)
            f (noteCarrier);

        return;
    }

    for (const auto& entry : children)
        if (entry.enabled)
            f (entry.synth);
}

//======================================================================================== unison

ModulatorSynthGroupVoice::UnisonParameters ModulatorSynthGroupVoice::computeUnisonParameters (
    int k, int n, double detune, float spread, float detuneMod, float spreadMod) noexcept
{
    UnisonParameters p;

    // A single copy keeps the neutral defaults, and the division by n - 1 below never sees zero.
    if (n <= 1)
        return p;

    // Scales by power rather than amplitude, so the level stays roughly even as copies are added:
    // 4 copies get 0.5 each.
    p.unisonGain = 1.0f / std::sqrt ((float) n);

    // From -1 for the first copy to +1 for the last.
    const float g = ((float) (k % n) / (float) (n - 1)) * 2.0f - 1.0f;
    // The factor is a pitch ratio with 12 semitones to the octave. For k = 14 and n = 4 the copy
    // is 14 % 4 = 2, so g = 2 / 3 * 2 - 1 = 0.333; with a detune of 0.5 and a modulation of 1 the
    // factor is 2^(0.1667 / 12), about 1.0097.
    p.detuneFactor = std::exp2 (g * (float) detune * detuneMod / 12.0f);

    const float s = g * 100.0f * spread * spreadMod;

    if (s != 0.0f)
    {
        // Equal-power pan, scaled so that the centre gives 1 on both sides, matching the defaults
        // kept when s is 0. Hard left (pan -1) gives angle 0, so left is 1.414 and right 0. The
        // limit keeps a spread above 1 from turning the angle past either end.
        const float pan = juce::jlimit (-1.0f, 1.0f, s / 100.0f);
        const float angle = (pan + 1.0f) * 3.1415927f * 0.25f;
        p.leftGain = std::cos (angle) * 1.4142135f;
        p.rightGain = std::sin (angle) * 1.4142135f;
    }

    return p;
}

//==================================================================================== note start

void ModulatorSynthGroupVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);
    // Neutral value: prepareChildVoice multiplies this delta into that of each child voice.
    uptimeDelta = 1.0;

    auto& group = getGroup();
    noteCarrier = group.getCarrierSynth();
    noteModulator = group.getModulatorSynth();
    fmForThisNote = group.getFmState() && noteCarrier != nullptr && noteModulator != nullptr && noteCarrier != noteModulator;

    // The start loop below skips the child equal to noteModulator, so outside FM this must be null
    // or a child could be left out.
    if (! fmForThisNote)
        noteModulator = nullptr;

    // The flags are set once per note. Outside FM a valid carrier index still selects that child
    // alone; the bypass state decides only when no carrier is named.
    for (auto& entry : children)
    {
        if (fmForThisNote)
            entry.enabled = entry.synth == noteCarrier || entry.synth == noteModulator;
        else if (noteCarrier != nullptr)
            entry.enabled = entry.synth == noteCarrier;
        else
            entry.enabled = ! entry.synth->isBypassed();
    }

    // Kept for the whole note, because the render derives each copy's child index from it again
    // and must arrive at the indices used here.
    unisonAmount = juce::jmax (1, group.getUnisonAmount());

    // Voices left from an earlier note on this voice are ended here; refilling the slots without
    // this would lose track of them.
    for (auto& slot : slots)
        resetSlot (slot);

    resetSlot (modulatorSlot);

    const int v = getVoiceIndex();

    // The modulator is started once per note, not once per unison copy, and uses the plain voice
    // index as its child index.
    if (fmForThisNote)
        startChildVoices (noteModulator, v, modulatorSlot);

    // Copies without a slot of their own, or with a child index from 256 on, are not started.
    for (int i = 0; i < juce::jmin (unisonAmount, numUnisonSlots) && isActive(); ++i)
    {
        // Gives each group voice its own run of indices: with 4 copies, voice 3 uses 12 to 15.
        // With 16 copies, voice 15 ends at 255 and voice 16 would begin at 256, so it starts no
        // copies.
        const int k = unisonAmount * v + i;

        if (k >= maxChildIndex)
            break;

        forEachPlayingChild ([&] (ModulatorSynth* c) {
            if (c != noteModulator && isActive())
                startChildVoices (c, k, slots[(size_t) i]);
        });
    }
}

void ModulatorSynthGroupVoice::startChildVoices (ModulatorSynth* child, int k, ChildVoiceList& slot) noexcept
{
    if (k >= maxChildIndex)
        return;

    const auto& e = getCurrentEvent();
    const int note = (int) e.getNoteNumber() + e.getTransposeAmount();

    for (auto* s : child->getSoundsToBeStarted())
    {
        // A voice the slot could not hold would sound on untracked: it is not started.
        if (slot.isFull())
            return;

        auto* cv = child->getFreeVoice (s, note);

        if (cv == nullptr)
        {
            // Out of child voices: every note of the group stops. This voice is reset with them,
            // so nothing more is started for it.
            getGroup().resetAllVoices();

            if (! isActive())
                return;

            continue;
        }

        // Unison copies get a random offset from 0 to 440 so that they do not start in step. A
        // single copy gets 0 and draws nothing from the generator.
        const int extraOffset = unisonAmount != 1 ? random.nextInt (441) : 0;
        child->startVoiceForGroup (cv, s, e, extraOffset);

        // A voice that is already over after its start is not tracked.
        if (cv->isActive())
            slot.add (cv);
    }
}

//====================================================================================== rendering

void ModulatorSynthGroupVoice::calculateBlock (int startSample, int numSamples)
{
    auto& group = getGroup();

    for (int c = 0; c < juce::jmin (2, voiceBuffer.getNumChannels()); ++c)
        voiceBuffer.clear (c, startSample, numSamples);

    // Both values are read once, at the start of the block, and hold for all its chunks.
    detuneModValue = group.getDetuneChain().getValueAt (startSample);
    spreadModValue = group.getSpreadChain().getValueAt (startSample);

    const float* groupPitch = group.getPitchValues (startSample);

    // fmBuffer and monoBuffer hold maxChunkSize samples, so a longer range must be split: 5000
    // samples become 2048, 2048 and 904. The group's pitch pointer moves along with the chunks.
    for (int done = 0; done < numSamples; done += maxChunkSize)
    {
        const int n = juce::jmin (maxChunkSize, numSamples - done);
        renderChunk (startSample + done, n, groupPitch != nullptr ? groupPitch + done : nullptr);
    }

    if (! group.isEffectChainDisabled())
        group.getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);

    applyGainModulation (startSample, numSamples);

    // No child voice left (they ended, or a removed child took them): the note is over.
    if (getNumChildVoices() - modulatorSlot.count == 0)
        resetVoice();
}

void ModulatorSynthGroupVoice::renderChunk (int startSample, int numSamples, const float* groupPitch) noexcept
{
    if (fmForThisNote)
        renderFmBlock (startSample, numSamples, groupPitch);
    else
        renderPlainBlock (startSample, numSamples, groupPitch);
}

void ModulatorSynthGroupVoice::prepareChildVoice (ModulatorSynth* child, ModulatorSynthVoice* cv, int startSample,
                                                  int numSamples, const float* groupPitch, float detuneFactor) noexcept
{
    // Has to come first: the pitch values fetched below are the ones the group's pitch is combined
    // with.
    child->calculateVoiceModulation (cv, startSample, numSamples);

    if (groupPitch != nullptr)
    {
        // With pitch values of its own the child gets the product of both; without them the
        // group's values are copied to the child's scratch buffer and stand alone.
        if (auto* own = child->getWritablePitchValues (startSample))
            juce::FloatVectorOperations::multiply (own, groupPitch, numSamples);
        else
            juce::FloatVectorOperations::copy (child->usePitchScratchBuffer (startSample), groupPitch, numSamples);
    }

    // Constant factors go into the delta rather than the per-sample pitch values, so detune works
    // even when there are none.
    cv->uptimeDelta *= uptimeDelta * (double) detuneFactor;
}

void ModulatorSynthGroupVoice::renderChildVoice (ModulatorSynthVoice* cv, int startSample, int numSamples) noexcept
{
    // The child voice renders into its own buffer with its fades; noOutput has no channels, so
    // its sum into the child's buffer adds nothing.
    cv->renderNextBlock (noOutput, startSample, numSamples);
}

void ModulatorSynthGroupVoice::mixChildVoice (ModulatorSynthVoice* cv, int startSample, int numSamples, float left,
                                              float right, bool mono) noexcept
{
    // A one-channel child feeds both sides from the same samples.
    const auto& source = cv->voiceBuffer;
    const float* l = source.getReadPointer (0, startSample);
    const float* r = source.getNumChannels() > 1 ? source.getReadPointer (1, startSample) : l;

    // The fold averages the child's two channels before the left and right gains apply, so balance
    // and unison spread still place the result in the stereo field.
    if (mono)
    {
        juce::FloatVectorOperations::add (monoBuffer.data(), l, r, numSamples);
        juce::FloatVectorOperations::multiply (monoBuffer.data(), 0.5f, numSamples);
        l = r = monoBuffer.data();
    }

    juce::FloatVectorOperations::addWithMultiply (voiceBuffer.getWritePointer (0, startSample), l, left, numSamples);
    juce::FloatVectorOperations::addWithMultiply (voiceBuffer.getWritePointer (1, startSample), r, right, numSamples);
}

void ModulatorSynthGroupVoice::dropEndedVoices (ChildVoiceList& slot) noexcept
{
    // Runs backwards because remove moves the later entries down; a forward loop would skip the
    // one after each removal.
    for (int i = slot.count; --i >= 0;)
    {
        auto* cv = slot.voices[(size_t) i];

        if (! cv->isActive() || cv->getCurrentlyPlayingSound() == nullptr)
            slot.remove (cv);
    }
}

void ModulatorSynthGroupVoice::renderPlainBlock (int startSample, int numSamples, const float* groupPitch) noexcept
{
    auto& group = getGroup();
    const bool mono = group.isForceMono();

    for (int i = 0; i < juce::jmin (unisonAmount, numUnisonSlots); ++i)
    {
        const int k = unisonAmount * getVoiceIndex() + i;

        if (k >= maxChildIndex)
            break;

        const auto u = computeUnisonParameters (k, unisonAmount, group.getUnisonDetune(), group.getUnisonSpread(),
                                                detuneModValue, spreadModValue);
        auto& slot = slots[(size_t) i];

        forEachPlayingChild ([&] (ModulatorSynth* c) {
            if (c->isSuspended())
                return;

            const float g = u.unisonGain * c->getGain();
            const float left = u.leftGain * g * c->getLeftBalanceGain();
            const float right = u.rightGain * g * c->getRightBalanceGain();

            for (int j = 0; j < slot.count; ++j)
            {
                auto* cv = slot.voices[(size_t) j];

                // One slot holds the voices of all playing children for this copy, so those of
                // other children are passed over here.
                if (cv->getOwnerSynth() != c || ! cv->isActive())
                    continue;

                prepareChildVoice (c, cv, startSample, numSamples, groupPitch, u.detuneFactor);
                renderChildVoice (cv, startSample, numSamples);
                mixChildVoice (cv, startSample, numSamples, left, right, mono);
            }

            c->purgePendingVoices();
            c->setOutputLevels (c->getGain(), c->getGain());
        });

        // Waits until every child is done, since dropping entries earlier would shift the slot
        // under the loops above.
        dropEndedVoices (slot);
    }
}

void ModulatorSynthGroupVoice::renderFmBlock (int startSample, int numSamples, const float* groupPitch) noexcept
{
    auto& group = getGroup();
    auto* m = noteModulator;
    auto* c = noteCarrier;

    // Without a sounding modulator the block stays silent; the voice ends through its envelope
    // or a kill.
    if (! group.getFmState() || m == nullptr || c == nullptr || m->isBypassed())
        return;

    // Only the first voice in the modulator slot bends the carrier's pitch.
    auto* mv = modulatorSlot.count > 0 ? modulatorSlot.voices[0] : nullptr;

    if (mv == nullptr || ! mv->isActive())
    {
        dropEndedVoices (modulatorSlot);
        return;
    }

    prepareChildVoice (m, mv, startSample, numSamples, groupPitch, 1.0f);
    renderChildVoice (mv, startSample, numSamples);

    // Each entry becomes a pitch factor 1 + gain x modulator sample.
    float* fm = fmBuffer.data();
    // Only the modulator's first channel is used. A sample of 0.5 at a gain of 0.5 gives 0.25 and,
    // once 1 is added, a pitch factor of 1.25; silence gives 1 and leaves the carrier's pitch
    // alone.
    juce::FloatVectorOperations::copyWithMultiply (fm, mv->voiceBuffer.getReadPointer (0, startSample), m->getGain(), numSamples);

    // Measured before 1 is added, so the level shown is the modulator's and not that of the pitch
    // factors.
    const float modulatorPeak = juce::FloatVectorOperations::findMaximum (fm, numSamples);
    m->setOutputLevels (modulatorPeak, modulatorPeak);

    juce::FloatVectorOperations::add (fm, 1.0f, numSamples);

    dropEndedVoices (modulatorSlot);
    m->purgePendingVoices();

    const bool mono = group.isForceMono();

    for (int i = 0; i < juce::jmin (unisonAmount, numUnisonSlots); ++i)
    {
        const int k = unisonAmount * getVoiceIndex() + i;

        if (k >= maxChildIndex)
            break;

        if (c->isSuspended())
            continue;

        const auto u = computeUnisonParameters (k, unisonAmount, group.getUnisonDetune(), group.getUnisonSpread(),
                                                detuneModValue, spreadModValue);
        const float g = u.unisonGain * c->getGain();
        const float left = u.leftGain * g * c->getLeftBalanceGain();
        const float right = u.rightGain * g * c->getRightBalanceGain();
        auto& slot = slots[(size_t) i];

        for (int j = 0; j < slot.count; ++j)
        {
            auto* cv = slot.voices[(size_t) j];

            if (cv->getOwnerSynth() != c || ! cv->isActive())
                continue;

            prepareChildVoice (c, cv, startSample, numSamples, groupPitch, u.detuneFactor);

            // The carrier reads its pitch factors from where its own modulation put them.
            float* pitch = c->getWritablePitchValues (startSample);

            // Factor 1 is the neutral start when the carrier has no pitch values to multiply into.
            if (pitch == nullptr)
            {
                pitch = c->usePitchScratchBuffer (startSample);
                juce::FloatVectorOperations::fill (pitch, 1.0f, numSamples);
            }

            // With group pitch values the carrier's own pitch modulation does not count.
            if (groupPitch != nullptr)
                juce::FloatVectorOperations::copy (pitch, groupPitch, numSamples);

            juce::FloatVectorOperations::multiply (pitch, fm, numSamples);
            // A deep modulation can push a factor to zero or below: a sample of -1 at a gain of 2
            // gives 1 - 2 = -1. The lower limit keeps the pitch positive, the upper one bounds the
            // speed at which the carrier reads.
            juce::FloatVectorOperations::clip (pitch, pitch, 1.0e-8f, 1000.0f, numSamples);

            renderChildVoice (cv, startSample, numSamples);
            mixChildVoice (cv, startSample, numSamples, left, right, mono);

            const float peak = juce::FloatVectorOperations::findMaximum (cv->voiceBuffer.getReadPointer (0, startSample), numSamples);
            c->setOutputLevels (peak, peak);
        }

        dropEndedVoices (slot);
    }

    c->purgePendingVoices();
}

//===================================================================================== note end

void ModulatorSynthGroupVoice::stopNote (float velocity, bool allowTailOff)
{
    if (isActive())
    {
        // Each child voice is released by its own index, so that no other note's child voice
        // is touched and every unison copy reaches its release.
        for (int i = 0; i < modulatorSlot.count; ++i)
            modulatorSlot.voices[(size_t) i]->stopNote (velocity, allowTailOff);

        for (auto& slot : slots)
            for (int i = 0; i < slot.count; ++i)
                slot.voices[(size_t) i]->stopNote (velocity, allowTailOff);
    }

    ModulatorSynthVoice::stopNote (velocity, allowTailOff);
}

void ModulatorSynthGroupVoice::checkRelease()
{
    if (! isActive())
        return;

    // 0.001 is 60 dB below full level, where the kill fade counts as finished.
    if (isBeingKilled() && getKillFadeValue() < 0.001f)
    {
        resetVoice();
        return;
    }

    // Unlike a plain voice it is not ended for lack of an envelope: then its child voices decide.
    const int index = getVoiceIndex();
    auto* g = getOwnerSynth()->getGainModulatorChain();

    // Ends the note once the group's own envelopes have finished for this voice index, even if
    // child voices are still sounding; resetVoice then takes them along.
    if (g != nullptr && ! g->isBypassed() && g->getModulatorHandler().hasPolyEnvelopes && ! g->isPlaying (index))
        resetVoice();
}

// The output levels belong to the child as a whole. Other notes still playing on it set them again
// at their next render, so zeroing them here only clears a level nobody would update.
void ModulatorSynthGroupVoice::resetSlot (ChildVoiceList& slot) noexcept
{
    for (int i = 0; i < slot.count; ++i)
    {
        auto* cv = slot.voices[(size_t) i];

        if (auto* owner = cv->getOwnerSynth())
            owner->setOutputLevels (0.0f, 0.0f);

        cv->resetVoice();
    }

    slot.clear();
}

// May be called repeatedly: the slots are empty after the first call, so later ones find no child
// voices to reset.
void ModulatorSynthGroupVoice::resetVoice()
{
    ModulatorSynthVoice::resetVoice();

    resetSlot (modulatorSlot);

    for (auto& slot : slots)
        resetSlot (slot);
}

// The slots keep their voices, because a fading voice must still be rendered; dropEndedVoices
// removes each one once it is over.
void ModulatorSynthGroupVoice::killChildVoices() noexcept
{
    for (int i = 0; i < modulatorSlot.count; ++i)
        modulatorSlot.voices[(size_t) i]->killVoice();

    for (auto& slot : slots)
        for (int i = 0; i < slot.count; ++i)
            slot.voices[(size_t) i]->killVoice();
}

} // namespace ovra
