#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The small numbered badge that controls bound to a macro show in their top right corner (the
    macro's number). It draws through the drawNumberTag of the nearest look-and-feel that has the
    LookAndFeelMethods mix-in (its own by default; a scripted look-and-feel installed on it may draw
    it instead) and nothing under any other look-and-feel. It ignores the mouse: clicks go to the
    control beneath. Message thread only. */
class NumberTag : public juce::Component
{
public:
    /** The mix-in of look-and-feels that draw badges. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** The default badge; nothing for a number of 0 or less. The badge is the top-right square
            of the area inset by offset, of side size, shrunk to what the inset area has room for:
            a shadow in colour at alpha 0x4c (radius 2 x offset), a rounded outline and the number
            in the embedded "Oxygen" Bold at 14, both in 0xb3ffffff. */
        virtual void drawNumberTag (juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> area, int offset,
                                    int size, int number);

        /** The badge's box for an area, an offset and a size (see drawNumberTag). */
        static juce::Rectangle<int> getTagArea (juce::Rectangle<int> area, int offset, int size);
    };

    /** A badge showing nothing (number 0) with its own look-and-feel. Offset and size below 0, or
        not finite, count as 0. */
    NumberTag (float offset, float size, juce::Colour colour);
    /** Leaves its own look-and-feel before it is destroyed. */
    ~NumberTag() override;

    /** 0 hides the number; repaints when it changes. */
    void setNumber (int newNumber);
    int getNumber() const noexcept { return number; }

    float getOffset() const noexcept { return offset; }
    float getTagSize() const noexcept { return size; }
    juce::Colour getTagColour() const noexcept { return colour; }

    void paint (juce::Graphics& g) override;

private:
    struct DefaultLookAndFeel : public juce::LookAndFeel_V3,
                                public LookAndFeelMethods
    {
    };

    int number = 0;
    float offset;
    float size;
    juce::Colour colour;
    DefaultLookAndFeel defaultLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberTag)
};
} // namespace ovra
