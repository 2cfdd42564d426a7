#include "vq_modules/effects/PolyFilterEffect.h"

#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/util/ValueTexts.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr double bipolarRampSeconds = 0.05;
constexpr float filterSilentDecibels = -100.0f;

float filterGainFactor (float dB) noexcept
{
    return dB > filterSilentDecibels ? std::pow (10.0f, 0.05f * dB) : 0.0f;
}

juce::String filterPercentText (float x)
{
    return juce::String (juce::roundToInt (x * 100.0f)) + "%";
}
} // namespace

/** Tells the effect which of its chains changed. */
class PolyFilterEffect::ChainListener : public Chain::Handler::Listener
{
public:
    ChainListener (PolyFilterEffect& e, int index) : effect (e), chainIndex (index) {}

    void processorChanged (Chain::Handler::EventType type, Processor* p) override
    {
        effect.updatePath (chainIndex, type, p);
    }

private:
    PolyFilterEffect& effect;
    const int chainIndex;
};

PolyFilterEffect::PolyFilterEffect (MainController* mc, const juce::String& id, int numVoices)
    : VoiceEffectProcessor (mc, id, numVoices),
      polyBank (numVoices),
      monoBank (1)
{
    using Spec = ModulatorChain::BufferedChain::Spec;
    modChains.add ({ this, "Frequency Modulation", Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Gain Modulation", Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Bipolar Freq Modulation", Spec::Normal, Modulation::Mode::Additive });
    modChains.add ({ this, "Q Modulation", Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();

    for (int i = 0; i < numInternalChains; ++i)
    {
        chainListeners[(size_t) i] = std::make_unique<ChainListener> (*this, i);
        modChains[i].getChain()->getHandler()->addListener (chainListeners[(size_t) i].get());
    }

    // The texts hold the effect weakly: a modulator can outlive it in a copied converter.
    const juce::WeakReference<Processor> self (this);

    for (int i : { (int) FrequencyChain, (int) GainChain, (int) BipolarFrequencyChain })
        modChains[i].getChain()->getModulatorHandler().tableValueConverter = [self, i] (float x) {
            return getChainValueText (self.get(), i, x);
        };

    for (auto* name : { "Gain", "Frequency", "Q", "Mode", "Quality", "BipolarIntensity" })
        parameterNames.add (name);

    for (auto* name : { "FrequencyChainShown", "GainChainShown", "BipolarFreqChainShown" })
        editorStateIdentifiers.add (name);

    polyBank.setMode (FilterModes::StateVariableLP);
    monoBank.setMode (FilterModes::StateVariableLP);
}

PolyFilterEffect::~PolyFilterEffect()
{
    for (int i = 0; i < numInternalChains; ++i)
        if (auto* c = modChains[i].getChain())
            c->getHandler()->removeListener (chainListeners[(size_t) i].get());
}

juce::String PolyFilterEffect::getChainValueText (const Processor* effect, int chainIndex, float x)
{
    if (effect == nullptr)
        return filterPercentText (x);

    switch (chainIndex)
    {
        case FrequencyChain:
        case BipolarFrequencyChain:
            return getFrequencyText (20.0f + (effect->getAttribute (Frequency) - 20.0f) * x);
        case GainChain:
            return juce::String ((x - 0.5f) * 2.0f * effect->getAttribute (Gain), 1) + " dB";
        default:
            return filterPercentText (x);
    }
}

const Processor* PolyFilterEffect::getChildProcessor (int index) const
{
    return const_cast<PolyFilterEffect*> (this)->getChildProcessor (index);
}

Processor* PolyFilterEffect::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, modChains.size()) ? modChains[index].getChain() : nullptr;
}

float PolyFilterEffect::getAttribute (int index) const
{
    switch (index)
    {
        case Gain: return gainDecibels.load();
        case Frequency: return frequency.load();
        case Q: return q.load();
        case Mode: return (float) mode.load();
        case Quality: return (float) quality.load();
        case BipolarIntensity: return bipolarIntensity.load();
        default: return 1.0f;
    }
}

float PolyFilterEffect::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain: return 0.0f;
        case Frequency: return 20000.0f;
        case Q: return 1.0f;
        case Mode: return (float) FilterModes::StateVariableLP;
        case Quality: return 256.0f;
        case BipolarIntensity: return 0.0f;
        default: return 1.0f;
    }
}

AttributeRange PolyFilterEffect::getAttributeRange (int index) const
{
    // Frequency and Q are clamped by the filter and read back as set.
    switch (index)
    {
        case Gain: return { -100.0f, 60.0f };
        case Mode: return { 0.0f, 17.0f };
        case Quality: return { 0.0f, 65536.0f };
        case BipolarIntensity: return { -1.0f, 1.0f };
        default: return AttributeRange::any();
    }
}

void PolyFilterEffect::applyInternalAttribute (int index, float value)
{
    auto& bank = getTargetBank();

    switch (index)
    {
        case Gain:
            gainDecibels.store (value);
            bank.setGain (filterGainFactor (value));
            break;
        case Frequency:
            frequency.store (value);
            bank.setFrequency ((double) value);
            break;
        case Q:
            q.store (value);
            bank.setQ ((double) value);
            break;
        case Mode:
            mode.store ((int) value);
            bank.setMode ((int) value);
            break;
        case Quality:
        {
            const int v = (int) value;

            if (v > 0 && juce::isPowerOfTwo (v))
                quality.store (v);

            break;
        }
        case BipolarIntensity:
            bipolarIntensity.store (juce::jlimit (-1.0f, 1.0f, value));
            break;
        default:
            break;
    }
}

void PolyFilterEffect::updatePath (int changingChain, Chain::Handler::EventType type, Processor* p)
{
    bool shouldBePolyphonic = false;

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto* chain = modChains[i].getChain();

        // A removal and a clear are told before the list changes: count the chain as it will be.
        if (i == changingChain && type == Chain::Handler::Cleared)
            continue;

        if (i == changingChain && type == Chain::Handler::ProcessorDeleted && ! chain->isBypassed())
        {
            for (int m = 0; m < chain->getNumChildProcessors(); ++m)
            {
                auto* mod = chain->getChildProcessor (m);

                if (mod != p && ! mod->isBypassed()
                    && (dynamic_cast<VoiceStartModulator*> (mod) != nullptr || dynamic_cast<EnvelopeModulator*> (mod) != nullptr))
                    shouldBePolyphonic = true;
            }

            continue;
        }

        if (chain->hasVoiceModulation())
            shouldBePolyphonic = true;
    }

    if (shouldBePolyphonic == polyphonic.load())
        return;

    polyphonic.store (shouldBePolyphonic);

    for (int i : { (int) Frequency, (int) Q, (int) Gain, (int) Mode })
        setInternalAttribute (i, getAttribute (i));
}

void PolyFilterEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    smoothedBipolarIntensity.reset ((int) std::floor (sampleRate / (double) gridSize * bipolarRampSeconds));
    smoothedBipolarIntensity.setCurrentAndTargetValue (bipolarIntensity.load());

    polyBank.setSampleRate (sampleRate);
    monoBank.setSampleRate (sampleRate);
}

float PolyFilterEffect::nextBipolarIntensity() noexcept
{
    const float target = bipolarIntensity.load();

    if (target != smoothedBipolarIntensity.getTargetValue())
        smoothedBipolarIntensity.setTargetValue (target);

    return smoothedBipolarIntensity.getNextValue();
}

float PolyFilterEffect::getSummedChainValue (int chainIndex, int sample) const noexcept
{
    const auto& c = modChains[chainIndex];

    // In a container the voice effects compute voice 0's values for the summed signal.
    if (hasMonophonicVoiceEffects())
        return c.getValueAt (sample);

    if (const float* mono = c.getMonophonicValues (0))
        return mono[sample / 8];

    return Modulation::getNeutralValue (chainIndex == BipolarFrequencyChain ? Modulation::Mode::Additive
                                                                            : Modulation::Mode::Gain);
}

void PolyFilterEffect::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (! polyphonic.load())
    {
        // The voice stays dry here: the summed signal is filtered after the voices.
        monoFilterCountdown = monoFilterBlocks;
        return;
    }

    FilterRenderBlock block (buffer, startSample, numSamples);
    block.voice = voiceIndex;
    block.frequencyFactor = modChains[FrequencyChain].getValueAt (startSample);

    const float r = nextBipolarIntensity();
    block.frequencyOffset = r * r * r * modChains[BipolarFrequencyChain].getValueAt (startSample);
    block.gainFactor = modChains[GainChain].getValueAt (startSample);
    block.qFactor = modChains[ResonanceChain].getValueAt (startSample);

    if (voiceIndex == polyBank.getDisplayVoice())
        polyBank.setDisplayModulation ((float) block.frequencyFactor, (float) block.gainFactor);

    polyBank.renderPoly (block);
}

int PolyFilterEffect::nextPieceLength (int& phase, int remaining) noexcept
{
    if (phase != 0)
    {
        const int piece = juce::jmin (gridSize - phase, remaining);
        phase = (phase + piece) % gridSize;
        return piece;
    }

    if (remaining >= gridSize)
        return gridSize;

    phase = remaining;
    return remaining;
}

void PolyFilterEffect::renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (! (hasMonophonicVoiceEffects() || (! polyphonic.load() && monoFilterActive.load())))
        return;

    int s = startSample;
    int remaining = numSamples;

    while (remaining > 0)
    {
        const int piece = nextPieceLength (blockPhase, remaining);

        FilterRenderBlock block (buffer, s, piece);
        block.voice = -1;
        block.frequencyFactor = getSummedChainValue (FrequencyChain, s);

        const float r = nextBipolarIntensity();
        block.frequencyOffset = r * r * r * getSummedChainValue (BipolarFrequencyChain, s);
        block.gainFactor = getSummedChainValue (GainChain, s);
        block.qFactor = getSummedChainValue (ResonanceChain, s);

        if (monoBank.getDisplayVoice() == -1)
            monoBank.setDisplayModulation ((float) block.frequencyFactor, (float) block.gainFactor);

        monoBank.renderMono (block);

        s += piece;
        remaining -= piece;
    }

    if (--monoFilterCountdown <= 0)
    {
        monoFilterCountdown = 0;
        monoFilterActive.store (false);
    }
}

void PolyFilterEffect::startVoice (int voiceIndex, const OvraEvent& e)
{
    VoiceEffectProcessor::startVoice (voiceIndex, e);
    polyBank.resetVoice (voiceIndex);

    if (! polyphonic.load() && ! monoFilterActive.load())
    {
        monoBank.reset();
        monoFilterCountdown = monoFilterBlocks;
    }

    monoFilterActive.store (true);
    noteVoiceStarted (voiceIndex);
}

void PolyFilterEffect::reset (int voiceIndex)
{
    VoiceEffectProcessor::reset (voiceIndex);
    noteVoiceEnded (voiceIndex);
}

void PolyFilterEffect::noteVoiceStarted (int voiceIndex) noexcept
{
    if (! juce::isPositiveAndBelow (voiceIndex, FilterBank::maxVoices))
        return;

    activeVoiceBits[(size_t) (voiceIndex / 64)].fetch_or ((juce::uint64) 1 << (voiceIndex % 64));
    lastStartedVoice.store (voiceIndex);
}

void PolyFilterEffect::noteVoiceEnded (int voiceIndex) noexcept
{
    if (juce::isPositiveAndBelow (voiceIndex, FilterBank::maxVoices))
        activeVoiceBits[(size_t) (voiceIndex / 64)].fetch_and (~((juce::uint64) 1 << (voiceIndex % 64)));
}

bool PolyFilterEffect::anyVoiceActive() const noexcept
{
    for (const auto& bits : activeVoiceBits)
        if (bits.load() != 0)
            return true;

    return false;
}

juce::IIRCoefficients PolyFilterEffect::getCurrentCoefficients() const
{
    auto* self = const_cast<PolyFilterEffect*> (this);

    if (parentSynth.get() == nullptr)
        self->parentSynth = self->getParentProcessor (true);

    const int voice = lastStartedVoice.load();

    if (dynamic_cast<ModulatorSynth*> (parentSynth.get()) != nullptr && polyphonic.load() && voice >= 0 && anyVoiceActive())
    {
        self->polyBank.setDisplayVoice (voice);
        return polyBank.getCurrentCoefficients();
    }

    return monoBank.getCurrentCoefficients();
}

juce::ValueTree PolyFilterEffect::exportAsValueTree() const
{
    auto v = VoiceEffectProcessor::exportAsValueTree();

    for (int i = 0; i < numParameters; ++i)
        v.setProperty (getIdentifierForParameterIndex (i), (double) getAttribute (i), nullptr);

    return v;
}

void PolyFilterEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    for (int i = 0; i < numParameters; ++i)
        setInternalAttribute (i, (float) (double) v.getProperty (getIdentifierForParameterIndex (i), 0.0));
}

} // namespace ovra
