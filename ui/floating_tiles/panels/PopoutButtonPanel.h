#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"

namespace ovra
{
/** A button that opens the tile described by its "PopoutData" in the root popup
    ("PopupButton"), "Width" by "Height" pixels, with the popup's arrow at the middle of the
    button's lower edge. Each click builds a new tile, which the popup owns; a second click
    replaces the open popup. Owned by its tile. Message thread only. */
class PopoutButtonPanel : public juce::Component,
                          public FloatingTileContent,
                          private juce::Button::Listener
{
public:
    enum PopoutPropertyId
    {
        ButtonText = numPanelProperties,
        Width,
        Height,
        PopoutData,
        numPopoutProperties
    };

    explicit PopoutButtonPanel (FloatingTile* parent);
    ~PopoutButtonPanel() override;

    static juce::Identifier getPanelId() { return "PopupButton"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }

    /** The panel keys, then "ButtonText", "PopoutData", "Width" and "Height", always. */
    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numPopoutProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    juce::TextButton& getButton() noexcept { return button; }

    /** The popped-out tile's size; outside data beyond this is refused. */
    static constexpr int maxPopoutSize = 8192;

    void paint (juce::Graphics& g) override;

    /** The button follows the tile: nothing while folded, below the 16-pixel title strip when the
        tile shows a title bar, else the whole tile. */
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    /** "Width" or "Height" from the JSON: a whole number from 0 to maxPopoutSize, else the old
        size stays and the console says why. */
    void readSize (const juce::var& object, int index, int& size);

    juce::var popoutData;
    int width = 300, height = 300;
    BlackTextButtonLookAndFeel lookAndFeel;
    juce::TextButton button { "Unused" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopoutButtonPanel)
};
} // namespace ovra
