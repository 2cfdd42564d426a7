#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** The text operations with which a network is written as source code: literals, the pieces of
    a generated class, and the re-indentation of a class body (four blanks per brace level, CR LF
    line ends). Pure functions: no state, no files; any thread (the export runs them on the message
    thread). Lengths are counted in characters, not bytes. */
struct SourceEmitter
{
    /** One generated member function: "returnType name(arguments)qualifiers", then the body in
        braces on lines of their own, or " {}" for an empty body. */
    struct FunctionText
    {
        juce::String returnType;
        juce::String name;
        /** Written right after the closing parenthesis, with its leading blank (" const override"). */
        juce::String qualifiers;
        /** Complete argument declarations ("Array<ParameterData>& data"). */
        juce::StringArray arguments;
        /** The statements, each ending in a line feed; empty for an empty function. */
        juce::String body;
        bool addSemicolon = false;
        bool addNewLine = true;

        void appendTo (juce::String& s) const;
    };

    /** "\nnamespace name\n{\n\n" + body + "\n}\n\n" */
    static juce::String wrapInNamespace (const juce::String& name, const juce::String& body);

    /** name + "<" + arguments + ">" */
    static juce::String templateInstance (const juce::String& name, const juce::String& arguments);

    /** "using alias = target;\n" */
    static juce::String usingAlias (const juce::String& alias, const juce::String& target);

    /** "using alias = templateName<a, b>;\n" */
    static juce::String usingTemplateAlias (const juce::String& alias, const juce::String& templateName, const juce::StringArray& arguments);

    /** "{\n" + body + "}\n" */
    static juce::String braceBlock (const juce::String& body);

    /** "struct instance: public hardcoded<baseArgument>" around the body; the polyphonic form is a
        template over the voice count NV with "static constexpr int NumVoices = NV;". */
    static juce::String hardcodedInstanceStruct (const juce::String& body, const juce::String& baseArgument, bool polyphonic);

    /** "struct instance: public jit_base" around the body: the class of a code node. */
    static juce::String jitInstanceStruct (const juce::String& body);

    /** "REGISTER_MONO;\n", "REGISTER_POLY;\n", or for code nodes the "_TUMO" forms. */
    static juce::String registrationLine (bool polyphonic, bool codeNode);

    /** true/false; a text in double quotes (a double quote, backslash or line break escaped, so
        the literal stays one literal); an integer in digits; a double as juce::String writes it;
        anything else "undefined" in double quotes. */
    static juce::String varToLiteral (const juce::var& v);

    /** A whole number with ".0" appended (2.0, -3.0); a fraction in the fewest significant
        digits (15 to 17) that read back as the same double (0.25, 5.4222706...); NaN and the
        infinities as juce::String writes them. */
    static juce::String doubleToLiteral (double v);

    /** "{ start, end, interval, skew }", each by doubleToLiteral. */
    static juce::String rangeToLiteral (const juce::NormalisableRange<double>& r);

    /** Re-indents the lines (split at LF, CR LF and lone CR): a line whose trimmed text begins with
        "}" goes one level out, a line that begins with "{" and holds no "}" opens a level (except
        right after a "namespace" line), "public:" and "private:" stay at column 0. Every line,
        the last one too, ends in CR LF. */
    static juce::String formatIndentation (const juce::String& text);

    /** "// title " followed by "=" up to 80 characters of title and padding, and a line feed. */
    static void appendCommentHeader (juce::String& s, const juce::String& title);

    /** The texts joined by ", ". */
    static void appendArgumentList (juce::String& s, const juce::StringArray& arguments);

    /** True for a non-empty text of ASCII letters, digits and "_" that does not begin with a digit. */
    static bool isCppIdentifier (const juce::String& s);

    /** True for a word C++ (up to C++20) reserves, and "instance", which every exported class
        declares: neither can name a class. */
    static bool isCppKeyword (const juce::String& s);

    /** "macro (argument);\n", the argument in double quotes when quoted. */
    static void appendMacroCall (juce::String& s, const juce::String& macro, const juce::String& argument, bool quoted);
};
} // namespace vennet
