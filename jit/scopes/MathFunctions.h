#pragma once

#include "jit/codegen/FunctionClass.h"

namespace tumo
{
namespace jit
{

/** The built-in "Math" class: the constants PI, E, SQRT2 and FORTYTWO and sixty functions of
    int, float and double values, in a fixed order (int min and max, the double functions, the
    float functions). The float and double overloads of abs, max, min, range, sign, map and fmod
    carry assembly inliners that replace the call by a few instructions; the int min and max are
    always called. Built once by each global scope and read-only afterwards, so compiled code on
    any thread uses it without locks; random and randomDouble draw from a generator of the
    calling thread. */
class MathFunctions : public FunctionClass
{
public:
    MathFunctions();
};

} // namespace jit
} // namespace tumo
