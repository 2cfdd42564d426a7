#pragma once

#include "jit/types/QualifiedId.h"

namespace tumo
{
namespace jit
{
namespace ParserHelpers
{

/** A position in the program text, which the compiler keeps alive for the whole compilation
    (neither the lexer nor a location owns it). Every syntax-tree node carries one, and every
    error of the language is thrown as a CodeLocation::Error. */
struct CodeLocation
{
    using CharPtr = juce::String::CharPointerType;

    /** The one exception type of the language, thrown and caught by value. */
    struct Error
    {
        Error (const juce::String& message, CharPtr errorLocation, CharPtr programStart)
            : errorMessage (message), location (errorLocation), program (programStart) {}

        /** 1 + the newlines between the start of the program and the error. */
        int getLine() const noexcept;

        /** "Line " + line number + ": " + message. */
        juce::String toString() const;

        juce::String errorMessage;
        CharPtr location;
        CharPtr program;
    };

    CodeLocation() noexcept : program (nullptr), location (nullptr) {}
    CodeLocation (CharPtr programStart, CharPtr position) noexcept : program (programStart), location (position) {}

    /** Throws an Error at this location. */
    [[noreturn]] void throwError (const juce::String& message) const;

    /** 1 + the number of newline characters from the program start up to the location. */
    int getLine() const noexcept;

    /** "AnonymousScopeLine" + the line number, appended to the parent id. */
    QualifiedId createAnonymousScopeId (const QualifiedId& parent) const;

    CharPtr program;
    CharPtr location;
};

/** While one lives on a thread, the line of a location in a program text is counted from the
    line last asked for in the same text, forward or back, instead of from the start of the text:
    a compile asks for the line of thousands of locations (block scopes, messages), which each
    walked the text before them. The texts asked about must stay unchanged while it lives, as a
    compile keeps its text. Nested ones share the thread's memory of the last answer. */
class ScopedLineCounting
{
public:
    ScopedLineCounting() noexcept;
    ~ScopedLineCounting();

    JUCE_DECLARE_NON_COPYABLE (ScopedLineCounting)
};

} // namespace ParserHelpers
} // namespace jit
} // namespace tumo
