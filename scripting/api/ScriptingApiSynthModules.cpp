// The module lookups of "Synth" and its builder methods.

#include "scripting/api/ScriptedMidiPlayer.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/api/ScriptingModuleHandles.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "pools/AudioSampleProcessor.h"
#include "sampler/ModulatorSampler.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/effects/EffectProcessor.h"
#include "vq_core/main/MainController.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/notification/text/RegexFunctions.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_modules/effects/SlotFX.h"
#include "vq_modules/midi_processors/MidiPlayer.h"


namespace ovra
{
namespace ScriptingApi
{
namespace
{
using namespace ScriptingObjects;

/** Calls f for every processor of class T below root (root first, depth first, in child order)
    until f answers true. Off the audio thread the processors are collected under the iterator lock
    and visited after it (deleted ones skipped). The audio thread holds the audio lock while it
    runs a callback, and the tree changes only under that lock, so it walks the tree directly and
    never waits for the iterator lock. */
template <class T, class F>
void forEachProcessor (Processor* root, F&& f)
{
    // A null root means no visits at all. Callers rely on this: findWithId then answers null, and
    // a collecting lookup such as getAllModulators answers an empty array.
    if (root == nullptr)
        return;

    // The path is chosen by who holds the audio lock, not by which thread it is, so any other
    // thread that already owns that lock takes the direct walk too.
    if (LockHelpers::isLockedBySameThread (root->getMainController(), LockHelpers::AudioLock))
    {
        // The walk calls itself, which a lambda held in an auto variable cannot do by name, hence
        // std::function. Its result means "stop": true is handed up through each level of the
        // recursion, so no sibling or ancestor's sibling is visited after f has accepted a
        // processor.
        std::function<bool (Processor*)> walk = [&] (Processor* p)
        {
            // An empty child slot counts as "go on", so the siblings after it are still reached.
            if (p == nullptr)
                return false;

            // A processor that is not a T is not offered to f, but its children are still searched
            // below. Testing the processor before its children gives the parent-first order that
            // "first match" depends on.
            if (auto* typed = dynamic_cast<T*> (p))
                if (f (typed))
                    return true;

            for (int i = 0; i < p->getNumChildProcessors(); ++i)
                if (walk (p->getChildProcessor (i)))
                    return true;

            return false;
        };

        walk (root);
        // Without this return the iterator below would run as well, visiting the processors a
        // second time and taking the lock this path has to avoid.
        return;
    }

    Processor::Iterator<T> it (root);

    while (auto* p = it.getNextProcessor())
        if (f (p))
            return;
}

// Answers the first processor of any class with exactly this id, or null. When ids are duplicated,
// the one nearer the front of the walk wins. Nothing is reported here, so callers word their own
// error.
Processor* findWithId (Processor* root, const juce::String& id)
{
    Processor* found = nullptr;
    // Each visit overwrites found, and a match ends the walk at once, so the match cannot be
    // overwritten. With ids A, B, C and a search for B, found goes null, then B, and C is not
    // visited.
    forEachProcessor<Processor> (root, [&] (Processor* p) { found = p->getId() == id ? p : nullptr; return found != nullptr; });
    return found;
}

/** The lookups, each a plain function of the Synth object. */
struct SynthLookup
{
    // The cast is unchecked, so this may only be built from the object that a function registered
    // in addModuleMethods receives, which is a Synth.
    explicit SynthLookup (ApiClass* a) : synth (*static_cast<Synth*> (a)) {}

    ScriptObjectOwner* host() const { return synth.getScriptProcessor(); }
    ModulatorSynth* owner() const { return synth.getOwner(); }

    /** Objects may be looked up while onInit or a control callback runs. */
    bool objectsAllowed (const char* callName) const
    {
        // A host that is no ProcessorWithScriptingContent, or a null host, is refused in the same
        // way as a call at the wrong time.
        if (auto* p = dynamic_cast<ProcessorWithScriptingContent*> (host()); p != nullptr && p->areObjectsAllowed())
            return true;

        synth.reportIllegalCall (callName, "onInit");
        return false;
    }

    /** The first processor of class T in the owner's subtree with that id. */
    template <class T>
    T* findInOwner (const juce::String& id) const
    {
        // Without an owner the answer is null and no error is reported.
        if (owner() == nullptr)
            return nullptr;

        T* found = nullptr;
        forEachProcessor<T> (owner(), [&] (T* p)
        {
            // T may be an interface that is not itself a Processor, so the id is read through a
            // cross-cast. Its result is used unchecked because the visited objects come out of the
            // processor tree. The owner is visited too and can be the match.
            found = dynamic_cast<Processor*> (p)->getId() == id ? p : nullptr;
            return found != nullptr;
        });

        // Only processors of class T were compared, so an id that exists on a processor of another
        // class also ends here.
        if (found == nullptr)
            synth.reportScriptError (id + " was not found. ");

        return found;
    }

    // The top of the whole processor tree, for the lookups that reach beyond the owner's subtree.
    // Null if the Synth has no processor or that processor has no main controller.
    Processor* root() const
    {
        if (auto* p = synth.getProcessor())
            if (auto* mc = p->getMainController())
                return mc->getMainSynthChain();

        return nullptr;
    }

    // Common path of the simple lookups: check the time, search the owner's subtree, wrap the
    // result. A handle is returned in either case. After a refusal or a miss it wraps null, so the
    // script gets an object and not an undefined value.
    template <class Handle, class T>
    juce::var lookup (const char* callName, const juce::var& idVar) const
    {
        T* found = nullptr;

        if (objectsAllowed (callName))
            found = findInOwner<T> (idVar.toString());

        return juce::var (new Handle (host(), found));
    }

    /** The chain of chain type 1 (gain) or 2 (pitch); null with the refusal reported. */
    ModulatorChain* modulationChain (int chainType) const
    {
        // A missing owner gives null before the type is looked at; the message at the end is for a
        // wrong type, such as 0 or 3.
        if (owner() == nullptr)
            return nullptr;

        if (chainType == 1)
            return owner()->getGainModulatorChain();

        if (chainType == 2)
            return owner()->getPitchModulatorChain();

        synth.reportScriptError ("No valid chainType - 1= GainModulation, 2=PitchModulation");
        return nullptr;
    }

    // A reference, so a SynthLookup must not outlive the call it was made for. The functions below
    // build one on the stack each time.
    Synth& synth;
};

// Null in gives null out, so callers handle a missing owner and an owner that is no container with
// one test.
Chain* asChain (Processor* p) { return dynamic_cast<Chain*> (p); }
} // namespace

// Registers the functions under the names scripts call. The lambdas capture nothing and reach
// their Synth through the ApiClass argument. Most lookups search the owner's subtree, while
// getRoutingMatrix, getMidiPlayer and getAllModulators start at the main synth chain.
void Synth::addModuleMethods()
{
    // The first template argument is the handle class the script receives, the second the
    // processor class searched for.
    addFunction ("getModulator", [] (ApiClass* a, juce::var id) -> juce::var { return SynthLookup (a).lookup<ScriptingModulator, Modulator> ("getModulator", id); });
    addFunction ("getEffect", [] (ApiClass* a, juce::var id) -> juce::var { return SynthLookup (a).lookup<ScriptingEffect, EffectProcessor> ("getEffect", id); });
    // Written out instead of using lookup because the test for the script's own processor has to
    // come before the search.
    addFunction ("getMidiProcessor", [] (ApiClass* a, juce::var id) -> juce::var
                 {
                     SynthLookup l (a);
                     MidiProcessor* found = nullptr;

                     if (l.objectsAllowed ("getMidiProcessor"))
                     {
                         auto* self = l.synth.getProcessor();

                         // The comparison is by id, not by pointer, so another MIDI processor
                         // sharing the script's id cannot be fetched either.
                         if (self != nullptr && self->getId() == id.toString())
                             l.synth.reportScriptError ("You can't get a reference to yourself!");
                         else
                             found = l.findInOwner<MidiProcessor> (id.toString());
                     }

                     return juce::var (new ScriptingMidiProcessor (l.host(), found));
                 });
    addFunction ("getChildSynth", [] (ApiClass* a, juce::var id) -> juce::var { return SynthLookup (a).lookup<ScriptingSynth, ModulatorSynth> ("getChildSynth", id); });
    // An owner that is no container, or a refused call, yields a handle around null.
    addFunction ("getChildSynthByIndex", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     SynthLookup l (a);
                     ModulatorSynth* found = nullptr;

                     // The children of a container are the synthesisers its handler holds.
                     if (l.objectsAllowed ("getChildSynthByIndex"))
                         if (auto* chain = asChain (l.owner()))
                         {
                             // The tree read lock covers reading the handler's list and is
                             // released before the handle is built.
                             const ScopedTreeReadLock sl (l.owner()->getMainController());
                             found = dynamic_cast<ModulatorSynth*> (chain->getHandler()->getProcessor ((int) index));
                         }

                     return juce::var (new ScriptingSynth (l.host(), found));
                 });
    addFunction ("getSampler", [] (ApiClass* a, juce::var id) -> juce::var
                 {
                     SynthLookup l (a);
                     ModulatorSampler* found = nullptr;

                     if (l.objectsAllowed ("getSampler"))
                         found = l.findInOwner<ModulatorSampler> (id.toString());

                     return juce::var (new Sampler (l.host(), found));
                 });
    addFunction ("getSlotFX", [] (ApiClass* a, juce::var id) -> juce::var { return SynthLookup (a).lookup<ScriptingSlotFX, SlotFX> ("getSlotFX", id); });
    addFunction ("getTableProcessor", [] (ApiClass* a, juce::var id) -> juce::var { return SynthLookup (a).lookup<ScriptingTableProcessor, LookupTableProcessor> ("getTableProcessor", id); });
    addFunction ("getAudioSampleProcessor", [] (ApiClass* a, juce::var id) -> juce::var
                 {
                     SynthLookup l (a);
                     // The handle is built whether or not the id was found; findInOwner has
                     // already reported a miss.
                     return juce::var (new ScriptingAudioSampleProcessor (l.host(), l.findInOwner<AudioSampleProcessor> (id.toString())));
                 });
    addFunction ("getRoutingMatrix", [] (ApiClass* a, juce::var idVar) -> juce::var
                 {
                     SynthLookup l (a);
                     const auto id = idVar.toString();
                     // The search takes the first processor with this id whatever its class, and
                     // only then is the class checked. If an earlier processor shares the id but
                     // has no routing matrix, a later one that has it is not tried.
                     auto* p = findWithId (l.root(), id);

                     if (p == nullptr)
                         l.synth.reportScriptError (id + " was not found");

                     if (dynamic_cast<RoutableProcessor*> (p) == nullptr)
                     {
                         l.synth.reportScriptError (id + " does not have a routing matrix");
                         // Clearing p keeps the handle from wrapping a processor that cannot be
                         // routed.
                         p = nullptr;
                     }

                     return juce::var (new ScriptRoutingMatrix (l.host(), p));
                 });
    addFunction ("getMidiPlayer", [] (ApiClass* a, juce::var idVar) -> juce::var
                 {
                     SynthLookup l (a);
                     const auto id = idVar.toString();
                     auto* p = findWithId (l.root(), id);

                     if (p == nullptr)
                         l.synth.reportScriptError (id + " was not found");

                     // Same order as in getRoutingMatrix: first match by id, then the class test.
                     // The handle wraps null if that match is no MidiPlayer.
                     auto* player = dynamic_cast<MidiPlayer*> (p);

                     if (player == nullptr)
                         l.synth.reportScriptError (id + " is not a MIDI Player");

                     return juce::var (new ScriptedMidiPlayer (l.host(), player));
                 });
    // Filters by getName() and collects getId(). The owner itself can be listed, but the script's
    // own processor is left out.
    addFunction ("getIdList", [] (ApiClass* a, juce::var typeName) -> juce::var
                 {
                     SynthLookup l (a);

                     // A refused call answers a void value, whereas a search without matches
                     // answers an empty array, so a script can tell the two apart.
                     if (! l.objectsAllowed ("getIdList") || l.owner() == nullptr)
                         return {};

                     juce::Array<juce::var> ids;
                     auto* self = l.synth.getProcessor();
                     forEachProcessor<Processor> (l.owner(), [&] (Processor* p)
                     {
                         if (p != self && p->getName() == typeName.toString())
                             ids.add (p->getId());
                         // False keeps the walk going, since every match is wanted and not just
                         // the first.
                         return false;
                     });

                     return juce::var (ids);
                 });
    addFunction ("getAllEffects", [] (ApiClass* a, juce::var expression) -> juce::var
                 {
                     SynthLookup l (a);

                     if (! l.objectsAllowed ("getAllEffects") || l.owner() == nullptr)
                         return {};

                     juce::Array<juce::var> handles;

                     forEachProcessor<EffectProcessor> (l.owner(), [&] (EffectProcessor* e)
                     {
                         // The expression is matched against the id, not the type name, and each
                         // match gets a handle of its own, in walk order.
                         if (searchRegex (expression.toString(), e->getId()))
                             handles.add (juce::var (new ScriptingEffect (l.host(), e)));
                         return false;
                     });

                     return juce::var (handles);
                 });
    addFunction ("getAllModulators", [] (ApiClass* a, juce::var expression) -> juce::var
                 {
                     SynthLookup l (a);
                     juce::Array<juce::var> handles;

                     // Starts at the main synth chain, so modulators of other sound generators are
                     // included, unlike getAllEffects, which stays below the owner. A null root
                     // gives an empty array.
                     forEachProcessor<Modulator> (l.root(), [&] (Modulator* m)
                     {
                         if (searchRegex (expression.toString(), m->getId()))
                             handles.add (juce::var (new ScriptingModulator (l.host(), m)));
                         return false;
                     });

                     return juce::var (handles);
                 });
    addFunction ("getNumChildSynths", [] (ApiClass* a) -> juce::var
                 {
                     SynthLookup l (a);

                     if (auto* chain = asChain (l.owner()))
                     {
                         const ScopedTreeReadLock sl (l.owner()->getMainController());
                         // Counts the direct children the handler holds, not synthesisers nested
                         // deeper. These are the entries getChildSynthByIndex addresses.
                         return chain->getHandler()->getNumProcessors();
                     }

                     l.synth.reportScriptError ("getNumChildSynths() can only be called on Chains!");
                     return -1;
                 });
    // Answers the position within the gain or pitch chain's own handler, which is the index
    // setModulatorAttribute expects, or -1 on refusal. The position is only good until the chain
    // changes, so it should not be kept across adding or removing modulators.
    addFunction ("getModulatorIndex", [] (ApiClass* a, juce::var chainType, juce::var idVar) -> juce::var
                 {
                     SynthLookup l (a);
                     auto* chain = l.modulationChain ((int) chainType);

                     if (chain == nullptr)
                         return -1;

                     const auto id = idVar.toString();
                     // Held over the whole loop so that the count and the entries belong to the
                     // same state of the chain.
                     const ScopedTreeReadLock sl (chain->getMainController());
                     auto* h = chain->getHandler();

                     // The first match wins. In a chain holding "LFO" and "Env", the id "Env"
                     // gives 1.
                     for (int i = 0; i < h->getNumProcessors(); ++i)
                         if (auto* m = h->getProcessor (i); m != nullptr && m->getId() == id)
                             return i;

                     l.synth.reportScriptError ("Modulator " + id + " was not found in " + chain->getId());
                     return -1;
                 });
    addFunction ("setModulatorAttribute", [] (ApiClass* a, juce::var chainType, juce::var index, juce::var attribute, juce::var value) -> juce::var
                 {
                     SynthLookup l (a);
                     const int c = (int) chainType;
                     auto* chain = l.modulationChain (c);

                     if (chain == nullptr)
                         return juce::var::undefined();

                     Processor* m = nullptr;

                     {
                         const ScopedTreeReadLock sl (chain->getMainController());
                         // The modulator is fetched by position in the chain. The inner block ends
                         // the read lock here, before any value is set.
                         m = chain->getHandler()->getProcessor ((int) index);
                     }

                     if (m == nullptr)
                     {
                         l.synth.reportScriptError ("No Modulator found in " + juce::String (c == 1 ? "GainModulation" : "PitchModulation")
                                                    + " at index " + juce::String ((int) index));
                         return juce::var::undefined();
                     }

                     const int attributeIndex = (int) attribute;
                     auto v = (float) (double) value;

                     // The two negative indices are handled before the range test, which would
                     // refuse them. This one sets the intensity, the next one the bypass state.
                     if (attributeIndex == -12)
                     {
                         // For the pitch chain the value is in semitones and becomes a frequency
                         // ratio: 12 gives 2.0, 0 gives 1.0 and -12 gives 0.5. The limits cap it
                         // at one octave either way, so 24 would give 4.0 and is held at 2.0. Gain
                         // values pass through unchanged.
                         if (c == 2)
                             v = juce::jlimit (0.5f, 2.0f, std::pow (2.0f, v / 12.0f));

                         // A modulator that is no Modulation has no intensity to set, so the value
                         // is dropped without a report.
                         if (auto* modulation = dynamic_cast<Modulation*> (m))
                             modulation->setIntensity (v);
                     }
                     else if (attributeIndex == -13)
                     {
                         // Only exactly 1 bypasses; other values, 0.5 or 2 included, switch the
                         // modulator on. The notification is suppressed here because the change
                         // message at the end follows for this branch too.
                         m->setBypassed (v == 1.0f, juce::dontSendNotification);
                     }
                     else if (juce::isPositiveAndBelow (attributeIndex, getNumAttributes (m)))
                     {
                         // The range test admits 0 up to the attribute count minus one: with four
                         // attributes, 3 is accepted and 4 is refused.
                         m->setInternalAttribute (attributeIndex, v);
                     }
                     else
                     {
                         // An index the modulator does not have changes nothing.
                         l.synth.reportScriptError ("Attribute " + juce::String (attributeIndex) + " does not exist in " + m->getId());
                         // Leaving early skips the change message, as there is no change to
                         // announce.
                         return juce::var::undefined();
                     }

                     // Sent once, after the value is in place, and shared by the three branches
                     // that get this far.
                     m->sendChangeMessage();
                     return juce::var::undefined();
                 });

    // Builder methods: any callback, any thread but the audio thread for changes of the tree.
    addFunction ("addModulator", [] (ApiClass* a, juce::var chainType, juce::var type, juce::var id) -> juce::var
                 {
                     SynthLookup l (a);

                     // Without an owner the script gets a handle around null, while a wrong chain
                     // type further down gives a void value.
                     if (l.owner() == nullptr)
                         return juce::var (new ScriptingModulator (l.host(), nullptr));

                     auto* chain = l.modulationChain ((int) chainType);

                     if (chain == nullptr)
                         return {};

                     // The position is fixed at -1, so unlike with addEffect the script cannot
                     // choose it.
                     auto* p = l.synth.getModuleBuilder().addModule (chain, type.toString(), id.toString(), -1);
                     // If the builder answers null or something that is no Modulator, the cast
                     // makes the handle wrap null.
                     return juce::var (new ScriptingModulator (l.host(), dynamic_cast<Modulator*> (p)));
                 });
    addFunction ("addEffect", [] (ApiClass* a, juce::var type, juce::var id, juce::var index) -> juce::var
                 {
                     SynthLookup l (a);

                     if (l.owner() == nullptr)
                         return juce::var (new ScriptingEffect (l.host(), nullptr));

                     // The index goes to the builder as the script gave it; no range is checked
                     // here.
                     auto* p = l.synth.getModuleBuilder().addModule (l.owner()->getEffectChain(), type.toString(), id.toString(), (int) index);
                     return juce::var (new ScriptingEffect (l.host(), dynamic_cast<EffectProcessor*> (p)));
                 });
    addFunction ("removeModulator", [] (ApiClass* a, juce::var handle) -> juce::var
                 {
                     SynthLookup l (a);

                     // A value that holds no object, or a handle of another class such as a
                     // ScriptingEffect, fails the cast and gives false. Otherwise the builder's
                     // own answer is returned.
                     if (auto* h = dynamic_cast<ScriptingModulator*> (handle.getObject()); h != nullptr && l.owner() != nullptr)
                         return l.synth.getModuleBuilder().removeModule (h->getModule());

                     return false;
                 });
    addFunction ("removeEffect", [] (ApiClass* a, juce::var handle) -> juce::var
                 {
                     SynthLookup l (a);

                     // The counterpart for effects: only a ScriptingEffect handle is accepted, so
                     // a modulator handle passed by mistake removes nothing.
                     if (auto* h = dynamic_cast<ScriptingEffect*> (handle.getObject()); h != nullptr && l.owner() != nullptr)
                         return l.synth.getModuleBuilder().removeModule (h->getModule());

                     return false;
                 });
}

} // namespace ScriptingApi
} // namespace ovra
