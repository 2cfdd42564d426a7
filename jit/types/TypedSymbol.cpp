#include "jit/types/TypedSymbol.h"

namespace tumo
{
namespace jit
{

juce::String TypedSymbol::toString() const
{
    if (resolved)
        return typeInfo.toString() + " " + id.toString();

    return "unresolved " + id.toString();
}

} // namespace jit
} // namespace tumo
