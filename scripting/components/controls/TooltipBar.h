#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A bar that shows the tooltip of whatever component the mouse is over inside the same
    ModalBaseWindow (the plug-in editor), with an info icon: a tooltip appears at once at full
    strength, stays for 20 ticks of 30 ms after the mouse leaves, fades over the next 10 and is
    then removed. Outside such a window, or while the mouse is elsewhere, the bar keeps what it
    shows.

    Shown by the tooltip panel of the floating tiles. Message thread only. */
class TooltipBar : public juce::Component,
                   public juce::Timer
{
public:
    enum ColourIds
    {
        iconColour = 1,
        textColour = 0x10,
        backgroundColour = 0x100
    };

    static constexpr int tickMilliseconds = 30;

    /** The fade level a new tooltip starts at: above 1 is fully visible. */
    static constexpr float fullAlpha = 3.0f;
    static constexpr float fadeStep = 0.1f;

    /** Starts the 30 ms ticks. */
    TooltipBar();
    ~TooltipBar() override;

    /** One tick: the tooltip of the component under the mouse, or a step of the fade. */
    void timerCallback() override;

    /** A non-empty text is shown at once at full strength; an empty one fades as fadeOut does. */
    void setNewText (const juce::String& newText);

    /** The first call starts the fade at full strength, each further one lowers it by 0.1; at 0
        the text is removed. */
    void fadeOut();

    void setShowInfoIcon (bool shouldShow);

    const juce::String& getCurrentText() const noexcept { return currentText; }
    float getAlpha() const noexcept { return alpha; }
    bool isFading() const noexcept { return fading; }
    const juce::Font& getFont() const noexcept { return font; }
    void setFont (const juce::Font& newFont) { font = newFont; }

    /** The circled "i" in a square of 24 units. */
    static juce::Path createInfoIcon();

    void paint (juce::Graphics& g) override;

    /** A press on the bar does nothing. */
    void mouseDown (const juce::MouseEvent&) override {}

private:
    juce::Font font;
    float alpha = 0.0f;
    bool showInfoIcon = true;
    juce::String currentText;
    bool fading = true;
    const juce::Path icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipBar)
};
} // namespace ovra
