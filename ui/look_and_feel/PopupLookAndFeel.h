#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The lowest link of the framework's dark look-and-feel chain: popup menus, menu bars, combo-box
    text, tooltips and the property-component layout. Also the look-and-feel of plain text editors
    and the base of the table-header and alert-window look-and-feels. Message thread only. */
class PopupLookAndFeel : public juce::LookAndFeel_V3
{
public:
    PopupLookAndFeel();
    ~PopupLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

    /** The popup font; the embedded "Oxygen" at 16 on the desktop, 24 on mobile device types. */
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isMouseButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    /** Where positionComboBoxText puts a combo box's label. */
    static juce::Rectangle<int> getComboBoxTextArea (int width, int height);

    /** The double chevron of combo boxes (two triangles with a gap between them). */
    static juce::Path createComboBoxArrow();

protected:
    juce::Font popupFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupLookAndFeel)
};

/** The look-and-feel of table headers: columns in a grey box with a left-aligned name. */
class TableHeaderLookAndFeel : public PopupLookAndFeel
{
public:
    TableHeaderLookAndFeel();

    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    juce::Font font;
    juce::Colour bgColour { 0xff474747 };
    juce::Colour textColour { 0xa2ffffff };
};
} // namespace ovra
