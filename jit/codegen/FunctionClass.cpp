/*
 * Stores the functions and constants of one class and answers look-ups by id, signature or index.
 * Adding a function completes its id and links it into a chain of functions with the same name;
 * the id look-ups walk that chain instead of the whole list. The queries for functions and
 * constants can pass on to the nested classes, in the order those were added, while storing and
 * fetching compiled addresses stays within this class. An address stored by injection reaches a
 * call only if the call is filled afterwards. The last methods turn the same lists into debug
 * entries and documentation trees.
 */
#include "jit/codegen/FunctionClass.h"

#include "jit/codegen/InlineData.h"

namespace tumo
{
namespace jit
{

Identifier FunctionClass::getSpecialSymbol (SpecialSymbols s)
{
    switch (s)
    {
        case AssignOverload: return "operator=";
        case NativeTypeCast: return "type_cast";
        case Subscript:      return "operator[]";
        default:             return {};
    }
}

void FunctionClass::addFunction (FunctionSignature* f)
{
    if (f == nullptr)
        return;

    // An id that already has namespaces is kept as it is, so the id look-ups must still compare
    // whole ids and not just names.
    if (f->id.getNamespaces().isEmpty())
        f->id = classSymbol.getChildId (f->id.getIdentifier());

    functions.add (f);
    indexLastFunction();
}

// Links the newest function into the chain of its name. After adding a, b, a the links are {2, -1,
// -1}: the second a sits at index 2, so entry 0 points to it, and -1 ends a chain.
void FunctionClass::indexLastFunction()
{
    const auto index = functions.size() - 1;

    // Indexing needs one link per earlier function. Once the list has grown without this method,
    // the sizes stay apart, and visitFunctionsWithId sees the mismatch and walks the list instead.
    if (static_cast<int> (nextWithSameName.size()) != index)
        return;

    nextWithSameName.push_back (-1);
    // The key is the address of the text, not its characters. That works because equal identifiers
    // share one pooled text.
    const auto* name = functions.getUnchecked (index)->id.getIdentifier().getCharPointer().getAddress();

    if (auto* run = functionsByName.find (name, nullptr, [] (const SameName&) { return true; }))
    {
        nextWithSameName[static_cast<size_t> (run->last)] = index;
        run->last = index;
    }
    else
    {
        functionsByName.add (name, nullptr, { index, index });
    }
}

template <typename Visit>
bool FunctionClass::visitFunctionsWithId (const QualifiedId& id, const Visit& visit) const
{
    if (static_cast<int> (nextWithSameName.size()) != functions.size())
    {
        for (auto* f : functions)
            if (f->id == id && visit (*f))
                return true;

        return false;
    }

    // Stays -1 when the name is unknown, so the loop below ends before its first step.
    int first = -1;
    functionsByName.forEach (id.getIdentifier().getCharPointer().getAddress(), nullptr, [&first] (const SameName& run) { first = run.first; });

    for (auto i = first; i >= 0; i = nextWithSameName[static_cast<size_t> (i)])
        if (auto* f = functions.getUnchecked (i); f->id == id && visit (*f))
            return true;

    return false;
}

void FunctionClass::addSubFunctionClass (FunctionClass* c)
{
    if (c != nullptr)
        subFunctionClasses.add (c);
}

juce::Array<QualifiedId> FunctionClass::getFunctionIds() const
{
    juce::Array<QualifiedId> ids;

    for (auto* f : functions)
        ids.add (f->id);

    return ids;
}

bool FunctionClass::hasFunction (const QualifiedId& id) const
{
    if (id == classSymbol)
        return true;

    // The parent test is made first, so an id from another class costs no chain walk here.
    if (classSymbol.isParentOf (id) && visitFunctionsWithId (id, [] (const FunctionSignature&) { return true; }))
        return true;

    for (auto* c : subFunctionClasses)
        if (c->hasFunction (id))
            return true;

    return false;
}

void FunctionClass::addMatchingFunctions (juce::Array<FunctionSignature>& matches, const QualifiedId& id) const
{
    // An id that lies in this class is settled here: even with no match, the nested classes are
    // not asked, unlike in hasFunction. The visitor answers false so that the walk goes on through
    // every overload.
    if (classSymbol.isParentOf (id))
    {
        visitFunctionsWithId (id, [&matches] (const FunctionSignature& f) {
            matches.add (f);
            return false;
        });

        return;
    }

    for (auto* c : subFunctionClasses)
        c->addMatchingFunctions (matches, id);
}

FunctionSignature FunctionClass::getSpecialFunction (SpecialSymbols s, const TypeDesc& returnType, const juce::Array<TypeDesc>& argTypes) const
{
    const auto id = classSymbol.getChildId (getSpecialSymbol (s));

    if (! hasFunction (id))
        return {};

    juce::Array<FunctionSignature> matches;
    addMatchingFunctions (matches, id);

    for (const auto& f : matches)
        if (f.matchesArgumentTypes (returnType, argTypes))
            return f;

    return {};
}

FunctionSignature& FunctionClass::createSpecialFunction (SpecialSymbols s)
{
    auto* f = new FunctionSignature();
    // The id has to be set before addFunction, which indexes by name. Return type and arguments
    // can be filled in later because the index does not use them. The reference stays valid as
    // more functions are added, since the array holds pointers.
    f->id = classSymbol.getChildId (getSpecialSymbol (s));
    addFunction (f);
    return *f;
}

void FunctionClass::addConstant (const Identifier& id, const TypedValue& value)
{
    constants.add ({ id, value });
}

bool FunctionClass::hasConstant (const QualifiedId& id) const
{
    if (classSymbol.isParentOf (id))
        for (const auto& c : constants)
            if (c.id == id.getIdentifier())
                return true;

    for (auto* c : subFunctionClasses)
        if (c->hasConstant (id))
            return true;

    return false;
}

TypedValue FunctionClass::getConstantValue (const QualifiedId& id) const
{
    // A duplicate name is not rejected when added; the first one added wins here.
    if (classSymbol.isParentOf (id))
        for (const auto& c : constants)
            if (c.id == id.getIdentifier())
                return c.value;

    for (auto* c : subFunctionClasses)
    {
        auto v = c->getConstantValue (id);

        // Void stands for "not found" in a nested class, so the search moves on to the next one.
        if (v.getType() != Types::Void)
            return v;
    }

    return {};
}

void FunctionClass::getConstantNames (juce::StringArray& names) const
{
    for (const auto& c : constants)
        names.add (c.id.toString());
}

juce::var FunctionClass::getConstantValueByIndex (int index) const
{
    if (! juce::isPositiveAndBelow (index, constants.size()))
        return 0.0;

    const auto& v = constants.getReference (index).value;

    switch (v.getType())
    {
        case Types::Float:   return static_cast<double> (v.toFloat());
        case Types::Double:  return v.toDouble();
        case Types::Integer: return static_cast<double> (v.toInt());
        default:             return 0.0;
    }
}

void FunctionClass::setDescription (const juce::String& text, const juce::StringArray& parameterNames)
{
    // Applies to the last function in the list, so call it right after adding the function it
    // describes and before adding another.
    if (auto* f = functions.getLast())
        f->setDescription (text, parameterNames);
}

void FunctionClass::addInliner (const Identifier& name, const Inliner::Func& asmGenerator)
{
    const auto id = classSymbol.getChildId (name);

    for (auto* f : functions)
    {
        if (f->id == id)
        {
            // Only the first overload decides. If it has an inliner, the later overloads are left
            // untouched even when they have none.
            if (f->inliner != nullptr)
                return;

            break;
        }
    }

    // One inliner per overload: a generator that keeps state must not be shared between them.
    for (auto* f : functions)
        if (f->id == id)
            f->inliner = new Inliner (id, asmGenerator, {});
}

bool FunctionClass::injectFunctionPointer (const FunctionSignature& compiled)
{
    // Passing true makes the return type count as well, so overloads that differ only in it stay
    // apart. Answering false moves on to the next overload.
    return visitFunctionsWithId (compiled.id, [&compiled] (FunctionSignature& f) {
        if (! f.matchesArgumentTypes (compiled, true))
            return false;

        f.functionPointer = compiled.functionPointer;
        return true;
    });
}

namespace
{
// Pointer for every complex type: compiled code passes them by address.
Types::ID callTypeOf (const TypeDesc& t)
{
    return t.isComplexType() ? Types::Pointer : t.type;
}

// Accepts a call whose numeric types differ from the candidate's, for example an int passed where
// a float is declared. Nothing is converted here, and the call keeps its own argument types.
bool argumentsAreCompatible (const FunctionSignature& candidate, const FunctionSignature& call)
{
    if (candidate.args.size() != call.args.size())
        return false;

    for (int i = 0; i < call.args.size(); ++i)
    {
        const auto a = callTypeOf (candidate.args.getReference (i).typeInfo);
        const auto b = callTypeOf (call.args.getReference (i).typeInfo);

        if (a != b && ! (Types::isNumeric (a) && Types::isNumeric (b)))
            return false;
    }

    return true;
}
} // namespace

bool FunctionClass::fillJitFunctionPointer (FunctionSignature& call) const
{
    const FunctionSignature* chosen = nullptr;
    const auto choose = [&chosen] (const FunctionSignature& f) {
        chosen = &f;
        return true;
    };

    // The looser pass runs only when no overload has the exact argument types; otherwise an
    // earlier, merely compatible overload could win over an exact one. The return type is ignored
    // in both passes.
    if (! visitFunctionsWithId (call.id, [&] (const FunctionSignature& f) { return f.matchesArgumentTypes (call, false) && choose (f); }))
        visitFunctionsWithId (call.id, [&] (const FunctionSignature& f) { return argumentsAreCompatible (f, call) && choose (f); });

    if (chosen == nullptr)
        return false;

    // An exact match whose address is still null ends in false; compatible overloads are not tried
    // in its place. When nothing was chosen, the call is left unchanged.
    call.functionPointer = chosen->functionPointer;
    return call.functionPointer != nullptr;
}

juce::Identifier FunctionClass::getObjectName() const
{
    // The global scope and the class data have no id; an identifier cannot be empty.
    if (! classSymbol.isValid())
        return {};

    return juce::Identifier (classSymbol.toString());
}

ovra::DebugInformationBase* FunctionClass::createChildInformation (const juce::Identifier& childName) const
{
    // Looks at this class's own constants only. For an instance name Foo and a constant bar, both
    // the name and the inserted code become "Foo.bar".
    for (const auto& c : constants)
    {
        if (c.id != childName)
            continue;

        auto* info = new ovra::SettableDebugInfo();
        info->type = 9003;
        info->name = getInstanceName().toString() + "." + c.id.toString();
        info->codeToInsert = info->name;
        info->value = Types::isFloatingPoint (c.value.getType()) ? juce::String (c.value.toDouble()) : juce::String (c.value.toInt());
        info->dataType = Types::getTypeName (c.value.getType());
        info->category = "Constant";
        info->typeName = "Constant";
        return info;
    }

    return nullptr;
}

juce::ValueTree FunctionClass::createDocumentationTree() const
{
    const auto objectName = getObjectName();
    juce::ValueTree classTree (objectName);

    // The block API's methods take the block itself as their first argument: it is not written.
    const auto skipBlockArguments = objectName == juce::Identifier ("Block");

    for (auto* f : functions)
    {
        juce::ValueTree m ("method");
        m.setProperty ("name", f->id.toString(), nullptr);
        m.setProperty ("description", f->description, nullptr);

        juce::StringArray written;

        for (const auto& a : f->args)
        {
            // Drops every plain Block argument, at whatever position; one of complex type is still
            // listed, as "pointer".
            if (skipBlockArguments && a.typeInfo.type == Types::Block && ! a.typeInfo.isComplexType())
                continue;

            auto text = a.typeInfo.isComplexType() ? juce::String ("pointer") : Types::getTypeName (a.typeInfo.type);

            // An argument without a name is listed by its type alone.
            if (a.id.isValid())
                text << " " << a.id.toString();

            written.add (text);
        }

        m.setProperty ("arguments", "(" + written.joinIntoString (", ") + ")", nullptr);
        m.setProperty ("returnType", f->returnType.toString(), nullptr);
        // Complex return types get the number of Pointer, matching how compiled code passes them,
        // while returnType keeps the full type text.
        m.setProperty ("typenumber", static_cast<int> (callTypeOf (f->returnType)), nullptr);
        classTree.addChild (m, -1, nullptr);
    }

    return classTree;
}

juce::ValueTree FunctionClass::createApiTree() const
{
    juce::ValueTree api ("Api");

    // Goes one level deep: a nested class contributes its functions, but not the classes nested
    // inside it.
    for (auto* c : subFunctionClasses)
        api.addChild (c->createDocumentationTree(), -1, nullptr);

    return api;
}

} // namespace jit
} // namespace tumo
