#include "scripting/engine/ScriptFunctions.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

using Root = OvraJavascriptEngine::RootObject;
using Entry = OvraJavascriptEngine::DebugEntry;

static Entry makeSlotEntry (int type, const juce::var* slot, const juce::Identifier& name, const juce::String& ns,
                            const ScriptDefinitionPlace& place)
{
    Entry e;
    e.type = type;
    e.slot = slot;
    e.name = name.toString();
    e.namespaceId = ns;
    e.file = place.externalFile;
    e.charNumber = place.charNumber;
    return e;
}

static Entry makeObjectEntry (int type, const juce::var& object, const juce::String& name, const juce::String& ns)
{
    Entry e;
    e.type = type;
    e.object = object;
    e.name = name;
    e.namespaceId = ns;
    return e;
}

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

bool Root::JavascriptNamespace::createDebugInformation (int p, Entry& entry)
{
    const int r = registers.getNumUsedRegisters();
    const int f = inlineFunctions.size();
    const int c = (int) constants.size();
    const auto ns = id.toString();

    if (p < r)
    {
        entry = makeSlotEntry (Entry::RegisterVariable, registers.values + p, registers.names[p], ns, registers.getLocationForRegister (p));
        return true;
    }

    if (p < r + f)
    {
        auto* fn = inlineFunctions.getObjectPointerUnchecked (p - r);
        entry = makeObjectEntry (Entry::InlineFunction, juce::var (fn), fn->signature, ns);
        entry.file = fn->definitionPlace.externalFile;
        entry.charNumber = fn->definitionPlace.charNumber;
        return true;
    }

    if (p < r + f + c)
    {
        const int i = p - r - f;
        entry = makeSlotEntry (Entry::Constant, constants.getVarPointerAt (i), constants.getName (i), ns, constPlaces[i]);
        return true;
    }

    return false;
}

void Root::OvraSpecialData::createDebugInformation (juce::DynamicObject* rootObject)
{
    const juce::ScopedLock sl (debugListLock);
    debugList.clearQuick();

    for (int i = 0; i < (int) constants.size(); ++i)
        debugList.add (makeSlotEntry (Entry::Constant, constants.getVarPointerAt (i), constants.getName (i), {}, constPlaces[i]));

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
        debugList.add (makeSlotEntry (Entry::RegisterVariable, registers.values + i, registers.names[i], {}, registers.getLocationForRegister (i)));

    for (auto* api : apiClassList)
        debugList.add (makeObjectEntry (Entry::ApiClass, juce::var (api), api->getObjectName().toString(), {}));

    if (auto* globals = rootObject->getProperty ("Globals").getDynamicObject())
        for (int i = 0; i < globals->getProperties().size(); ++i)
            debugList.add (makeSlotEntry (Entry::Global, globals->getProperties().getVarPointerAt (i),
                                          globals->getProperties().getName (i), {}, {}));

    auto& hidden = getHiddenProperties();
    auto& props = rootObject->getProperties();

    for (int i = 0; i < props.size(); ++i)
        if (! hidden.contains (props.getName (i)))
            debugList.add (makeSlotEntry (Entry::Variable, props.getVarPointerAt (i), props.getName (i), {}, {}));

    for (auto* ns : namespaceList)
    {
        auto nsEntry = makeObjectEntry (Entry::Namespace, {}, ns->id.toString(), {});
        nsEntry.file = ns->definitionPlace.externalFile;
        nsEntry.charNumber = ns->definitionPlace.charNumber;
        debugList.add (nsEntry);

        Entry e;

        for (int p = 0; ns->createDebugInformation (p, e); ++p)
            debugList.add (e);
    }

    for (auto* f : inlineFunctions)
    {
        auto e = makeObjectEntry (Entry::InlineFunction, juce::var (f), f->signature, {});
        e.file = f->definitionPlace.externalFile;
        e.charNumber = f->definitionPlace.charNumber;
        debugList.add (e);
    }

    for (auto* c : callbacks)
        if (c->hasBody)
            debugList.add (makeObjectEntry (Entry::Callback, juce::var (c), c->getDebugName(), {}));

    debugList.add (makeObjectEntry (Entry::Graphics, {}, "g", {}));
    debugList.add (makeObjectEntry (Entry::MouseEvent, {}, "event", {}));
}

void Root::OvraSpecialData::clearDebugInformation()
{
    const juce::ScopedLock sl (debugListLock);
    debugList.clear();
}

//==============================================================================
void OvraJavascriptEngine::rebuildDebugInformation()
{
    if (root != nullptr)
        root->specialData->createDebugInformation (root.get());
}

void OvraJavascriptEngine::clearDebugInformation()
{
    if (root != nullptr)
        root->specialData->clearDebugInformation();
}

int OvraJavascriptEngine::debugObjectCount() const
{
    return root != nullptr ? root->specialData->debugList.size() : 0;
}

OvraJavascriptEngine::DebugEntry OvraJavascriptEngine::debugObjectAt (int index) const
{
    if (root == nullptr)
        return {};

    const juce::ScopedLock sl (root->specialData->debugListLock);
    return root->specialData->debugList[index];
}

DebugableObjectBase* OvraJavascriptEngine::getDebugObjectAt (int index) const
{
    if (root == nullptr)
        return nullptr;

    const juce::ScopedLock sl (root->specialData->debugListLock);
    auto& list = root->specialData->debugList;

    if (! juce::isPositiveAndBelow (index, list.size()))
        return nullptr;

    // The entry's object (or the value in its slot) stays alive while the list holds the entry
    // or the script holds the value.
    return dynamic_cast<DebugableObjectBase*> (list.getReference (index).getValue().getObject());
}

void OvraJavascriptEngine::getColourAndLetterForType (int type, juce::uint32& colour, char& letter) const
{
    juce::Colour c;
    describeDebugType (type, letter, c);
    colour = c.getARGB();
}

void OvraJavascriptEngine::describeDebugType (int type, char& letter, juce::Colour& colour)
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

    colour = juce::Colour (base.getHue(), base.getSaturation(), 0.8f, (juce::uint8) 0x99);
}

} // namespace ovra
