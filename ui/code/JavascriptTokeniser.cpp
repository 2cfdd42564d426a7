/*
 * Supplies the non-template parts of the script tokeniser: the keyword lookup, the token reader
 * that the code editor calls, and the colour scheme. The reader hands over to the shared scanning
 * rules, which ask the keyword lookup about words of 2 to 16 characters. The type number they
 * return picks a colour by its index in the scheme.
 */
#include "ui/code/JavascriptTokeniser.h"

namespace ovra
{
bool JavascriptTokeniserFunctions::isReservedKeyword (const juce::String::CharPointerType token, int tokenLength) noexcept
{
    // The script language's words, its own declarations and the six global names that read as
    // words, kept by length; the last list serves every length from 8 to 16.
    static const char* const two[] = { "if", "in", "do", "or", nullptr };
    static const char* const three[] = { "for", "reg", "let", "int", "new", "try", "var", "NaN", nullptr };
    static const char* const four[] = { "void", "this", "true", "long", "else", "char", "enum",
                                        "case", "goto", "byte", "eval", "null", "with", nullptr };
    static const char* const five[] = { "Synth", "float", "const", "while", "break", "false", "catch",
                                        "class", "final", "yield", "Array", "local", nullptr };
    static const char* const six[] = { "Engine", "return", "delete", "double", "export", "public",
                                       "static", "switch", "global", "typeof", "inline", nullptr };
    static const char* const seven[] = { "Message", "Console", "Content", "default", "finally", "private", nullptr };
    static const char* const longer[] = { "continue", "protected", "volatile", "undefined", "function",
                                          "readLock", "writeLock", "namespace", "isDefined", nullptr };

    // Stays null for lengths 0, 1 and above 16, which are turned away without a comparison.
    const char* const* list = nullptr;

    // Just one list is searched, so a keyword filed under the wrong length is not found.
    switch (tokenLength)
    {
        case 2: list = two; break;
        case 3: list = three; break;
        case 4: list = four; break;
        case 5: list = five; break;
        case 6: list = six; break;
        case 7: list = seven; break;
        default:
            if (tokenLength >= 8 && tokenLength <= 16)
                list = longer;
            break;
    }

    if (list == nullptr)
        return false;

    // The whole token is compared, so it has to end right after tokenLength characters;
    // parseIdentifier writes a null there. For "format" the six-letter list is walked to its
    // closing null and the answer is false.
    for (; *list != nullptr; ++list)
        if (token.compare (juce::CharPointer_ASCII (*list)) == 0)
            return true;

    return false;
}

int JavascriptTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    return JavascriptTokeniserFunctions::readNextToken (source);
}

juce::CodeEditorComponent::ColourScheme JavascriptTokeniser::getDefaultColourScheme()
{
    struct Type
    {
        const char* name;
        juce::uint32 colour;
    };

    // In the order of TokenType: the scheme's index is the type number.
    static const Type types[] = { { "Error", 0xffbb3333 },    { "Comment", 0xff77cc77 },    { "Keyword", 0xffbbbbff },
                                  { "Operator", 0xffcccccc }, { "Identifier", 0xffddddff }, { "Integer", 0xffddaadd },
                                  { "Float", 0xffeeaa00 },    { "String", 0xffddaaaa },     { "Bracket", 0xffffffff },
                                  { "Punctuation", 0xffcccccc }, { "Preprocessor Text", 0xffcc7777 } };

    juce::CodeEditorComponent::ColourScheme cs;

    // The scheme appends each new name, so its entries keep the table's order; moving a row would
    // give tokens another type's colour.
    for (auto& t : types)
        cs.set (t.name, juce::Colour (t.colour));

    return cs;
}
} // namespace ovra
