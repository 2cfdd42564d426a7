#include "nodegraph/export/SourceEmitter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vennet
{

void SourceEmitter::FunctionText::appendTo (juce::String& s) const
{
    s << returnType << " " << name << "(";
    appendArgumentList (s, arguments);
    s << ")" << qualifiers;

    if (body.isNotEmpty())
        s << "\n{\n" << body << "}";
    else
        s << " {}";

    if (addSemicolon)
        s << ";";

    if (addNewLine)
        s << (body.isNotEmpty() ? "\n\n" : "\n");
}

juce::String SourceEmitter::wrapInNamespace (const juce::String& name, const juce::String& body)
{
    return "\nnamespace " + name + "\n{\n\n" + body + "\n}\n\n";
}

juce::String SourceEmitter::templateInstance (const juce::String& name, const juce::String& arguments)
{
    return name + "<" + arguments + ">";
}

juce::String SourceEmitter::usingAlias (const juce::String& alias, const juce::String& target)
{
    return "using " + alias + " = " + target + ";\n";
}

juce::String SourceEmitter::usingTemplateAlias (const juce::String& alias, const juce::String& templateName, const juce::StringArray& arguments)
{
    juce::String s;
    appendArgumentList (s, arguments);
    return "using " + alias + " = " + templateInstance (templateName, s) + ";\n";
}

juce::String SourceEmitter::braceBlock (const juce::String& body)
{
    return "{\n" + body + "}\n";
}

juce::String SourceEmitter::hardcodedInstanceStruct (const juce::String& body, const juce::String& baseArgument, bool polyphonic)
{
    juce::String s;

    if (polyphonic)
        s << "template <int NV> ";

    s << "struct instance: public " << templateInstance ("hardcoded", baseArgument) << "\n{\n";

    if (polyphonic)
        s << "static constexpr int NumVoices = NV;\n\n";

    s << body << "};\n";
    return s;
}

juce::String SourceEmitter::jitInstanceStruct (const juce::String& body)
{
    return "struct instance: public jit_base\n{\n" + body + "};\n";
}

juce::String SourceEmitter::registrationLine (bool polyphonic, bool codeNode)
{
    juce::String s (polyphonic ? "REGISTER_POLY" : "REGISTER_MONO");

    if (codeNode)
        s << "_TUMO";

    return s + ";\n";
}

juce::String SourceEmitter::varToLiteral (const juce::var& v)
{
    if (v.isBool())
        return (bool) v ? "true" : "false";

    if (v.isString())
    {
        // Property texts come from stored networks: a quote, backslash or line break written
        // as it is would end the literal (and let the rest of the text become code).
        const auto escaped = v.toString().replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\r", "\\r").replace ("\n", "\\n");
        return "\"" + escaped + "\"";
    }

    if (v.isInt() || v.isInt64())
        return juce::String ((juce::int64) v);

    if (v.isDouble())
        return juce::String ((double) v);

    return "\"undefined\"";
}

juce::String SourceEmitter::doubleToLiteral (double v)
{
    if (std::fmod (v, 1.0) == 0.0)
    {
        // Whole numbers of any size in plain digits (an int64 cast overflows beyond 2^63).
        char digits[400];
        std::snprintf (digits, sizeof (digits), "%.0f", v);
        return juce::String (digits) + ".0";
    }

    // A fraction in the fewest digits that read back as the same double: the shorter text that
    // juce::String gives (six significant digits for a skew of 5.422270...) would hand the
    // compiled class a different range or value than the network has, and its render would drift.
    if (std::isfinite (v))
    {
        char digits[40];

        for (int precision = 15; precision <= 17; ++precision)
        {
            std::snprintf (digits, sizeof (digits), "%.*g", precision, v);

            if (std::strtod (digits, nullptr) == v)
                break;
        }

        return juce::String (digits);
    }

    return juce::String (v);
}

juce::String SourceEmitter::rangeToLiteral (const juce::NormalisableRange<double>& r)
{
    return "{ " + doubleToLiteral (r.start) + ", " + doubleToLiteral (r.end) + ", " + doubleToLiteral (r.interval) + ", "
           + doubleToLiteral (r.skew) + " }";
}

juce::String SourceEmitter::formatIndentation (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    juce::String s;
    int level = 0;
    bool afterNamespace = false;

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();

        if (trimmed.startsWith ("}"))
            level = juce::jmax (0, level - 1);

        if (! line.startsWith ("private:") && ! line.startsWith ("public:"))
            s << juce::String::repeatedString ("    ", level);

        s << line << "\r\n";

        if (trimmed.startsWith ("{") && ! line.containsChar ('}') && ! afterNamespace)
            ++level;

        afterNamespace = line.startsWith ("namespace");
    }

    return s;
}

void SourceEmitter::appendCommentHeader (juce::String& s, const juce::String& title)
{
    s << "// " << title << " " << juce::String::repeatedString ("=", juce::jmax (0, 80 - title.length())) << "\n";
}

void SourceEmitter::appendArgumentList (juce::String& s, const juce::StringArray& arguments)
{
    s << arguments.joinIntoString (", ");
}

bool SourceEmitter::isCppIdentifier (const juce::String& s)
{
    if (s.isEmpty() || (s[0] >= '0' && s[0] <= '9'))
        return false;

    for (auto c : s)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;

    return true;
}

bool SourceEmitter::isCppKeyword (const juce::String& s)
{
    static const juce::StringArray keywords {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char",
        "char8_t", "char16_t", "char32_t", "class", "co_await", "co_return", "co_yield", "compl", "concept", "const",
        "consteval", "constexpr", "constinit", "const_cast", "continue", "decltype", "default", "delete", "do", "double",
        "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
        "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
        "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "short", "signed",
        "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
        "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq", "instance"
    };

    return keywords.contains (s);
}

void SourceEmitter::appendMacroCall (juce::String& s, const juce::String& macro, const juce::String& argument, bool quoted)
{
    s << macro << " (" << (quoted ? "\"" + argument + "\"" : argument) << ");\n";
}
} // namespace vennet
