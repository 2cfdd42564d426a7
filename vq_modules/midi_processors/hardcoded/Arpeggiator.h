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

    The packs are the data of its three slider-pack components: the steps read each component's
    current data (the data it refers to, else its own), which is also what the processor offers
    as its slider packs, so the packs shown, saved and played are one.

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

    // Slider packs: 1 velocity, 2 length, any other index the semitones; the current data of that
    // pack component.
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

    // The routines the steps use to read the interface.

    /** "EnableTie" is on and the length of the current step is exactly 100. */
    bool isTiedStep() const noexcept;

    /** The length of the step one stride after the current one (wrapped into the length pack, 0
        for an empty pack) is exactly 0. A step is tied only when this is false. */
    bool isNextStepEmpty() const noexcept;

    /** A caption label above a target component: at the target's x, 20 pixels above it, as wide
        as the target. Only while the interface is built (onInit); otherwise nothing is added. */
    void addCaption (const juce::String& name, const juce::String& text, ScriptComponent* target);

protected:
    void onInit() override;
    void onNoteOn() override;
    void onNoteOff() override;
    void onController() override;
    void onTimer (int offset) override;
    void onControl (ScriptComponent* c, juce::var value) override;
    void onAllNotesOff() override;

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

    static int wrapStep (int step, int numSteps) noexcept { return numSteps == 0 ? 0 : (step % numSteps + numSteps) % numSteps; }

    /** The pack's value at the current step, which becomes the step its editor shows. */
    float valueAtCurrentStep (ScriptingApi::Content::ScriptSliderPack* pack) noexcept;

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
    ScriptingApi::Content::ScriptSliderPack* semiToneSliderPack = nullptr;
    ScriptingApi::Content::ScriptSliderPack* velocitySliderPack = nullptr;
    ScriptingApi::Content::ScriptSliderPack* lengthSliderPack = nullptr;
    ScriptComponent* inputMidiChannel = nullptr;
    ScriptComponent* outputMidiChannel = nullptr;
    ScriptComponent* mpeStartChannel = nullptr;
    ScriptComponent* mpeEndChannel = nullptr;
    ScriptComponent* holdButton = nullptr;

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
