/*
 * Filters audio through banks of bands tuned to the played note, with one bank per voice or a
 * single bank for the summed signal. Attribute changes are stored in atomics and passed to the
 * banks through two virtual setters; a note start tunes a bank, and each rendered piece then mixes
 * the two gain sets into its band gains. The crossfade that was played travels back through an
 * atomic value and a flag, which a timer turns into the displayed mix. Saving and restoring share
 * one set of property keys across both processors.
 */
#include "vq_modules/effects/HarmonicFilter.h"

#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulatorChain.h"

#include <cmath>

namespace ovra
{

namespace harmonicFilterDetail
{
// The order must match the Parameters enum, since an attribute's index is also the position of its
// name.
constexpr const char* harmonicParameterIds[] = { "NumFilterBands", "QFactor", "Crossfade", "SemiToneTranspose" };
// Indexed by the "NumFilterBands" attribute minus 1, so an attribute of 4 selects 8 bands.
constexpr int bandCounts[] = { 1, 2, 4, 8, 16 };
constexpr int displayIntervalMilliseconds = 30;

/** Whether a crossfade chain decides the crossfade: enabled and holding active modulators. */
bool chainIsActive (const ModulatorChain::BufferedChain& c) noexcept
{
    const auto* chain = c.getChain();
    return chain != nullptr && ! chain->isBypassed() && chain->hasActiveMods();
}
} // namespace harmonicFilterDetail

using namespace harmonicFilterDetail;

//==============================================================================
BaseHarmonicFilter::BaseHarmonicFilter (MainController* mc) : displayUpdater (*this)
{
    // The packs are created with a single slider, matching the initial value of numBands;
    // setHarmonicAttribute resizes all three together.
    for (auto* p : { &leftGains, &rightGains, &mixedGains })
    {
        *p = std::make_unique<SliderPackData> (mc->getControlUndoManager(), mc->getGlobalUIUpdater());
        (*p)->setRange (-24.0, 24.0, 0.1);
        (*p)->setNumSliders (1);
    }

    // Started last, because the callback writes to the packs. displayUpdater is also the last
    // member declared, so it is destroyed first and stops its timer while the packs still exist.
    displayUpdater.startTimer (displayIntervalMilliseconds);
}

BaseHarmonicFilter::~BaseHarmonicFilter() = default;

SliderPackData* BaseHarmonicFilter::getSliderPackData (int index)
{
    switch (index)
    {
        case LeftGains: return leftGains.get();
        case RightGains: return rightGains.get();
        case MixedGains: return mixedGains.get();
        default: return nullptr;
    }
}

const SliderPackData* BaseHarmonicFilter::getSliderPackData (int index) const
{
    // Shares the non-const lookup, which only picks a pointer and changes nothing.
    return const_cast<BaseHarmonicFilter*> (this)->getSliderPackData (index);
}

void BaseHarmonicFilter::setCrossfadeValue (double value)
{
    crossfadeValue.store ((float) value);
    refreshMixedPack ((float) value);
}

void BaseHarmonicFilter::refreshMixedPack (float value)
{
    // Plain linear mix of the slider values in dB: left 8 and right -4 at a crossfade of 0.25 show
    // 0.75 * 8 + 0.25 * -4 = 5.
    for (int i = 0; i < leftGains->getNumSliders(); ++i)
        mixedGains->setValue (i, (1.0f - value) * leftGains->getValue (i) + value * rightGains->getValue (i),
                              juce::sendNotification);
}

void BaseHarmonicFilter::DisplayUpdater::timerCallback()
{
    // The flag is cleared before the value is read. A crossfade published during the refresh sets
    // the flag again and is picked up on the next tick, so the last value is not lost.
    if (owner.crossfadePending.exchange (false))
        owner.refreshMixedPack (owner.playedCrossfade.load());
}

float BaseHarmonicFilter::getHarmonicAttribute (int index) const
{
    switch (index)
    {
        // Undoes the offset applied when setting, so an invalid choice also reads back as it was
        // set: 6 is stored as 5 and returned as 6.
        case NumFilterBands: return (float) (bandChoice.load() + 1);
        case QFactor: return (float) q.load();
        case Crossfade: return crossfadeValue.load();
        case SemiToneTranspose: return (float) semiToneTranspose.load();
        default: return 1.0f;
    }
}

void BaseHarmonicFilter::setHarmonicAttribute (int index, float value)
{
    switch (index)
    {
        case NumFilterBands:
        {
            // The attribute counts from 1 and the table from 0: 3 becomes choice 2 and gives 4
            // bands, while 0 becomes -1 and 6 becomes 5, both outside the table and giving 0
            // bands. The cast drops fractions, so 3.7 also gives 4 bands.
            const int choice = (int) (value - 1.0f);
            bandChoice.store (choice);
            const int n = juce::isPositiveAndBelow (choice, 5) ? bandCounts[choice] : 0;
            numBands.store (n);

            for (auto* p : { leftGains.get(), rightGains.get(), mixedGains.get() })
                p->setNumSliders (n);

            // Reaches the banks of the derived class through a virtual call, so this method must
            // not be called from the base constructor.
            setBankBandCount (n);
            break;
        }
        case QFactor:
            q.store ((double) value);
            setBankQ ((double) value);
            break;
        case Crossfade: setCrossfadeValue ((double) value); break;
        // Kept as whole semitones. Nothing is retuned here: tuneBank reads the value at the next
        // note start, so sounding notes keep their pitch.
        case SemiToneTranspose: semiToneTranspose.store ((int) value); break;
        default: break;
    }
}

float BaseHarmonicFilter::getPieceCrossfade (const ModulatorChain::BufferedChain& chain, int startSample) const noexcept
{
    return chainIsActive (chain) ? chain.getValueAt (startSample) : crossfadeValue.load();
}

void BaseHarmonicFilter::publishCrossfade (float x) noexcept
{
    // A steady crossfade costs one comparison and triggers no display refresh.
    if (x != playedCrossfade.load (std::memory_order_relaxed))
    {
        // The value has to be stored before the flag; in the other order the timer could clear the
        // flag and still read the old value.
        playedCrossfade.store (x);
        crossfadePending.store (true);
    }
}

void BaseHarmonicFilter::renderBank (HarmonicFilterBank& bank, float x, juce::AudioSampleBuffer& buffer, int startSample,
                                     int numSamples) noexcept
{
    // The band count can change on another thread while a piece renders, so the loop stays below
    // both the published count and the bank's own count.
    const int n = numBands.load();
    const int active = bank.getNumActiveBands();

    // The mix is made in dB, not on linear gains: 0 dB and -24 dB at a crossfade of 0.5 give -12
    // dB.
    for (int i = 0; i < n && i < active; ++i)
        bank.setBandGain (i, (1.0f - x) * leftGains->getValue (i) + x * rightGains->getValue (i));

    bank.process (buffer, startSample, numSamples);
}

void BaseHarmonicFilter::tuneBank (HarmonicFilterBank& bank, const OvraEvent& e) const noexcept
{
    // Works on a copy, so the extra transpose stays out of the caller's event. A transpose of 2
    // with the attribute at 12 tunes the bank 14 semitones up.
    auto tuned = e;
    tuned.setTransposeAmount (e.getTransposeAmount() + semiToneTranspose.load());
    // Clearing first keeps the previous note's filter memory from ringing on into the new tuning.
    bank.clearState();
    bank.tune (tuned.getFrequency());
}

void BaseHarmonicFilter::exportHarmonicState (juce::ValueTree& v) const
{
    // These keys are the saved format, and restoreHarmonicState reads the same ones. Two differ
    // from the parameter names: "SemitoneTranspose" in its spelling and "CrossfadeValue" in its
    // ending. The mixed pack is left out because it can be computed from the other two.
    v.setProperty ("NumFilterBands", getHarmonicAttribute (NumFilterBands), nullptr);
    v.setProperty ("QFactor", getHarmonicAttribute (QFactor), nullptr);
    v.setProperty ("SemitoneTranspose", getHarmonicAttribute (SemiToneTranspose), nullptr);
    v.setProperty ("LeftSliderPackData", leftGains->toBase64(), nullptr);
    v.setProperty ("RightSliderPackData", rightGains->toBase64(), nullptr);
    v.setProperty ("CrossfadeValue", getHarmonicAttribute (Crossfade), nullptr);
}

AttributeRange BaseHarmonicFilter::getHarmonicRange (int index) noexcept
{
    switch (index)
    {
        case NumFilterBands: return { 0.0f, 6.0f };
        case QFactor: return { 0.1f, 100.0f };
        case Crossfade: return AttributeRange::unit();
        case SemiToneTranspose: return { -48.0f, 48.0f };
        default: return AttributeRange::any();
    }
}

juce::StringArray BaseHarmonicFilter::restoreHarmonicState (const juce::ValueTree& v)
{
    // The state goes through the same range rule as every attribute set: a value that is not
    // finite keeps the current one.
    auto restore = [this] (int index, const juce::var& value)
    {
        // Tested for finiteness after the narrowing to float, so a double too large for a float is
        // rejected as well.
        const auto x = (float) (double) value;

        if (std::isfinite (x))
            setHarmonicAttribute (index, getHarmonicRange (index).clip (x));
    };

    // The band count goes first because it resizes the packs that are filled below. A state
    // without this property restores 0, which means no bands.
    restore (NumFilterBands, v.getProperty ("NumFilterBands", 0.0));
    restore (QFactor, v.getProperty ("QFactor", (double) defaultQ));
    restore (SemiToneTranspose, v.getProperty ("SemitoneTranspose", 0.0));
    juce::StringArray held;

    // A pack that fails adds its message to the list and does not stop the other pack or the
    // crossfade from being restored.
    for (auto [pack, key] : { std::pair (leftGains.get(), "LeftSliderPackData"), std::pair (rightGains.get(), "RightSliderPackData") })
        if (const auto r = pack->fromBase64 (v.getProperty (key, "").toString()); r.failed())
            held.add (juce::String (key) + ": " + r.getErrorMessage());

    // Comes last because setting the crossfade rebuilds the mixed pack, which needs the restored
    // left and right gains. Without the property the current crossfade is set again, which still
    // refreshes the mix.
    restore (Crossfade, v.getProperty ("CrossfadeValue", (double) crossfadeValue.load()));
    return held;
}

//==============================================================================
HarmonicFilter::HarmonicFilter (MainController* mc, const juce::String& id, int numVoices)
    : VoiceEffectProcessor (mc, id, numVoices),
      BaseHarmonicFilter (mc),
      numVoicesUsed (juce::jlimit (0, maxVoices, numVoices))
{
    modChains.add ({ this, "X-Fade Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();

    for (auto* name : harmonicParameterIds)
        parameterNames.add (name);

    editorStateIdentifiers.add ("XFadeChainShown");

    // Set here and not in the base constructor, since both calls end in virtual setters that need
    // this class's banks. They bring the packs, the banks and the stored attributes into step.
    setHarmonicAttribute (NumFilterBands, 1.0f);
    setHarmonicAttribute (QFactor, 12.0f);
}

HarmonicFilter::~HarmonicFilter() = default;

const Processor* HarmonicFilter::getChildProcessor (int) const
{
    // The crossfade chain is the only child, so the index is ignored.
    return modChains.size() > 0 ? modChains[0].getChain() : nullptr;
}

Processor* HarmonicFilter::getChildProcessor (int)
{
    return modChains.size() > 0 ? modChains[0].getChain() : nullptr;
}

void HarmonicFilter::setBankBandCount (int n)
{
    // Covers the whole array and not just the voices in use, so the banks agree whatever the voice
    // count is.
    for (auto& b : voiceBanks)
        b.setNumBands (n);
}

void HarmonicFilter::setBankQ (double newQ)
{
    for (auto& b : voiceBanks)
        b.setQ (newQ);
}

const HarmonicFilterBank& HarmonicFilter::getBank (int voiceIndex) const noexcept
{
    // A negative index or one at or past the voice count lands on the spare bank instead of
    // outside the array. numVoicesUsed is limited to maxVoices, which keeps the array access in
    // range.
    return juce::isPositiveAndBelow (voiceIndex, numVoicesUsed) ? voiceBanks[(size_t) voiceIndex] : spareBank;
}

HarmonicFilterBank& HarmonicFilter::bankFor (int voiceIndex) noexcept
{
    return juce::isPositiveAndBelow (voiceIndex, numVoicesUsed) ? voiceBanks[(size_t) voiceIndex] : spareBank;
}

void HarmonicFilter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& b : voiceBanks)
        b.setSampleRate (sampleRate);

    // The spare bank can be handed out by bankFor too, so it needs the sample rate like the
    // others.
    spareBank.setSampleRate (sampleRate);
}

void HarmonicFilter::startVoice (int voiceIndex, const OvraEvent& e)
{
    VoiceEffectProcessor::startVoice (voiceIndex, e);
    // Only the starting voice's bank is cleared and retuned; other voices ring on undisturbed.
    tuneBank (bankFor (voiceIndex), e);
}

void HarmonicFilter::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    auto& chain = modChains[0];
    // One crossfade value, taken at the start sample, holds for the whole piece.
    const float x = getPieceCrossfade (chain, startSample);

    // The mixed pack follows the newest note.
    if (const auto* c = chain.getChain(); c != nullptr && c->lastStartedVoice == voiceIndex)
        publishCrossfade (x);

    renderBank (bankFor (voiceIndex), x, buffer, startSample, numSamples);
}

juce::ValueTree HarmonicFilter::exportAsValueTree() const
{
    auto v = VoiceEffectProcessor::exportAsValueTree();
    exportHarmonicState (v);
    return v;
}

void HarmonicFilter::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    // A refused restore leaves the harmonic settings as they were. Otherwise each pack message
    // goes to the console with this processor's id in front, as the shared base has no id of its
    // own.
    if (! restoreWasRefused())
        for (const auto& held : restoreHarmonicState (v))
            getMainController()->writeToConsole ("\"" + getId() + "\" " + held);
}

//==============================================================================
HarmonicMonophonicFilter::HarmonicMonophonicFilter (MainController* mc, const juce::String& id)
    : MonophonicEffectProcessor (mc, id), BaseHarmonicFilter (mc)
{
    modChains.add ({ this, "X-Fade Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();

    editorStateIdentifiers.add ("XFadeChainShown");

    for (auto* name : harmonicParameterIds)
        parameterNames.add (name);

    // As in the polyphonic constructor, this has to run where the virtual setters already reach
    // this class's bank.
    setHarmonicAttribute (NumFilterBands, 1.0f);
    setHarmonicAttribute (QFactor, 12.0f);
}

HarmonicMonophonicFilter::~HarmonicMonophonicFilter() = default;

const Processor* HarmonicMonophonicFilter::getChildProcessor (int) const
{
    return modChains.size() > 0 ? modChains[0].getChain() : nullptr;
}

Processor* HarmonicMonophonicFilter::getChildProcessor (int)
{
    return modChains.size() > 0 ? modChains[0].getChain() : nullptr;
}

void HarmonicMonophonicFilter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MonophonicEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    bank.setSampleRate (sampleRate);
}

void HarmonicMonophonicFilter::startMonophonicVoice (const OvraEvent& e) noexcept
{
    MonophonicEffectProcessor::startMonophonicVoice (e);
    // The single bank is shared by all notes, so a new note also cuts off what still rings from
    // the one before.
    tuneBank (bank, e);
}

void HarmonicMonophonicFilter::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const float x = getPieceCrossfade (modChains[0], startSample);
    // With only one bank there is no voice to choose, so every piece publishes its crossfade.
    publishCrossfade (x);
    renderBank (bank, x, buffer, startSample, numSamples);
}

juce::ValueTree HarmonicMonophonicFilter::exportAsValueTree() const
{
    auto v = MonophonicEffectProcessor::exportAsValueTree();
    exportHarmonicState (v);
    return v;
}

void HarmonicMonophonicFilter::restoreFromValueTree (const juce::ValueTree& v)
{
    MonophonicEffectProcessor::restoreFromValueTree (v);

    // Follows the same rule as the polyphonic filter: the base class restores first, and its
    // refusal skips the harmonic state.
    if (! restoreWasRefused())
        for (const auto& held : restoreHarmonicState (v))
            getMainController()->writeToConsole ("\"" + getId() + "\" " + held);
}

} // namespace ovra
