/*
 * Runs processors written as C++ subclasses on top of the same content and script objects that
 * scripts use. A subclass builds its controls in onInit, which initialise brackets, and then works
 * through callbacks: processEvent binds the event and picks one by event type, while control
 * values pass through runControlCallback, which checks and limits them before onControl sees them.
 * Both onControl and a restore run inside callWithAudioLock, so they don't change state while an
 * audio callback uses it. Hard limits live in one list keyed by component, which initialise
 * empties, so onInit has to register them on each run.
 */
#include "vq_modules/midi_processors/hardcoded/HardcodedScriptProcessor.h"

#include "sampler/ModulatorSampler.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/data/Table.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"

#include <cmath>
#include <optional>

namespace ovra
{

namespace
{
// Looked up on the audio thread: made once, not per call.
const juce::Identifier rangeMinimumId ("min");
const juce::Identifier rangeMaximumId ("max");

// Booleans count as numbers, so a button's true reaches onControl as 1.0. Text, void, arrays and
// objects do not count, and callers must handle them separately.
bool isNumber (const juce::var& v) noexcept { return v.isDouble() || v.isInt() || v.isInt64() || v.isBool(); }
} // namespace

// The content is made first, then the script objects that work on it. Controls are not built here:
// onInit is virtual and would not reach the subclass from this constructor, so initialise has to
// be called once the object is complete.
HardcodedScriptProcessor::HardcodedScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parent)
    : ScriptBaseMidiProcessor (mc, id), parentSynth (parent)
{
    createContent();
    content = getContent();
    message = new ScriptingApi::Message (this);

    auto* s = new ScriptingApi::Synth (this, parent);
    synthHolder = s;
    synth = s;

    console = new ScriptingApi::Console (this);
    consoleHolder = console;
    engine = new ScriptingApi::Engine (this);
    engineHolder = engine;
    // For a parent that is not a sampler the cast gives null, but the object is still created. The
    // sampler pointer can therefore be used without a null test, while objectExists tells whether
    // there is a sampler behind it.
    sampler = new ScriptingApi::Sampler (this, dynamic_cast<ModulatorSampler*> (parent));
    samplerHolder = sampler;

    // The two sampler calls of the built-in processors, looked up once.
    int numArgs = 0;
    // The indices stay valid for later calls, which then need no lookup by name. A negative index
    // means the function was not found, and the wrappers at the end then do nothing.
    sampler->getIndexAndNumArgsForFunction ("enableRoundRobin", enableRoundRobinIndex, numArgs);
    sampler->getIndexAndNumArgsForFunction ("setActiveGroup", setActiveGroupIndex, numArgs);
}

// Each working pointer is cleared before its holder, so none is left pointing at an object its
// holder has already let go.
HardcodedScriptProcessor::~HardcodedScriptProcessor()
{
    // The script objects go before the content, in reverse order of their creation.
    sampler = nullptr;
    samplerHolder = nullptr;
    engine = nullptr;
    engineHolder = nullptr;
    console = nullptr;
    consoleHolder = nullptr;
    synth = nullptr;
    synthHolder = nullptr;
    message = nullptr;
    content = nullptr;
    releaseContent();
}

void HardcodedScriptProcessor::initialise()
{
    // Limits are keyed by component pointer, so those of an earlier run must not survive into a
    // rebuilt interface. clearQuick keeps the list's storage for the limits onInit adds again.
    hardLimits.clearQuick();
    auto* c = getContent();
    c->beginInitialization();

    // Creation is allowed for the whole run; an exception of onInit leaves it so and passes on.
    onInit();
    c->endInitialization();
}

// ---------------------------------------------------------------------------------- events

void HardcodedScriptProcessor::processEvent (OvraEvent& e)
{
    ScopedCurrentEvent sce (*this, &e);
    currentEvent = &e;
    message->bindEvent (e);
    // This comes after bindEvent so that it applies to the new event: the callback starts with the
    // event not ignored and decides for itself whether to drop it.
    message->ignoreEvent (false);

    try
    {
        switch (e.getType())
        {
            case OvraEvent::Type::NoteOn:
                // The counter is updated before the callback, so onNoteOn already finds the new
                // key counted, and onNoteOff below finds the released one taken off.
                synth->handleNoteCounter (e, true);
                onNoteOn();
                break;

            case OvraEvent::Type::NoteOff:
                synth->handleNoteCounter (e, false);
                onNoteOff();
                break;

            case OvraEvent::Type::Controller:
            case OvraEvent::Type::PitchBend:
            case OvraEvent::Type::Aftertouch:
                onController();
                break;

            case OvraEvent::Type::AllNotesOff:
                // The counter is emptied first, so onAllNotesOff does not see keys that are no
                // longer held.
                synth->clearNoteCounter();
                onAllNotesOff();
                break;

            case OvraEvent::Type::TimerEvent:
                // A timer event carries its timer slot in the channel field. Events of another
                // slot belong to a different processor and pass through unchanged.
                if ((int) e.getChannel() == timerSlotIndex)
                {
                    // Only the low 28 bits of the timestamp are handed on as the offset:
                    // 0x10000040 gives 0x40, which is 64. The event is then marked as ignored,
                    // since it has served its purpose here.
                    onTimer (e.getTimestamp() & 0x0FFFFFFF);
                    e.ignoreEvent (true);
                }
                break;

            default:
                break;
        }
    }
    catch (const juce::String&)
    {
        // The event stays as the callback left it.
    }

    // This is also reached after a callback threw a juce::String, because the catch above swallows
    // it. The pointer is cleared afterwards because the event belongs to the caller and is valid
    // only during this call.
    message->finishCallback();
    currentEvent = nullptr;
}

// ---------------------------------------------------------------------------------- controls

void HardcodedScriptProcessor::controlCallback (ScriptComponent* component, const juce::var& value)
{
    if (component != nullptr)
        runControlCallback (component, value);
}

// Runs f at once on the calling thread. On the audio thread, or without a main controller, it
// takes no lock at all; elsewhere the locks are held until f has returned or thrown.
void HardcodedScriptProcessor::callWithAudioLock (const std::function<void()>& f)
{
    auto* mc = getMainController();
    std::optional<LockHelpers::SafeLock> scriptLock, audioLock;

    if (mc != nullptr && ! isOnAudioThread())
    {
        auto& ksh = mc->getKillStateHandler();

        // The script lock guards the component properties onControl may set; it comes first in
        // the lock order, so a thread that holds a later lock goes without it.
        const bool holdsLater = ksh.currentThreadHoldsLock (LockHelpers::SampleLock)
                                || ksh.currentThreadHoldsLock (LockHelpers::IteratorLock)
                                || ksh.currentThreadHoldsLock (LockHelpers::AudioLock);

        if (! holdsLater)
            scriptLock.emplace (mc, LockHelpers::ScriptLock);

        // Taken after the script lock and released before it, since locals are destroyed in
        // reverse order of declaration. Swapping the two declarations would swap the release
        // order.
        audioLock.emplace (mc, LockHelpers::AudioLock);
    }

    f();
}

// The common path of interface changes and restored values to onControl. With a hard limit of 1 to
// 16, a value of 20 arrives as 16, while NaN or a text never arrives. A control without a hard
// limit still receives a text, unchanged.
void HardcodedScriptProcessor::runControlCallback (ScriptComponent* component, const juce::var& value)
{
    // The range rule of the control: a value that is not a finite number is refused (the
    // processor keeps its state), any other is clipped into the control's range.
    if (isNumber (value) && ! std::isfinite ((double) value))
        return;

    // A hard-limited control works only with a number inside its limit: a text is refused too.
    if (! isNumber (value) && hardLimitOf (component).maximum < AttributeRange::unbounded)
        return;

    callWithAudioLock ([&]
                       {
                           // The previous setting is saved rather than assumed to be false, so a
                           // call made while creation is already allowed does not switch it off
                           // for its caller. Catching the exception below makes sure the line that
                           // puts it back is reached.
                           const bool wasAllowed = areObjectsAllowed();
                           setObjectsAllowed (true);

                           try
                           {
                               // Numbers always arrive as double, whatever type was sent, but pass
                               // through float on the way: whole numbers above 16777216 can be
                               // rounded, for example 16777217 to 16777216.
                               onControl (component, isNumber (value) ? juce::var ((double) hardLimitOf (component).clip ((float) valueInRange (component, value)))
                                                                      : juce::var (value));
                           }
                           catch (const juce::String&)
                           {
                           }

                           setObjectsAllowed (wasAllowed);
                       });
}

// ---------------------------------------------------------------------------------- state

juce::ValueTree HardcodedScriptProcessor::exportAsValueTree() const
{
    // The content is prepared first because the base class then writes the tree from it.
    prepareContentForExport();
    return ScriptBaseMidiProcessor::exportAsValueTree();
}

void HardcodedScriptProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    // Calls MidiProcessor directly, skipping the restore of ScriptBaseMidiProcessor: the content
    // values can only be restored once initialise has rebuilt the controls, which happens below.
    MidiProcessor::restoreFromValueTree (v);

    // onInit resets the working state: not while the audio thread is inside a callback.
    callWithAudioLock ([&]
                       {
                           initialise();

                           // Read after onInit and before the stored values go in, so these are
                           // the values a refused entry falls back to. A missing component adds a
                           // void entry, which keeps the indices in step with the components.
                           juce::Array<juce::var> defaults;
                           for (int i = 0; i < content->getNumComponents(); ++i)
                               defaults.add (content->getComponent (i) != nullptr ? content->getComponent (i)->getValue() : juce::var());

                           // The order matters: the stored values are written first, then
                           // corrected, and only then is the subclass told, so
                           // contentValuesRestored finds values that have been through the range
                           // rule.
                           restoreContentValues (v);
                           holdRestoredValues (v.getChildWithName ("Content"), defaults);
                           contentValuesRestored();
                       });

    // Every value is held before the first callback runs: a callback may read the others.
    for (int i = 0; i < content->getNumComponents(); ++i)
        if (auto* c = content->getComponent (i))
            runControlCallback (c, c->getValue());
}

// Corrects values in the components themselves and calls no callback. The entries of defaults must
// match the component indices.
void HardcodedScriptProcessor::holdRestoredValues (const juce::ValueTree& stored, const juce::Array<juce::var>& defaults)
{
    for (int i = 0; i < content->getNumComponents(); ++i)
    {
        auto* c = content->getComponent (i);

        if (c == nullptr)
            continue;

        // A restored value goes through the control's range rule like any other. The stored
        // form is looked at as well: a text that is no number was read as 0 by the restore.
        const auto restored = c->getValue();
        // A control absent from the stored tree gives a void value here. That is not a string, so
        // the control is judged by its current value alone.
        const auto raw = stored.getChildWithProperty ("id", c->getName().toString())["value"];
        // True for anything that is not a string as well. A stored "Omni" fails because of its
        // letters, although the restore turned it into 0, which could lie inside the limit and
        // pass unnoticed; "12" or "1e1" passes.
        const bool textNumber = ! raw.isString() || raw.toString().trim().containsOnly ("0123456789.-+eE");
        const bool limited = hardLimitOf (c).maximum < AttributeRange::unbounded;

        if (limited && (! textNumber || ! isNumber (restored) || ! std::isfinite ((double) restored)))
        {
            // A control that only works inside its limit (a MIDI channel) keeps the value it had.
            if (auto* mc = getMainController())
                mc->writeToConsole ("\"" + getId() + "\": the stored value \"" + (raw.isVoid() ? restored : raw).toString() + "\" of \"" + c->getName().toString()
                                    + "\" is not a finite number and was refused");

            c->setValue (defaults[i]);
            continue;
        }

        // Written back only when the rule changes the value: 20 under a limit of 1 to 16 becomes
        // 16. NaN compares unequal to everything, so in a control without a hard limit it is
        // replaced by the fallback of valueInRange.
        if (isNumber (restored))
            if (const auto held = (double) hardLimitOf (c).clip ((float) valueInRange (c, restored)); held != (double) restored)
                c->setValue (held);
    }
}

// Reports the hard limit only, not the control's min and max properties. Without content the
// lookup gets null, which matches no entry because setHardLimit refuses null, and the result is
// the unlimited range.
AttributeRange HardcodedScriptProcessor::getAttributeRange (int index) const
{
    return hardLimitOf (content != nullptr ? content->getComponent (index) : nullptr);
}

// The first match wins, so a second limit set for the same component in one run has no effect.
// Callers recognise a limited control by a maximum below AttributeRange::unbounded.
AttributeRange HardcodedScriptProcessor::hardLimitOf (const ScriptComponent* c) const noexcept
{
    for (const auto& l : hardLimits)
        if (l.component == c)
            return l.range;

    return AttributeRange::any();
}

void HardcodedScriptProcessor::setHardLimit (ScriptComponent* c, double lo, double hi)
{
    if (c != nullptr)
        hardLimits.add ({ c, { (float) lo, (float) hi } });
}

// ---------------------------------------------------------------------------------- interface

ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::add (const char* typeName, const juce::String& name, int x, int y)
{
    return content->addComponent (juce::Identifier (typeName), juce::Identifier (name), x, y);
}

ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addKnob (const juce::String& n, int x, int y) { return add ("ScriptSlider", n, x, y); }
ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addButton (const juce::String& n, int x, int y) { return add ("ScriptButton", n, x, y); }
ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addComboBox (const juce::String& n, int x, int y) { return add ("ScriptComboBox", n, x, y); }
ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addTable (const juce::String& n, int x, int y) { return add ("ScriptTable", n, x, y); }
ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addSliderPack (const juce::String& n, int x, int y) { return add ("ScriptSliderPack", n, x, y); }
ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addPanel (const juce::String& n, int x, int y) { return add ("ScriptPanel", n, x, y); }
ScriptingApi::Content::ScriptComponent* HardcodedScriptProcessor::addLabel (const juce::String& n, int x, int y) { return add ("ScriptLabel", n, x, y); }

// Calls the content's method by name, the way a script would, with exactly one argument.
void HardcodedScriptProcessor::invokeContent (const char* method, const juce::var& argument)
{
    const juce::var args[] = { argument };
    content->invokeMethod (juce::Identifier (method), ScriptCallArguments (juce::var (content), args));
}

void HardcodedScriptProcessor::setContentHeight (int h) { invokeContent ("setHeight", h); }
void HardcodedScriptProcessor::setContentWidth (int w) { invokeContent ("setWidth", w); }
void HardcodedScriptProcessor::setContentName (const juce::String& n) { invokeContent ("setName", n); }
// An opaque colour does not fit a signed 32-bit integer: 0xFF000000 is 4278190080, above the limit
// of 2147483647. The 64-bit cast keeps it positive.
void HardcodedScriptProcessor::setContentColour (juce::uint32 argb) { invokeContent ("setColour", (juce::int64) argb); }

void HardcodedScriptProcessor::setProperty (ScriptComponent* c, const juce::String& id, const juce::var& value)
{
    if (c != nullptr)
        c->setScriptObjectProperty (juce::Identifier (id), value);
}

// Sliders take the three values in one call; other components get them as separate properties. A
// null component fails the cast and is then ignored by setProperty.
void HardcodedScriptProcessor::setRange (ScriptComponent* c, double min, double max, double step)
{
    if (auto* s = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (c))
    {
        s->setRange (min, max, step);
        return;
    }

    setProperty (c, "min", min);
    setProperty (c, "max", max);
    setProperty (c, "stepSize", step);
}

void HardcodedScriptProcessor::showControl (ScriptComponent* c, bool shouldBeVisible) { setProperty (c, "visible", shouldBeVisible); }

// A null control reads as 0, so callers can ask for controls that were not created. The hard limit
// is not applied here; heldValueOf does that.
double HardcodedScriptProcessor::valueOf (const ScriptComponent* c)
{
    return c != nullptr ? valueInRange (c, c->getValue()) : 0.0;
}

double HardcodedScriptProcessor::heldValueOf (const ScriptComponent* c) const
{
    return (double) hardLimitOf (c).clip ((float) valueOf (c));
}

// Turns any value into a finite number. The control's min serves as the fallback for text and
// non-finite input; min and max do not clip a number. With min 5 and max 10, a text gives 5 but 20
// stays 20, and only a hard limit applied by the caller narrows it.
double HardcodedScriptProcessor::valueInRange (const ScriptComponent* c, const juce::var& value)
{
    const auto lo = c != nullptr ? c->getScriptObjectPropertyById (rangeMinimumId) : juce::var();
    const auto hi = c != nullptr ? c->getScriptObjectPropertyById (rangeMaximumId) : juce::var();
    // A min above max counts as no range, and the fallback is then 0.
    const bool hasRange = isNumber (lo) && isNumber (hi) && (double) lo <= (double) hi;
    const double fallback = hasRange ? (double) lo : 0.0;

    const double x = isNumber (value) ? (double) value : fallback;
    return std::isfinite (x) ? juce::jlimit (-(double) AttributeRange::unbounded, (double) AttributeRange::unbounded, x) : fallback;
}

// The index is clipped to the 128 table positions, so 200 reads entry 127 and -1 reads entry 0. A
// null table gives 0.
float HardcodedScriptProcessor::getTableValue (ScriptingApi::Content::ScriptTable* table, int index)
{
    return table != nullptr ? table->getTableValue (juce::jlimit (0, 127, index)) : 0.0f;
}

float HardcodedScriptProcessor::getSliderValueAt (const ScriptingApi::Content::ScriptSliderPack* pack, int index) noexcept
{
    // The data's read of an index checks it under the data's own lock, so a resize between a
    // count and the read cannot reach past the values.
    return pack != nullptr ? pack->getSliderPackData()->getValue (index) : 0.0f;
}

// ---------------------------------------------------------------------------------- services

double HardcodedScriptProcessor::getUptime() const { return engine->getUptime(); }

double HardcodedScriptProcessor::getMainSampleRate() const { return engine->getSampleRate(); }

void HardcodedScriptProcessor::samplerEnableRoundRobin (bool shouldUseRoundRobin)
{
    juce::var args[] = { shouldUseRoundRobin };

    if (enableRoundRobinIndex >= 0)
        sampler->callFunction (enableRoundRobinIndex, args, 1);
}

void HardcodedScriptProcessor::samplerSetActiveGroup (int group)
{
    juce::var args[] = { group };

    // Without a sampler the call would only form its refusal (on the audio thread).
    if (setActiveGroupIndex >= 0 && sampler->objectExists())
        sampler->callFunction (setActiveGroupIndex, args, 1);
}
} // namespace ovra
