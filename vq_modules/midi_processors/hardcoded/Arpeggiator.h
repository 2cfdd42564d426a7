#pragma once

#include "vq_core/data/SliderPackData.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptProcessor.h"

#include <array>
#include <atomic>

namespace ovra
{
/** Turns the held keys into a timed sequence of notes: one step per event of its own timer, with a
    semitone offset, a velocity and a length per step from three slider packs, directions, strides,
    ties, shuffle and an octave range. In MPE mode it keeps each channel's expression and repeats it
    after every note it plays.

    The event callbacks run on the audio thread. onControl and mpeModeChanged change the working
    state under the audio lock (see HardcodedScriptProcessor). The lists keep their storage (200
    entries reserved by onInit), so the callbacks allocate nothing in ordinary use. */
class Arpeggiator : public HardcodedScriptProcessor,
                    public SliderPackProcessor,
                    public MpeListener
{
public:
    /** A key: note number and channel; lists compare keys by note number only. */
    struct NoteWithChannel
    {
        juce::uint8 noteNumber = 0;
        juce::uint8 channel = 0;

        bool operator== (const NoteWithChannel& other) const noexcept { return noteNumber == other.noteNumber; }
    };

    enum Direction
    {
        Up = 1,
        Down,
        UpDown,
        DownUp,
        Random,
        Chords
    };

    Arpeggiator (MainController* mc, const juce::String& id, ModulatorSynth* parent);
    ~Arpeggiator() override;

    static juce::Identifier getClassType() { return "Arpeggiator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Arpeggiator"; }
    juce::String getDescription() const override { return "A arpeggiator module"; }

    // Slider packs: 1 velocity, 2 length, any other index the semitones.
    SliderPackData* getSliderPackData (int index) override;
    const SliderPackData* getSliderPackData (int index) const override;
    int getNumSliderPacks() const override { return 3; }

    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

    // Read by tests and the interface.
    bool isPlaying() const noexcept { return playing; }
    double getStepSeconds() const noexcept { return stepSeconds; }
    int getCurrentStep() const noexcept { return currentStep; }
    int getArpIndex() const noexcept { return arpIndex; }
    int getNumHeldKeys() const noexcept { return userHeldKeys.size(); }

protected:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onController() override;
    void onTimer (int offset) override;
    void onControl (ScriptComponent* c, juce::var value) override;
    void onAllNotesOff() override;

    void prepareContentForExport() const override;
    void contentValuesRestored() override;

private:
    bool bypassedByButton() const { return valueOf (bypassButton) > 0.5; }
    bool acceptsChannel (int channel) const noexcept;
    void clearHeldKeys();

    void reset (bool allNotesOff, bool stop);
    void stopSequence();
    void playNextStep();
    void playStepNotes();
    int sendNoteOn (NoteWithChannel key);
    void sendPendingNoteOffs();
    void calculateStepLength();

    int wrapStep (int step, int numSteps) const noexcept { return numSteps == 0 ? 0 : (numSteps + step % numSteps) % numSteps; }

    ScriptComponent* bypassButton = nullptr;
    ScriptComponent* resetButton = nullptr;
    ScriptComponent* numStepSlider = nullptr;
    ScriptComponent* stepResetKnob = nullptr;
    ScriptComponent* stepSkipSlider = nullptr;
    ScriptComponent* sortKeysButton = nullptr;
    ScriptComponent* speedKnob = nullptr;
    ScriptComponent* sequenceComboBox = nullptr;
    ScriptComponent* octaveSlider = nullptr;
    ScriptComponent* shuffleSlider = nullptr;
    ScriptComponent* currentStepSlider = nullptr;
    ScriptComponent* enableTieButton = nullptr;
    ScriptComponent* bgPanel = nullptr;
    ScriptComponent* semiToneSliderPack = nullptr;
    ScriptComponent* velocitySliderPack = nullptr;
    ScriptComponent* lengthSliderPack = nullptr;
    ScriptComponent* inputMidiChannel = nullptr;
    ScriptComponent* outputMidiChannel = nullptr;
    ScriptComponent* mpeStartChannel = nullptr;
    ScriptComponent* mpeEndChannel = nullptr;
    ScriptComponent* holdButton = nullptr;

    SliderPackData semiToneData, velocityData, lengthData;

    juce::Array<NoteWithChannel> userHeldKeys, sortedHeldKeys, sustainHoldKeys, currentNoteSequence, sortedNoteSequence;
    juce::Array<int> pendingNoteOffs;

    /** The ids of the notes the last step played, as they were given (chords included). */
    juce::Array<int> lastStepIds;
    juce::Array<int> chordIds;

    std::array<juce::uint8, 17> pressure {};
    std::array<juce::uint8, 17> slide {};
    std::array<juce::uint16, 17> pitchBend {};

    bool blockInput = true;
    std::atomic<bool> mpeEnabled { false };
    int inputChannel = 0;
    int outputChannel = 0;
    double stepSeconds = 1.0;
    static constexpr double minStepSeconds = 0.04;
    int minNoteLength = 0;
    int direction = Up;
    int directionStep = 1;
    bool randomOrder = false;
    int arpIndex = 0;
    int currentStep = 0;
    int stepResetCounter = 0;
    NoteWithChannel currentNote { 255, 255 };
    int currentVelocity = 0;
    int currentNoteLength = 0;
    bool playing = false;
    bool swingToggle = false;
    bool tiePending = false;
    bool holdEnabled = false;
    double lastChordTime = 0.0;
    int mpeStart = 2, mpeEnd = 16;
    juce::Random random;
    bool mpeRegistered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
} // namespace ovra
