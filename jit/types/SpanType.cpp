#include "jit/types/SpanType.h"

#include "jit/codegen/FunctionClass.h"

namespace tumo
{
namespace jit
{

SpanType::SpanType (const TypeDesc& t, int n) : elementType (t), numElements (juce::jmax (0, n))
{
    if (elementType.complexType == nullptr)
        isFinalised = true;
}

void SpanType::finaliseLayout()
{
    if (auto c = elementType.complexType)
        c->finaliseLayout();

    isFinalised = true;
}

void SpanType::dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const
{
    ++level;

    for (int i = 0; i < numElements; ++i)
    {
        auto* address = getElementAddress (data, i);

        if (auto c = elementType.complexType)
        {
            s << Types::getIndentation (level) << (hasAlias() ? aliasId.toString() : juce::String ("Span"))
              << "[" << juce::String (i) << "]: \n";
            c->dumpMemory (s, level, dataStart, address);
        }
        else
        {
            Types::dumpNativeValue (s, level, "[" + juce::String (i) + "]", dataStart, address, getElementSize(), elementType.type);
        }
    }

    --level;
}

juce::Result SpanType::initialiseMemory (void* data, InitialiserList::Ptr values)
{
    const auto numValues = values != nullptr ? values->getNumChildren() : 0;

    if (numValues != numElements && numValues != 1)
        return juce::Result::fail ("initialiser list size mismatch. Expected: " + juce::String (numElements)
                                   + ", Actual: " + juce::String (numValues));

    for (int i = 0; i < numElements; ++i)
    {
        const auto childIndex = numValues == 1 ? 0 : i;
        auto* address = getElementAddress (data, i);

        if (auto c = elementType.complexType)
        {
            auto r = c->initialiseMemory (address, values->getChild (childIndex)->createChildList());

            if (r.failed())
                return r;

            continue;
        }

        TypedValue v;
        auto r = values->getValue (childIndex, v);

        if (r.failed())
            return r;

        if (v.getType() != elementType.type)
            return juce::Result::fail ("type mismatch at index " + juce::String (i) + ": " + Types::getTypeName (v.getType()));

        writeTypedValue (address, 0, v);
    }

    return juce::Result::ok();
}

InitialiserList::Ptr SpanType::makeDefaultInitialiserList() const
{
    if (elementType.complexType == nullptr)
        return elementType.makeDefaultInitialiserList();

    InitialiserList::Ptr list = new InitialiserList();
    list->addChildList (*elementType.makeDefaultInitialiserList());
    return list;
}

bool SpanType::forEachInstance (const InstanceFunction& f, Ptr target, void* data)
{
    if (auto c = elementType.complexType)
        for (int i = 0; i < numElements; ++i)
            if (c->forEachInstance (f, target, getElementAddress (data, i)))
                return true;

    return false;
}

juce::ReferenceCountedObjectPtr<FunctionClass> SpanType::createFunctionClass()
{
    FunctionClass::Ptr c = new FunctionClass (QualifiedId::fromString ("SpanFunctions"));
    c->createSpecialFunction (FunctionClass::Subscript);

    auto* size = new FunctionSignature();
    size->id = QualifiedId::fromString ("size");
    size->returnType = TypeDesc (Types::Integer);
    c->addFunction (size);

    // Its generator, which turns the call into the element count, needs the syntax tree's
    // inline data and is attached there.
    size->inliner = new Inliner (size->id);
    return c;
}

juce::String SpanType::toString() const
{
    return "span<" + elementType.toString() + ", " + juce::String (numElements) + ">";
}

} // namespace jit
} // namespace tumo
