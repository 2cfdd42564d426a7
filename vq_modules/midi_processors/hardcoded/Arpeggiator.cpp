/*
 * Turns held keys into a timed sequence of notes. Note callbacks keep the lists of held keys; the
 * first key plays a step at once and starts the timer, and each timer call plays the next step
 * from the keys held at that moment. A step rebuilds the note sequence, picks an index, reads
 * transpose, velocity and length from the slider packs, sends the notes and schedules their
 * note-offs by event id. Those ids stay in lists so that a stop can end sounding notes early. In
 * MPE mode, expression stored per input channel is sent after each generated note.
 */
#include "vq_modules/midi_processors/hardcoded/Arpeggiator.h"

#include "scripting/components/ScriptingContent.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_core/synth/ModulatorSynth.h"

#include <algorithm>

namespace ovra
{
namespace
{
// Room reserved in onInit for each note and id list; clearQuick keeps it, so the callbacks can add
// up to this many entries without allocating.
constexpr int reservedEntries = 200;

// Combo box values count from 1, so the first channel decides how a value is read. Starting at 1,
// value 5 is "Channel 4" and the reader subtracts 1; starting at 2, value 5 is "Channel 5" and is
// used as it stands.
juce::String channelItems (const juce::String& first, int firstChannel)
{
    juce::StringArray items;
    items.add (first);

    for (int c = firstChannel; c <= 16; ++c)
        items.add ("Channel " + juce::String (c));

    return items.joinIntoString ("\n");
}
} // namespace

Arpeggiator::Arpeggiator (MainController* mc, const juce::String& id, ModulatorSynth* parent)
    : HardcodedScriptProcessor (mc, id, parent)
{
    // Neutral expression: 8192 is the centre of the 14-bit pitch wheel and 64 the middle of a
    // 7-bit controller.
    pitchBend.fill (8192);
    slide.fill (64);
    random.setSeedRandomly();

    // Must come before the listener is added: registering reports the MPE mode at once, and
    // mpeModeChanged may then run a reset that uses the note lists and the interface.
    initialise();

    if (mc != nullptr)
    {
        if (auto* mpe = mc->getMpeConnections())
        {
            mpe->addListener (this);
            mpeRegistered = true;
        }
    }
}

Arpeggiator::~Arpeggiator()
{
    // The flag limits the removal to an object that did register, and the MPE data is fetched
    // again because it may be gone by now.
    if (mpeRegistered)
        if (auto* mc = getMainController())
            if (auto* mpe = mc->getMpeConnections())
                mpe->removeListener (this);
}

// Index 1 is velocity and 2 is length; any other index gives the semitone pack. Null when the pack
// was not created.
SliderPackData* Arpeggiator::getSliderPackData (int index)
{
    auto* pack = index == 1 ? velocitySliderPack : index == 2 ? lengthSliderPack : semiToneSliderPack;
    return pack != nullptr ? pack->getSliderPackData() : nullptr;
}

const SliderPackData* Arpeggiator::getSliderPackData (int index) const
{
    return const_cast<Arpeggiator*> (this)->getSliderPackData (index);
}

// ---------------------------------------------------------------------------------- interface routines

float Arpeggiator::valueAtCurrentStep (ScriptingApi::Content::ScriptSliderPack* pack) noexcept
{
    if (pack != nullptr)
        pack->getSliderPackData()->setDisplayedIndex (currentStep);

    return getSliderValueAt (pack, currentStep);
}

// Only a length of exactly 100 ties; 99 is an ordinary long note.
bool Arpeggiator::isTiedStep() const noexcept
{
    return valueOf (enableTieButton) > 0.5 && getSliderValueAt (lengthSliderPack, currentStep) == 100.0f;
}

// Looks one stride ahead in the length pack, where length 0 means a rest. It wraps at the pack's
// slider count, which therefore has to match the step count; onControl keeps them equal. Without a
// length pack the answer is true.
bool Arpeggiator::isNextStepEmpty() const noexcept
{
    const int numValues = lengthSliderPack != nullptr ? lengthSliderPack->getSliderPackData()->getNumSliders() : 0;
    const int stride = (int) valueOf (stepSkipSlider);
    return getSliderValueAt (lengthSliderPack, wrapStep (stride + currentStep, numValues)) == 0.0f;
}

void Arpeggiator::addCaption (const juce::String& name, const juce::String& text, ScriptComponent* target)
{
    if (target == nullptr)
        return;

    const auto position = target->getPosition();
    // The label is 20 pixels high and starts 20 pixels above the target, so it ends where the
    // component begins.
    auto* label = addLabel (name, position.getX(), position.getY() - 20);

    if (label == nullptr)
        return;

    setProperty (label, "text", text);
    setProperty (label, "alignment", "left");
    setProperty (label, "saveInPreset", false);
    setProperty (label, "width", position.getWidth());
    setProperty (label, "height", 20);
    setProperty (label, "fontName", "Oxygen");
    setProperty (label, "fontStyle", "Bold");
    setProperty (label, "editable", false);
    setProperty (label, "multiline", false);
}

// ---------------------------------------------------------------------------------- interface

void Arpeggiator::onInit()
{
    for (auto* list : { &userHeldKeys, &sortedHeldKeys, &sustainHoldKeys, &currentNoteSequence, &sortedNoteSequence })
    {
        list->ensureStorageAllocated (reservedEntries);
        list->clearQuick();
    }

    for (auto* list : { &pendingNoteOffs, &lastStepIds, &chordIds })
    {
        list->ensureStorageAllocated (reservedEntries);
        list->clearQuick();
    }

    setContentWidth (800);
    setContentHeight (550);

    bypassButton = addButton ("BypassButton", 0, 10);
    setProperty (bypassButton, "width", 74);
    setProperty (bypassButton, "text", "Bypass");

    resetButton = addButton ("ResetButton", 74, 10);
    setProperty (resetButton, "isMomentary", true);
    setProperty (resetButton, "width", 64);
    setProperty (resetButton, "text", "Reset");
    setProperty (resetButton, "tooltip", "Stops the current sequence if pressed");

    numStepSlider = addKnob ("NumStepSlider", 10, 110);
    setProperty (numStepSlider, "text", "Num Steps");
    setRange (numStepSlider, 1.0, 128.0, 1.0);
    setProperty (numStepSlider, "defaultValue", 4);

    stepResetKnob = addKnob ("StepReset", 10, 170);
    setProperty (stepResetKnob, "text", "Step Reset");
    setRange (stepResetKnob, 0.0, 128.0, 1.0);

    stepSkipSlider = addKnob ("StepSkipSlider", 10, 230);
    setProperty (stepSkipSlider, "text", "Stride");
    setRange (stepSkipSlider, -12.0, 12.0, 1.0);
    setProperty (stepSkipSlider, "middlePosition", 0);

    sortKeysButton = addButton ("SortKeysButton", 10, 300);
    setProperty (sortKeysButton, "text", "Sort Keys");

    speedKnob = addKnob ("SpeedKnob", 10, 340);
    setProperty (speedKnob, "mode", "TempoSync");
    setProperty (speedKnob, "text", "Speed");

    sequenceComboBox = addComboBox ("SequenceComboBox", 10, 410);
    setProperty (sequenceComboBox, "text", "Direction");
    setProperty (sequenceComboBox, "items", "");
    setProperty (sequenceComboBox, "items", "Up\nDown\nUp-Down\nDown-Up\nRandom\nChords");

    octaveSlider = addKnob ("OctaveRange", 10, 445);
    setRange (octaveSlider, -2.0, 4.0, 1.0);
    setHardLimit (octaveSlider, -2.0, 4.0); // looped over once per octave on the audio thread

    shuffleSlider = addKnob ("Shuffle", 150, 445);
    setProperty (shuffleSlider, "mode", "NormalizedPercentage");

    currentStepSlider = addKnob ("CurrentValue", 160, 400);
    setProperty (currentStepSlider, "width", 512);
    setProperty (currentStepSlider, "height", 16);
    setProperty (currentStepSlider, "max", 4);
    setProperty (currentStepSlider, "bgColour", (juce::int64) 0x13FFFFFF);
    setProperty (currentStepSlider, "itemColour", (juce::int64) 0x28FFFFFF);
    setProperty (currentStepSlider, "itemColour2", 0);
    setProperty (currentStepSlider, "saveInPreset", false);
    setProperty (currentStepSlider, "style", "Horizontal");
    setProperty (currentStepSlider, "enabled", false);
    setProperty (currentStepSlider, "stepSize", 1);

    enableTieButton = addButton ("EnableTie", 0, 70);
    setProperty (enableTieButton, "text", "Tie 100%");
    setProperty (enableTieButton, "width", 85);
    setProperty (enableTieButton, "tooltip", "Ties steps with 100% length to the next note");

    bgPanel = addPanel ("packBg", 150, 5);
    setProperty (bgPanel, "width", 532);
    setProperty (bgPanel, "height", 422);

    // Holds a reference to the member pointer, so the loop below assigns the members themselves
    // through one table.
    struct PackSetup
    {
        ScriptingApi::Content::ScriptSliderPack*& component;
        const char* name;
        int y;
        double min, max, value;
    };

    PackSetup packs[] = { { semiToneSliderPack, "SemiToneSliderPack", 30, -24.0, 24.0, 0.0 },
                          { velocitySliderPack, "VelocitySliderPack", 160, 1.0, 127.0, 127.0 },
                          { lengthSliderPack, "LengthSliderPack", 290, 0.0, 100.0, 75.0 } };

    for (auto& p : packs)
    {
        p.component = dynamic_cast<ScriptingApi::Content::ScriptSliderPack*> (addSliderPack (p.name, 160, p.y));

        // A component of another type under that name gives no pack; every read of a missing
        // pack gives 0.
        if (p.component == nullptr)
            continue;

        setProperty (p.component, "width", 512);
        setRange (p.component, p.min, p.max, 1.0);
        setProperty (p.component, "sliderAmount", 4);

        // New sliders (more steps) start at the pack's default.
        p.component->getSliderPackData()->setDefaultValue (p.value);
        p.component->setAllValues (p.value);
    }

    inputMidiChannel = addComboBox ("ChannelSelector", 300, 460);
    setProperty (inputMidiChannel, "items", "");
    setProperty (inputMidiChannel, "items", channelItems ("All Channels", 1));
    setProperty (inputMidiChannel, "tooltip", "The MIDI channel that is fed into the arpeggiator.");

    outputMidiChannel = addComboBox ("OutputChannelSelector", 300, 515);
    setProperty (outputMidiChannel, "items", "");
    setProperty (outputMidiChannel, "items", channelItems ("Use input channel", 1));
    setProperty (outputMidiChannel, "tooltip", "The MIDI channel that is used for the arpeggiated notes");

    mpeStartChannel = addComboBox ("MPEStartChannel", 450, 460);
    setProperty (mpeStartChannel, "items", "");
    setProperty (mpeStartChannel, "items", channelItems ("Inactive", 2));

    mpeEndChannel = addComboBox ("MPEEndChannel", 450, 515);
    setProperty (mpeEndChannel, "text", "MPE End Channel");
    setProperty (mpeEndChannel, "items", "");
    setProperty (mpeEndChannel, "items", channelItems ("Inactive", 2));

    holdButton = addButton ("Hold", 85, 70);
    setProperty (holdButton, "width", 60);
    setProperty (holdButton, "tooltip", "Holds the sequence if the sustain pedal is pressed");

    // A caption above each of seven components.
    const std::pair<const char*, const char*> captions[] = { { "NoteLabel", "Note Numbers" },       { "VeloLabel", "Velocity" },
                                                             { "LengthLabel", "Note Length" },      { "MIDILabel1", "Input Channel" },
                                                             { "MIDILabel2", "Output Channel" },    { "MIDILabel3", "MPE Start Channel" },
                                                             { "MIDILabel4", "MPE End Channel" } };
    // Matched to the captions by position: both arrays need the same order and length.
    ScriptComponent* targets[] = { semiToneSliderPack, velocitySliderPack, lengthSliderPack, inputMidiChannel,
                                   outputMidiChannel, mpeStartChannel, mpeEndChannel };

    for (int i = 0; i < 7; ++i)
        addCaption (captions[i].first, captions[i].second, targets[i]);

    // Filled only once, so a further run of onInit does not append the names a second time.
    if (parameterNames.isEmpty())
    {
        for (auto* n : { "Bypass", "Reset", "NumSteps", "StepReset", "Stride", "SortKeys", "Tempo", "Direction", "OctaveRange",
                         "Shuffle", "CurrentStep", "EnableTieNotes", "InputChannel", "OutputChannel", "MPEStartChannel", "Hold" })
            parameterNames.add (juce::Identifier (n));
    }

    resetButton->setValue (0);
    numStepSlider->setValue (4);
    stepSkipSlider->setValue (1);
    speedKnob->setValue (11);
    sequenceComboBox->setValue (1);
    octaveSlider->setValue (0);
    currentStepSlider->setValue (0);
    enableTieButton->setValue (1);
    inputMidiChannel->setValue (1);
    outputMidiChannel->setValue (1);
    mpeStartChannel->setValue (2);
    mpeEndChannel->setValue (16);

    // The working state starts over.
    blockInput = true;
    inputChannel = 0;
    outputChannel = 0;
    stepSeconds = 1.0;
    direction = Up;
    directionStep = 1;
    randomOrder = false;
    arpIndex = 0;
    currentStep = 0;
    stepResetCounter = 0;
    // Note 255 lies outside the MIDI range, so sendNoteOn would refuse this placeholder if it were
    // ever sent.
    currentNote = { 255, 255 };
    currentVelocity = 0;
    currentNoteLength = 0;
    playing = false;
    swingToggle = false;
    tiePending = false;
    holdEnabled = false;
    lastChordTime = 0.0;
    mpeStart = 2;
    mpeEnd = 16;
    // An eightieth of a second in samples, for example 600 at 48 kHz. It is the floor for most
    // note lengths and the overlap used for ties.
    minNoteLength = (int) (getMainSampleRate() / 80.0);
}

// ---------------------------------------------------------------------------------- callbacks

bool Arpeggiator::acceptsChannel (int c) const noexcept
{
    if (! mpeEnabled.load())
        return inputChannel == 0 || inputChannel == c;

    return c == 1 || (c >= mpeStart && c <= mpeEnd);
}

// Records the key and, when nothing is running, starts the sequence. Notes that arrive while
// bypassed or on another channel are left untouched and pass through.
void Arpeggiator::onNoteOn()
{
    const int channel = message->getChannel();

    if (bypassedByButton() || ! acceptsChannel (channel))
        return;

    const bool mpe = mpeEnabled.load();
    const auto c = (size_t) juce::jlimit (0, 16, channel);

    // A new note starts from neutral expression, so bend or pressure left by the previous note on
    // this channel is not sent with it.
    if (mpe)
    {
        pitchBend[c] = 8192;
        pressure[c] = 0;
        slide[c] = 64;
    }

    // The played key is swallowed where it would sound next to the generated notes. In MPE mode
    // that is always the case, because generated notes stay on the key's own channel.
    if (blockInput || mpe)
        message->ignoreEvent (true);

    minNoteLength = (int) (getMainSampleRate() / 80.0);

    const NoteWithChannel key { (juce::uint8) message->getNoteNumber(), (juce::uint8) channel };

    // A key already in the list is not added again, so one removal at note-off is enough. Both
    // lists hold the same keys: one in playing order, one sorted by note number.
    if (! userHeldKeys.contains (key))
    {
        if (holdEnabled)
            sustainHoldKeys.removeFirstMatchingValue (key);

        userHeldKeys.add (key);
        sortedHeldKeys.add (key);
        std::sort (sortedHeldKeys.begin(), sortedHeldKeys.end(),
                   [] (const NoteWithChannel& a, const NoteWithChannel& b) { return a.noteNumber < b.noteNumber; });
    }

    // The 20 ms count from the key that started the sequence, since lastChordTime is set only
    // there. With keys at 0, 8 and 30 ms, the second sounds immediately and the third joins at the
    // next step.
    if (playing && direction == Chords && getUptime() - lastChordTime < 0.02)
    {
        // A late note of the chord that has just started sounds at once.
        auto late = key;
        late.noteNumber = (juce::uint8) (late.noteNumber + (int) valueAtCurrentStep (semiToneSliderPack));
        const int id = sendNoteOn (late);

        if (id != -1)
        {
            synth->noteOffDelayedByEventId (id, juce::jmax (minNoteLength, currentNoteLength));
            // Kept so that stopSequence can end the late note before its scheduled note-off.
            chordIds.add (id);
        }
    }

    // While the timer runs, a new key only joins the lists; the next step picks it up without
    // disturbing the rhythm.
    if (playing)
        return;

    if (direction == Chords)
        lastChordTime = getUptime();

    // The first step is played from here instead of waiting for the timer, which this call also
    // starts.
    playNextStep();
}

// Removes the key, or with hold enabled leaves it in the sequence and only notes that it was
// released. The sequence stops once no key is left.
void Arpeggiator::onNoteOff()
{
    if (! acceptsChannel (message->getChannel()) || bypassedByButton())
        return;

    if (blockInput || mpeEnabled.load())
        message->ignoreEvent (true);

    const NoteWithChannel key { (juce::uint8) message->getNoteNumber(), (juce::uint8) message->getChannel() };

    if (holdEnabled)
    {
        sustainHoldKeys.addIfNotAlreadyThere (key);
    }
    else
    {
        userHeldKeys.removeFirstMatchingValue (key);
        sortedHeldKeys.removeFirstMatchingValue (key);
    }

    if (userHeldKeys.isEmpty())
        reset (false, true);
}

// Stores the latest expression of each channel for sendNoteOn; outside MPE mode nothing is
// recorded.
void Arpeggiator::onController()
{
    if (bypassedByButton() || ! mpeEnabled.load())
        return;

    const auto* e = message->getReadOnlyEvent();

    if (e == nullptr)
        return;

    const auto c = (size_t) juce::jlimit (0, 16, (int) e->getChannel());

    if (e->isPitchWheel())
        pitchBend[c] = (juce::uint16) e->getPitchWheelValue();
    else if (e->isAftertouch())
        pressure[c] = e->getNoteNumber();
    else if (e->isController() && e->getControllerNumber() == 74)
        slide[c] = e->getControllerValue();
}

void Arpeggiator::onTimer (int)
{
    if (! bypassedByButton() && ! userHeldKeys.isEmpty())
        playNextStep();
}

void Arpeggiator::onAllNotesOff()
{
    if (bypassedByButton())
        return;

    clearHeldKeys();
    // Passes false because this already answers an all-notes-off; requesting another one from here
    // would be redundant.
    reset (false, true);
}

void Arpeggiator::mpeModeChanged (bool isEnabled)
{
    // Registering with the MPE data reports the current mode at once: with no change there is
    // nothing to end, and an all-notes-off then would swallow the keys of the next block.
    if (mpeEnabled.load() == isEnabled)
        return;

    // The new mode and the reset belong to one locked call, so notes started under the old mode
    // are ended together with the switch. A juce::String thrown during the reset is caught inside
    // and does not leave the locked call.
    callWithAudioLock ([&]
                       {
                           mpeEnabled.store (isEnabled);

                           try
                           {
                               reset (true, true);
                           }
                           catch (const juce::String&)
                           {
                           }
                       });
}

// Both lists are emptied together because playNextStep reads them with one shared index.
void Arpeggiator::clearHeldKeys()
{
    userHeldKeys.clearQuick();
    sortedHeldKeys.clearQuick();
}

void Arpeggiator::onControl (ScriptComponent* c, juce::var value)
{
    if (c == numStepSlider)
    {
        // All three packs get the same number of sliders, clamped to 1 to 128, so that looking
        // ahead in the length pack wraps where the sequence does.
        const int n = juce::jlimit (1, 128, (int) value);

        for (auto* p : { semiToneSliderPack, velocitySliderPack, lengthSliderPack })
            setProperty (p, "sliderAmount", n);

        setProperty (currentStepSlider, "max", n);
    }
    else if (c == bypassButton)
    {
        if ((double) value > 0.5)
        {
            clearHeldKeys();
            reset (true, true);
        }
    }
    else if (c == resetButton)
    {
        clearHeldKeys();
        reset (true, true);
    }
    else if (c == sequenceComboBox)
    {
        // The list value is used directly as the direction constant, so the order of the items in
        // onInit has to follow the constants.
        direction = (int) value;

        switch (direction)
        {
            case Up:
            case Chords: directionStep = 1; randomOrder = false; break;
            case Down: directionStep = -1; randomOrder = false; break;
            // The step sign is left alone here: playNextStep turns it round at either end of the
            // sequence.
            case UpDown:
            case DownUp: randomOrder = false; break;
            case Random: randomOrder = true; break;
            default: break;
        }
    }
    else if (c == inputMidiChannel || c == outputMidiChannel)
    {
        // Ends sounding notes before the channel changes and returns to the first step, but leaves
        // the timer running, so held keys carry on with the new channel.
        reset (true, false);

        if (c == inputMidiChannel)
            inputChannel = (int) value - 1;
        else
            outputChannel = (int) value - 1;

        // Input is blocked when generated notes would share its channel. With input 1 and output 2
        // the played keys still pass through on channel 1; with output 0 (use input channel) they
        // are always swallowed.
        blockInput = outputChannel == 0 || outputChannel == inputChannel;
    }
    else if (c == holdButton)
    {
        const bool newState = (double) value > 0.5;

        // Acts on a real change only; a repeated value must not release the held keys again.
        if (newState != holdEnabled)
        {
            if (! newState)
            {
                // Keys that were released while hold was on leave the sequence now; keys not in
                // this list keep playing.
                for (auto& k : sustainHoldKeys)
                {
                    userHeldKeys.removeFirstMatchingValue (k);
                    sortedHeldKeys.removeFirstMatchingValue (k);
                }

                sustainHoldKeys.clearQuick();

                if (userHeldKeys.isEmpty())
                    reset (false, true);
            }

            holdEnabled = newState;
        }
    }
    else if (c == mpeStartChannel || c == mpeEndChannel)
    {
        mpeStart = (int) valueOf (mpeStartChannel);
        mpeEnd = (int) valueOf (mpeEndChannel);

        // Value 1 is "Inactive". If either end has it, the whole range applies: start 5 with end 1
        // gives 2 to 16.
        if (mpeStart == 1 || mpeEnd == 1)
        {
            mpeStart = 2;
            mpeEnd = 16;
        }
    }
}

// ---------------------------------------------------------------------------------- sequence

void Arpeggiator::stopSequence()
{
    // The pending note-offs go first: ending a note at once then moves its note-off to now.
    sendPendingNoteOffs();

    // A tied note can be in this list and among the pending ones. Delay 0 ends it now instead of
    // after the length just given.
    for (int id : lastStepIds)
        synth->noteOffDelayedByEventId (id, 0);

    for (int id : chordIds)
        synth->noteOffDelayedByEventId (id, 0);

    lastStepIds.clearQuick();
    chordIds.clearQuick();
    synth->stopTimer();
    playing = false;
    // The next start then begins with the long half of the shuffle again.
    swingToggle = false;
}

// Returns to the first step; `stop` also ends the notes and the timer, and `allNotesOff` asks the
// main controller to silence everything. With `stop` false the sequence goes on from the start.
void Arpeggiator::reset (bool allNotesOff, bool stop)
{
    if (stop)
        stopSequence();

    currentStep = 0;
    stepResetCounter = 0;

    if (currentStepSlider != nullptr)
        currentStepSlider->setValue (0);

    if (direction == Down || direction == DownUp)
    {
        directionStep = -1;
        // The size is that of the last sequence built. If it was empty this gives -1, which
        // playNextStep folds to the last note of the next sequence.
        arpIndex = currentNoteSequence.size() - 1;
    }
    else
    {
        directionStep = 1;
        arpIndex = 0;
    }

    if (allNotesOff)
        if (auto* mc = getMainController())
            mc->requestAllNotesOff();

    tiePending = false;
}

void Arpeggiator::calculateStepLength()
{
    auto* mc = getMainController();
    double bpm = mc != nullptr ? mc->getBpm() : 120.0;

    // Written as a negation so that NaN is caught along with zero and negative tempos.
    if (! (bpm > 0.0))
        bpm = 120.0;

    // TempoSyncer counts an index beyond the table, or below 0, as "1/4".
    const float factor = TempoSyncer::getTempoFactor ((int) valueOf (speedKnob));
    // At 120 bpm a factor of 1 gives 0.5 s and a factor of 0.5 gives 0.25 s. The lower bound below
    // keeps the timer interval from becoming too short.
    const float seconds = 60.0f / (float) bpm * factor;
    stepSeconds = juce::jmax ((double) seconds, minStepSeconds);
}

// Plays one note with the current velocity and returns its event id, or -1 when there is nothing
// to play. Callers have to test for -1 before they store the id or schedule a note-off.
int Arpeggiator::sendNoteOn (NoteWithChannel key)
{
    // MPE notes stay on the key's channel whatever the output selector says, because their
    // expression belongs to that channel.
    const int channel = mpeEnabled.load() || outputChannel == 0 ? (int) key.channel : outputChannel;

    // A step transposed past the MIDI range (or a channel or velocity beyond theirs) has no note
    // to play: the script API would refuse it with an error text, made on the audio thread.
    if (key.noteNumber > 127 || channel < 1 || channel > 16 || currentVelocity < 0 || currentVelocity > 127)
        return -1;

    const int id = synth->addNoteOn (channel, key.noteNumber, currentVelocity, 0);

    if (mpeEnabled.load())
    {
        // The channel's expression follows the note, at the same time.
        const auto c = (size_t) juce::jlimit (0, 16, (int) key.channel);
        const int timestamp = currentEvent != nullptr ? (currentEvent->getTimestamp() & 0x0FFFFFFF) : 0;

        OvraEvent cc (OvraEvent::Type::Controller, 74, slide[c], key.channel);
        // The 14-bit bend is split into its low and high 7 bits; the centre 8192 becomes 0 and 64.
        OvraEvent pb (OvraEvent::Type::PitchBend, (juce::uint8) (pitchBend[c] & 127), (juce::uint8) ((pitchBend[c] >> 7) & 127), key.channel);
        OvraEvent at (OvraEvent::Type::Aftertouch, pressure[c], 0, key.channel);

        for (auto* e : { &cc, &pb, &at })
        {
            e->setTimestamp (timestamp);
            submitEvent (EventJob::Add, *e);
        }
    }

    return id;
}

// Ends the notes held by a tie. The length is that of the step being played, counted from now, so
// a tied note lasts into its final step by that step's own length.
void Arpeggiator::sendPendingNoteOffs()
{
    for (int id : pendingNoteOffs)
        synth->noteOffDelayedByEventId (id, juce::jmax (minNoteLength, currentNoteLength));

    pendingNoteOffs.clearQuick();
}

void Arpeggiator::playStepNotes()
{
    lastStepIds.clearQuick();

    if (direction != Chords)
    {
        const int id = sendNoteOn (currentNote);

        if (id != -1)
            lastStepIds.add (id);

        return;
    }

    // Every note of the sequence at once; each note is ended through the id it was given.
    const int semitones = (int) valueAtCurrentStep (semiToneSliderPack);

    // The entries are transposed in place; this is possible because playNextStep rebuilds the list
    // before each step.
    for (auto& entry : sortedNoteSequence)
    {
        entry.noteNumber = (juce::uint8) (entry.noteNumber + semitones);
        const int id = sendNoteOn (entry);

        if (id != -1)
            lastStepIds.add (id);
    }
}

// Plays one step and prepares the next. The order matters: the sequence is rebuilt before an index
// is chosen, a step reset comes before the note is read, and step and index advance only after
// everything has used them.
void Arpeggiator::playNextStep()
{
    calculateStepLength();

    const double shuffle = valueOf (shuffleSlider);
    const bool wasSwing = swingToggle;
    swingToggle = ! swingToggle;
    // Shuffle lengthens one step and shortens the next by the same amount. With 0.5 s steps and
    // shuffle 0.5 they last 0.625 s and 0.375 s, so each pair still takes 1 s.
    synth->startTimer ((wasSwing ? 1.0 - shuffle / 2.0 : 1.0 + shuffle / 2.0) * stepSeconds);
    playing = true;

    // The late chord notes already have their note-offs scheduled, so their ids are no longer
    // needed for normal playback.
    chordIds.clearQuick();
    currentNoteSequence.clearQuick();
    sortedNoteSequence.clearQuick();

    const int range = (int) valueOf (octaveSlider);
    const int sign = range < 0 ? -1 : 1;

    // Range 0 still runs once, for the keys themselves. Keys 60 and 64 with range 1 give 60, 64,
    // 72, 76; keys 60 and 72 give 60, 72, 84, as duplicates are dropped. The sorted list is sorted
    // within each octave, not across them.
    for (int o = 0; o <= std::abs (range); ++o)
    {
        const int shift = o * sign * 12;

        for (int j = 0; j < userHeldKeys.size(); ++j)
        {
            auto k = userHeldKeys.getReference (j);
            // A shift past the byte range wraps, and a later semitone offset can bring it back: 10
            // - 24 is stored as 242, and adding 24 gives 10 again.
            k.noteNumber = (juce::uint8) (k.noteNumber + shift);
            currentNoteSequence.addIfNotAlreadyThere (k);

            auto s = j < sortedHeldKeys.size() ? sortedHeldKeys.getReference (j) : NoteWithChannel {};
            s.noteNumber = (juce::uint8) (s.noteNumber + shift);
            sortedNoteSequence.addIfNotAlreadyThere (s);
        }
    }

    const bool sortKeys = valueOf (sortKeysButton) > 0.5;

    if (randomOrder)
    {
        const int n = sortedNoteSequence.size();

        if (n == 0)
        {
            arpIndex = 0;
        }
        else
        {
            const int previous = arpIndex;

            do
            {
                arpIndex = random.nextInt (n);
            } while (arpIndex == previous && n > 2);
        }
    }
    else
    {
        if (sortKeys && arpIndex > 1)
            arpIndex = sortedNoteSequence.indexOf (currentNote) + directionStep;

        const int n = currentNoteSequence.size();
        // Folds an index that ran off either end back into the sequence. With four notes, -1
        // becomes 3 and 4 becomes 0; an empty sequence gives 0.
        arpIndex = n == 0 ? 0 : (n + arpIndex % n) % n;

        // Turning round before the note is played makes each end sound once: three notes run 0, 1,
        // 2, 1, 0, 1.
        if ((int) valueOf (sequenceComboBox) >= UpDown && n >= 2)
        {
            if (directionStep > 0 && arpIndex == n - 1)
                directionStep = -std::abs (directionStep);

            if (directionStep < 0 && arpIndex == 0)
                directionStep = std::abs (directionStep);
        }
    }

    const int stepReset = (int) valueOf (stepResetKnob);

    if (stepReset < 1)
    {
        stepResetCounter = 0;
    }
    else if (stepResetCounter >= stepReset)
    {
        currentStep = 0;
        stepResetCounter = 0;
        currentStepSlider->setValue (0);

        if (direction == Down || direction == DownUp)
        {
            directionStep = -1;
            arpIndex = currentNoteSequence.size() - 1;
        }
        else
        {
            directionStep = 1;
            arpIndex = 0;
        }

        tiePending = false;
    }

    const auto& source = sortKeys ? sortedNoteSequence : currentNoteSequence;
    // The bounds check covers an empty sequence, which yields a default note instead of a read
    // outside the list.
    currentNote = juce::isPositiveAndBelow (arpIndex, source.size()) ? source.getReference (arpIndex) : NoteWithChannel {};

    const double sampleRate = getMainSampleRate();
    currentNote.noteNumber = (juce::uint8) (currentNote.noteNumber + (int) valueAtCurrentStep (semiToneSliderPack));
    currentVelocity = (int) valueAtCurrentStep (velocitySliderPack);
    const float length = valueAtCurrentStep (lengthSliderPack);
    // Length is a percentage of the step without shuffle, in samples: 0.5 s at 48 kHz and 75 %
    // gives 18000.
    currentNoteLength = (int) (stepSeconds * sampleRate * (double) length / 100.0);

    const int n = currentNoteSequence.size();
    const bool tie = isTiedStep();
    const bool nextZero = isNextStepEmpty();

    // With two or more notes each step starts its own. Length 0 is a rest and plays nothing.
    if (n >= 2 && length != 0.0f)
    {
        // A note still held from a tie with a single key is let go shortly after the new one
        // starts, so the two overlap.
        for (int id : pendingNoteOffs)
            synth->noteOffDelayedByEventId (id, minNoteLength);

        pendingNoteOffs.clearQuick();
        tiePending = false;
        playStepNotes();

        // A tied step reaches slightly into the next one: 24000 samples become 24600 at 48 kHz.
        // Before a rest there is no note to connect to, so the length stays.
        if (tie && ! nextZero)
            currentNoteLength += minNoteLength;

        for (int id : lastStepIds)
            synth->noteOffDelayedByEventId (id, juce::jmax (minNoteLength, currentNoteLength));
    }
    else if (n == 1)
    {
        if (! tiePending && length != 0.0f)
        {
            playStepNotes();
            pendingNoteOffs.addArray (lastStepIds);
        }

        tiePending = false;

        if (tie)
            tiePending = true;
        else
            sendPendingNoteOffs();

        // A tie cannot cross a rest: the held note ends with this step, and the next sounding step
        // starts a new one.
        if (nextZero)
        {
            tiePending = false;

            for (int id : pendingNoteOffs)
                synth->noteOffDelayedByEventId (id, currentNoteLength);

            pendingNoteOffs.clearQuick();
        }
    }

    if (! randomOrder)
        arpIndex += directionStep;

    // Shown counting from 1, and set before the step advances so that it names the step just
    // played.
    currentStepSlider->setValue (currentStep + 1);

    const int numSteps = (int) valueOf (numStepSlider);
    currentStep = wrapStep (currentStep + (int) valueOf (stepSkipSlider), numSteps);

    // Counted after the step, and only while Step Reset is on; at 0 the counter is held at zero
    // above.
    if (valueOf (stepResetKnob) > 0)
        ++stepResetCounter;
}
} // namespace ovra
