/*
 * Keeps an int index inside a fixed range by reducing it whenever it is written. Initialisation
 * does this directly with wrapIndex, while compiled code gets its own inlined assignment and read
 * through the function class. Both paths must follow the same rule, so a change to wrapIndex has
 * to be made in the generated assignment too.
 */
#include "jit/types/WrapType.h"

#include "jit/codegen/ComplexTypeInliners.h"
#include "jit/codegen/FunctionClass.h"

#include <cstring>

namespace tumo
{
namespace jit
{

WrapType::WrapType (int l) : limit (l)
{
    // Size and alignment are constants, so there is no layout left to work out.
    isFinalised = true;
}

int WrapType::wrapIndex (int value, int l) noexcept
{
    if (l < 1)
        return 0;

    // The remainder takes the sign of the dividend: for a limit of 5, -7 gives -2 and adding 5
    // gives 3, while -5 gives 0 and needs no correction. The sum cannot overflow because r is
    // negative and above -l.
    const auto r = value % l;
    return r < 0 ? r + l : r;
}

void WrapType::dumpMemory (juce::String& s, int&, void*, void* data) const
{
    int32_t index = 0;
    // Copied rather than read through an int pointer, since the index may lie at an unaligned
    // address.
    std::memcpy (&index, data, sizeof (index));
    s << juce::String (index) << "\n";
}

juce::Result WrapType::initialiseMemory (void* data, InitialiserList::Ptr values)
{
    if (values == nullptr || values->getNumChildren() != 1)
        return juce::Result::fail ("Can't initialise with more than one value");

    if (limit < 1)
        return juce::Result::fail ("Can't wrap an index to " + toString());

    TypedValue v;

    // A value that cannot be fetched counts as Void, whose int is 0, so the index starts at 0
    // instead of failing.
    if (values->getValue (0, v).failed())
        v = TypedValue();

    const int32_t index = wrapIndex (v.toInt(), limit);
    std::memcpy (data, &index, sizeof (index));
    return juce::Result::ok();
}

juce::ReferenceCountedObjectPtr<FunctionClass> WrapType::createFunctionClass()
{
    FunctionClass::Ptr c = new FunctionClass (QualifiedId::fromString ("WrapOperators"));

    // Both generators emit machine code; the assignment reduces the new value with wrapIndex's
    // rule.
    auto& assign = c->createSpecialFunction (FunctionClass::AssignOverload);
    assign.returnType = TypeDesc (this);
    assign.addArg ("current", TypeDesc (this));
    assign.addArg ("newValue", TypeDesc (Types::Integer));
    // The generator gets its own copy of the limit and so needs no pointer to this object for it.
    const auto l = limit;
    assign.inliner = new Inliner (assign.id, [l] (InlineData* d) { return ComplexTypeInliners::wrapAssign (d, l); }, {});

    auto& cast = c->createSpecialFunction (FunctionClass::NativeTypeCast);
    cast.returnType = TypeDesc (Types::Integer);
    cast.inliner = new Inliner (cast.id, &ComplexTypeInliners::wrapRead, {});

    return c;
}

bool WrapType::canCastTo (Types::ID otherType, Ptr otherComplexType) const
{
    // Only a plain int is granted here; a target that also names a complex type is left to the
    // base class.
    if (otherType == Types::Integer && otherComplexType == nullptr)
        return true;

    return ComplexType::canCastTo (otherType, otherComplexType);
}

} // namespace jit
} // namespace tumo
