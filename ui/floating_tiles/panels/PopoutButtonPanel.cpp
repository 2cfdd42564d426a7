/*
 * Shows one button that fills its tile and, when clicked, builds a new FloatingTile from stored
 * layout data and hands it to the root popup. The layout data, the button text and the popup size
 * come from the JSON in fromDynamicObject and go back out in toDynamicObject; the layout data is
 * not interpreted before a click.
 */
#include "ui/floating_tiles/panels/PopoutButtonPanel.h"

#include "ui/floating_tiles/FloatingTile.h"

#include <cmath>

namespace ovra
{
PopoutButtonPanel::PopoutButtonPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    addAndMakeVisible (button);
    button.addListener (this);
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

PopoutButtonPanel::~PopoutButtonPanel()
{
    // The button drops its listener and look and feel while all three objects are alive.
    // lookAndFeel is also declared before button, so it is destroyed after it.
    button.removeListener (this);
    button.setLookAndFeel (nullptr);
}

juce::var PopoutButtonPanel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ButtonText: return "Popout Button";
        case Width: return 300;
        case Height: return 300;
        case PopoutData: return {};
        default: return FloatingTileContent::getDefaultProperty (index);
    }
}

juce::Identifier PopoutButtonPanel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ButtonText: return "ButtonText";
        case Width: return "Width";
        case Height: return "Height";
        case PopoutData: return "PopoutData";
        default: return FloatingTileContent::getDefaultablePropertyId (index);
    }
}

juce::var PopoutButtonPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    // All four always: a void default lets everything through, and so does passing none.
    storePropertyInObject (object, ButtonText, button.getButtonText());
    storePropertyInObject (object, PopoutData, popoutData);
    storePropertyInObject (object, Width, width);
    storePropertyInObject (object, Height, height);
    return object;
}

void PopoutButtonPanel::readSize (const juce::var& object, int index, int& size)
{
    const auto v = getPropertyWithDefault (object, index);
    // Texts are not converted, so "300" is refused although 300 is accepted. A boolean counts as a
    // number, true giving 1.
    const bool isNumber = v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
    const double d = isNumber ? (double) v : std::nan ("");

    // The range is tested before the cast and the fraction is then cut off: 299.9 gives 299, while
    // -0.5 and 8192.5 are refused. NaN, which stands for anything that is not a number, fails
    // isfinite.
    if (std::isfinite (d) && d >= 0.0 && d <= (double) maxPopoutSize)
    {
        size = (int) d;
        return;
    }

    // Here size has not been touched, so the message can quote the value that stays in force. The
    // refused value is cut to 32 characters to keep the console line short.
    reportToConsole ("Panel PopupButton: \"" + getDefaultablePropertyId (index).toString() + "\" "
                     + v.toString().substring (0, 32) + " is not a size from 0 to " + juce::String (maxPopoutSize)
                     + ", so it stays " + juce::String (size));
}

void PopoutButtonPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    button.setButtonText (getPropertyWithDefault (object, ButtonText).toString());
    popoutData = getPropertyWithDefault (object, PopoutData);
    // Each size is judged on its own, so a refused width does not stop a good height from being
    // taken.
    readSize (object, Width, width);
    readSize (object, Height, height);
}

void PopoutButtonPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void PopoutButtonPanel::resized()
{
    auto* tile = getParentShell();

    if (tile == nullptr)
        return;

    if (tile->getLayoutData().isFolded())
        button.setBounds (0, 0, 0, 0);
    else if (tile->showsTitleBar())
        button.setBounds (0, FloatingTile::titleBarHeight, tile->getWidth(), juce::jmax (0, tile->getHeight() - FloatingTile::titleBarHeight));
    else
        button.setBounds (0, 0, tile->getWidth(), tile->getHeight());
}

void PopoutButtonPanel::buttonClicked (juce::Button*)
{
    auto* tile = getParentShell();

    if (tile == nullptr)
        return;

    // A copy: the popped-out tile shares nothing with this panel's stored JSON. The tile checks
    // the layout's bounds itself, and a refused one gives it an empty panel.
    auto* popout = new FloatingTile (tile->getMainController(), nullptr, popoutData.clone());
    // The stored size applies to the next popup; reading new JSON does not resize one that is
    // already open.
    popout->setSize (width, height);
    popout->setName (popout->getLayoutData().getTileId().toString());

    // The point is relative to the button: for one 120 wide and 40 high it is (60, 40).
    tile->showComponentInRootPopup (popout, &button, { button.getWidth() / 2, button.getHeight() });
}
} // namespace ovra
