// The method tables of each module handle type, in registration order.

#include "scripting/api/ScriptingModuleHandles.h"

#include "pools/AudioSampleProcessor.h"
#include "sampler/ModulatorSampler.h"
#include "scripting/api/ScriptedMidiPlayer.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/data/Table.h"
#include "vq_core/effects/EffectProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_modules/effects/SlotFX.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
// The downcast is unchecked. It holds because each constructor below names its own class as T in
// the functions it registers, so the object passed in really is a T. Naming another class here
// would be undefined behaviour, not a null result.
template <class T>
T& handleTypeOf (ApiClass* a)
{
    return static_cast<T&> (*a);
}

// Finds the Processor side of an object known only by another base, such as a
// LookupTableProcessor. The cast is resolved at run time: null stays null, and an object that is
// no Processor also gives null, which leaves the new handle unbound.
template <class T>
Processor* asModule (T* p)
{
    return dynamic_cast<Processor*> (p);
}

// The answer of methods that act but have nothing to return. Scripts get it whether the action
// took place or was refused, so success can't be read from it.
juce::var noHandleResult() { return juce::var::undefined(); }

/** A slot makes, swaps and deletes effects behind the tree locks: never on the audio thread, which
    must not wait for them. The call is reported and changes nothing. */
bool refusedOnAudioThread (const ScriptingSlotFX& h, const SlotFX* slot, const char* callName)
{
    // The slot is needed to find the main controller whose audio thread is meant. Callers
    // therefore rule out a null slot first and report that case with their own message.
    if (! ModuleHandle::calledOnAudioThread (slot))
        return false;

    h.reportScriptError (juce::String (callName) + " can't be called on the audio thread");
    return true;
}
} // namespace

//============================================================================== Modulator

ScriptingModulator::ScriptingModulator (ScriptObjectOwner* host, Modulator* m)
    : BuildingModuleHandle (host, m, "Invalid Modulator"), modulation (dynamic_cast<Modulation*> (m))
{
    using H = ScriptingModulator;

    addShared (Shared::getId);
    addFunction ("getType", [] (ApiClass* a) -> juce::var
                 {
                     auto& h = handleTypeOf<H> (a);
                     return h.checkValidObject() ? h.getModule()->getType().toString() : juce::String();
                 });
    addShared (Shared::setAttribute);
    addShared (Shared::setBypassed);
    addShared (Shared::isBypassed);
    addFunction ("setIntensity", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     // The var is converted before any range check; a value that holds no number,
                     // such as undefined, arrives as 0.
                     handleTypeOf<H> (a).setIntensity ((float) (double) v);
                     return noHandleResult();
                 });
    addFunction ("getIntensity", [] (ApiClass* a) -> juce::var { return handleTypeOf<H> (a).getIntensity(); });
    addShared (Shared::getAttribute);
    addShared (Shared::getAttributeId);
    addFunction ("getCurrentLevel", [] (ApiClass* a) -> juce::var
                 {
                     auto& h = handleTypeOf<H> (a);
                     return h.checkValidObject() ? h.getModulator()->getDisplayValue() : 0.0f;
                 });
    addShared (Shared::exportStateWithClipboard);
    addShared (Shared::restoreState);
    addShared (Shared::getNumAttributes);
    addShared (Shared::restoreScriptControls);
    addShared (Shared::exportScriptControls);
    addChainMethods();
    addFunction ("asTableProcessor", [] (ApiClass* a) -> juce::var
                 {
                     // There are three outcomes. A handle without a module gives an unbound table
                     // handle, so the script still holds an object of the expected class; a module
                     // with tables gives a bound one; a living module without tables gives a void
                     // var, which a script can test for.
                     auto& h = handleTypeOf<H> (a);

                     if (! h.checkValidObject())
                         return juce::var (new ScriptingTableProcessor (h.getScriptProcessor(), nullptr));

                     if (auto* t = dynamic_cast<LookupTableProcessor*> (h.getModule()))
                         return juce::var (new ScriptingTableProcessor (h.getScriptProcessor(), t));

                     return {};
                 });
}

// The cast is repeated on each call because it starts from the weak reference. The result is null
// for an unbound handle and once the module has been deleted, so it must not be kept beyond the
// current call. The typed getters of the other handles work the same way.
Modulator* ScriptingModulator::getModulator() const { return dynamic_cast<Modulator*> (getModule()); }

juce::String ScriptingModulator::getDebugValue() const
{
    // Two decimals are shown, so a display value of 0.456 reads as "0.46".
    auto* m = getModulator();
    return m != nullptr ? juce::String (m->getDisplayValue(), 2) : juce::String ("0.0");
}

void ScriptingModulator::setIntensity (float newIntensity)
{
    // The validity check has to come first. The modulation pointer is plain and was taken at
    // construction, so it does not turn null when the module is deleted and may be used only while
    // the weak reference still holds. It is null from the start if the modulator has no Modulation
    // side.
    if (! checkValidObject() || modulation == nullptr)
        return;

    float intensity = 0.0f;

    // The accepted range depends on the mode, but what is stored lies within -1 to 1 in each of
    // them.
    switch (modulation->getMode())
    {
        case Modulation::Mode::Gain: intensity = juce::jlimit (0.0f, 1.0f, newIntensity); break;
        // Scripts speak in semitones while the module stores a fraction of an octave: 6 is stored
        // as 0.5, and 24 is first clamped to 12 and stored as 1.0. The clamp must precede the
        // division, since its limits are in semitones.
        case Modulation::Mode::Pitch: intensity = juce::jlimit (-12.0f, 12.0f, newIntensity) / 12.0f; break;
        // Modes other than gain and pitch are bipolar, so -3 becomes -1 and -0.5 stays as it is.
        default: intensity = juce::jlimit (-1.0f, 1.0f, newIntensity); break;
    }

    // A NaN passes every clamp; the neutral intensity stands in for it.
    if (std::isnan (intensity))
        intensity = 0.0f;

    modulation->setIntensity (intensity);
    // Sent after the value is stored, so that whoever handles the message reads the new intensity.
    getModule()->sendChangeMessage();
}

float ScriptingModulator::getIntensity() const
{
    if (! checkValidObject() || modulation == nullptr)
        return 0.0f;

    // This reverses the scaling of setIntensity, so a script reads back the unit it wrote: a
    // stored 0.5 is returned as 6 semitones in pitch mode and as 0.5 in the others. Both methods
    // must change together if the factor of 12 ever does.
    const float stored = modulation->getIntensity();
    return modulation->getMode() == Modulation::Mode::Pitch ? stored * 12.0f : stored;
}

int ScriptingModulator::getCachedIndex (const juce::var& key) const
{
    // An unbound modulator handle throws a juce::String here, whereas the MIDI handle answers the
    // same situation with -1. Code that resolves subscripts on both types has to cope with both
    // ways of failing.
    if (getModule() == nullptr)
        throw juce::String ("Modulator does not exist");

    return resolveAttributeKey (key);
}

//============================================================================== Effect

ScriptingEffect::ScriptingEffect (ScriptObjectOwner* host, EffectProcessor* e) : BuildingModuleHandle (host, e, "Invalid Effect")
{
    addShared (Shared::getId);
    addShared (Shared::setAttribute);
    addShared (Shared::setBypassed);
    addShared (Shared::isBypassed);
    addShared (Shared::getAttribute);
    addShared (Shared::getAttributeId);
    addShared (Shared::getCurrentLevelOfChannel);
    addShared (Shared::exportStateWithClipboard);
    // Effects are the only type here to register the suspended form of restoring; modulators, MIDI
    // processors and synths use the plain restoreState.
    addShared (Shared::restoreStateSuspended);
    addShared (Shared::restoreScriptControls);
    addShared (Shared::exportScriptControls);
    addShared (Shared::getNumAttributes);
    addChainMethods();
}

EffectProcessor* ScriptingEffect::getEffect() const { return dynamic_cast<EffectProcessor*> (getModule()); }

// The 18 handed to the base class is the number of constants to be added. It has to agree with the
// length of the name table and with the loop bound below, so a new mode means changing all three.
ScriptingEffect::FilterModeObject::FilterModeObject (ScriptObjectOwner* host) : ConstScriptingObject (host, 18)
{
    // The position of a name is the value scripts receive: "LowPass" is 0, "ResoLow" is 5 and
    // "RingMod" is 17. Inserting a name in the middle would shift the values of those after it, so
    // new names belong at the end.
    static const char* const names[] = { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak", "ResoLow",
                                         "StateVariableLP", "StateVariableHP", "MoogLP", "OnePoleLowPass",
                                         "OnePoleHighPass", "StateVariablePeak", "StateVariableNotch",
                                         "StateVariableBandPass", "Allpass", "LadderFourPoleLP", "LadderFourPoleHP",
                                         "RingMod" };

    for (int i = 0; i < 18; ++i)
        addConstant (names[i], i);
}

//============================================================================== MIDI processor

ScriptingMidiProcessor::ScriptingMidiProcessor (ScriptObjectOwner* host, MidiProcessor* m)
    : ModuleHandle (host, m, Constants::ScriptParametersAndAttributes, "Invalid MidiProcessor")
{
    addShared (Shared::setAttribute);
    addShared (Shared::getAttribute);
    addShared (Shared::setBypassed);
    addShared (Shared::isBypassed);
    // This type exports its state without touching the clipboard, unlike modulators, effects and
    // synths, which register the clipboard form.
    addShared (Shared::exportStateWithoutClipboard);
    addShared (Shared::restoreState);
    addShared (Shared::getId);
    addShared (Shared::restoreScriptControls);
    addShared (Shared::exportScriptControls);
    addShared (Shared::getNumAttributes);
    addShared (Shared::getAttributeId);
    addFunction ("asMidiPlayer", [] (ApiClass* a) -> juce::var
                 {
                     auto& h = handleTypeOf<ScriptingMidiProcessor> (a);

                     // There is no separate validity check: the cast gives null both for a deleted
                     // module and for a MIDI processor of another kind, and both end in the error
                     // below with a void result.
                     if (auto* player = dynamic_cast<MidiPlayer*> (h.getModule()))
                         return juce::var (new ScriptedMidiPlayer (h.getScriptProcessor(), player));

                     h.reportScriptError ("The module is not a MIDI player");
                     return {};
                 });
}

MidiProcessor* ScriptingMidiProcessor::getMidiProcessor() const { return dynamic_cast<MidiProcessor*> (getModule()); }

int ScriptingMidiProcessor::getCachedIndex (const juce::var& key) const
{
    // The key is resolved only while the module exists; -1 tells the caller that there is no
    // attribute to assign to.
    return getModule() != nullptr ? resolveAttributeKey (key) : -1;
}

//============================================================================== child synth

ScriptingSynth::ScriptingSynth (ScriptObjectOwner* host, ModulatorSynth* s) : BuildingModuleHandle (host, s, "Invalid ChildSynth")
{
    using H = ScriptingSynth;

    addShared (Shared::getId);
    addShared (Shared::setAttribute);
    addShared (Shared::getAttribute);
    addShared (Shared::getAttributeId);
    addShared (Shared::setBypassed);
    addShared (Shared::isBypassed);
    addFunction ("getChildSynthByIndex", [] (ApiClass* a, juce::var i) -> juce::var { return handleTypeOf<H> (a).getChildSynthByIndex ((int) i); });
    addShared (Shared::getCurrentLevelOfChannel);
    addShared (Shared::exportStateWithClipboard);
    addShared (Shared::restoreState);
    addShared (Shared::getNumAttributes);
    addChainMethods();
    addFunction ("asSampler", [] (ApiClass* a) -> juce::var
                 {
                     auto& h = handleTypeOf<H> (a);

                     // The outcomes match those of asTableProcessor: an unbound sampler object for
                     // an invalid handle, a bound one for a sampler, and void for a living synth
                     // of another kind.
                     if (! h.checkValidObject())
                         return juce::var (new ScriptingApi::Sampler (h.getScriptProcessor(), nullptr));

                     if (auto* sampler = dynamic_cast<ModulatorSampler*> (h.getModule()))
                         return juce::var (new ScriptingApi::Sampler (h.getScriptProcessor(), sampler));

                     return {};
                 });
    addFunction ("getRoutingMatrix", [] (ApiClass* a) -> juce::var
                 {
                     // No check is needed before this call, because the matrix handle accepts a
                     // null module and one without routing. In both cases it comes out unbound,
                     // with -1 for its channel constants.
                     auto& h = handleTypeOf<H> (a);
                     return juce::var (new ScriptRoutingMatrix (h.getScriptProcessor(), h.getModule()));
                 });
}

ModulatorSynth* ScriptingSynth::getSynth() const { return dynamic_cast<ModulatorSynth*> (getModule()); }

juce::String ScriptingSynth::getDebugValue() const
{
    // A handle without a synth reads "0 voices", the same as an idle synth.
    auto* s = getSynth();
    return juce::String (s != nullptr ? s->getNumActiveVoices() : 0) + " voices";
}

juce::var ScriptingSynth::getChildSynthByIndex (int index) const
{
    auto* sp = dynamic_cast<ProcessorWithScriptingContent*> (getScriptProcessor());

    // Child handles may be made only while the script processor allows objects to be created. A
    // host that is no script processor is treated in the same way. The caller still receives a
    // ChildSynth object, just an unbound one, so a chained call meets a handle rather than
    // undefined.
    if (sp == nullptr || ! sp->areObjectsAllowed())
    {
        reportIllegalCall ("getChildSynth()", "onInit");
        return juce::var (new ScriptingSynth (getScriptProcessor(), nullptr));
    }

    // The child stays null if any step below fails: the module is gone or no container, it has no
    // handler, the index is out of range, or the processor found is no synth. All of these give an
    // unbound handle without an error report here.
    ModulatorSynth* child = nullptr;

    // The bounds test covers negative indexes as well. With 3 children, 0 to 2 pass, while -1 and
    // 3 do not.
    if (auto* container = dynamic_cast<Chain*> (getModule()))
        if (auto* handler = container->getHandler(); handler != nullptr && juce::isPositiveAndBelow (index, handler->getNumProcessors()))
            child = dynamic_cast<ModulatorSynth*> (handler->getProcessor (index));

    return juce::var (new ScriptingSynth (getScriptProcessor(), child));
}

//============================================================================== effect slot

ScriptingSlotFX::ScriptingSlotFX (ScriptObjectOwner* host, SlotFX* s)
    : ModuleHandle (host, s, Constants::ScriptParametersAndAttributes, "Invalid Effect")
{
    using H = ScriptingSlotFX;

    // A slot handle registers none of the shared methods. Attributes and state are reached through
    // the effect handle that setEffect and getCurrentEffect return.
    addFunction ("setEffect", [] (ApiClass* a, juce::var type) -> juce::var { return handleTypeOf<H> (a).setEffect (type.toString()); });
    addFunction ("getCurrentEffect", [] (ApiClass* a) -> juce::var
                 {
                     // An invalid slot is not reported here; the script receives an unbound effect
                     // handle instead.
                     auto& h = handleTypeOf<H> (a);
                     auto* slot = h.getSlotFX();
                     auto* hosted = slot != nullptr ? slot->getCurrentEffect() : nullptr;
                     return juce::var (new ScriptingEffect (h.getScriptProcessor(), hosted));
                 });
    addFunction ("clear", [] (ApiClass* a) -> juce::var
                 {
                     auto& h = handleTypeOf<H> (a);

                     // The null test precedes the thread test because the latter needs a slot to
                     // ask. The else-if chain also ensures that one call reports at most one of
                     // the two errors.
                     auto* slot = h.getSlotFX();

                     if (slot == nullptr)
                         h.reportScriptError ("Invalid Slot");
                     else if (! refusedOnAudioThread (h, slot, "clear"))
                         slot->clearEffect();

                     return noHandleResult();
                 });
    addFunction ("swap", [] (ApiClass* a, juce::var other) -> juce::var
                 {
                     handleTypeOf<H> (a).swap (other);
                     return noHandleResult();
                 });
}

SlotFX* ScriptingSlotFX::getSlotFX() const { return dynamic_cast<SlotFX*> (getModule()); }

juce::var ScriptingSlotFX::setEffect (const juce::String& effectName)
{
    auto* slot = getSlotFX();

    if (slot == nullptr)
    {
        reportScriptError ("Invalid Slot");
        return juce::var (new ScriptingEffect (getScriptProcessor(), nullptr));
    }

    // A refused call leaves the slot alone and returns a handle to the effect it already hosts, so
    // the script may get a valid handle although the requested type was not loaded. Only the error
    // report tells the two apart.
    if (refusedOnAudioThread (*this, slot, "setEffect"))
        return juce::var (new ScriptingEffect (getScriptProcessor(), slot->getCurrentEffect()));

    {
        // The ticket is handed back when the block is left, also when loading throws.
        const ScopedAudioSuspension suspension (slot, getScriptProcessor());
        slot->setEffect (effectName);
    }

    // The slot is asked again after loading, as the earlier effect may have been replaced. This
    // happens outside the block above, so audio is no longer held while the handle is built.
    return juce::var (new ScriptingEffect (getScriptProcessor(), slot->getCurrentEffect()));
}

void ScriptingSlotFX::swap (const juce::var& otherSlot)
{
    auto* slot = getSlotFX();

    if (slot == nullptr)
    {
        reportScriptError ("Source Slot is invalid");
        return;
    }

    // An argument that holds no object yields null here, as does a handle of another type, so both
    // get the same message.
    auto* otherHandle = dynamic_cast<ScriptingSlotFX*> (otherSlot.getObject());

    if (otherHandle == nullptr)
    {
        reportScriptError ("Target Slot does not exist");
        return;
    }

    // The other handle may be of the right class and still have lost its module, which is why its
    // slot is tested separately from the handle.
    auto* target = otherHandle->getSlotFX();

    if (target == nullptr)
    {
        reportScriptError ("Target Slot is invalid");
        return;
    }

    // The thread is tested last, so an unusable argument is reported as such even on the audio
    // thread. From here on both slots are known to exist, which makes the dereference valid.
    if (! refusedOnAudioThread (*this, slot, "swap"))
        slot->swap (*target);
}

//============================================================================== table processor

ScriptingTableProcessor::ScriptingTableProcessor (ScriptObjectOwner* host, LookupTableProcessor* t)
    : ModuleHandle (host, asModule (t), Constants::Attributes, "Invalid Processor")
{
    using H = ScriptingTableProcessor;

    // No validity check: a module that is gone simply has no table.
    struct Tables
    {
        // Looks up the table for all methods below and reports a failure itself, so they only need
        // to skip their work on null. Being a static member of a local struct, it can be called
        // from the lambdas without a capture.
        static Table* find (ApiClass* a, const juce::var& index)
        {
            auto& h = handleTypeOf<H> (a);
            auto* ltp = h.getTableProcessor();
            const int i = (int) index;
            // Only negative indexes are turned away here. Others go to getTable unchanged, and a
            // null answer from it ends in the same error as a missing module.
            auto* table = ltp != nullptr && i >= 0 ? ltp->getTable (i) : nullptr;

            if (table == nullptr)
                h.reportScriptError ("No table");

            return table;
        }
    };

    addFunction ("addTablePoint", [] (ApiClass* a, juce::var index, juce::var x, juce::var y) -> juce::var
                 {
                     if (auto* t = Tables::find (a, index))
                     {
                         t->addTablePoint ((float) (double) x, (float) (double) y);
                         // Sent once the edit is done and only if a table was found, so listeners
                         // are not woken by a call that changed nothing for want of a table.
                         t->sendChangeMessage();
                     }

                     return noHandleResult();
                 });
    addFunction ("reset", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     if (auto* t = Tables::find (a, index))
                     {
                         t->reset();
                         t->sendChangeMessage();
                     }

                     return noHandleResult();
                 });
    addFunction ("setTablePoint", [] (ApiClass* a, juce::var index, juce::var point, juce::var x, juce::var y, juce::var curve) -> juce::var
                 {
                     if (auto* t = Tables::find (a, index))
                     {
                         t->setTablePoint ((int) point, (float) (double) x, (float) (double) y, (float) (double) curve);
                         t->sendChangeMessage();
                     }

                     return noHandleResult();
                 });
    addFunction ("exportAsBase64", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     auto* t = Tables::find (a, index);
                     // An empty string stands for a missing table; the lookup has already reported
                     // the error.
                     return t != nullptr ? t->exportData() : juce::String();
                 });
    addFunction ("restoreFromBase64", [] (ApiClass* a, juce::var index, juce::var state) -> juce::var
                 {
                     if (auto* t = Tables::find (a, index))
                     {
                         if (const auto r = t->restoreData (state.toString()); r.failed())
                             handleTypeOf<H> (a).reportScriptError ("restoreFromBase64: " + r.getErrorMessage());

                         // This is also reached after a failed restore, so listeners look again at
                         // whatever the table then holds.
                         t->sendChangeMessage();
                     }

                     return noHandleResult();
                 });
}

LookupTableProcessor* ScriptingTableProcessor::getTableProcessor() const { return dynamic_cast<LookupTableProcessor*> (getModule()); }

//============================================================================== audio-sample processor

ScriptingAudioSampleProcessor::ScriptingAudioSampleProcessor (ScriptObjectOwner* host, AudioSampleProcessor* a)
    : ModuleHandle (host, asModule (a), Constants::Attributes, "Invalid Processor")
{
    using H = ScriptingAudioSampleProcessor;

    addShared (Shared::setAttribute);
    addShared (Shared::getAttribute);
    addShared (Shared::getAttributeId);
    addShared (Shared::getNumAttributes);
    addShared (Shared::setBypassed);
    addShared (Shared::isBypassed);
    addFunction ("getSampleLength", [] (ApiClass* a) -> juce::var
                 {
                     auto& h = handleTypeOf<H> (a);
                     // The typed pointer needs no test of its own. The constructor obtained the
                     // module from an AudioSampleProcessor, so while the handle is valid the cast
                     // back succeeds.
                     return h.checkValidObject() ? h.getAudioSampleProcessor()->getTotalLength() : 0;
                 });
    addFunction ("setSampleRange", [] (ApiClass* a, juce::var start, juce::var end) -> juce::var
                 {
                     // Fractions are dropped in the conversion: 99.9 becomes sample 99.
                     handleTypeOf<H> (a).setSampleRange ((int) start, (int) end);
                     return noHandleResult();
                 });
    addFunction ("setFile", [] (ApiClass* a, juce::var file) -> juce::var
                 {
                     handleTypeOf<H> (a).setFile (file.toString());
                     return noHandleResult();
                 });
}

AudioSampleProcessor* ScriptingAudioSampleProcessor::getAudioSampleProcessor() const
{
    return dynamic_cast<AudioSampleProcessor*> (getModule());
}

void ScriptingAudioSampleProcessor::setSampleRange (int startSample, int endSample)
{
    // This must precede the lock, which is itself reached through the module.
    if (! checkValidObject())
        return;

    // An end at or below the start gives an empty range, which the processor ignores.
    const juce::ScopedLock sl (getModule()->getMainController()->getLock());
    // With a start of 1000 and an end of 400, the end is raised to 1000 and the range has length
    // 0.
    getAudioSampleProcessor()->setRange (juce::Range<int> (startSample, juce::jmax (startSample, endSample)));
}

void ScriptingAudioSampleProcessor::setFile (const juce::String& reference)
{
    if (! checkValidObject())
        return;

    auto* asp = getAudioSampleProcessor();
    // This is the processor's file lock, not the main controller's lock used for the range. It is
    // held until the function returns, so code taking the same lock can't meet a half-finished
    // change of file.
    const juce::ScopedLock sl (asp->getFileLock());
    asp->setLoadedFile (reference);
}

//============================================================================== routing matrix

ScriptRoutingMatrix::ScriptRoutingMatrix (ScriptObjectOwner* host, Processor* routable)
    : ModuleHandle (host, dynamic_cast<RoutableProcessor*> (routable) != nullptr ? routable : nullptr, Constants::Own, nullptr)
{
    using H = ScriptRoutingMatrix;

    auto* r = getRoutableProcessor();
    // Both counts are read once, when the handle is made, and do not follow a later change of the
    // matrix; -1 marks a handle without routing. They fill the two places that numOwnConstants
    // reserves, so a further constant needs that number raised.
    addConstant ("NumInputs", r != nullptr ? r->getMatrix().getNumSourceChannels() : -1);
    addConstant ("NumOutputs", r != nullptr ? r->getMatrix().getNumDestinationChannels() : -1);
    // The base constructor has already run, so this replaces whatever name it set.
    name = {};

    struct Matrix
    {
        // The one way from a script call to the matrix. The pointer refers to data inside the
        // processor, so it is fetched anew for each call and never stored.
        static RoutableProcessor::MatrixData* of (ApiClass* a)
        {
            auto& h = handleTypeOf<H> (a);

            if (! h.checkValidObject())
                return nullptr;

            auto* r = h.getRoutableProcessor();
            return r != nullptr ? &r->getMatrix() : nullptr;
        }
    };

    addFunction ("addConnection", [] (ApiClass* a, juce::var source, juce::var destination) -> juce::var
                 {
                     auto* m = Matrix::of (a);
                     // False covers both a handle without a matrix and a connection the matrix did
                     // not make; the null test comes first, so the matrix is not touched in the
                     // former case.
                     return m != nullptr && m->addConnection ((int) source, (int) destination);
                 });
    addFunction ("removeConnection", [] (ApiClass* a, juce::var source, juce::var destination) -> juce::var
                 {
                     auto* m = Matrix::of (a);
                     return m != nullptr && m->removeConnection ((int) source, (int) destination);
                 });
    addFunction ("clear", [] (ApiClass* a) -> juce::var
                 {
                     if (auto* m = Matrix::of (a))
                     {
                         // Clearing goes by way of the default routing: after the reset, only the
                         // connections 0 to 0 and 1 to 1 are removed. The result is therefore
                         // empty only as long as the default contains no others.
                         m->resetToDefault();
                         m->removeConnection (0, 0);
                         m->removeConnection (1, 1);
                     }

                     return noHandleResult();
                 });
    addFunction ("getSourceGainValue", [] (ApiClass* a, juce::var channel) -> juce::var
                 {
                     auto* m = Matrix::of (a);
                     const int c = (int) channel;

                     // The channel is compared with the present number of sources, not with the
                     // NumInputs constant. With 2 sources, channels 0 and 1 are read, and -1 or 2
                     // gives a level of 0.
                     if (m == nullptr || ! juce::isPositiveAndBelow (c, m->getNumSourceChannels()))
                         return 0.0f;

                     return m->getPeakValue (true, c);
                 });
}

RoutableProcessor* ScriptRoutingMatrix::getRoutableProcessor() const { return dynamic_cast<RoutableProcessor*> (getModule()); }

} // namespace ScriptingObjects
} // namespace ovra
