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

juce::String ComplexType::getDisplayName() const
{
    return hasAlias() ? aliasId.toString() : toString();
}

} // namespace jit
} // namespace tumo
