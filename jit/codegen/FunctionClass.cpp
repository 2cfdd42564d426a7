#include "jit/codegen/FunctionClass.h"

namespace tumo
{
namespace jit
{

juce::Identifier FunctionClass::getSpecialSymbol (SpecialSymbols s)
{
    switch (s)
    {
        case AssignOverload: return "operator=";
        case NativeTypeCast: return "type_cast";
        case Subscript:      return "operator[]";
        default:             return {};
    }
}

} // namespace jit
} // namespace tumo
