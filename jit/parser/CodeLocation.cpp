/*
 * Turns a position in the source text into a 1-based line number by counting newlines, for error
 * messages and for the ids of anonymous scopes. Without a live ScopedLineCounting each query
 * counts from the program start. While one lives, the thread remembers its last answer and counts
 * only the distance from there.
 */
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
int countNewlines (const char* from, const char* to) noexcept
{
    int n = 0;

    for (auto* c = from; c < to; ++c)
        n += *c == '\n' ? 1 : 0;

    return n;
}

/** The last line counted on this thread while a ScopedLineCounting lives (depth > 0). */
struct LastLine
{
    int depth = 0;
    const char* program = nullptr;
    const char* position = nullptr;
    int line = 1;
};

thread_local LastLine lastLine;

int lineNumberOfPosition (CodeLocation::CharPtr program, CodeLocation::CharPtr position) noexcept
{
    auto* start = program.getAddress();
    auto* end = position.getAddress();

    if (start == nullptr || end == nullptr || end < start)
        return 1;

    auto& last = lastLine;

    if (last.depth == 0)
        return 1 + countNewlines (start, end);

    int line;

    if (last.program != start)
        line = 1 + countNewlines (start, end);
    else if (end >= last.position)
        line = last.line + countNewlines (last.position, end);
    else if (last.position - end < end - start)
        line = last.line - countNewlines (end, last.position);
    else
        line = 1 + countNewlines (start, end);

    last.program = start;
    last.position = end;
    last.line = line;
    return line;
}
} // namespace

ScopedLineCounting::ScopedLineCounting() noexcept
{
    // Only the outermost scope clears the memory; nested ones keep it. The line can stay stale,
    // since a null program never equals a start that passed the null check.
    if (lastLine.depth++ == 0)
        lastLine.program = lastLine.position = nullptr;
}

ScopedLineCounting::~ScopedLineCounting()
{
    // Forgotten here because another text could later occupy the same address.
    if (--lastLine.depth == 0)
        lastLine.program = lastLine.position = nullptr;
}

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
