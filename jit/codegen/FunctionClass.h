#pragma once

#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

/** A named set of callable functions, constants and nested function classes. */
class FunctionClass
{
public:
    /** The operator overloads a type can register. */
    enum SpecialSymbols
    {
        AssignOverload = 0,
        NativeTypeCast,
        Subscript,
        numOperatorOverloads
    };

    /** "operator=", "type_cast", "operator[]"; an empty identifier for any other value. */
    static juce::Identifier getSpecialSymbol (SpecialSymbols s);
};

} // namespace jit
} // namespace tumo
