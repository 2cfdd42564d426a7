/*
 * Gives scripts two views of an event. Message works on the event a callback is bound to, while
 * ScriptingMessageHolder owns one by value. Message writes through writableEvent and reads through
 * readOnlyEvent, so after bindReadOnlyEvent() or finishCallback() a script can still read the
 * event but no longer change it. A bind has to come before the callback and finishCallback() after
 * it, because bindEvent() keeps pointers into the caller's storage. store() copies the bound event
 * into a holder, and makeArtificial() pairs note-offs with earlier artificial note-ons through a
 * table of ids, one per note number.
 */
#include "scripting/api/ScriptingApiMessage.h"

#include "vq_core/events/EventIdHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{
namespace ScriptingApi
{
namespace
{
// The downcast is unchecked. It holds because the lambdas using it are registered by Message on
// itself, so the object handed back to them has to be a Message.
Message* messageOf (ApiClass* a) { return static_cast<Message*> (a); }
// The conversion of a juce::var truncates fractions, so 64.9 becomes 64, and an undefined argument
// becomes 0.
int messageArgToInt (const juce::var& v) { return (int) v; }
} // namespace

// The base is told 0 because no constants are added here; the holder further down passes 14 and
// adds 14.
Message::Message (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 0)
{
    // Registration order is the method table's order.
    addFunction ("setNoteNumber", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setNoteNumber (messageArgToInt (v)); return {}; });
    addFunction ("setVelocity", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setVelocity (messageArgToInt (v)); return {}; });
    addFunction ("setControllerNumber", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setControllerNumber (messageArgToInt (v)); return {}; });
    addFunction ("setControllerValue", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setControllerValue (messageArgToInt (v)); return {}; });
    addFunction ("getControllerNumber", [] (ApiClass* a) -> juce::var { return messageOf (a)->getControllerNumber(); });
    addFunction ("getControllerValue", [] (ApiClass* a) -> juce::var { return messageOf (a)->getControllerValue(); });
    addFunction ("isProgramChange", [] (ApiClass* a) -> juce::var { return messageOf (a)->isProgramChange(); });
    addFunction ("getProgramChangeNumber", [] (ApiClass* a) -> juce::var { return messageOf (a)->getProgramChangeNumber(); });
    addFunction ("getNoteNumber", [] (ApiClass* a) -> juce::var { return messageOf (a)->getNoteNumber(); });
    addFunction ("getVelocity", [] (ApiClass* a) -> juce::var { return messageOf (a)->getVelocity(); });
    addFunction ("ignoreEvent", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->ignoreEvent ((bool) v); return {}; });
    addFunction ("delayEvent", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->delayEvent (messageArgToInt (v)); return {}; });
    addFunction ("getEventId", [] (ApiClass* a) -> juce::var { return messageOf (a)->getEventId(); });
    addFunction ("getChannel", [] (ApiClass* a) -> juce::var { return messageOf (a)->getChannel(); });
    addFunction ("setChannel", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setChannel (messageArgToInt (v)); return {}; });
    addFunction ("getGain", [] (ApiClass* a) -> juce::var { return messageOf (a)->getGain(); });
    addFunction ("setGain", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setGain (messageArgToInt (v)); return {}; });
    addFunction ("setTransposeAmount", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setTransposeAmount (messageArgToInt (v)); return {}; });
    addFunction ("getTransposeAmount", [] (ApiClass* a) -> juce::var { return messageOf (a)->getTransposeAmount(); });
    addFunction ("setCoarseDetune", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setCoarseDetune (messageArgToInt (v)); return {}; });
    addFunction ("getCoarseDetune", [] (ApiClass* a) -> juce::var { return messageOf (a)->getCoarseDetune(); });
    addFunction ("setFineDetune", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setFineDetune (messageArgToInt (v)); return {}; });
    addFunction ("getFineDetune", [] (ApiClass* a) -> juce::var { return messageOf (a)->getFineDetune(); });
    addFunction ("getTimestamp", [] (ApiClass* a) -> juce::var { return messageOf (a)->getTimestamp(); });
    addFunction ("getStartOffset", [] (ApiClass* a) -> juce::var { return messageOf (a)->getStartOffset(); });
    addFunction ("setStartOffset", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->setStartOffset (messageArgToInt (v)); return {}; });
    addFunction ("store", [] (ApiClass* a, juce::var v) -> juce::var { messageOf (a)->store (v); return {}; });
    addFunction ("makeArtificial", [] (ApiClass* a) -> juce::var { return messageOf (a)->makeArtificial(); });
    addFunction ("isArtificial", [] (ApiClass* a) -> juce::var { return messageOf (a)->isArtificial(); });
}

// Both pointers aim at the caller's event, so a getter called after a setter in the same callback
// sees the new value. The event must stay alive until finishCallback() or the next bind.
void Message::bindEvent (OvraEvent& e) noexcept
{
    writableEvent = &e;
    readOnlyEvent = &e;
}

// The event is copied, so the caller may reuse its storage once this returns. With writableEvent
// null the setters do nothing, ignoreEvent() reports an illegal call and makeArtificial() returns
// 0.
void Message::bindReadOnlyEvent (const OvraEvent& e) noexcept
{
    lastEvent = e;
    writableEvent = nullptr;
    readOnlyEvent = &lastEvent;
}

void Message::finishCallback() noexcept
{
    // After a read-only bind the pointer already refers to lastEvent, so there is nothing to copy.
    // Otherwise the copy must be taken here, before the pointer to the caller's event is dropped.
    if (readOnlyEvent != nullptr && readOnlyEvent != &lastEvent)
        lastEvent = *readOnlyEvent;

    writableEvent = nullptr;
    // If nothing was ever bound the pointer stays null and the getters keep answering from
    // emptyEvent. A second call in a row changes nothing.
    readOnlyEvent = readOnlyEvent != nullptr ? &lastEvent : nullptr;
}

void Message::setNoteNumber (int n)
{
    if (auto* e = writableEvent)
    {
        if (! e->isNoteOnOrOff())
            reportIllegalCall ("setNoteNumber()", "noteOn / noteOff");

        e->setNoteNumber (n);
    }
}

// The cast keeps the low eight bits, so 300 arrives in the event as 44.
void Message::setVelocity (int v)
{
    if (writableEvent != nullptr)
        writableEvent->setVelocity ((juce::uint8) v);
}

// The mask gives 0 to 255 for negative input too: -1 becomes 255.
void Message::setControllerNumber (int n)
{
    if (writableEvent != nullptr)
        writableEvent->setControllerNumber (n & 255);
}

void Message::setControllerValue (int v)
{
    if (writableEvent != nullptr)
        writableEvent->setControllerValue ((juce::uint8) v);
}

// Lets a script tell three kinds of event apart by one number. Pitch wheel and aftertouch carry no
// controller number, so they answer 128 and 129, just above the MIDI range of 0 to 127. Other
// events, such as a note-on, give undefined.
juce::var Message::getControllerNumber() const
{
    const auto& e = readEvent();

    if (e.isController())
        return (int) e.getControllerNumber();
    if (e.isPitchWheel())
        return 128;
    if (e.isAftertouch())
        return 129;

    return juce::var::undefined();
}

// Covers the same three kinds of event as getControllerNumber(), so both are undefined for the
// same events. The pitch wheel has an accessor of its own: in MIDI its value has 14 bits, a
// controller's only 7.
juce::var Message::getControllerValue() const
{
    const auto& e = readEvent();

    if (e.isController() || e.isAftertouch())
        return (int) e.getControllerValue();
    if (e.isPitchWheel())
        return e.getPitchWheelValue();

    return juce::var::undefined();
}

bool Message::isProgramChange() const { return readEvent().isProgramChange(); }
// The program number is kept in the event's note number, so for a change to program 5
// getNoteNumber() returns 5 as well. -1 marks any other event, since 0 is a valid program.
int Message::getProgramChangeNumber() const { return readEvent().isProgramChange() ? (int) readEvent().getNoteNumber() : -1; }
int Message::getNoteNumber() const { return readEvent().getNoteNumber(); }
int Message::getVelocity() const { return readEvent().getVelocity(); }

// Unlike the setters, which drop a call without a writable event silently, this one tells the
// script that the event can no longer be ignored.
void Message::ignoreEvent (bool shouldBeIgnored)
{
    if (writableEvent == nullptr)
    {
        reportIllegalCall ("ignoreEvent()", "midi event");
        // Needed even after the report, because the line below the block dereferences
        // writableEvent.
        return;
    }

    writableEvent->ignoreEvent (shouldBeIgnored);
}

// The argument is an offset to the present timestamp, not a new timestamp, so repeated calls build
// on one another.
void Message::delayEvent (int samples)
{
    if (writableEvent != nullptr)
        writableEvent->addToTimestamp (samples);
}

int Message::getEventId() const { return readEvent().getEventId(); }
int Message::getChannel() const { return readEvent().getChannel(); }

// Uses the same low-byte mask as setControllerNumber(): 256 becomes 0.
void Message::setChannel (int c)
{
    if (writableEvent != nullptr)
        writableEvent->setChannel (c & 255);
}

int Message::getGain() const { return readEvent().getGain(); }

// Gain, transpose and both detune values are passed on as plain ints; no range is applied at this
// level.
void Message::setGain (int g)
{
    if (writableEvent != nullptr)
        writableEvent->setGain (g);
}

void Message::setTransposeAmount (int t)
{
    if (writableEvent != nullptr)
        writableEvent->setTransposeAmount (t);
}

int Message::getTransposeAmount() const { return readEvent().getTransposeAmount(); }

void Message::setCoarseDetune (int c)
{
    if (writableEvent != nullptr)
        writableEvent->setCoarseDetune (c);
}

int Message::getCoarseDetune() const { return readEvent().getCoarseDetune(); }

void Message::setFineDetune (int c)
{
    if (writableEvent != nullptr)
        writableEvent->setFineDetune (c);
}

int Message::getFineDetune() const { return readEvent().getFineDetune(); }
int Message::getTimestamp() const { return readEvent().getTimestamp(); }
int Message::getStartOffset() const { return readEvent().getStartOffset(); }

// The cast keeps 16 bits: 65535 is the largest offset that arrives unchanged, and 70000 becomes
// 4464.
void Message::setStartOffset (int o)
{
    if (writableEvent != nullptr)
        writableEvent->setStartOffset ((juce::uint16) o);
}

// An argument that is not a MessageHolder, or no object at all, ends as a null pointer and is
// ignored. The bound pointer is tested instead of using readEvent(), so an unbound Message leaves
// the holder's content alone rather than overwriting it with an empty event.
void Message::store (const juce::var& holder) const
{
    auto* h = dynamic_cast<ScriptingObjects::ScriptingMessageHolder*> (holder.getObject());

    if (h != nullptr && readOnlyEvent != nullptr)
        h->setMessage (*readOnlyEvent);
}

// Builds the artificial event in a copy and assigns it back at the end, so the early exits leave
// the bound event untouched. The result is the event's id, or 0 when there is no writable event or
// no main controller to ask.
int Message::makeArtificial()
{
    auto* e = writableEvent;

    if (e == nullptr)
        return 0;

    // A repeated call on one event must stop here. Going on would register a note-on twice, or let
    // one note-off use up a second note-on.
    if (e->isArtificial())
        return e->getEventId();

    auto* p = getProcessor();

    if (p == nullptr || p->getMainController() == nullptr)
        return 0;

    auto& h = p->getMainController()->getEventHandler();
    OvraEvent copy (*e);
    // The flag is set before the event handler sees the copy, so a note-on is registered already
    // marked as artificial.
    copy.setArtificial();

    // Events that are neither note-on nor note-off only get the flag and keep their id.
    if (copy.isNoteOn())
    {
        h.registerArtificialNoteOn (copy);
        // The id is read after registration, so the table holds the one the note-on finally
        // carries. The mask keeps the index inside the 128 entries. There is one slot per note
        // number, so a second artificial note-on for the same note replaces the first id.
        artificialNoteOnIds[copy.getNoteNumber() & 127] = copy.getEventId();
    }
    else if (copy.isNoteOff())
    {
        // A reference, so that clearing k clears the table slot. Example: a note-on for note 60
        // leaves id 500 in slot 60. The first note-off for 60 pops that note-on and takes id 500.
        // For the next one the pop comes back empty, the slot becomes 0 and the event is marked as
        // ignored.
        auto& k = artificialNoteOnIds[copy.getNoteNumber() & 127];

        // A note-off passes once per artificial note-on made here; any further one is ignored.
        if (h.popNoteOnFromEventId (k).isEmpty())
        {
            k = 0;
            copy.ignoreEvent (true);
        }

        // Reached in both cases: the note-off carries the id of its note-on, or 0 when it was
        // ignored.
        copy.setEventId (k);
    }

    *e = copy;
    return e->getEventId();
}

bool Message::isArtificial() const { return readOnlyEvent != nullptr && readOnlyEvent->isArtificial(); }
} // namespace ScriptingApi

namespace ScriptingObjects
{
namespace
{
ScriptingMessageHolder* holderOf (ApiClass* a) { return static_cast<ScriptingMessageHolder*> (a); }
// Returns a reference into the holder, so the setters below change the held event itself. The
// event is a member, which is why no null test is needed as in Message.
OvraEvent& heldEventOf (ApiClass* a) { return holderOf (a)->event; }
} // namespace

ScriptingMessageHolder::ScriptingMessageHolder (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 14)
{
    // A name's position is its value: NoteOn is 1 and ProgramChange is 13. setType casts that
    // number straight to OvraEvent::Type, so the list has to keep the order of that enum.
    const char* names[] = { "Empty", "NoteOn", "NoteOff", "Controller", "PitchBend", "Aftertouch", "AllNotesOff",
                            "SongPosition", "MidiStart", "MidiStop", "VolumeFade", "PitchFade", "TimerEvent", "ProgramChange" };

    for (int i = 0; i < 14; ++i)
        addConstant (names[i], i);

    addFunction ("setNoteNumber", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setNoteNumber ((int) v); return {}; });
    addFunction ("setVelocity", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setVelocity ((juce::uint8) (int) v); return {}; });
    addFunction ("setControllerNumber", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setControllerNumber ((int) v & 255); return {}; });
    addFunction ("setControllerValue", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setControllerValue ((juce::uint8) (int) v); return {}; });
    // Reads the field whatever the type of the event; Message's 128 and 129 for pitch wheel and
    // aftertouch do not exist here.
    addFunction ("getControllerNumber", [] (ApiClass* a) -> juce::var { return (int) heldEventOf (a).getControllerNumber(); });
    addFunction ("getControllerValue", [] (ApiClass* a) -> juce::var { return (int) heldEventOf (a).getControllerValue(); });
    addFunction ("getNoteNumber", [] (ApiClass* a) -> juce::var { return (int) heldEventOf (a).getNoteNumber(); });
    addFunction ("getVelocity", [] (ApiClass* a) -> juce::var { return (int) heldEventOf (a).getVelocity(); });
    addFunction ("ignoreEvent", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).ignoreEvent ((bool) v); return {}; });
    addFunction ("getEventId", [] (ApiClass* a) -> juce::var { return (int) heldEventOf (a).getEventId(); });
    addFunction ("getChannel", [] (ApiClass* a) -> juce::var { return (int) heldEventOf (a).getChannel(); });
    addFunction ("setChannel", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setChannel ((int) v & 255); return {}; });
    addFunction ("getGain", [] (ApiClass* a) -> juce::var { return heldEventOf (a).getGain(); });
    addFunction ("setGain", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setGain ((int) v); return {}; });
    addFunction ("setType", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     const int t = (int) v;

                     // Accepts 0 to 13. Anything else is reported and the old type stays, so no
                     // number without a name reaches the enum. The 14 has to change together with
                     // the name list, the loop and the count given to the base class.
                     if (juce::isPositiveAndBelow (t, 14))
                         heldEventOf (a).setType ((OvraEvent::Type) t);
                     else
                         holderOf (a)->reportScriptError ("Unknown Type: " + juce::String (t));

                     return {};
                 });
    addFunction ("setTransposeAmount", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setTransposeAmount ((int) v); return {}; });
    addFunction ("getTransposeAmount", [] (ApiClass* a) -> juce::var { return heldEventOf (a).getTransposeAmount(); });
    addFunction ("setCoarseDetune", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setCoarseDetune ((int) v); return {}; });
    addFunction ("getCoarseDetune", [] (ApiClass* a) -> juce::var { return heldEventOf (a).getCoarseDetune(); });
    addFunction ("setFineDetune", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setFineDetune ((int) v); return {}; });
    addFunction ("getFineDetune", [] (ApiClass* a) -> juce::var { return heldEventOf (a).getFineDetune(); });
    addFunction ("getTimestamp", [] (ApiClass* a) -> juce::var { return heldEventOf (a).getTimestamp(); });
    // Sets an absolute timestamp, where Message offers only the relative delayEvent.
    addFunction ("setTimestamp", [] (ApiClass* a, juce::var v) -> juce::var { heldEventOf (a).setTimestamp ((int) v); return {}; });
    addFunction ("isNoteOn", [] (ApiClass* a) -> juce::var { return heldEventOf (a).isNoteOn(); });
    addFunction ("isNoteOff", [] (ApiClass* a) -> juce::var { return heldEventOf (a).isNoteOff(); });
    addFunction ("isController", [] (ApiClass* a) -> juce::var { return heldEventOf (a).isController(); });
    addFunction ("dump", [] (ApiClass* a) -> juce::var { return holderOf (a)->dump(); });
}

// Reads the note number and velocity fields for any type of event. The text ends with a comma and
// a space, so splitting it at commas gives a blank piece after the six fields.
juce::String ScriptingMessageHolder::dump() const
{
    juce::String s;
    s << "Type: " << OvraEvent::getTypeName (event.getType()) << ", "
      << "Channel: " << (int) event.getChannel() << ", "
      << "Number: " << (int) event.getNoteNumber() << ", "
      << "Value: " << (int) event.getVelocity() << ", "
      << "EventId: " << (int) event.getEventId() << ", "
      << "Timestamp: " << event.getTimestamp() << ", ";
    return s;
}
} // namespace ScriptingObjects
} // namespace ovra
