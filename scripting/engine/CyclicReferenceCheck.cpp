/*
 * Searches the values a script engine holds for a chain of references that leads back to its
 * start. The walk begins at the root's variables, goes on to the root namespace and ends with the
 * listed namespaces, handing each value to the shared CycleCheckData. That object follows
 * containers downward and records every link, together with the longer links that follow from it,
 * until one closes on itself. A false result ends the walk at every level, whether it comes from a
 * cycle, the depth limit or a request to exit; a found cycle is told by its text in resultText.
 */
#include "scripting/engine/CyclicReferenceCheck.h"
#include "scripting/engine/ScriptParser.h"

namespace ovra
{

using Base = OvraJavascriptEngine::CyclicReferenceCheckBase;

Base::Reference::Reference (const juce::var& p, const juce::var& c, const juce::Identifier& pName,
                            const juce::Identifier& cName)
    : parent (p), child (c), parentName (pName), childName (cName)
{
    // An empty reference gets no description, so its text stays empty.
    if (! isEmpty())
        description = "Reference: " + parentName.toString() + " -> " + childName.toString();
}

bool Base::Reference::isEmpty() const noexcept
{
    return parent.isVoid() && child.isVoid() && parentName.isNull() && childName.isNull();
}

bool Base::Reference::identical (const juce::var& a, const juce::var& b)
{
    // Arrays are matched by storage. The == of juce::var compares their elements, which would take
    // two equal arrays for one and might never finish on an array that contains itself.
    if (a.isArray() && b.isArray())
        return a.getArray() == b.getArray();

    return a == b;
}

bool Base::Reference::isCyclic() const
{
    return ! isEmpty() && identical (child, parent);
}

// Names are left out, so the same link reached by another path counts as known and is not stored
// twice.
bool Base::Reference::operator== (const Reference& other) const
{
    return identical (child, other.child) && identical (parent, other.parent);
}

//==============================================================================
bool Base::CycleCheckData::canHoldReferences (const juce::var& value)
{
    // Filters out values that cannot be part of a cycle: plain values, and containers whose direct
    // contents are all plain. Objects with a checkReferences of their own pass regardless, since
    // they may hold values that are not properties.
    if (! value.isObject() && ! value.isArray())
        return false;

    if (dynamic_cast<Base*> (value.getObject()) != nullptr)
        return true;

    if (auto* o = value.getDynamicObject())
    {
        for (auto& p : o->getProperties())
            if (p.value.isObject() || p.value.isArray())
                return true;

        return false;
    }

    if (auto* a = value.getArray())
        for (auto& v : *a)
            if (v.isObject() || v.isArray())
                return true;

    return false;
}

// Walks everything below value, depth first, recording each link before following it. False means
// stop, not necessarily that a cycle exists; the depth limit sets its own flag and leaves
// resultText alone.
bool Base::CycleCheckData::check (const juce::var& value, const juce::Identifier& name)
{
    ++numChecked;

    if (++depth > maxDepth)
    {
        depthLimitReached = true;
        return false;
    }

    // Such an object reports what it holds itself first; its ordinary properties are still walked
    // below.
    if (auto* b = dynamic_cast<Base*> (value.getObject()))
        if (! b->checkReferences (*this, name))
            return false;

    if (auto* o = value.getDynamicObject())
    {
        // Iterates over a copy, because a nested check can change the object: a function's check
        // removes a property from its scope.
        const auto properties = o->getProperties();

        for (auto& p : properties)
        {
            if (! canHoldReferences (p.value))
                continue;

            // The name grows along the path, as in "a.b" or "a[2]", so the final description shows
            // how the value was reached.
            const juce::Identifier childName (name.toString() + "." + p.name.toString());
            level = 0;

            if (! addReference (value, name, p.value, childName) || ! check (p.value, childName))
                return false;
        }
    }
    else if (auto* a = value.getArray())
    {
        const auto elements = *a;

        for (int i = 0; i < elements.size(); ++i)
        {
            auto& child = elements.getReference (i);

            if (! canHoldReferences (child))
                continue;

            const juce::Identifier childName (name.toString() + "[" + juce::String (i) + "]");
            level = 0;

            if (! addReference (value, name, child, childName) || ! check (child, childName))
                return false;
        }
    }

    --depth;
    return true;
}

// Keeps the list closed under chaining: with a -> b known, adding b -> c also stores a -> c. If a
// holds b and b holds a, the first call stores a -> b; the second extends it to a -> a and reports
// "Reference: a -> a.b.a".
bool Base::CycleCheckData::addReference (const juce::var& parent, const juce::Identifier& parentName,
                                         const juce::var& child, const juce::Identifier& childName)
{
    ++level;

    // Counted up front, so that links appended by the loop are not walked by it as well.
    const int numBefore = references.size();

    for (int i = 0; i < numBefore; ++i)
    {
        const auto r = references.getReference (i);

        if (Reference::identical (r.child, parent))
        {
            Reference candidate (r.parent, child, r.parentName, childName);

            if (candidate.isCyclic())
            {
                // The candidate has its own copy of the values and the description, so it outlives
                // the clearing of the list.
                references.clear();
                resultText = candidate.description;
                return false;
            }

            if (! references.contains (candidate))
                references.add (candidate);
        }
    }

    // The direct link is stored without a cycle test. An object x that holds itself as "self" is
    // therefore caught one step later, when this link is extended to x -> x.self.self.
    Reference direct (parent, child, parentName, childName);

    if (! references.contains (direct))
        references.add (direct);

    --level;
    return true;
}

//==============================================================================
using Root = OvraJavascriptEngine::RootObject;

bool Root::checkReferences (CycleCheckData& data, const juce::Identifier&)
{
    data.setStatus ("Checking root variables");
    // Copied, so the loop does not depend on the root's properties staying unchanged during the
    // checks.
    const auto properties = getProperties();

    for (auto& p : properties)
    {
        if (data.shouldExit() || ! data.check (p.value, p.name))
            return false;
    }

    return specialData->checkReferences (data, "rootNamespace");
}

bool Root::JavascriptNamespace::checkReferences (CycleCheckData& data, const juce::Identifier& name)
{
    const auto prefix = id.toString() + ".";
    data.setStatus ("Checking namespace " + name.toString());

    for (int i = 0; i < (int) constants.size(); ++i)
    {
        if (data.shouldExit()
            || ! data.check (constants.getValueAt (i), juce::Identifier (prefix + constants.getName (i).toString())))
            return false;
    }

    for (int i = 0; i < registers.getNumUsedRegisters(); ++i)
    {
        if (data.shouldExit()
            || ! data.check (registers.values[i], juce::Identifier (prefix + registers.names[i].toString())))
            return false;
    }

    // Functions are asked directly and not through data.check, so they add nothing to the depth
    // count.
    for (auto* f : inlineFunctions)
        if (data.shouldExit() || ! f->checkReferences (data, f->name))
            return false;

    return true;
}

bool Root::OvraSpecialData::checkReferences (CycleCheckData& data, const juce::Identifier& name)
{
    data.setStatus ("Checking root namespace");

    // The qualified call handles the root namespace's own constants, registers and functions; the
    // loop then covers the listed namespaces.
    if (! JavascriptNamespace::checkReferences (data, name))
        return false;

    for (int i = 0; i < namespaceList.size(); ++i)
    {
        // Progress is optional and counts finished namespaces: with four of them it goes through
        // 0, 0.25, 0.5 and 0.75.
        if (data.progress != nullptr)
            *data.progress = (double) i / (double) namespaceList.size();

        auto* ns = namespaceList.getObjectPointerUnchecked (i);

        if (data.shouldExit() || ! ns->checkReferences (data, ns->id))
            return false;
    }

    return true;
}

// Reaches the same namespaces that checkReferences walks: its own part first, then each listed
// one.
void Root::OvraSpecialData::prepareCycleCheck()
{
    JavascriptNamespace::prepareCycleCheck();

    for (auto* ns : namespaceList)
        ns->prepareCycleCheck();
}

bool Root::InlineFunction::Object::checkReferences (CycleCheckData& data, const juce::Identifier& checkName)
{
    bool ok = true;

    for (int i = 0; i < locals.size() && ok; ++i)
        ok = ! data.shouldExit()
             && data.check (locals.getValueAt (i), juce::Identifier (checkName.toString() + "." + locals.getName (i).toString()));

    // Runs after a failed or interrupted check too, so the locals of this function are let go
    // either way.
    cycleCheckEnabled = false;
    clearLocals();
    return ok;
}

bool Root::FunctionObject::checkReferences (CycleCheckData& data, const juce::Identifier& checkName)
{
    auto* scopeObject = lastScope.getDynamicObject();

    // Without a recorded scope there is nothing to follow, which counts as passed.
    if (scopeObject == nullptr)
        return true;

    if (! data.addReference (juce::var (this), checkName, lastScope, "scope"))
        return false;

    // Changes the scope object itself. With "this" gone before the scope is walked, the link to
    // the receiver is not followed.
    scopeObject->removeProperty ("this");
    return data.check (lastScope, checkName);
}

//==============================================================================
juce::String OvraJavascriptEngine::findCyclicReference (CyclicReferenceCheckBase::CycleCheckData& data)
{
    // Without a root the answer is the same empty text as for a search that found nothing.
    if (root == nullptr)
        return {};

    // The return value is dropped because it does not tell a cycle from an early stop; the text
    // left in data does.
    root->checkReferences (data, {});
    return data.resultText;
}

} // namespace ovra
