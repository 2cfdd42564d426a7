#pragma once

#include "scripting/engine/ScriptingObject.h"
#include "vq_core/events/OvraEvent.h"

namespace ovra
{
class MainController;

namespace ScriptingApi
{
/** "Message": the event of the running callback, read and (in synchronous MIDI callbacks)
    changed in place. The owning processor binds the event before each callback and calls
    finishCallback afterwards; from then on the object answers for its own copy of that event, so
    later callbacks never read a buffer the audio thread reuses, and writes change nothing.
    Methods run on the thread of the callback and take no lock. */
class Message : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Message>;

    explicit Message (ScriptObjectOwner* owner);

    juce::Identifier getObjectName() const override { return "Message"; }
    bool objectExists() const override { return true; }

    /** Writable binding for a synchronous callback. */
    void bindEvent (OvraEvent& e) noexcept;

    /** Read-only binding (deferred and modulator callbacks): a copy is kept. */
    void bindReadOnlyEvent (const OvraEvent& e) noexcept;

    /** The callback of the bound event returned: keeps a copy and drops the writable view. */
    void finishCallback() noexcept;

    OvraEvent* getWritableEvent() const noexcept { return writableEvent; }
    const OvraEvent* getReadOnlyEvent() const noexcept { return readOnlyEvent; }

    // The script methods (also called directly by C++ MIDI processors).
    void setNoteNumber (int n);
    void setVelocity (int v);
    void setControllerNumber (int n);
    void setControllerValue (int v);
    juce::var getControllerNumber() const;
    juce::var getControllerValue() const;
    bool isProgramChange() const;
    int getProgramChangeNumber() const;
    int getNoteNumber() const;
    int getVelocity() const;
    void ignoreEvent (bool shouldBeIgnored);
    void delayEvent (int samples);
    int getEventId() const;
    int getChannel() const;
    void setChannel (int c);
    int getGain() const;
    void setGain (int g);
    void setTransposeAmount (int t);
    int getTransposeAmount() const;
    void setCoarseDetune (int c);
    int getCoarseDetune() const;
    void setFineDetune (int c);
    int getFineDetune() const;
    int getTimestamp() const;
    int getStartOffset() const;
    void setStartOffset (int o);
    void store (const juce::var& holder) const;
    int makeArtificial();
    bool isArtificial() const;

private:
    /** The event to read: an empty one while nothing was ever bound. */
    const OvraEvent& readEvent() const noexcept { return readOnlyEvent != nullptr ? *readOnlyEvent : emptyEvent; }

    OvraEvent* writableEvent = nullptr;
    const OvraEvent* readOnlyEvent = nullptr;
    OvraEvent lastEvent;
    const OvraEvent emptyEvent {};
    juce::uint16 artificialNoteOnIds[128] = {};
};
} // namespace ScriptingApi

namespace ScriptingObjects
{
/** "MessageHolder": one event owned by value, which scripts inspect, change, keep and hand back
    (Message.store, Synth.addMessageFromHolder). */
class ScriptingMessageHolder : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptingMessageHolder>;

    explicit ScriptingMessageHolder (ScriptObjectOwner* owner);

    juce::Identifier getObjectName() const override
    {
        // Made once and shared by every holder.
        static const juce::Identifier id ("MessageHolder");
        return id;
    }
    bool objectExists() const override { return true; }

    void setMessage (const OvraEvent& e) noexcept { event = e; }
    const OvraEvent& getMessageCopy() const noexcept { return event; }

    juce::String dump() const;

    OvraEvent event;
};
} // namespace ScriptingObjects
} // namespace ovra
