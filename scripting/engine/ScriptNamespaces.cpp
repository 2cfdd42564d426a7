/*
 * Stores and finds what a script declares: registers in fixed slots, constants, inline functions,
 * callbacks and globals. The parser asks these tables what a name means and binds its nodes to the
 * slots, indexes and addresses it gets back, so entries must keep their positions while those
 * nodes live. The caller of a callback puts the arguments into parameterValues, perform runs the
 * compiled body on them, and clearLocals lets go of the values. For a new declaration,
 * checkStorageClash compares its kind with the one findStorageKind reports.
 */
#include "scripting/engine/StatementNodes.h"

namespace ovra
{

const char* getStorageKindName (ScriptStorageKind kind)
{
    switch (kind)
    {
        case ScriptStorageKind::undeclared:       return "undeclared";
        case ScriptStorageKind::localVariable:    return "local variable";
        case ScriptStorageKind::variable:         return "variable";
        case ScriptStorageKind::registerVariable: return "register variable";
        case ScriptStorageKind::constVariable:    return "const variable";
        case ScriptStorageKind::globalVariable:   return "global variable";
    }

    return "";
}

//==============================================================================
Root::RegisterStorage::~RegisterStorage()
{
    for (int i = 0; i < numSlots; ++i)
    {
        values[i] = juce::var();
        names[i] = {};
    }
}

// Slots fill from the front without gaps, so the first unnamed slot proves that the name isn't in
// the table, and one loop serves as both search and insertion. With "a" and "b" stored, adding "b"
// overwrites slot 1 and adding "c" takes slot 2.
void Root::RegisterStorage::addRegister (const juce::Identifier& name, const juce::var& value)
{
    for (int i = 0; i < numSlots; ++i)
    {
        if (names[i] == name || names[i].isNull())
        {
            names[i] = name;
            values[i] = value;
            return;
        }
    }
}

int Root::RegisterStorage::getRegisterIndex (const juce::Identifier& name) const
{
    for (int i = 0; i < numSlots; ++i)
        if (names[i] == name)
            return i;

    return -1;
}

// Finds the first unnamed slot, which equals the count only because slots are filled without gaps.
int Root::RegisterStorage::getNumUsedRegisters() const
{
    for (int i = 0; i < numSlots; ++i)
        if (names[i].isNull())
            return i;

    return numSlots;
}

//==============================================================================
Root::JavascriptNamespace::JavascriptNamespace (const juce::Identifier& nsId) : id (nsId) {}
Root::JavascriptNamespace::~JavascriptNamespace() = default;

void Root::JavascriptNamespace::prepareCycleCheck()
{
    // A value that holds no object gives a null pointer, for which dynamic_cast yields null, so
    // plain numbers and strings are passed over.
    auto prepare = [] (const juce::var& v)
    {
        if (auto* b = dynamic_cast<OvraJavascriptEngine::CyclicReferenceCheckBase*> (v.getObject()))
            b->prepareCycleCheck();
    };

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
        prepare (registers.values[i]);

    for (int i = 0; i < (int) constants.size(); ++i)
        prepare (constants.getValueAt (i));

    for (auto* f : inlineFunctions)
        f->prepareCycleCheck();
}

//==============================================================================
Root::Callback::Callback (const juce::Identifier& n, int numParams, double bufferTimeMs)
    : name (n), numParameters (juce::jlimit (0, 4, numParams)), bufferDuration (bufferTimeMs)
{
    for (auto& v : parameterValues)
        v = juce::var::undefined();
}

Root::Callback::~Callback() = default;

// Takes ownership and destroys the previous body. An empty block is kept but leaves hasBody false.
void Root::Callback::setBody (BlockStatement* newBody)
{
    body.reset (newBody);
    hasBody = body != nullptr && ! body->statements.isEmpty();
}

// The scope has no parent and uses the root object as its own scope object. The result stays
// undefined unless the body writes to it.
juce::var Root::Callback::perform (RootObject* root)
{
    Scope s (nullptr, root, root);
    juce::var result = juce::var::undefined();

    if (body != nullptr)
        body->perform (s, &result);

    return result;
}

void Root::Callback::clearLocals()
{
    for (int i = 0; i < locals.size(); ++i)
        ScriptValueAccess::release (*locals.getVarPointerAt (i));

    ScriptValueAccess::release (parameterValues, numParameters);
}

juce::var Root::Callback::createArgsAndLocalsObject() const
{
    juce::DynamicObject::Ptr args (new juce::DynamicObject()), localObject (new juce::DynamicObject()),
        result (new juce::DynamicObject());

    for (int i = 0; i < numParameters; ++i)
        if (! parameterNames[i].isNull())
            args->setProperty (parameterNames[i], parameterValues[i]);

    for (auto& l : locals)
        localObject->setProperty (l.name, l.value);

    result->setProperty ("args", args.get());
    result->setProperty ("locals", localObject.get());
    return result.get();
}

juce::String Root::Callback::getDebugValue() const
{
    // Without a positive block time there is nothing to divide by, so the share shows as 0. A run
    // of 2.5 in a block of 20 gives "12.50%".
    const auto percentage = bufferDuration > 0.0 ? lastRunTime / bufferDuration * 100.0 : 0.0;
    return juce::String (percentage, 2) + "%";
}

//==============================================================================
Root::OvraSpecialData::OvraSpecialData (RootObject* r) : JavascriptNamespace ("root"), root (r)
{
}

Root::OvraSpecialData::~OvraSpecialData() = default;

Root::JavascriptNamespace* Root::OvraSpecialData::getNamespace (const juce::Identifier& name)
{
    static const juce::Identifier rootId ("root");

    if (name == rootId)
        return this;

    for (auto* n : namespaceList)
        if (n->id == name)
            return n;

    return nullptr;
}

Root::Callback* Root::OvraSpecialData::getCallback (const juce::Identifier& name)
{
    if (name.isNull())
        return nullptr;

    for (auto* c : callbacks)
        if (c->name == name)
            return c;

    return nullptr;
}

// The text before the first dot picks the namespace and the text after the last dot the function,
// so "Synth.play" looks for play in Synth. A name without a dot is searched in the root; an
// unknown namespace or a trailing dot gives null.
Root::InlineFunction::Object* Root::OvraSpecialData::getInlineFunction (const juce::Identifier& name)
{
    const auto text = name.toString();
    JavascriptNamespace* ns = this;
    auto functionName = text;

    if (text.containsChar ('.'))
    {
        ns = getNamespace (juce::Identifier (text.upToFirstOccurrenceOf (".", false, false)));
        functionName = text.fromLastOccurrenceOf (".", false, false);
    }

    if (ns == nullptr || functionName.isEmpty())
        return nullptr;

    for (auto* f : ns->inlineFunctions)
        if (f->name.toString() == functionName)
            return f;

    return nullptr;
}

// The order of the tests decides which kind is reported for a name held in several places.
// Constants and registers are those of the root namespace itself.
ScriptStorageKind Root::OvraSpecialData::findStorageKind (const juce::Identifier& name) const
{
    if (constants.contains (name))
        return ScriptStorageKind::constVariable;

    if (registers.getRegisterIndex (name) >= 0)
        return ScriptStorageKind::registerVariable;

    if (globalObject != nullptr && globalObject->hasProperty (name))
        return ScriptStorageKind::globalVariable;

    if (root != nullptr && root->hasProperty (name))
        return ScriptStorageKind::variable;

    return ScriptStorageKind::undeclared;
}

void Root::OvraSpecialData::checkStorageClash (ScriptStorageKind newKind, const juce::Identifier& name,
                                               const CodeLocation& location) const
{
    using K = ScriptStorageKind;
    const auto existing = findStorageKind (name);

    // The same kind passes because the parser's pre-scan has already entered registers and
    // constants by the time their declarations are parsed.
    if (existing == K::undeclared || existing == newKind || newKind == K::localVariable || newKind == K::undeclared)
        return;

    location.throwError ("Identifier " + name.toString() + " is already defined as " + getStorageKindName (existing));
}

void Root::OvraSpecialData::clear()
{
    clearDebugInformation();
    apiClassList.clear();
    apiClassNames.clear();
    inlineFunctions.clear();
    constants.clear();
    callbacks.clear();
    globalObject = nullptr;
}

} // namespace ovra
