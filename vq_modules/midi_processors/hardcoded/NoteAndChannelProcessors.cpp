/*
 * Implements the callbacks of the small note, controller and channel processors, plus the listener
 * that tells some of them whether MPE is on. Each onInit builds the controls and puts the working
 * members back to their start values, because it runs again on every restore. Most processors then
 * copy control values into plain members in onControl, while others read the controls during the
 * event. The event callbacks use that state to rewrite the current message, ignore it, or send new
 * notes through the parent synth.
 */
#include "vq_modules/midi_processors/hardcoded/NoteAndChannelProcessors.h"

#include "scripting/components/ScriptingContent.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynth.h"

namespace ovra
{
// ------------------------------------------------------------------------------------ MPE switch

MpeModeFollower::~MpeModeFollower()
{
    // Without the removal the MPE data would keep a pointer to a destroyed listener.
    if (registered && mpeMainController != nullptr)
        if (auto* mpe = mpeMainController->getMpeConnections())
            mpe->removeListener (this);
}

void MpeModeFollower::registerAtMpeData()
{
    // The flag prevents a second registration. It is set only after addListener, so a call that
    // found no MPE data can be repeated later.
    if (registered || mpeMainController == nullptr)
        return;

    if (auto* mpe = mpeMainController->getMpeConnections())
    {
        mpe->addListener (this);
        registered = true;
    }
}

// ------------------------------------------------------------------------------------ legato

void LegatoProcessor::onInit()
{
    lastNote = -1;
    lastEventId = -1;
    retriggerNote = -1;
    retriggerChannel = -1;
    lastVelocity = 0;
}

void LegatoProcessor::onNoteOn()
{
    // The returned event id is kept because later note-offs address this exact note by id, not by
    // its number.
    const int id = message->makeArtificial();

    if (lastNote != -1)
    {
        // Pressing 60 and then 64 ends 60 here and remembers it with its channel as the key to go
        // back to. Must run before the last... members are overwritten below.
        synth->noteOffDelayedByEventId (lastEventId, 0);
        retriggerChannel = lastChannel;
        retriggerNote = lastNote;
    }

    lastEventId = id;
    lastNote = message->getNoteNumber();
    lastVelocity = message->getVelocity();
    lastChannel = message->getChannel();
}

void LegatoProcessor::onNoteOff()
{
    const int note = message->getNoteNumber();
    const int channel = message->getChannel();

    // The newest key was released. Its note was made artificial, so the incoming note-off is
    // swallowed and the note is ended by its id instead.
    if (note == lastNote && channel == lastChannel)
    {
        message->ignoreEvent (true);
        synth->noteOffDelayedByEventId (lastEventId, 0);
    }

    // The waiting key itself was let go, so there is nothing to return to: after 60 down, 64 down,
    // 60 up, releasing 64 starts no new note.
    if (note == retriggerNote && channel == retriggerChannel)
    {
        retriggerNote = -1;
        retriggerChannel = -1;
    }

    if (note != lastNote)
        return;

    // The new note gets its own event id, which replaces the one just ended so that the next
    // note-off reaches it.
    if (retriggerNote != -1 && retriggerChannel != -1)
        lastEventId = synth->addNoteOn (retriggerChannel, retriggerNote, lastVelocity, 0);
    else
        lastNote = -1;
}

// ------------------------------------------------------------------------------------ CC swapper

void CCSwapper::onInit()
{
    setContentHeight (50);
    setContentName ("CC Swapper");

    firstCC = addKnob ("FirstCC", 0, 0);
    setRange (firstCC, 0.0, 127.0, 1.0);

    secondCC = addKnob ("SecondCC", 140, 0);
    setRange (secondCC, 0.0, 127.0, 1.0);
}

void CCSwapper::onController()
{
    const auto number = message->getControllerNumber();

    if (number.isVoid() || number.isUndefined())
        return;

    // The incoming number is read once and the branches exclude each other, so a message is
    // exchanged at most once. With 1 and 11 chosen, controller 1 leaves as 11 and 11 as 1; with
    // equal numbers nothing changes.
    const double n = (double) number;
    const double first = valueOf (firstCC);
    const double second = valueOf (secondCC);

    if (n == first)
        message->setControllerNumber ((int) second);
    else if (n == second)
        message->setControllerNumber ((int) first);
}

// ------------------------------------------------------------------------------------ release trigger

void ReleaseTriggerScriptProcessor::onInit()
{
    setContentHeight (100);
    setContentColour (0xFF8C78C8);
    setContentName ("Release Trigger");

    timeAttenuate = addButton ("TimeAttenuate", 0, 0);

    time = addKnob ("Time", 0, 50);
    setRange (time, 0.0, 20.0, 0.1);

    timeTable = dynamic_cast<ScriptingApi::Content::ScriptTable*> (addTable ("TimeTable", 140, 0));
    setProperty (timeTable, "width", 480);
    setProperty (timeTable, "height", 100);

    // The holders survive a restore; their events are cleared.
    if (messageHolders.isEmpty())
    {
        for (int i = 0; i < 128; ++i)
            messageHolders.add (new ScriptingObjects::ScriptingMessageHolder (this));

        // One holder, wrapped once in a var that keeps a reference to it, is refilled for every
        // release, so onNoteOff creates no holder on the audio thread.
        sendHolder = new ScriptingObjects::ScriptingMessageHolder (this);
        sendHolderVar = juce::var (sendHolder.get());
    }

    for (auto* h : messageHolders)
        h->setMessage (OvraEvent());

    sendHolder->setMessage (OvraEvent());
    noteOnTimes.fill (0.0);
    attenuationLevel = 1.0f;
    timeIndex = 0;
}

Table* ReleaseTriggerScriptProcessor::getTimeTable() const { return timeTable != nullptr ? timeTable->getTable() : nullptr; }

void ReleaseTriggerScriptProcessor::onNoteOn()
{
    message->ignoreEvent (true);
    // Slots go by note number alone, and onNoteOff uses the same cap to find the same slot.
    // Another press of that number replaces the stored event and time.
    const int i = juce::jmin (127, message->getNoteNumber());

    if (auto* e = message->getReadOnlyEvent())
        messageHolders.getUnchecked (i)->setMessage (*e);

    noteOnTimes[(size_t) i] = getUptime();
}

void ReleaseTriggerScriptProcessor::onNoteOff()
{
    message->ignoreEvent (true);
    const int note = juce::jmin (127, message->getNoteNumber());

    attenuationLevel = 1.0f;

    // Without attenuation the level stays at the 1.0 set above, so a level left by an earlier
    // release has no effect.
    if ((int) valueOf (timeAttenuate) == 1)
    {
        const double seconds = valueOf (time);

        // A time of 0 would divide by zero: every held time counts as the full time.
        if (seconds <= 0.0)
            timeIndex = 127;
        else
            timeIndex = juce::jlimit (0, 127, (int) ((getUptime() - noteOnTimes[(size_t) note]) / seconds * 127.0));

        // With "Time" at 2 s, a key held for 0.5 s gives 0.5 / 2 * 127 = 31.75, hence index 31;
        // anything held for 2 s or longer reads index 127.
        attenuationLevel = getTableValue (timeTable, timeIndex);
    }

    const auto& stored = messageHolders.getUnchecked (note)->getMessageCopy();
    // In MPE mode the strength comes from the note-off's own velocity, otherwise from the stored
    // note-on.
    const int velocity = mpeEnabled.load() ? message->getVelocity() : (int) stored.getVelocity();
    const int newVelocity = (int) ((float) velocity * attenuationLevel);

    // The product is truncated, so velocity 100 at level 0.5 plays 50, while velocity 1 at 0.5
    // becomes 0 and plays nothing. A MIDI note-on with velocity 0 would mean a note-off.
    if (newVelocity < 1)
        return;

    OvraEvent release (stored);
    release.setVelocity ((juce::uint8) newVelocity);
    // onNoteOn ignored the event before storing it, so the copy has to be made audible again.
    release.ignoreEvent (false);
    // The new note starts at the time of the release, not at that of the stored note-on; the mask
    // keeps the low 28 bits.
    release.setTimestamp (message->getTimestamp() & 0x0FFFFFFF);

    sendHolder->setMessage (release);
    synth->addMessageFromHolder (sendHolderVar);
}

void ReleaseTriggerScriptProcessor::onControl (ScriptComponent* c, juce::var value)
{
    if (c == timeAttenuate)
    {
        const bool on = (bool) value;
        showControl (time, on);
        showControl (timeTable, on);
    }
}

// ------------------------------------------------------------------------------------ CC to note

void CCToNoteProcessor::onInit()
{
    setContentHeight (80);
    // Round robin has to be off before onController can choose groups, since samplerSetActiveGroup
    // refuses while it is on.
    samplerEnableRoundRobin (false);

    bypassButton = addButton ("Bypass", 0, 0);
    ccSelector = addComboBox ("ccSelector", 309, 15);

    juce::StringArray items;

    // The names start at 1 because onControl uses the box's value directly as the controller
    // number.
    for (int i = 1; i <= 126; ++i)
        items.add ("CC " + juce::String (i));

    setProperty (ccSelector, "items", items.joinIntoString ("\n"));

    heldNote = -1;
    selectedController = 0;
    numGroups = 1;
    lastPair = 0;
    currentPair = 0;
    secondOfPair = false;
    random.setSeedRandomly();
}

void CCToNoteProcessor::onNoteOn()
{
    heldNote = message->getNoteNumber();
    message->ignoreEvent (true);
}

void CCToNoteProcessor::onNoteOff()
{
    message->ignoreEvent (true);

    // Only the key pressed last counts: after 60 and 64, releasing 60 leaves 64 held, and
    // releasing 64 leaves none, even with 60 still down.
    if (message->getNoteNumber() == heldNote)
        heldNote = -1;
}

void CCToNoteProcessor::onController()
{
    if (heldNote == -1 || (int) message->getControllerNumber() != selectedController)
        return;

    // The bypass affects only the group choice; the note below is played either way.
    if (valueOf (bypassButton) < 0.5)
    {
        const bool wasSecond = secondOfPair;
        secondOfPair = ! secondOfPair;

        // A new pair is drawn only after the second group of the current one was used.
        if (wasSecond)
        {
            // With fewer than two pairs no other pair can be drawn: pair 0 is kept.
            if (numGroups < 4)
            {
                currentPair = 0;
            }
            else
            {
                // Eight groups give 0 to 3 here. The draw repeats until the pair changes, which
                // can end because at least four groups mean at least two pairs.
                do
                {
                    currentPair = (int) std::floor (random.nextFloat() * (float) numGroups * 0.5f);
                } while (currentPair == lastPair);
            }

            lastPair = currentPair;
        }

        // Groups count from 1, so pair p covers 2p + 1 and 2p + 2. After onInit the first message
        // picks group 2; if pair 1 is drawn next, groups 3 and 4 follow.
        samplerSetActiveGroup (secondOfPair ? 2 * currentPair + 2 : 2 * currentPair + 1);
    }

    const auto* e = message->getReadOnlyEvent();
    const int velocity = e != nullptr && e->isPitchWheel() ? e->getPitchWheelValue() : (int) message->getControllerValue();
    synth->playNote (heldNote, velocity);
}

void CCToNoteProcessor::onControl (ScriptComponent* c, juce::var value)
{
    // Read again on a change of either control, so the pair draw works with the count of that
    // moment; -1 without a parent falls under the fewer-than-two-pairs case.
    numGroups = getParentSynth() != nullptr ? (int) getParentSynth()->getAttribute (7) : -1;

    if (c == bypassButton)
        samplerEnableRoundRobin ((double) value > 0.5);
    else if (c == ccSelector)
        selectedController = (int) value;
}

// ------------------------------------------------------------------------------------ channel filter

void ChannelFilterScriptProcessor::onInit()
{
    setContentHeight (50);

    channelNumber = addKnob ("channelNumber", 0, 0);
    setProperty (channelNumber, "text", "MIDI Channel");
    setRange (channelNumber, 1.0, 16.0, 1.0);

    mpeStart = addKnob ("mpeStart", 150, 0);
    setProperty (mpeStart, "width", 170);
    setProperty (mpeStart, "text", "MPE Start Channel");
    setRange (mpeStart, 2.0, 16.0, 1.0);

    mpeEnd = addKnob ("mpeEnd", 340, 0);
    setProperty (mpeEnd, "width", 170);
    setProperty (mpeEnd, "text", "MPE End Channel");
    setRange (mpeEnd, 2.0, 16.0, 1.0);

    // MIDI channels: every other value leaves notes hanging or sets bits far beyond 16.
    for (auto* c : { channelNumber, mpeStart, mpeEnd })
        setHardLimit (c, 1.0, 16.0);
    mpeEnd->setValue (16);

    channel = 1;
    mpeChannels.clear();
    // Bit c - 1 stands for channel c, so these fifteen bits from bit 1 are channels 2 to 16,
    // matching the start values of the two MPE controls.
    mpeChannels.setRange (1, 15, true);
}

void ChannelFilterScriptProcessor::filter()
{
    const int c = message->getChannel();
    // The MPE switch is read per event, so a mode change applies from the next event without
    // rebuilding either setting.
    const bool passes = mpeEnabled.load() ? (c >= 1 && mpeChannels[c - 1]) : c == channel;

    if (! passes)
        message->ignoreEvent (true);
}

void ChannelFilterScriptProcessor::onControl (ScriptComponent* c, juce::var value)
{
    if (c == channelNumber)
    {
        channel = (int) value;
        return;
    }

    // Both ends held to a MIDI channel: a stored 1e9 would set a billion bits.
    const int start = (int) heldValueOf (mpeStart);
    const int end = (int) heldValueOf (mpeEnd);

    // Either control rebuilds the whole set, so channels of the former range drop out. Start 3 and
    // end 5 set bits 2 to 4; an end below the start adds no range.
    mpeChannels.clear();

    if (end >= start)
        mpeChannels.setRange (start - 1, end - start + 1, true);

    // Channel 1 passes in MPE mode whatever the range is; it is the master channel of the lower
    // MPE zone.
    mpeChannels.setBit (0);
}

// ------------------------------------------------------------------------------------ channel setter

void ChannelSetterScriptProcessor::onInit()
{
    setContentHeight (50);

    channelNumber = addKnob ("channelNumber", 0, 0);
    setProperty (channelNumber, "text", "MIDI Channel");
    setRange (channelNumber, 1.0, 16.0, 1.0);
    setHardLimit (channelNumber, 1.0, 16.0); // any other channel leaves every note hanging

    channel = 1;
}

// There is a single control, so the component needs no check, and its hard limit keeps the value
// within 1 to 16.
void ChannelSetterScriptProcessor::onControl (ScriptComponent*, juce::var value) { channel = (int) value; }

// ------------------------------------------------------------------------------------ muter

void MuteAllScriptProcessor::onInit()
{
    ignoreButton = addButton ("ignoreButton", 10, 0);
    setProperty (ignoreButton, "text", "Ignore all events");

    fixStuckNotesButton = addButton ("fixStuckNotes", 140, 0);
    setProperty (fixStuckNotesButton, "text", "Fix stuck notes");

    ignoreNotes = false;
    fixStuckNotes = false;
    activeNotes.clear();
}

void MuteAllScriptProcessor::onNoteOn()
{
    if (ignoreNotes)
        message->ignoreEvent (true);

    // The mask keeps the bit index within 0 to 127.
    activeNotes.setBit (message->getNoteNumber() & 127);
}

void MuteAllScriptProcessor::onNoteOff()
{
    const int note = message->getNoteNumber() & 127;

    // While muting, a note-off passes only if the fix is on and its note is marked. A second
    // note-off for the same key finds the bit cleared and is ignored.
    if (ignoreNotes && ! (fixStuckNotes && activeNotes[note]))
        message->ignoreEvent (true);

    // Must follow the test above, which still needs the mark.
    activeNotes.clearBit (note);
}

void MuteAllScriptProcessor::onControl (ScriptComponent* c, juce::var value)
{
    if (c == ignoreButton)
        ignoreNotes = (double) value > 0.5;
    else if (c == fixStuckNotesButton)
        fixStuckNotes = (double) value > 0.5;
}
} // namespace ovra
