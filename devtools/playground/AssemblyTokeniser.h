#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace tumo
{
namespace jit
{

/** Colours the compiler's assembly listing by the first character of each token: comments,
    locations (labels the code jumps to and memory operands), numbers, section labels and
    instructions. */
class AssemblyTokeniser : public juce::CodeTokeniser
{
public:
    enum Token
    {
        Unknown = 0,
        Comment,
        Location,
        Number,
        Label,
        Instruction
    };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

} // namespace jit
} // namespace tumo
