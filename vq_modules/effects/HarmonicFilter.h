#pragma once

#include "dsp/filters/HarmonicFilterBank.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/effects/MonophonicEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

/** What the two harmonic filters share: the attributes, the two gain sets and the display of their
    mix (slider packs in dB), and the rendering of one bank for one piece.

    Threads: attributes, state and the mixed pack on the message thread (or a script thread). The
    audio thread only publishes the crossfade it played; a timer on the message thread refreshes
    the mixed pack from it (never as an undoable edit). */
class BaseHarmonicFilter : public SliderPackProcessor
{
public:
    enum Parameters
    {
        NumFilterBands = 0,
        QFactor,
        Crossfade,
        SemiToneTranspose,
        numParameters
    };

    enum SliderPacks
    {
        LeftGains = 0,
        RightGains,
        MixedGains,
        numSliderPacks
    };

    explicit BaseHarmonicFilter (MainController* mc);
    ~BaseHarmonicFilter() override;

    SliderPackData* getSliderPackData (int index) override;
    const SliderPackData* getSliderPackData (int index) const override;
    int getNumSliderPacks() const override { return numSliderPacks; }

    /** Stores the crossfade and sets the mixed pack to (1 - value) x left + value x right, with
        notification. Message thread. */
    virtual void setCrossfadeValue (double value);

    /** Bands in use (1, 2, 4, 8 or 16; 0 after an invalid band choice). */
    int getNumBandsInUse() const noexcept { return numBands.load(); }

    /** The range rule's bounds: band choices 1..5 (anything else gives no bands, as 0 and 6 do),
        a Q that the peak filters can use, the crossfade 0..1 and four octaves of transpose. */
    static AttributeRange getHarmonicRange (int index) noexcept;

    /** What a state without a "QFactor" restores: 0 would make every band's output NaN. */
    static constexpr float defaultQ = 12.0f;

protected:
    float getHarmonicAttribute (int index) const;
    void setHarmonicAttribute (int index, float value);

    /** The crossfade a piece plays: the chain's value when it holds active modulators, otherwise
        the attribute. Audio thread. */
    float getPieceCrossfade (const ModulatorChain::BufferedChain& chain, int startSample) const noexcept;

    /** Publishes a played crossfade for the mixed pack's next refresh. Audio thread. */
    void publishCrossfade (float x) noexcept;

    /** Sets the active bands' gains from the two sets and filters the piece. Audio thread. */
    void renderBank (HarmonicFilterBank& bank, float x, juce::AudioSampleBuffer& buffer, int startSample,
                     int numSamples) noexcept;

    /** Clears and tunes a bank to a note (the event's transpose plus "SemiToneTranspose"). */
    void tuneBank (HarmonicFilterBank& bank, const OvraEvent& e) const noexcept;

    void exportHarmonicState (juce::ValueTree& v) const;
    /** Returns what the restore held or refused in the gain packs, one console line each, for
        the processor to name itself in. */
    juce::StringArray restoreHarmonicState (const juce::ValueTree& v);

    virtual void setBankBandCount (int n) = 0;
    virtual void setBankQ (double q) = 0;

private:
    struct DisplayUpdater : public juce::Timer
    {
        explicit DisplayUpdater (BaseHarmonicFilter& o) : owner (o) {}
        ~DisplayUpdater() override { stopTimer(); }
        void timerCallback() override;
        BaseHarmonicFilter& owner;
    };

    void refreshMixedPack (float value);

    std::atomic<int> bandChoice { 0 };
    std::atomic<float> crossfadeValue { 0.5f };
    std::atomic<int> semiToneTranspose { 0 };
    std::atomic<double> q { 12.0 };
    std::atomic<int> numBands { 1 };

    std::unique_ptr<SliderPackData> leftGains, rightGains, mixedGains;

    std::atomic<bool> crossfadePending { false };
    std::atomic<float> playedCrossfade { 0.5f };
    DisplayUpdater displayUpdater;

    JUCE_DECLARE_NON_COPYABLE (BaseHarmonicFilter)
};

/** Up to 16 bell filters per voice, tuned at voice start to the note and its harmonics; the band
    gains crossfade between two gain sets ("Crossfade" or "X-Fade Modulation"). The output of a
    voice is its filtered left channel on both channels. Audio thread renders, allocation-free. */
class HarmonicFilter : public VoiceEffectProcessor,
                       public BaseHarmonicFilter
{
public:
    static constexpr int maxVoices = 256;

    HarmonicFilter (MainController* mc, const juce::String& id, int numVoices);
    ~HarmonicFilter() override;

    static juce::Identifier getClassType() { return "HarmonicFilter"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Harmonic Filter"; }
    juce::String getDescription() const override
    {
        return "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of each note";
    }

    float getAttribute (int index) const override { return getHarmonicAttribute (index); }
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override { return getHarmonicRange (index); }
    void applyInternalAttribute (int index, float value) override { setHarmonicAttribute (index, value); }

    const Processor* getChildProcessor (int) const override;
    Processor* getChildProcessor (int) override;
    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 1; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    bool hasTail() const override { return true; }
    void renderSubBlock (juce::AudioSampleBuffer&, int, int) override {}
    void applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void startVoice (int voiceIndex, const OvraEvent& e) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The bank of a voice (the spare bank at or beyond the voice count). */
    const HarmonicFilterBank& getBank (int voiceIndex) const noexcept;

private:
    void setBankBandCount (int n) override;
    void setBankQ (double q) override;
    HarmonicFilterBank& bankFor (int voiceIndex) noexcept;

    const int numVoicesUsed;
    std::array<HarmonicFilterBank, maxVoices> voiceBanks;
    HarmonicFilterBank spareBank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonicFilter)
};

/** The harmonic filter on the summed signal, retuned at every note start to the last note. */
class HarmonicMonophonicFilter : public MonophonicEffectProcessor,
                                 public BaseHarmonicFilter
{
public:
    HarmonicMonophonicFilter (MainController* mc, const juce::String& id);
    ~HarmonicMonophonicFilter() override;

    static juce::Identifier getClassType() { return "HarmonicFilterMono"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Harmonic Filter Monophonic"; }
    juce::String getDescription() const override
    {
        return "A set of tuned hi-resonant peak filters that are set to the root frequency and harmonics of the last played note";
    }

    float getAttribute (int index) const override { return getHarmonicAttribute (index); }
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override { return getHarmonicRange (index); }
    void applyInternalAttribute (int index, float value) override { setHarmonicAttribute (index, value); }

    const Processor* getChildProcessor (int) const override;
    Processor* getChildProcessor (int) override;
    int getNumChildProcessors() const override { return 1; }
    int getNumInternalChains() const override { return 1; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    bool hasTail() const override { return true; }
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void startMonophonicVoice (const OvraEvent& e) noexcept override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    const HarmonicFilterBank& getBank() const noexcept { return bank; }

private:
    void setBankBandCount (int n) override { bank.setNumBands (n); }
    void setBankQ (double newQ) override { bank.setQ (newQ); }

    HarmonicFilterBank bank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonicMonophonicFilter)
};

} // namespace ovra
