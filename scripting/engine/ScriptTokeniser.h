#pragma once

#include "scripting/engine/RootObject.h"

namespace ovra
{

/** Token types of the script language. Each type is one unique text, compared by address; the text is
    also its printable name ("$identifier", "$literal" and "$eof" stand for any identifier, any literal
    and the end of the text). */
namespace ScriptTokens
{
using Type = const char*;

#define OVRA_SCRIPT_KEYWORDS(X) \
    X (var, "var") X (if_, "if") X (else_, "else") X (do_, "do") X (while_, "while") X (for_, "for") \
    X (in, "in") X (break_, "break") X (continue_, "continue") X (return_, "return") \
    X (function, "function") X (true_, "true") X (false_, "false") X (null_, "null") \
    X (undefined, "undefined") X (new_, "new") X (typeof_, "typeof") X (reg, "reg") X (const_, "const") \
    X (global, "global") X (local, "local") X (inline_, "inline") X (switch_, "switch") X (case_, "case") \
    X (default_, "default") X (namespace_, "namespace") X (extern_, "extern") X (include, "include") \
    X (isDefined, "isDefined") X (readLock, "readLock") X (writeLock, "writeLock") \
    X (loadJITModule, "loadJITModule")

// Tried in this order, so a longer operator always comes before its prefixes.
#define OVRA_SCRIPT_OPERATORS(X) \
    X (semicolon, ";") X (dot, ".") X (comma, ",") X (openParen, "(") X (closeParen, ")") \
    X (openBrace, "{") X (closeBrace, "}") X (openBracket, "[") X (closeBracket, "]") X (colon, ":") \
    X (question, "?") X (typeEquals, "===") X (equals, "==") X (assign, "=") X (typeNotEquals, "!==") \
    X (notEquals, "!=") X (logicalNot, "!") X (plusEquals, "+=") X (plusplus, "++") X (plus, "+") \
    X (minusEquals, "-=") X (minusminus, "--") X (minus, "-") X (timesEquals, "*=") X (times, "*") \
    X (divideEquals, "/=") X (divide, "/") X (moduloEquals, "%=") X (modulo, "%") X (xorEquals, "^=") \
    X (bitwiseXor, "^") X (andEquals, "&=") X (logicalAnd, "&&") X (bitwiseAnd, "&") X (orEquals, "|=") \
    X (logicalOr, "||") X (bitwiseOr, "|") X (leftShiftEquals, "<<=") X (lessThanOrEqual, "<=") \
    X (leftShift, "<<") X (lessThan, "<") X (rightShiftUnsigned, ">>>") X (rightShiftEquals, ">>=") \
    X (rightShift, ">>") X (greaterThanOrEqual, ">=") X (greaterThan, ">") X (hash, "#")

#define OVRA_DECLARE_TOKEN(name, text) inline constexpr char name[] = text;
OVRA_SCRIPT_KEYWORDS (OVRA_DECLARE_TOKEN)
OVRA_SCRIPT_OPERATORS (OVRA_DECLARE_TOKEN)
#undef OVRA_DECLARE_TOKEN

inline constexpr char eof[] = "$eof";
inline constexpr char literal[] = "$literal";
inline constexpr char identifier[] = "$identifier";

/** 'else', ';' ... for keywords and operators; identifier, literal, eof for the pseudo types. */
juce::String getTokenName (Type t);
} // namespace ScriptTokens

//==============================================================================
/** A position in a script text: the shared program text, the name it was loaded under (empty for the
    main script) and the start of a token. */
struct OvraJavascriptEngine::RootObject::CodeLocation
{
    CodeLocation() = default;
    CodeLocation (const juce::String& code, const juce::String& externalFile) noexcept
        : program (code), location (program.getCharPointer()), externalFile (externalFile) {}
    CodeLocation (const CodeLocation& other) noexcept
        : program (other.program), location (other.location), externalFile (other.externalFile) {}
    CodeLocation& operator= (const CodeLocation& other) noexcept
    {
        program = other.program;
        location = other.location;
        externalFile = other.externalFile;
        return *this;
    }

    /** Byte offset of the position in the program text. */
    int getCharIndex() const noexcept
    {
        return (int) (location.getAddress() - program.getCharPointer().getAddress());
    }

    /** Raises the located error (parse errors, stopped scripts). */
    [[noreturn]] void throwError (const juce::String& message) const;

    /** A message composed while the script runs: it goes to the owner's report sink and evaluation
        goes on with the node's fallback. */
    void report (const juce::String& message) const;

    /** The same, with the message made only when the owner wants it formatted: a callback on the
        audio thread formats its first one and only counts the rest, which then cost nothing. */
    template <typename MakeMessage, typename = std::enable_if_t<std::is_invocable_r_v<juce::String, MakeMessage>>>
    void report (MakeMessage&& makeMessage) const
    {
        if (shouldComposeScriptMessage())
            report (juce::String (makeMessage()));
    }

    juce::String program;
    juce::String::CharPointerType location { nullptr };
    juce::String externalFile;
};

/** The located error of the interpreter: position (byte offset, line and column from 1), message and
    the external file name of the location. */
struct OvraJavascriptEngine::RootObject::Error
{
    static Error atLocation (const CodeLocation& location, const juce::String& message);

    /** The error record of a breakpoint hit: "Breakpoint " + (index + 1) + " was hit". */
    static Error fromBreakpoint (const Breakpoint& bp);

    /** "File.js (12)" for an external location without "()", else "Line 12, column 5". */
    juce::String getLocationString() const;

    /** The location text followed by a tab. */
    juce::String toString() const { return getLocationString() + "\t"; }

    int charIndex = -1;
    int lineNumber = -1;
    int columnNumber = -1;
    juce::String errorMessage;
    juce::String externalLocation;
};

//==============================================================================
/** Splits a script text into tokens. The parser keeps exactly one current token; `currentValue` holds
    the value of the last identifier or literal (keywords and operators leave it unchanged). */
struct OvraJavascriptEngine::RootObject::ScriptTokenIterator
{
    ScriptTokenIterator (const juce::String& code, const juce::String& externalFile);
    virtual ~ScriptTokenIterator() = default;

    void skip();
    void match (ScriptTokens::Type expected);
    bool matchIf (ScriptTokens::Type expected);
    bool matchesAny (ScriptTokens::Type t1, ScriptTokens::Type t2) const { return currentType == t1 || currentType == t2; }

    /** Takes the documentation comment collected from the last block comment. */
    juce::String takeDocumentationComment()
    {
        auto c = pendingComment;
        pendingComment = {};
        return c;
    }

    CodeLocation location;
    ScriptTokens::Type currentType = ScriptTokens::eof;
    juce::var currentValue;
    juce::String pendingComment;
    juce::String::CharPointerType p;

private:
    void skipWhitespaceAndComments();
    ScriptTokens::Type matchNextToken();
    bool matchToken (ScriptTokens::Type name, size_t len) noexcept;
    bool parseHexLiteral();
    bool parseFloatLiteral();
    bool parseOctalLiteral();
    bool parseDecimalLiteral();
    void parseStringLiteral (juce::juce_wchar quote);
};

} // namespace ovra
