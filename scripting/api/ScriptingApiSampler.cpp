/*
 * Lets a script control one sampler: its sounds and their properties, sample maps, mic positions
 * and round robin groups. Most functions first go through need() or needManualGroups(), which
 * report an error and return null when the call cannot be served. selectSounds fills
 * soundSelection, and the functions for the selection work on that shared set until it is filled
 * again. Property writes go into the sample map's data, not into the sound object. Work that the
 * sampler may run later is passed as a lambda that captures values and never this object, so it
 * does not depend on the script object's lifetime.
 */
#include "scripting/api/ScriptingApiSampler.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/SampleMap.h"
#include "sampler/SamplePropertyIds.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
namespace ScriptingApi
{
namespace
{
// Unchecked downcast; it holds because the functions using it are registered by Sampler on itself.
Sampler* samplerOf (ApiClass* a) { return static_cast<Sampler*> (a); }

/** Writes one property into a sound's entry of the sample map; the map, listening, updates the
    sound. */
void writeProperty (ModulatorSamplerSound& sound, const juce::Identifier& id, const juce::var& value)
{
    // getPropertyId() returns a null identifier for an index out of range, so a wrong property
    // index from a script ends here without effect.
    if (id.isNull())
        return;

    // A ValueTree is a handle to shared data, so setting a property on this local copy changes the
    // sample map's own entry. The null argument means that no undo manager records the change.
    auto tree = sound.getData();
    tree.setProperty (id, value, nullptr);
}

/** The sounds of a sampler in index order, read under the sound lock; none while another thread
    rebuilds the list. */
juce::Array<Sampler::SoundPtr> soundsOfSampler (ModulatorSampler& s)
{
    juce::Array<Sampler::SoundPtr> sounds;
    // Only tries the lock, so the calling thread never waits for a rebuild of the sound list. The
    // price is that an empty result can mean a busy list as well as a sampler without sounds.
    const juce::ScopedTryReadLock sl (s.getSoundLock());

    if (! sl.isLocked())
        return sounds;

    // Null entries are left out, so a position in the result can be lower than the sound's index
    // in the sampler.
    for (int i = 0; i < s.getNumSamplerSounds(); ++i)
        if (auto* sound = s.getSamplerSound (i))
            sounds.add (sound);

    return sounds;
}

const char* const roundRobinMessage = "Round Robin is not disabled. Call 'Synth.enableRoundRobin(false)' before calling this method.";
} // namespace

Sampler::Sampler (ScriptObjectOwner* host, ModulatorSampler* s) : ConstScriptingObject (host, numSampleProperties), sampler (s)
{
    // Has to be filled before the loop below, which takes the names of the constants from it.
    sampleIds = ScriptingObjects::ScriptingSamplerSound::getPropertyIds();

    addMethods();

    // Each constant's value is its position in sampleIds, which is the number getPropertyId()
    // takes back: the constant for entry 3 has the value 3. Entry 0 gets no constant, though
    // getPropertyId() still resolves index 0.
    for (int i = 1; i < sampleIds.size(); ++i)
        addConstant (sampleIds[i], i);
}

Sampler::~Sampler()
{
    soundSelection.deselectAll();
}

// Null when there is no processor or when it is not a ModulatorSampler, so callers have to test
// the result.
ModulatorSampler* Sampler::getSampler() const
{
    return dynamic_cast<ModulatorSampler*> (sampler.get());
}

// An index out of range gives a null identifier instead of an error, and writeProperty() relies on
// that to skip the write.
juce::Identifier Sampler::getPropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, sampleIds.size()) ? sampleIds[index] : juce::Identifier();
}

// The name is passed without brackets, since the message adds them: "getAttribute" is reported as
// "getAttribute() only works with Samplers." After a null result callers just return their default
// value, because the script has been told already.
ModulatorSampler* Sampler::need (const char* method) const
{
    if (auto* s = getSampler())
        return s;

    reportScriptError (juce::String (method) + "() only works with Samplers.");
    return nullptr;
}

// Group functions make sense only while the script picks the groups, so an enabled round robin is
// reported as an error. If need() fails, its null passes through with its own report, and the
// script gets one message, not two.
ModulatorSampler* Sampler::needManualGroups (const char* method) const
{
    auto* s = need (method);

    if (s != nullptr && s->isRoundRobinEnabled())
    {
        reportScriptError (roundRobinMessage);
        return nullptr;
    }

    return s;
}

// With a static matrix even a single mic position counts as multi mic; without one, the number of
// positions decides.
bool Sampler::isMultiMic (const ModulatorSampler& s)
{
    return s.isUsingStaticMatrix() || s.getNumMicPositions() != 1;
}

// Creates a new script object per call, owned by the returned var. Two calls for the same sound
// give two objects that refer to one sound.
juce::var Sampler::makeSample (ModulatorSampler* s, SoundPtr sound) const
{
    return juce::var (new ScriptingObjects::ScriptingSamplerSound (getScriptProcessor(), s, std::move (sound)));
}

// The list is a snapshot in selection order: a later selectSounds changes the set but not a list
// already handed out.
juce::var Sampler::samplesOf (ModulatorSampler* s, const SoundSelection& set) const
{
    juce::Array<juce::var> list;

    for (int i = 0; i < set.getNumSelected(); ++i)
        list.add (makeSample (s, set.getSelectedItem (i)));

    return juce::var (list);
}

void Sampler::addMethods()
{
    addFunction ("enableRoundRobin", [] (ApiClass* a, juce::var on) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->need ("enableRoundRobin"))
                         s->setRoundRobinEnabled ((bool) on);
                     return juce::var::undefined();
                 });
    addFunction ("setActiveGroup", [] (ApiClass* a, juce::var group) -> juce::var
                 {
                     // A null result has been reported already, so the second message is kept for
                     // a group index that the sampler refuses.
                     if (auto* s = samplerOf (a)->needManualGroups ("setActiveGroup"))
                         if (! s->setCurrentRRGroup ((int) group))
                             samplerOf (a)->reportScriptError (juce::String ((int) group) + " is not a valid group index.");
                     return juce::var::undefined();
                 });
    addFunction ("getRRGroupsForMessage", [] (ApiClass* a, juce::var note, juce::var velocity) -> juce::var
                 {
                     auto* s = samplerOf (a)->needManualGroups ("getRRGroupsForMessage");

                     if (s == nullptr)
                         return 0;

                     const int count = s->lookupRRGroupCount ((int) note, (int) velocity);
                     // A negative lookup result is always given as -1, which stays distinct from
                     // the 0 returned after a reported error. Counts up to 127 pass through the
                     // signed byte unchanged.
                     return count < 0 ? -1 : (int) (juce::int8) count;
                 });
    addFunction ("refreshRRMap", [] (ApiClass* a) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->needManualGroups ("refreshRRMap"))
                         s->refreshRRMap();
                     return juce::var::undefined();
                 });
    addFunction ("selectSounds", [] (ApiClass* a, juce::var expression) -> juce::var
                 {
                     auto* self = samplerOf (a);

                     // The match is stored in the member, not returned. getNumSelectedSounds,
                     // setSoundProperty and the other functions for the selection read it from
                     // there.
                     if (auto* s = self->need ("selectSounds"))
                         ModulatorSampler::selectSoundsByRegex (expression.toString(), *s, self->soundSelection);
                     return juce::var::undefined();
                 });
    addFunction ("getNumSelectedSounds", [] (ApiClass* a) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     // -1 means that there is no sampler, 0 that the selection is empty.
                     return self->need ("getNumSelectedSounds") != nullptr ? self->soundSelection.getNumSelected() : -1;
                 });
    addFunction ("setSoundPropertyForSelection", [] (ApiClass* a, juce::var index, juce::var value) -> juce::var
                 {
                     auto* self = samplerOf (a);

                     if (auto* s = self->need ("setSoundPropertyForSelection"))
                     {
                         // The selected sounds are copied and the property is resolved now,
                         // because the job may run later, when selectSounds may have refilled the
                         // set.
                         auto sounds = self->soundSelection.getItemArray();
                         const auto id = self->getPropertyId ((int) index);

                         s->callDeferredIfBusy ([sounds, id, value] (SuspendableProcessor*)
                         {
                             for (auto& sound : sounds)
                                 if (sound != nullptr)
                                     writeProperty (*sound, id, value);
                             return SafeFunctionCall::Done;
                         });
                     }
                     return juce::var::undefined();
                 });
    addFunction ("setSoundPropertyForAllSamples", [] (ApiClass* a, juce::var index, juce::var value) -> juce::var
                 {
                     auto* self = samplerOf (a);

                     if (auto* s = self->need ("setSoundPropertyForAllSamples"))
                     {
                         const auto id = self->getPropertyId ((int) index);

                         // Here the sounds are collected when the job runs, from the sampler
                         // passed to it, so sounds added in the meantime are included. The version
                         // for the selection instead keeps the sounds chosen at the time of the
                         // call.
                         s->callDeferredIfBusy ([id, value] (SuspendableProcessor* p)
                         {
                             if (auto* target = dynamic_cast<ModulatorSampler*> (p))
                                 for (auto& sound : soundsOfSampler (*target))
                                     writeProperty (*sound, id, value);
                             return SafeFunctionCall::Done;
                         });
                     }
                     return juce::var::undefined();
                 });
    // Takes the property index first and the sound index second, the reverse of setSoundProperty.
    // The sound index also counts through the whole sampler, while setSoundProperty counts through
    // the selection. If only sound 7 is selected, setSoundProperty reaches it with 0 and
    // getSoundProperty with 7.
    addFunction ("getSoundProperty", [] (ApiClass* a, juce::var index, juce::var soundIndex) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     auto* s = self->need ("getSoundProperty");

                     if (s == nullptr)
                         return {};

                     SoundPtr sound = s->getSamplerSound ((int) soundIndex);

                     if (sound == nullptr)
                     {
                         self->reportScriptError ("no sound with index " + juce::String ((int) soundIndex));
                         return {};
                     }

                     return sound->getSoundProperty (self->getPropertyId ((int) index));
                 });
    addFunction ("setSoundProperty", [] (ApiClass* a, juce::var soundIndex, juce::var index, juce::var value) -> juce::var
                 {
                     auto* self = samplerOf (a);

                     // The sampler is only checked for, not used: the sounds come from the
                     // selection.
                     if (self->need ("setSoundProperty") == nullptr)
                         return juce::var::undefined();

                     const int i = (int) soundIndex;

                     // With three sounds selected, 0 to 2 are accepted and 3 is reported.
                     if (! juce::isPositiveAndBelow (i, self->soundSelection.getNumSelected()))
                     {
                         self->reportScriptError ("no sound with index " + juce::String (i));
                         return juce::var::undefined();
                     }

                     // Written at once on the calling thread, unlike the two bulk setters, which
                     // hand their writes to callDeferredIfBusy().
                     if (auto sound = self->soundSelection.getSelectedItem (i))
                         writeProperty (*sound, self->getPropertyId ((int) index), value);

                     return juce::var::undefined();
                 });
    addFunction ("purgeMicPosition", [] (ApiClass* a, juce::var nameVar, juce::var purge) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     const auto name = nameVar.toString();

                     // Refused before the search, because an empty name would match a channel
                     // whose suffix is empty.
                     if (name.isEmpty())
                     {
                         self->reportScriptError ("Mic position name must not be empty.");
                         return juce::var::undefined();
                     }

                     auto* s = self->need ("purgeMicPosition");

                     if (s == nullptr)
                         return juce::var::undefined();

                     if (! isMultiMic (*s))
                     {
                         self->reportScriptError ("purgeMicPosition() only works with multi mic Samplers.");
                         return juce::var::undefined();
                     }

                     for (int i = 0; i < s->getNumMicPositions(); ++i)
                     {
                         // The name must equal the suffix exactly, including case. The first match
                         // ends the function, so the error after the loop is reached only when no
                         // channel fits.
                         if (s->getChannelData (i).suffix == name)
                         {
                             // Converted outside the job, so that the lambda holds a plain bool
                             // and no script value.
                             const bool shouldBePurged = (bool) purge;

                             // The sampler triggers its purger only when the flag changes.
                             s->callDeferredIfBusy ([i, shouldBePurged] (SuspendableProcessor* p)
                             {
                                 // The job finds the sampler again through p and checks the index
                                 // against the fixed maximum before using it. Purging is the
                                 // opposite of enabling: a purge value of true disables the mic
                                 // position.
                                 if (auto* target = dynamic_cast<ModulatorSampler*> (p); target != nullptr && i < ModulatorSampler::maxMicPositions)
                                     target->setMicEnabled (i, ! shouldBePurged);
                                 return SafeFunctionCall::Done;
                             });

                             return juce::var::undefined();
                         }
                     }

                     self->reportScriptError ("Channel not found. Use getMicPositionName()");
                     return juce::var::undefined();
                 });
    addFunction ("getMicPositionName", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     auto* s = self->need ("getMicPositionName");

                     if (s == nullptr)
                         return juce::String();

                     if (! isMultiMic (*s))
                     {
                         self->reportScriptError ("getMicPositionName() only works with multi mic Samplers.");
                         return juce::String();
                     }

                     const int i = (int) index;
                     // An index out of range falls back to the first channel instead of failing:
                     // with three positions, index 5 returns the name of position 0. A script that
                     // loops over the names therefore has to take its limit from
                     // getNumMicPositions.
                     return s->getChannelData (juce::isPositiveAndBelow (i, s->getNumMicPositions()) ? i : 0).suffix;
                 });
    addFunction ("getNumMicPositions", [] (ApiClass* a) -> juce::var
                 {
                     auto* s = samplerOf (a)->need ("getNumMicPositions");
                     return s != nullptr ? s->getNumMicPositions() : 0;
                 });
    addFunction ("isMicPositionPurged", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     auto* s = samplerOf (a)->need ("isMicPositionPurged");
                     const int i = (int) index;
                     // The tests run from left to right, so the channel is read only with a
                     // sampler and an index in range. False can mean an enabled mic, a wrong index
                     // or no sampler.
                     return s != nullptr && juce::isPositiveAndBelow (i, s->getNumMicPositions()) && ! s->getChannelData (i).enabled.load();
                 });
    addFunction ("refreshInterface", [] (ApiClass* a) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->need ("refreshInterface"))
                     {
                         // The sampler and its pool have separate listeners, so both are notified;
                         // without a pool only the sampler's are.
                         s->sendChangeMessage();

                         if (auto* pool = s->getSamplePool())
                             pool->sendChangeMessage();
                     }
                     return juce::var::undefined();
                 });
    addFunction ("loadSampleMap", [] (ApiClass* a, juce::var fileName) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     // Uses getSampler() rather than need(), so without a sampler the call is
                     // dropped with no error message.
                     auto* s = self->getSampler();

                     if (s == nullptr)
                         return juce::var::undefined();

                     if (fileName.toString().isEmpty())
                         self->reportScriptError ("Trying to load a empty sample map...");

                     // The reference is resolved before any voice is stopped, so a wrong name is
                     // reported to the script and the map now playing stays as it is.
                     const PoolReference reference (s->getMainController(), fileName.toString(), PoolFileHandler::SampleMaps);

                     if (! reference.isValid())
                     {
                         self->reportScriptError ("Samplemap " + reference.getReferenceString() + " is not valid");
                         return juce::var::undefined();
                     }

                     // The voices have to end first, because loading another map replaces the
                     // sounds they play. The job holds its own copy of the reference, as it may
                     // run after this function has returned.
                     s->killVoicesAndCall ([reference] (SuspendableProcessor* p)
                     {
                         if (auto* target = dynamic_cast<ModulatorSampler*> (p))
                             target->loadSampleMap (reference);
                         return SafeFunctionCall::Done;
                     }, true);

                     return juce::var::undefined();
                 });
    addFunction ("getCurrentSampleMapId", [] (ApiClass* a) -> juce::var
                 {
                     auto* s = samplerOf (a)->getSampler();

                     if (s == nullptr || s->getSampleMap() == nullptr)
                         return juce::String();

                     // A map without an ID also gives an empty string, the same answer as no map
                     // or no sampler.
                     return s->getSampleMap()->getValueTree().getProperty ("ID").toString();
                 });
    addFunction ("getSampleMapList", [] (ApiClass* a) -> juce::var
                 {
                     juce::StringArray texts;

                     // If a link in this chain is missing, the script gets an empty list and no
                     // error.
                     if (auto* p = samplerOf (a)->getProcessor())
                         if (auto* mc = p->getMainController())
                             if (auto* collection = mc->getMainFileHandler().getPoolCollection())
                                 for (auto& r : collection->getSampleMapPool().getListOfAllReferences())
                                     texts.add (r.getReferenceString());

                     // Code-point order, case-sensitive.
                     std::sort (texts.begin(), texts.end(), [] (const juce::String& x, const juce::String& y) { return x.compare (y) < 0; });

                     juce::Array<juce::var> list;
                     for (auto& t : texts)
                         list.add (t);

                     return juce::var (list);
                 });
    addFunction ("getNumAttributes", [] (ApiClass* a) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     // checkValidObject() takes the place of need() here and in getAttributeId,
                     // which dereferences the sampler straight after it. It may therefore be true
                     // only while a sampler exists.
                     return self->checkValidObject() ? getNumAttributes (self->getSampler()) : 0;
                 });
    addFunction ("getAttribute", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->need ("getAttribute"))
                         return (double) s->getAttribute ((int) index);
                     return {};
                 });
    addFunction ("getAttributeId", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     return self->checkValidObject() ? self->getSampler()->getIdentifierForParameterIndex ((int) index).toString() : juce::String();
                 });
    addFunction ("setAttribute", [] (ApiClass* a, juce::var index, juce::var value) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->need ("setAttribute"))
                     {
                         s->setInternalAttribute ((int) index, (float) (double) value);
                         // Sent explicitly so that listeners such as an open editor learn of the
                         // value set by the script.
                         s->sendChangeMessage();
                     }
                     return juce::var::undefined();
                 });
    addFunction ("isNoteNumberMapped", [] (ApiClass* a, juce::var note) -> juce::var
                 {
                     auto* s = samplerOf (a)->need ("isNoteNumberMapped");
                     // False also stands for a missing sampler, which need() has reported by then.
                     return s != nullptr && s->isNoteNumberMapped ((int) note);
                 });
    addFunction ("loadSampleForAnalysis", [] (ApiClass* a, juce::var index) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     auto* s = self->need ("loadSampleForAnalysis");
                     const int i = (int) index;

                     // The index counts through the selection, as in setSoundProperty. One out of
                     // range gives an empty value without a report.
                     if (s == nullptr || ! juce::isPositiveAndBelow (i, self->soundSelection.getNumSelected()))
                         return {};

                     // The smart pointer keeps this temporary wrapper alive while its data is
                     // loaded and deletes it afterwards; only the returned value goes to the
                     // script.
                     ScriptingObjects::ScriptingSamplerSound::Ptr sample (
                         new ScriptingObjects::ScriptingSamplerSound (self->getScriptProcessor(), s, self->soundSelection.getSelectedItem (i)));
                     return sample->loadIntoBufferArray();
                 });
    addFunction ("setUseStaticMatrix", [] (ApiClass* a, juce::var on) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->need ("setUseStaticMatrix"))
                         s->setUseStaticMatrix ((bool) on);
                     return juce::var::undefined();
                 });
    addFunction ("setSortByRRGroup", [] (ApiClass* a, juce::var on) -> juce::var
                 {
                     if (auto* s = samplerOf (a)->need ("setSortByRRGroup"))
                         s->setSortByRRGroup ((bool) on);
                     return juce::var::undefined();
                 });
    addFunction ("createSelection", [] (ApiClass* a, juce::var expression) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     auto* s = self->need ("createSelection");

                     if (s == nullptr)
                         return {};

                     // A local set is used, so the selection made with selectSounds stays as it
                     // was.
                     SoundSelection fresh;
                     ModulatorSampler::selectSoundsByRegex (expression.toString(), *s, fresh);
                     return self->samplesOf (s, fresh);
                 });
    addFunction ("createSelectionFromIndexes", [] (ApiClass* a, juce::var indexData) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     auto* s = self->need ("createSelectionFromIndexes");

                     if (s == nullptr)
                         return {};

                     juce::Array<juce::var> list;
                     auto soundAt = [s] (int i) -> SoundPtr { return s->getSamplerSound (i); };

                     // Takes an array of indexes or one whole number. Other input, such as a
                     // string or a floating-point value, gives an empty list.
                     if (auto* indexes = indexData.getArray())
                     {
                         // Each element adds one entry, so the result keeps the length and order
                         // of the input. For 4, 4 and 2 there are three entries, the first two
                         // being separate objects for the same sound.
                         for (auto& v : *indexes)
                             list.add (self->makeSample (s, soundAt ((int) v)));
                     }
                     else if (indexData.isInt() || indexData.isInt64())
                     {
                         const int i = (int) indexData;

                         // Only as a single number does -1 mean the whole sampler; inside an array
                         // it is looked up like any other index. The list can be empty while
                         // another thread rebuilds the sounds.
                         if (i == -1)
                         {
                             for (auto& sound : soundsOfSampler (*s))
                                 list.add (self->makeSample (s, sound));
                         }
                         else
                         {
                             list.add (self->makeSample (s, soundAt (i)));
                         }
                     }

                     return juce::var (list);
                 });
    addFunction ("createListFromGUISelection", [] (ApiClass*) -> juce::var { return {}; });
    addFunction ("createListFromScriptSelection", [] (ApiClass* a) -> juce::var
                 {
                     auto* self = samplerOf (a);
                     auto* s = self->need ("createListFromScriptSelection");
                     // Wraps the sounds selected at this moment; need() has already reported a
                     // missing sampler when the empty value is returned.
                     return s != nullptr ? self->samplesOf (s, self->soundSelection) : juce::var();
                 });
    addFunction ("saveCurrentSampleMap", [] (ApiClass* a, juce::var) -> juce::var
                 {
                     // The file handler names no sample-map folder, so there is nowhere to write;
                     // nothing is written and no file is touched.
                     samplerOf (a)->need ("saveCurrentSampleMap");
                     return false;
                 });
    addFunction ("importSamples", [] (ApiClass*, juce::var, juce::var) -> juce::var { return {}; });
    addFunction ("clearSampleMap", [] (ApiClass* a) -> juce::var
                 {
                     auto* s = samplerOf (a)->need ("clearSampleMap");

                     if (s == nullptr || s->getSampleMap() == nullptr)
                         return false;

                     // Listeners are told asynchronously, so the true returned below means that
                     // the map was cleared, not that they have reacted yet.
                     s->getSampleMap()->clear (juce::sendNotificationAsync);
                     return true;
                 });
}

} // namespace ScriptingApi
} // namespace ovra
