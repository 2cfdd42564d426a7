/*
 * Exposes a MIDI player to scripts as a table of functions that the constructor registers. Each
 * function receives the handle, looks the player up through a weak reference, and either forwards
 * the call or returns a default. Rectangles, events and time signatures cross the border as script
 * arrays and objects. Player notices and position ticks take a second path through Link, which is
 * reference counted so that closures posted to the message thread can hold it without holding the
 * handle. Both paths meet in the panel reference, which the script side sets and the repaint code
 * reads.
 */
#include "scripting/api/ScriptedMidiPlayer.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "scripting/api/ApiHelpers.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/components/ScriptPanel.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/updaters/SuspendableTimer.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_modules/midi_processors/MidiPlayerBaseType.h"

#include <cmath>

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
using ConnectedPanel = ScriptingApi::Content::ScriptPanel;

bool onMessageThread()
{
    // The instance is only looked up, since creating a MessageManager here would make the calling
    // thread its message thread. Without one the answer is false.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

/** Runs f now on the message thread, else posts it there. */
void onMessageThreadDo (std::function<void()> f)
{
    // On the message thread f has finished when this returns; on another thread it may run after
    // the caller has gone on. Closures must therefore own what they use, which is why the callers
    // capture a Link::Ptr by value and not the handle.
    if (onMessageThread())
        f();
    else
        juce::MessageManager::callAsync (std::move (f));
}

// Maps the player's position to the range from 0 up to but not including 1 for positions that are
// not negative: 2.25 gives 0.25, and exactly 1.0 gives 0.0.
double fractionalPosition (const MidiPlayer& p)
{
    // The position is read once, so the value tested is the value used. fmod of an infinity is
    // NaN, and a NaN would differ from itself on every timer tick and repaint the panel each time;
    // 0.0 stands in for both.
    const auto pos = p.getPlaybackPosition();
    return std::isfinite (pos) ? std::fmod (pos, 1.0) : 0.0;
}
} // namespace

/** The message-thread side of the handle: listens to the player, runs the position timer and
    repaints the connected panel. Created with the handle (on the script thread, so without a
    player: registering is the message thread's business); attached, ticking and destroyed on the
    message thread only. The panel reference is the one field the script thread writes; a spin
    lock hands it over. */
class ScriptedMidiPlayer::Link : public juce::ReferenceCountedObject,
                                 public MidiPlayerBaseType,
                                 public SuspendableTimer
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Link>;

    // The base class gets a null player, so nothing is registered from the constructing thread.
    // The real player waits in a weak reference until attach() runs, and reads as null if it was
    // deleted in between.
    explicit Link (MidiPlayer* p) : MidiPlayerBaseType (nullptr), playerToAttach (p) {}

    // Stops the ticks while the members that timerCallback uses still exist.
    ~Link() override { stopTimer(); }

    /** Message thread: starts listening to the player. */
    void attach() { setPlayer (playerToAttach.get()); }

    // Replaces the connected panel without repainting it. The link keeps a weak reference only, so
    // connecting does not keep the panel alive.
    void setPanel (ConnectedPanel* p)
    {
        // The lock covers just the assignment, because repaintPanel may be copying the same
        // reference on the message thread.
        const juce::SpinLock::ScopedLockType sl (panelLock);
        panel = p;
    }

    // Repaints the connected panel if there still is one; a deleted or never connected panel is
    // skipped silently.
    void repaintPanel()
    {
        // The reference is copied under the lock and used after its release. juce::SpinLock is not
        // re-entrant, so a repaint that led back into setPanel with the lock held would hang, and
        // the script thread would spin for as long as the repaint took.
        juce::WeakReference<ConnectedPanel> target;

        {
            const juce::SpinLock::ScopedLockType sl (panelLock);
            target = panel;
        }

        if (auto* p = target.get())
            p->repaint();
    }

    /** Message thread. */
    void setTimerOn (bool on)
    {
        // Set before the timer is started or stopped, because timerCallback also tests this flag
        // and ignores any tick that comes while it is false.
        timerOn = on;

        // The interval is in milliseconds, so the position is sampled at most about 20 times a
        // second.
        if (on)
            startTimer (50);
        else
            stopTimer();
    }

    void sequenceLoaded (OvraMidiSequence::Ptr) override {}
    void sequencesCleared() override { repaintPanel(); }
    void sequenceIndexChanged() override { repaintPanel(); }
    void trackIndexChanged() override { repaintPanel(); }

    // Polls the position and repaints only when it has changed since the last tick, so a stopped
    // player costs a comparison and no drawing.
    void timerCallback() override
    {
        if (! timerOn)
            return;

        auto* p = getPlayer();
        // A missing player or sequence counts as position 0.0. If the sequence goes while the
        // position is 0.4, the next tick repaints once and later ones find 0.0 unchanged.
        const double pos = (p != nullptr && p->getCurrentSequence() != nullptr) ? fractionalPosition (*p) : 0.0;

        // NaN equals nothing, so with the initial value of lastPosition this holds on the first
        // tick, and the panel is drawn once even at position 0.0.
        if (! (pos == lastPosition))
        {
            lastPosition = pos;
            repaintPanel();
        }
    }

private:
    juce::WeakReference<MidiPlayer> playerToAttach; // the player to attach to, once on the message thread
    juce::SpinLock panelLock;
    juce::WeakReference<ConnectedPanel> panel;
    // Read and written on the message thread only, unlike repaintOnPositionChange in the handle,
    // which holds the state the script last asked for.
    bool timerOn = false;
    // Kept when the timer is switched off, so switching it on again repaints only if the position
    // has moved meanwhile.
    double lastPosition = std::nan ("");
};

ScriptedMidiPlayer::ScriptedMidiPlayer (ScriptObjectOwner* host, MidiPlayer* p)
    : ConstScriptingObject (host, 0), player (p), link (new Link (p))
{
    // The closure shares ownership of the link and does not capture this, so a handle released
    // before the closure runs leaves it a valid object to work on.
    Link::Ptr l (link);
    onMessageThreadDo ([l] { l->attach(); });
    addMethods();
}

ScriptedMidiPlayer::~ScriptedMidiPlayer()
{
    // The link goes on the message thread, after any notice that may be running there.
    Link::Ptr l (std::move (link));
    // The lambda is mutable because it clears its own captured pointer, which a const call
    // operator would forbid.
    onMessageThreadDo ([l]() mutable { l = nullptr; });
}

// Returns null when no player was given, when it has been deleted, and when the processor is not a
// MidiPlayer, since dynamic_cast passes null through. One null check in the callers covers all
// three cases.
MidiPlayer* ScriptedMidiPlayer::getPlayer() const
{
    return dynamic_cast<MidiPlayer*> (player.get());
}

// The common precondition of the functions that work on the current sequence; true implies that a
// player was there as well.
bool ScriptedMidiPlayer::hasSequence() const
{
    auto* p = getPlayer();
    return p != nullptr && p->getCurrentSequence() != nullptr;
}

bool ScriptedMidiPlayer::isPositionTimerRunning() const
{
    // The link is null once the destructor has moved it out.
    return link != nullptr && link->isTimerRunning();
}

double ScriptedMidiPlayer::getPlaybackPosition() const
{
    return hasSequence() ? fractionalPosition (*getPlayer()) : 0.0;
}

namespace
{
// The static cast relies on addMethods registering these functions on a ScriptedMidiPlayer; a
// function given to another class must not use it.
ScriptedMidiPlayer* playerOf (ApiClass* a) { return static_cast<ScriptedMidiPlayer*> (a); }

// Collects the reference strings of the pooled MIDI files as script values. The list is empty if
// the controller or its pool collection is missing, so scripts can loop over the result without a
// check.
juce::Array<juce::var> referenceTexts (MainController* mc)
{
    juce::Array<juce::var> list;

    if (mc != nullptr)
        if (auto* collection = mc->getMainFileHandler().getPoolCollection())
            for (auto& r : collection->getMidiFilePool().getListOfAllReferences())
                list.add (r.getReferenceString());

    return list;
}

/** Writes nominator, denominator and loop range, then the length from the bars, under the
    sequence's write lock. */
void applyTimeSignature (OvraMidiSequence& s, double nominator, double denominator, double numBars, double loopStart, double loopEnd)
{
    // The signature is filled completely before it is handed over in a single call, so the
    // sequence is not given a new nominator with an old loop range.
    OvraMidiSequence::TimeSignature sig;
    sig.nominator = nominator;
    sig.denominator = denominator;
    sig.numBars = numBars;
    sig.loopStart = loopStart;
    sig.loopEnd = loopEnd;
    s.setLengthFromTimeSignature (sig);
}
} // namespace

// Fills the function table. The lambdas capture nothing and find their object through the first
// argument. Being written inside a member function, they may use the private link, hasSequence()
// and Link. Functions without a useful result return undefined explicitly.
void ScriptedMidiPlayer::addMethods()
{
    addFunction ("getPlaybackPosition", [] (ApiClass* a) -> juce::var { return playerOf (a)->getPlaybackPosition(); });
    addFunction ("setPlaybackPosition", [] (ApiClass* a, juce::var position) -> juce::var
                 {
                     if (playerOf (a)->hasSequence())
                     {
                         auto* p = playerOf (a)->getPlayer();
                         // Out-of-range input is clamped, so 1.5 becomes 1.0 and -0.2 becomes 0.0.
                         // The attribute is set without notification and one change message is
                         // sent afterwards; setFile, setTrack and setSequence use the same pair of
                         // calls.
                         p->setAttribute (MidiPlayer::CurrentPosition, juce::jlimit (0.0f, 1.0f, (float) (double) position), juce::dontSendNotification);
                         p->sendChangeMessage();
                     }
                     return juce::var::undefined();
                 });
    addFunction ("getNoteRectangleList", [] (ApiClass* a, juce::var area) -> juce::var
                 {
                     if (! playerOf (a)->hasSequence())
                         return juce::var::undefined();

                     const auto bounds = ApiHelpers::getRectangleFromVar (area, nullptr);
                     // Only the size of the area counts. An area at x 10, y 20 that is 300 wide
                     // and 100 high is passed on as 0, 0, 300, 100, so the rectangles are relative
                     // to its top left corner and the script adds any offset itself.
                     const auto list = playerOf (a)->getPlayer()->getCurrentSequence()->getRectangleList ({ 0.0f, 0.0f, bounds.getWidth(), bounds.getHeight() });

                     juce::Array<juce::var> rectangles;
                     for (auto& r : list)
                         rectangles.add (ApiHelpers::getVarRectangle (r));

                     return juce::var (rectangles);
                 });
    addFunction ("connectToPanel", [] (ApiClass* a, juce::var panel) -> juce::var
                 {
                     // The cast gives null both for values that are not objects and for objects of
                     // another type. In that case the panel connected before stays connected.
                     if (auto* p = dynamic_cast<ConnectedPanel*> (panel.getObject()))
                         playerOf (a)->link->setPanel (p);
                     else
                         playerOf (a)->reportScriptError ("Invalid panel");
                     return juce::var::undefined();
                 });
    addFunction ("setRepaintOnPositionChange", [] (ApiClass* a, juce::var onVar) -> juce::var
                 {
                     auto* s = playerOf (a);
                     const bool on = (bool) onVar;

                     // Repeated calls with the same value post nothing, so a script may call this
                     // often without restarting the timer and delaying its next tick.
                     if (on != s->repaintOnPositionChange)
                     {
                         s->repaintOnPositionChange = on;
                         // The message thread gets its own reference to the link and a copy of the
                         // flag; it does not read the handle's fields.
                         Link::Ptr l (s->link);
                         onMessageThreadDo ([l, on] { l->setTimerOn (on); });
                     }
                     return juce::var::undefined();
                 });
    addFunction ("getEventList", [] (ApiClass* a) -> juce::var
                 {
                     auto* s = playerOf (a);

                     if (! s->hasSequence())
                         return juce::var::undefined();

                     auto* p = s->getPlayer();
                     auto* mc = p->getMainController();
                     // The && binds tighter than the ?:, so 120 is used both without a controller
                     // and when its tempo is zero or negative.
                     const double bpm = mc != nullptr && mc->getBpm() > 0.0 ? mc->getBpm() : 120.0;

                     juce::Array<juce::var> list;

                     for (auto& e : p->getCurrentSequence()->getEventList (p->getSampleRate(), bpm))
                     {
                         // The var takes shared ownership of the new holder, so the script's array
                         // keeps it alive and nothing here deletes it.
                         auto* holder = new ScriptingMessageHolder (s->getScriptProcessor());
                         holder->setMessage (e);
                         list.add (juce::var (holder));
                     }

                     return juce::var (list);
                 });
    addFunction ("flushMessageList", [] (ApiClass* a, juce::var messages) -> juce::var
                 {
                     auto* s = playerOf (a);

                     if (! s->hasSequence())
                         return juce::var::undefined();

                     // getArray() returns null for anything but an array, which tells a wrong
                     // argument apart from an empty list.
                     auto* items = messages.getArray();

                     if (items == nullptr)
                     {
                         s->reportScriptError ("Input is not an array");
                         return juce::var::undefined();
                     }

                     juce::Array<OvraEvent> events;

                     for (auto& item : *items)
                     {
                         // Only holders are accepted, such as those getEventList returns. Their
                         // messages are copied into events, so the edit does not refer to the
                         // script's objects.
                         if (auto* h = dynamic_cast<ScriptingMessageHolder*> (item.getObject()))
                             events.add (h->getMessageCopy());
                         else
                             s->reportScriptError ("Illegal item in message list: " + item.toString());
                     }

                     // The whole list goes to the player in one call, not event by event. An empty
                     // array is passed on too, as an empty list.
                     s->getPlayer()->flushEdit (events);
                     return juce::var::undefined();
                 });
    addFunction ("reset", [] (ApiClass* a) -> juce::var
                 {
                     if (playerOf (a)->hasSequence())
                         playerOf (a)->getPlayer()->resetCurrentSequence();
                     return juce::var::undefined();
                 });
    addFunction ("undo", [] (ApiClass* a) -> juce::var
                 {
                     if (playerOf (a)->hasSequence())
                     {
                         // A null undo manager is how the player shows that undo is off. The
                         // script gets an error then, whereas a missing sequence is passed over
                         // silently.
                         if (auto* um = playerOf (a)->getPlayer()->getUndoManager())
                             um->undo();
                         else
                             playerOf (a)->reportScriptError ("Undo is deactivated");
                     }
                     return juce::var::undefined();
                 });
    addFunction ("redo", [] (ApiClass* a) -> juce::var
                 {
                     if (playerOf (a)->hasSequence())
                     {
                         if (auto* um = playerOf (a)->getPlayer()->getUndoManager())
                             um->redo();
                         else
                             playerOf (a)->reportScriptError ("Undo is deactivated");
                     }
                     return juce::var::undefined();
                 });
    addFunction ("play", [] (ApiClass* a, juce::var t) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();
                     // Without a player the && stops before the call and the script gets false;
                     // otherwise it gets the player's own answer. stop and record work the same
                     // way.
                     return p != nullptr && p->play ((int) t);
                 });
    addFunction ("stop", [] (ApiClass* a, juce::var t) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();
                     return p != nullptr && p->stop ((int) t);
                 });
    addFunction ("record", [] (ApiClass* a, juce::var t) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();
                     return p != nullptr && p->record ((int) t);
                 });
    addFunction ("setFile", [] (ApiClass* a, juce::var file, juce::var clearExisting, juce::var selectNew) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();

                     if (p == nullptr)
                         return false;

                     // Clearing comes before the path is looked at, so an empty file name together
                     // with clearExisting is a way to empty the player.
                     if ((bool) clearExisting)
                         p->clearSequences();

                     const auto path = ApiHelpers::getFilePathFromVar (file);

                     if (path.isEmpty())
                     {
                         // With no file to load, selectNew only decides whether listeners hear of
                         // the update. The result is true, as an empty name is a valid request.
                         if ((bool) selectNew)
                             p->sendSequenceUpdateMessage (juce::sendNotificationAsync);

                         return true;
                     }

                     const PoolReference reference (p->getMainController(), path, PoolFileHandler::MidiFiles);
                     p->loadMidiFile (reference);

                     if ((bool) selectNew)
                     {
                         // The count is read after loading, so it includes a sequence that the
                         // load has added: with two before and one added, the attribute is set to
                         // 3.
                         p->setAttribute (MidiPlayer::CurrentSequence, (float) p->getNumSequences(), juce::dontSendNotification);
                         p->sendChangeMessage();
                     }

                     return reference.isValid();
                 });
    addFunction ("saveAsMidiFile", [] (ApiClass* a, juce::var file, juce::var track) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();

                     if (p == nullptr)
                         return false;

                     const auto path = ApiHelpers::getFilePathFromVar (file);

                     // An unusable name is an error here, unlike in setFile, because there is
                     // nothing to write to.
                     if (path.isEmpty())
                     {
                         playerOf (a)->reportScriptError ("Can't parse file name");
                         return false;
                     }

                     return p->saveAsMidiFile (path, (int) track);
                 });
    addFunction ("getMidiFileList", [] (ApiClass* a) -> juce::var
                 {
                     // The pool is reached through the script's own processor, not through the
                     // player, so the list is available to a handle without a player.
                     auto* host = playerOf (a)->getProcessor();
                     return juce::var (referenceTexts (host != nullptr ? host->getMainController() : nullptr));
                 });
    addFunction ("setTrack", [] (ApiClass* a, juce::var track) -> juce::var
                 {
                     if (auto* p = playerOf (a)->getPlayer())
                     {
                         // Going through int drops any fraction, so 2.7 selects 2; the float is
                         // only the type that attributes take.
                         p->setAttribute (MidiPlayer::CurrentTrack, (float) (int) track, juce::dontSendNotification);
                         p->sendChangeMessage();
                     }
                     return juce::var::undefined();
                 });
    addFunction ("setSequence", [] (ApiClass* a, juce::var sequence) -> juce::var
                 {
                     if (auto* p = playerOf (a)->getPlayer())
                     {
                         p->setAttribute (MidiPlayer::CurrentSequence, (float) (int) sequence, juce::dontSendNotification);
                         p->sendChangeMessage();
                     }
                     return juce::var::undefined();
                 });
    addFunction ("isEmpty", [] (ApiClass* a) -> juce::var { return ! playerOf (a)->hasSequence(); });
    addFunction ("create", [] (ApiClass* a, juce::var nominatorVar, juce::var denominatorVar, juce::var barsVar) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();
                     // The conversion to int precedes the zero test, so 0.5 becomes 0 and is
                     // turned down as well.
                     const int nominator = (int) nominatorVar, denominator = (int) denominatorVar;

                     // A zero in the signature gives no finite length: nothing is added.
                     if (p == nullptr || nominator == 0 || denominator == 0)
                         return juce::var::undefined();

                     // Held by a counted pointer until the player has it. Track, id and length are
                     // set before addSequence, so the player receives a finished sequence.
                     OvraMidiSequence::Ptr s = new OvraMidiSequence();
                     s->createEmptyTrack();
                     // The number follows the count before the addition: a player with two
                     // sequences gets "Sequence3".
                     s->setId ("Sequence" + juce::String (p->getNumSequences() + 1));
                     applyTimeSignature (*s, nominator, denominator, (int) barsVar, 0.0, 1.0);
                     p->addSequence (s, true);
                     return juce::var::undefined();
                 });
    addFunction ("getNumTracks", [] (ApiClass* a) -> juce::var
                 {
                     return playerOf (a)->hasSequence() ? playerOf (a)->getPlayer()->getCurrentSequence()->getNumTracks() : 0;
                 });
    addFunction ("getNumSequences", [] (ApiClass* a) -> juce::var
                 {
                     auto* p = playerOf (a)->getPlayer();
                     return p != nullptr ? p->getNumSequences() : 0;
                 });
    addFunction ("getTimeSignature", [] (ApiClass* a) -> juce::var
                 {
                     if (! playerOf (a)->hasSequence())
                         return juce::var::undefined();

                     const auto sig = playerOf (a)->getPlayer()->getCurrentSequence()->getTimeSignature();
                     // Owned by the returned var. The property names are the ones setTimeSignature
                     // reads, so a script can change one entry of this object and pass it back.
                     auto* o = new juce::DynamicObject();
                     o->setProperty ("Nominator", sig.nominator);
                     o->setProperty ("Denominator", sig.denominator);
                     o->setProperty ("NumBars", sig.numBars);
                     o->setProperty ("LoopStart", sig.loopStart);
                     o->setProperty ("LoopEnd", sig.loopEnd);
                     return juce::var (o);
                 });
    addFunction ("setTimeSignature", [] (ApiClass* a, juce::var object) -> juce::var
                 {
                     if (! playerOf (a)->hasSequence())
                         return false;

                     // Yields the fallback if the argument is not an object or lacks the property.
                     // The fallback of 0.0 makes the three signature values compulsory through the
                     // test below, while the loop range may be left out and is then 0 to 1.
                     auto read = [&object] (const char* name, double fallback)
                     {
                         if (auto* o = object.getDynamicObject(); o != nullptr && o->hasProperty (name))
                             return (double) o->getProperty (name);
                         return fallback;
                     };

                     const double nominator = read ("Nominator", 0.0), denominator = read ("Denominator", 0.0), numBars = read ("NumBars", 0.0);
                     const double loopStart = read ("LoopStart", 0.0);
                     // Keeps the loop end from lying before its start: LoopStart 0.5 with LoopEnd
                     // 0.25 gives 0.5 for both.
                     const double loopEnd = juce::jmax (loopStart, read ("LoopEnd", 1.0));

                     // Nothing is written unless all three values are positive, so a refused
                     // object leaves the sequence as it was. A NaN fails these comparisons too.
                     if (numBars > 0.0 && nominator > 0.0 && denominator > 0.0)
                     {
                         applyTimeSignature (*playerOf (a)->getPlayer()->getCurrentSequence(), nominator, denominator, numBars, loopStart, loopEnd);
                         return true;
                     }

                     return false;
                 });
}

} // namespace ScriptingObjects
} // namespace ovra
