#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tumo
{
namespace jit
{

/** The title strip above a side panel: its name on a dark band. */
class PanelTitleStrip : public juce::Component
{
public:
    explicit PanelTitleStrip (const juce::String& name) { setName (name); }
    void paint (juce::Graphics& g) override;
};

/** The flat look of the playground's buttons: toggled on a light fill with dark text, hover and
    press brighten the fill. */
class PlaygroundButtonLaf : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background,
                               bool isMouseOver, bool isDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOver, bool isDown) override;
};

} // namespace jit
} // namespace tumo
