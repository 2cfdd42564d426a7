#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <array>
#include <atomic>

namespace ovra
{

/** One MPE gesture as a per-voice envelope: each voice follows the messages of the MIDI channel
    its note arrived on (pressure, slide, glide, stroke or lift), maps them through a table and
    glides towards them with a one-pole smoother. Active only while MPE is on and this modulator
    is connected to the plug-in's MPE state; otherwise it bypasses itself.

    Threads: events, voices and blocks on the audio thread, allocation-free. Attributes and state
    on the message or loading thread; the MPE callbacks arrive there too. Whatever those change in
    the voices (resetting them, the active-state list) is done under the audio lock, so it never
    meets a render half-way; the values the audio thread reads on its own are atomics. */
class MPEModulator : public EnvelopeModulator,
                     public LookupTableProcessor,
                     public MpeListener
{
public:
    enum AttributeIndex
    {
        GestureCC = EnvelopeModulator::numParameters,
        SmoothingTime,
        DefaultValue,
        SmoothedIntensity,
        numAttributes
    };

    enum Gesture
    {
        None = 0,
        Press,  ///< channel pressure
        Slide,  ///< controller 74
        Glide,  ///< pitch bend: 6144 .. 10240 spans 0 .. 1
        Stroke, ///< note-on velocity, once per note
        Lift,   ///< release velocity
        numGestures
    };

    static constexpr int slideController = 74;
    static constexpr int maxActiveStates = 256;
    static constexpr int numChannels = 16;

    MPEModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~MPEModulator() override;

    static juce::Identifier getClassType() { return "MPEModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "MPE Modulator"; }
    juce::String getDescription() const override { return "A modulator that uses MPE messages to create a polyphonic modulation signal."; }

    /** "DefaultValue" and "SmoothedIntensity" in the units of the mode (see the cpp). */
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    ModulatorState* createVoiceState (int voiceIndex) const override;

    void computeBlock (int startIndex, int numValues) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    Table* getTable (int) override { return &table; }

    /** The defaults of every attribute and the default table (the MPE state's reset). */
    void resetToDefault();

    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (MPEModulator* m, bool wasAssigned) override;
    void mpeDataReloaded() override {}
    void mpeModulatorAmountChanged() override {}

    int getGesture() const noexcept { return gesture.load(); }
    bool isMpeEnabledHere() const noexcept { return mpeEnabled.load(); }

    /** The last value computed for the voice (the monophonic state while monophonic). */
    float getLastOutput (int voiceIndex) const noexcept;
    int getNumActiveStates() const noexcept { return numActive; }

private:
    struct MPEState : public ModulatorState
    {
        int voiceIndex = -1;
        int channel = -1;
        bool active = false;
        bool endedAtZero = false;
        float y = 0.0f;      ///< the smoother's value
        float target = 0.0f;
        float lastOutput = 0.0f;
        float startValue = 0.0f;
    };

    MPEState* getState (int voiceIndex) const noexcept;
    void setStateValues (MPEState& s, float start, float target) noexcept;
    void addToActive (MPEState* s) noexcept;
    void removeFromActive (MPEState* s) noexcept;
    void resetChannelTable() noexcept;
    float combineChannels (int channel, float x) noexcept;
    void updateSmoothing();
    void setTableValueText();

    /** reset for every voice, under the audio lock while the tree renders this modulator. */
    void resetVoicesUnderAudioLock();

    static float getGestureDefault (Modulation::Mode m) noexcept { return m == Mode::Gain ? (float) Press : (float) Glide; }

    SampleLookupTable table;
    Smoother coefficients; ///< turns the smoothing time into the pole at the control rate

    std::atomic<int> gesture { Press };
    std::atomic<float> smoothingTime { -1.0f };
    std::atomic<float> startValue { 0.0f };
    std::atomic<float> pole { 0.0f };
    std::atomic<bool> mpeEnabled { true };

    int noteOnChannel = -1;
    float noteOnValue = 0.0f;

    float pressValues[numChannels] {};
    float slideValues[numChannels] {};
    float glideValues[numChannels] {};

    MPEState monoState;
    int monoVoiceCount = 0;

    std::array<MPEState*, maxActiveStates> activeStates {};
    int numActive = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MPEModulator)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEModulator)
};

} // namespace ovra
