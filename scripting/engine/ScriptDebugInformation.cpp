/*
 * Builds the list of records that describes a script's values, functions and callbacks to a
 * debugger, and replaces the previous list in one step. A rebuild holds the entry lock, fills a
 * fresh list from the script's tables, connects its value records to a new set of published values
 * through the prepare hook, and only then swaps the list in under debugListLock. Readers take just
 * that second lock, for the length of one lookup. The replaced list is handed to the message
 * thread, so a record fetched there outlives the swap.
 */
#include "scripting/engine/ScriptFunctions.h"
#include "scripting/engine/PublishedScriptValues.h"
#include "scripting/engine/ManualEventObject.h"
#include "scripting/engine/ManualGraphicsObject.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

using Root = OvraJavascriptEngine::RootObject;

namespace
{
// The kinds of the debug list's records; the badge letters are getColourAndLetterForType's.
enum DebugKind
{
    // getColourAndLetterForType switches on these values as plain numbers, so a change here needs
    // the same change there. variableKind has no case of its own and takes the default, V.
    registerKind = 0,
    variableKind = 1,
    constantKind = 2,
    inlineFunctionKind = 3,
    globalKind = 4,
    callbackKind = 5,
    apiClassKind = 6,
    namespaceKind = 8
};

DebugableObjectBase::Location toLocation (const ScriptDefinitionPlace& place)
{
    return { place.externalFile, place.charNumber };
}

/** Readers on the message thread may still hold records of the old list (and the list keeps the
    objects behind them alive), so it goes there; on the message thread itself, or without one,
    at once. */
void releaseOnMessageThread (std::unique_ptr<Root::OvraSpecialData::DebugList> old)
{
    // There is no earlier list on the first build, or when the list was already cleared.
    if (old == nullptr)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Returning destroys the list with its parameter, on the calling thread.
    if (mm == nullptr || mm->isThisTheMessageThread())
        return;

    // The list is emptied inside the message; whichever thread drops the last reference then
    // frees only the empty shell.
    std::shared_ptr<Root::OvraSpecialData::DebugList> shared (old.release());

    // callAsync stores the callback in a std::function, which must be copyable; that is why the
    // list moved from the unique pointer into a shared one.
    auto release = [shared]
    {
        shared->records.clear();
        shared->keepAlive.clear();
    };

    // If the message cannot be posted, the list is emptied here on the calling thread instead.
    if (! juce::MessageManager::callAsync (release))
        release();
}
} // namespace

// Root properties that get no variable record. Globals is among them because its contents are
// listed one by one as records of their own kind. The array is built once, on first use.
const juce::Array<juce::Identifier>& Root::OvraSpecialData::getHiddenProperties()
{
    static const juce::Array<juce::Identifier> names = [] {
        juce::Array<juce::Identifier> n;

        for (auto* text : { "exec", "eval", "trace", "charToInt", "parseInt", "typeof", "Object", "Math", "JSON",
                            "Integer", "Content", "SynthParameters", "Engine", "Synth", "Sampler", "Globals", "include" })
            n.addIfNotAlreadyThere (juce::Identifier (text));

        return n;
    }();

    return names;
}

// Numbers the registers, then the inline functions, then the constants in one sequence, and
// returns null past the end. With 2 registers, 1 function and 3 constants, p = 0 and 1 are
// registers, 2 is the function and 3 to 5 are constants; p = 5 gives constant 5 - 2 - 1 = 2, and p
// = 6 gives null. The caller takes over the new record.
DebugInformationBase* Root::JavascriptNamespace::createDebugInformation (int p, juce::Array<juce::var>& keepAlive)
{
    const int r = registers.getNumUsedRegisters();
    const int f = inlineFunctions.size();
    const int c = (int) constants.size();

    if (p < r)
        return new FixedVarPointerInformation (registers.values + p, registers.names[p], id, registerKind,
                                               toLocation (registers.getLocationForRegister (p)));

    if (p < r + f)
    {
        auto* fn = inlineFunctions.getObjectPointerUnchecked (p - r);
        // The record is given a plain pointer to the function; the reference added to keepAlive
        // lasts as long as the list that holds the record.
        keepAlive.add (juce::var (fn));
        return new DebugableObjectInformation (fn, fn->name, inlineFunctionKind, id);
    }

    if (p < r + f + c)
    {
        const int i = p - r - f;
        return new FixedVarPointerInformation (constants.getVarPointerAt (i), constants.getName (i), id, constantKind,
                                               toLocation (constPlaces[i]));
    }

    return nullptr;
}

void Root::OvraSpecialData::createDebugInformation (juce::DynamicObject* rootObject, const std::function<void (DebugList&)>& prepare)
{
    // The new list is private until the swap at the end, so filling it needs no debugListLock and
    // readers keep seeing the old one meanwhile.
    auto fresh = std::make_unique<DebugList>();
    auto& list = fresh->records;
    auto& keepAlive = fresh->keepAlive;

    // constPlaces runs parallel to constants, so one index gives the value, the name and the
    // place. The record receives the address of the slot, not a copy of its value.
    for (int i = 0; i < (int) constants.size(); ++i)
        list.add (new FixedVarPointerInformation (constants.getVarPointerAt (i), constants.getName (i), {}, constantKind,
                                                  toLocation (constPlaces[i])));

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
        list.add (new FixedVarPointerInformation (registers.values + i, registers.names[i], {}, registerKind,
                                                  toLocation (registers.getLocationForRegister (i))));

    for (auto* api : apiClassList)
    {
        keepAlive.add (juce::var (api));
        list.add (new DebugableObjectInformation (api, api->getObjectName(), apiClassKind));
    }

    if (rootObject != nullptr)
    {
        // Property records take the owning object and a name instead of an address, since adding a
        // property to a NamedValueSet can move its values in memory. If Globals is missing or not
        // an object, its records are left out.
        if (auto* globals = rootObject->getProperty ("Globals").getDynamicObject())
            for (int i = 0; i < globals->getProperties().size(); ++i)
                list.add (new DynamicObjectDebugInformation (globals, globals->getProperties().getName (i), globalKind));

        auto& hidden = getHiddenProperties();
        auto& props = rootObject->getProperties();

        for (int i = 0; i < props.size(); ++i)
            if (! hidden.contains (props.getName (i)))
                list.add (new DynamicObjectDebugInformation (rootObject, props.getName (i), variableKind));
    }

    for (auto* ns : namespaceList)
    {
        keepAlive.add (juce::var (ns));
        list.add (new DebugableObjectInformation (ns, ns->id, namespaceKind));

        // The loop has no bound of its own: the namespace's null return ends it, so that function
        // must keep returning null past its last entry.
        for (int p = 0;; ++p)
        {
            auto* record = ns->createDebugInformation (p, keepAlive);

            if (record == nullptr)
                break;

            list.add (record);
        }
    }

    for (auto* f : inlineFunctions)
    {
        keepAlive.add (juce::var (f));
        list.add (new DebugableObjectInformation (f, f->name, inlineFunctionKind));
    }

    for (auto* c : callbacks)
    {
        // Callbacks the script gave no body are not listed.
        if (c->hasBody)
        {
            keepAlive.add (juce::var (c));
            list.add (new DebugableObjectInformation (c, c->name, callbackKind));
        }
    }

    list.add (new ManualDebugObject::Holder (new ManualGraphicsObject()));
    list.add (new ManualDebugObject::Holder (new ManualEventObject()));

    // The hook runs before the swap, so whatever it sets on the records is in place when a reader
    // first sees them.
    if (prepare)
        prepare (*fresh);

    {
        const juce::ScopedLock sl (debugListLock);
        // After the swap fresh holds the old list. It is released outside the lock, so readers do
        // not wait while its records are destroyed.
        std::swap (debugList, fresh);
    }

    releaseOnMessageThread (std::move (fresh));
}

void Root::OvraSpecialData::clearDebugInformation()
{
    // Starts out null, so the swap leaves debugList null, which the readers treat as an empty
    // list.
    std::unique_ptr<DebugList> old;

    {
        const juce::ScopedLock sl (debugListLock);
        std::swap (debugList, old);
    }

    releaseOnMessageThread (std::move (old));
}

//==============================================================================
void OvraJavascriptEngine::rebuildDebugInformation()
{
    // The rebuild reads the script's tables, which a look from the message thread (inside the
    // entry lock) may be reading too.
    const juce::ScopedLock sl (entryLock);

    if (root == nullptr)
        return;

    // The value records read through slots of their own list's making: made here, before the
    // list is shown, and filled at once, so that numbers never need the script's locks.
    root->specialData->createDebugInformation (root.get(), [this] (Root::OvraSpecialData::DebugList& list)
    {
        // watched and addresses grow together, so position i in both is slot i of the published
        // values. Property records are kept apart because they have no fixed address to pass on.
        juce::Array<FixedVarPointerInformation*> watched;
        juce::Array<DynamicObjectDebugInformation*> properties;
        juce::Array<const juce::var*> addresses;

        for (auto* r : list.records)
        {
            if (auto* f = dynamic_cast<FixedVarPointerInformation*> (r))
            {
                // A record without a value gets no slot and does not use up a number: of three
                // records with the second one null, the first takes slot 0 and the third slot 1.
                if (f->value != nullptr)
                {
                    watched.add (f);
                    addresses.add (f->value);
                }
            }
            else if (auto* d = dynamic_cast<DynamicObjectDebugInformation*> (r))
            {
                properties.add (d);
            }
        }

        auto fresh = std::make_shared<PublishedScriptValues> (*this, addresses);

        for (int i = 0; i < watched.size(); ++i)
            watched.getUnchecked (i)->setPublishedSource (fresh, i);

        // The root's and the globals' properties change on the script's threads as well.
        for (auto* d : properties)
            d->setPublishedSource (fresh);

        // Filling the slots before the list is swapped in means no record is shown with an empty
        // slot behind it.
        fresh->publish();

        // Null until the first rebuild; later the previous set is detached from the engine before
        // the new one takes its place.
        if (publishedValues != nullptr)
            publishedValues->detach();

        publishedValues = std::move (fresh);
    });
}

void OvraJavascriptEngine::clearDebugInformation()
{
    if (root != nullptr)
        root->specialData->clearDebugInformation();
}

int OvraJavascriptEngine::getNumDebugObjects() const
{
    if (root == nullptr)
        return 0;

    // The lock covers both the null test and the size, as a rebuild on another thread may swap the
    // list between them. The count can be out of date once this returns.
    const juce::ScopedLock sl (root->specialData->debugListLock);
    auto& list = root->specialData->debugList;
    return list != nullptr ? list->records.size() : 0;
}

DebugInformationBase* OvraJavascriptEngine::getDebugInformation (int index) const
{
    if (root == nullptr)
        return nullptr;

    // The record stays valid after the lock: a rebuild releases the old list on the message thread.
    const juce::ScopedLock sl (root->specialData->debugListLock);
    // The index refers to the list current at this moment, which may differ from the one a
    // previous getNumDebugObjects call counted.
    auto& list = root->specialData->debugList;
    return list != nullptr ? list->records[index] : nullptr;
}

void OvraJavascriptEngine::getColourAndLetterForType (int type, juce::Colour& colour, char& letter) const
{
    juce::Colour base;

    switch (type)
    {
        case 0: letter = 'R'; base = juce::Colours::red; break;
        case 2: letter = 'C'; base = juce::Colours::yellow; break;
        case 3: letter = 'I'; base = juce::Colours::blue; break;
        case 4: letter = 'G'; base = juce::Colours::green; break;
        case 5: letter = 'F'; base = juce::Colours::purple; break;
        case 6: letter = 'A'; base = juce::Colours::orange; break;
        case 8: letter = 'N'; base = juce::Colours::pink; break;
        default: letter = 'V'; base = juce::Colours::cyan; break;
    }

    // Keeps only hue and saturation, so the badges share one brightness and an alpha of 0x99,
    // which is 153 of 255 or 60 percent. Pure red becomes (204, 0, 0) at that alpha, while pink
    // stays pale through its low saturation.
    colour = juce::Colour (base.getHue(), base.getSaturation(), 0.8f, (juce::uint8) 0x99);
}

} // namespace ovra
