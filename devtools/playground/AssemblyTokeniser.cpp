/*
 * Splits an assembly listing into coloured tokens by looking at one character and then consuming
 * up to the next whitespace, or to the line's end for a comment. No state is kept between calls.
 */
#include "devtools/playground/AssemblyTokeniser.h"

namespace tumo
{
namespace jit
{

namespace
{
void skipToWhitespace (juce::CodeDocument::Iterator& source)
{
    while (! source.isEOF() && ! juce::CharacterFunctions::isWhitespace (source.peekNextChar()))
        source.skip();
}
} // namespace

int AssemblyTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    const auto c = source.peekNextChar();

    if (c == ';')
    {
        source.skipToEndOfLine();
        return Comment;
    }

    if (juce::CharacterFunctions::isDigit (c))
    {
        skipToWhitespace (source);
        return Number;
    }

    if (c == 'L' || c == '[')
    {
        // In "mov eax, [rbp-8]" this takes "[rbp-8]" whole, while "eax," counts as an instruction
        // because it starts with a lower-case letter.
        skipToWhitespace (source);
        return Location;
    }

    if (c >= 'a' && c <= 'z')
    {
        skipToWhitespace (source);
        return Instruction;
    }

    if (c == '.')
    {
        skipToWhitespace (source);
        return Label;
    }

    // Whitespace and other characters are consumed singly; without this step the caller would meet
    // the same character again.
    source.skip();
    return Unknown;
}

juce::CodeEditorComponent::ColourScheme AssemblyTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    // The editor uses the token number as an index into this scheme, so the entries must keep the
    // order of the Token enum.
    scheme.set ("Unknown", juce::Colour (0xffbbbbbb));
    scheme.set ("Comment", juce::Colour (0xff88cc88));
    scheme.set ("Location", juce::Colour (0xffddbb77));
    scheme.set ("Number", juce::Colour (0xffffbbbb));
    scheme.set ("Label", juce::Colours::white);
    scheme.set ("Instruction", juce::Colour (0xffbbbbff));
    return scheme;
}

} // namespace jit
} // namespace tumo
