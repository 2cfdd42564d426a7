#include "jit/types/ComplexType.h"

#include "jit/codegen/FunctionClass.h"
#include "jit/compiler/NamespaceHandler.h"

namespace tumo
{
namespace jit
{

std::atomic<int> ComplexType::numLiveTypes { 0 };

ComplexType::ComplexType()
{
    ++numLiveTypes;
}

ComplexType::~ComplexType()
{
    masterReference.clear();
    --numLiveTypes;
}

void ComplexType::registerAtNamespaceHandler (NamespaceHandler& handler)
{
    if (hasAlias())
        handler.addSymbol (aliasId, TypeDesc (this, false), NamespaceHandler::UsingAlias);
}

juce::ReferenceCountedObjectPtr<FunctionClass> ComplexType::createFunctionClass()
{
    return nullptr;
}

bool ComplexType::canCastFrom (Types::ID, Ptr otherComplexType) const
{
    return otherComplexType.get() == this;
}

bool ComplexType::canCastTo (Types::ID, Ptr otherComplexType) const
{
    return otherComplexType.get() == this;
}

int ComplexType::getNameHash() const
{
    // Written out rather than juce::String::hashCode, whose multiplier differs between versions.
    const auto name = getDisplayName();
    juce::uint32 hash = 0;

    for (auto c = name.getCharPointer(); ! c.isEmpty();)
        hash = 101u * hash + static_cast<juce::uint32> (c.getAndAdvance());

    return static_cast<int> (hash);
}

juce::String ComplexType::getDisplayName() const
{
    return hasAlias() ? aliasId.toString() : toString();
}

} // namespace jit
} // namespace tumo
