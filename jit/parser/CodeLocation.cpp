#include "jit/parser/CodeLocation.h"

namespace tumo
{
namespace jit
{
namespace ParserHelpers
{

namespace
{
// Newlines are single bytes in UTF-8 and never part of another character, so counting bytes is
// exact whatever multi-byte characters lie between.
int lineNumberOfPosition (CodeLocation::CharPtr program, CodeLocation::CharPtr position) noexcept
{
    auto* start = program.getAddress();
    auto* end = position.getAddress();

    if (start == nullptr || end == nullptr || end < start)
        return 1;

    int line = 1;

    for (auto* c = start; c < end; ++c)
        if (*c == '\n')
            ++line;

    return line;
}
} // namespace

int CodeLocation::Error::getLine() const noexcept
{
    return lineNumberOfPosition (program, location);
}

juce::String CodeLocation::Error::toString() const
{
    return "Line " + juce::String (getLine()) + ": " + errorMessage;
}

void CodeLocation::throwError (const juce::String& message) const
{
    throw Error (message, location, program);
}

int CodeLocation::getLine() const noexcept
{
    return lineNumberOfPosition (program, location);
}

QualifiedId CodeLocation::createAnonymousScopeId (const QualifiedId& parent) const
{
    return parent.getChildId ("AnonymousScopeLine" + juce::String (getLine()));
}

} // namespace ParserHelpers
} // namespace jit
} // namespace tumo
