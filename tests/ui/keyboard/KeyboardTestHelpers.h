#pragma once

// A main controller with a sine generator and its host audio thread, and an on-screen keyboard of
// it shown in a desktop window (Xvfb) inside a plain parent, so that the keyboard keeps its own
// opacity and mouse events reach it through the window's peer.

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/keyboard/CustomKeyboard.h"

#include <memory>

namespace ovra::test
{
struct KeyboardParent : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

struct ShownKeyboard
{
    explicit ShownKeyboard (MainController& mc, int width = 600, int height = 72)
        : keyboard (std::make_unique<CustomKeyboard> (&mc))
    {
        parent.addAndMakeVisible (*keyboard);
        keyboard->setBounds (0, 0, width, height);
        window = std::make_unique<ScopedWindow> (parent, width, height);
    }

    ~ShownKeyboard()
    {
        window.reset();
        keyboard.reset();
    }

    /** The centre of a key, or a point at the given share of its length from the top. */
    juce::Point<int> pointOn (int note, float shareOfLength = 0.5f) const
    {
        const auto r = keyboard->getRectangleForKey (note);
        return { juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getY() + r.getHeight() * shareOfLength) };
    }

    /** The keyboard as it paints now. */
    juce::Image snapshot() const { return keyboard->createComponentSnapshot (keyboard->getLocalBounds(), true, 1.0f); }

    KeyboardParent parent;
    std::unique_ptr<CustomKeyboard> keyboard;
    std::unique_ptr<ScopedWindow> window;
    MouseDriver mouse { parent };
};

/** Lets the pooled updater (30 ms) and the keyboard's 20 Hz check deliver pending changes. */
inline void settle() { ScopedWindow::pump (150); }
} // namespace ovra::test
