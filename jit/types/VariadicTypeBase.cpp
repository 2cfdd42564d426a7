/*
 * Treats a list of sub-types as one packed block of memory and passes each operation on to them in
 * the order they were added. Offsets are not stored but summed from the sub-types' sizes at each
 * request, so adding a type or changing a size moves everything behind it. Dumping, initialising
 * and visiting all find a sub-type's data through the same address helper and therefore agree on
 * the layout.
 */
#include "jit/types/VariadicTypeBase.h"

#include "jit/codegen/FunctionClass.h"

namespace tumo
{
namespace jit
{

VariadicTypeBase::VariadicTypeBase (VariadicSubType::Ptr d) : description (d)
{
    if (description != nullptr)
        description->variadicType = this;
}

void VariadicTypeBase::addType (ComplexType::Ptr type)
{
    // A null type is dropped silently, so later types take a lower index than the number of calls
    // suggests.
    if (type != nullptr)
        types.add (type);
}

size_t VariadicTypeBase::getOffsetForSubType (int index) const
{
    size_t offset = 0;

    // With sizes 4, 8 and 4, index 2 gives 12, and index 3 or higher gives 16, the value
    // getByteSize relies on. A negative index gives 0.
    for (int i = 0; i < juce::jmin (index, types.size()); ++i)
        offset += types.getUnchecked (i)->getByteSize();

    return offset;
}

size_t VariadicTypeBase::getAlignment() const
{
    return types.isEmpty() ? 0 : types.getFirst()->getAlignment();
}

void VariadicTypeBase::finaliseLayout()
{
    for (auto* t : types)
        t->finaliseLayout();

    isFinalised = true;
}

void VariadicTypeBase::dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const
{
    s << "variadic template " << getDisplayName() << "\n";

    ++level;

    for (int i = 0; i < types.size(); ++i)
        types.getUnchecked (i)->dumpMemory (s, level, dataStart, getSubTypeAddress (data, i));

    --level;
}

juce::Result VariadicTypeBase::initialiseMemory (void* data, InitialiserList::Ptr values)
{
    // The count is checked before anything is written, so a mismatch leaves the memory untouched.
    if (values == nullptr || values->getNumChildren() != types.size())
        return juce::Result::fail ("initialiser amount mismatch.");

    for (int i = 0; i < types.size(); ++i)
    {
        auto r = types.getUnchecked (i)->initialiseMemory (getSubTypeAddress (data, i), values->getChild (i)->createChildList());

        // Stops at the first failure; the sub-types before it stay initialised.
        if (r.failed())
            return r;
    }

    return juce::Result::ok();
}

InitialiserList::Ptr VariadicTypeBase::makeDefaultInitialiserList() const
{
    InitialiserList::Ptr list = new InitialiserList();

    // Adds one child list per sub-type, which is the count initialiseMemory demands.
    for (auto* t : types)
        list->addChildList (*t->makeDefaultInitialiserList());

    return list;
}

bool VariadicTypeBase::forEachInstance (const InstanceFunction& f, Ptr target, void* data)
{
    // A match hands over this container's own data and does not descend further. A true result
    // from the callback ends the whole walk, false lets it go on to the next sub-type.
    if (target.get() == this)
        return f (this, data);

    for (int i = 0; i < types.size(); ++i)
        if (types.getUnchecked (i)->forEachInstance (f, target, getSubTypeAddress (data, i)))
            return true;

    return false;
}

juce::ReferenceCountedObjectPtr<FunctionClass> VariadicTypeBase::createFunctionClass()
{
    FunctionClass::Ptr c = new FunctionClass (description != nullptr ? description->variadicId : QualifiedId());

    // Each signature is copied, so changes to the class's functions do not reach the shared
    // template.
    if (description != nullptr)
        for (const auto& f : description->functions)
            c->addFunction (new FunctionSignature (f));

    return c;
}

juce::String VariadicTypeBase::toString() const
{
    auto s = (description != nullptr ? description->variadicId.toString() : juce::String()) + "<";

    for (int i = 0; i < types.size(); ++i)
        s << types.getUnchecked (i)->getDisplayName() << (i == types.size() - 1 ? ">" : ",");

    return s;
}

} // namespace jit
} // namespace tumo
