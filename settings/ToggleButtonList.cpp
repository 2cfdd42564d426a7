/*
 * Keeps the buttons in name order, so a button's array position is the index that clicks report
 * and setValue takes. Rebuilding replaces and restacks them all; clicks and timer ticks pass to
 * the listener if there is one.
 */
#include "settings/ToggleButtonList.h"

namespace ovra
{
ToggleButtonList::ToggleButtonList (const juce::StringArray& names, Listener* l) : listener (l)
{
    setLookAndFeel (&laf);
    setSize (250, 20);
    rebuildList (names);
}

ToggleButtonList::~ToggleButtonList()
{
    stopTimer();
    buttons.clear();
    // Detaches laf before it is destroyed as a member.
    setLookAndFeel (nullptr);
}

void ToggleButtonList::rebuildList (const juce::StringArray& names)
{
    buttons.clear();

    for (const auto& name : names)
    {
        auto* b = buttons.add (new juce::ToggleButton (name));
        b->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        b->setSize (250, buttonHeight);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    setSize (getWidth(), rowHeight * buttons.size());
    // setSize lays out only when the size changes, so an equal number of new names would leave the
    // new buttons unplaced without this call.
    resized();
}

void ToggleButtonList::setValue (int index, bool value)
{
    if (auto* b = buttons[index])
        b->setToggleState (value, juce::dontSendNotification);
}

void ToggleButtonList::setColourAndFont (juce::Colour c, juce::Font f)
{
    laf.textColour = c;
    laf.font = f;
    repaint();
}

void ToggleButtonList::resized()
{
    int y = 0;

    for (auto* b : buttons)
    {
        b->setBounds (0, y, getWidth(), b->getHeight());
        // Tops run 0, 28, 56 for 26-pixel buttons.
        y = b->getBottom() + 2;
    }
}

void ToggleButtonList::buttonClicked (juce::Button* b)
{
    const int index = buttons.indexOf (dynamic_cast<juce::ToggleButton*> (b));

    if (listener != nullptr && index >= 0)
        listener->toggleButtonWasClicked (this, index, b->getToggleState());
}

void ToggleButtonList::timerCallback()
{
    if (listener != nullptr)
        listener->periodicCheckCallback (this);
}
} // namespace ovra
