#pragma once

#include "settings/CustomSettingsWindow.h"
#include "ui/floating_tiles/FloatingTileContent.h"

namespace ovra
{
/** The settings form as a panel of an interface layout ("CustomSettings"), in a viewport that
    scrolls vertically. The layout says which rows show ("Driver" ... "DebugMode", properties 7 to
    18, all true by default) and which zoom factors are offered ("ScaleFactorList", property 19);
    the OpenGL row has no property and stays hidden. The form is built with its lists when the
    panel is made; restoring the JSON changes only the rows, colours, font and zoom list.

    The count of defaultable properties stays the base's seven, so walks over it see only the base
    keys; this panel's own JSON conversion handles 7 to 19. The tile draws no title bar for it.
    Owned by its tile. Message thread only. */
class CustomSettingsWindowPanel : public juce::Component,
                                  public FloatingTileContent
{
public:
    /** Property n is the form's property n - 7. */
    static constexpr int firstFormProperty = numPanelProperties;
    static constexpr int lastFormProperty = firstFormProperty + CustomSettingsWindow::ScaleFactorList;

    /** The most zoom factors a layout may offer. */
    static constexpr int maxScaleFactors = 32;

    explicit CustomSettingsWindowPanel (FloatingTile* parent);
    ~CustomSettingsWindowPanel() override;

    static juce::Identifier getPanelId() { return "CustomSettings"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }

    juce::var toDynamicObject() const override;

    /** The base keys, the twelve switches (each read as a boolean), then the form's height for
        the shown rows, its label colour and font from the panel, and a zoom list given as an
        array of finite factors from 0.25 to 2 (at most 32; anything else keeps the list and says
        why on the console). */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    juce::Identifier getDefaultablePropertyId (int index) const override;

    CustomSettingsWindow& getForm() noexcept { return *form; }
    juce::Viewport& getViewport() noexcept { return *viewport; }

    void resized() override;

private:
    bool isFormProperty (int index) const noexcept { return index >= firstFormProperty && index <= lastFormProperty; }

    std::unique_ptr<juce::LookAndFeel> scriptedLookAndFeel;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<CustomSettingsWindow> form;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomSettingsWindowPanel)
};
} // namespace ovra
