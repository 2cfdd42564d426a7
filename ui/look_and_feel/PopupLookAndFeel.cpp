/*
 * Paints and measures the dark popup menus, menu bars, combo boxes, tooltips and table headers.
 * The menu colours set in the constructor are mostly read back through findColour, so changing
 * them on an instance changes its menus. Menu text takes its font from getPopupMenuFont both when
 * rows are measured and when they are drawn, while combo boxes use popupFont as stored. Measuring
 * and drawing a menu row share the 1.3 ratio of row to font height, and the combo box's text area
 * and arrow share the 20 pixels at the right, so each pair has to change together.
 */
#include "ui/look_and_feel/PopupLookAndFeel.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/DeviceType.h"

namespace ovra
{
using juce::PopupMenu;

namespace
{
// Keeps a font height derived from a row height positive and bounded, even for a row of height 0.
float limitedHeight (float h) { return juce::jlimit (0.1f, 10000.0f, h); }
} // namespace

PopupLookAndFeel::PopupLookAndFeel() : popupFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f))
{
    setColour (PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff90ffb1));
    setColour (PopupMenu::backgroundColourId, juce::Colour (0xff111111));
    setColour (PopupMenu::textColourId, juce::Colour (0xffaaaaaa));
    setColour (PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffaaaaaa));
    setColour (PopupMenu::highlightedTextColourId, juce::Colour (0xff111111));
    setColour (PopupMenu::headerTextColourId, juce::Colour (0xffaaaaaa));
}

PopupLookAndFeel::~PopupLookAndFeel() = default;

void PopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto bg = findColour (PopupMenu::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (bg.withMultipliedBrightness (1.1f), 0.0f, 0.0f,
                                             bg.withMultipliedBrightness (0.9f), 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colour (0xff555555));
    g.drawRect (0, 0, width, height, 1);
}

// Lays the row out by cutting pieces off r: the icon cell on the left, then the submenu arrow and
// a 3 pixel margin on the right; the text gets what remains. The colour chosen early also serves
// path icons, the tick, the arrow and the shortcut, so it has to be set before any of them is
// drawn.
void PopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        g.setColour (juce::Colour (0x55999999));
        g.fillRect (area.getX(), area.getY() + (area.getHeight() / 2 - 1), area.getWidth(), 1);
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        const auto hb = findColour (PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill (juce::ColourGradient (hb.withMultipliedBrightness (1.4f), 0.0f, 0.0f,
                                                 hb.withMultipliedBrightness (1.1f), 0.0f, (float) r.getHeight(), false));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    // Acts on the colour set just before, so it has to follow both branches.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // The font may take up the row height divided by 1.3 at most. A row 20 high limits a font of
    // 16 to about 15.4, while one of 21 leaves it alone.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (limitedHeight (maxFontHeight));

    // The cell is cut off even when there is neither icon nor tick, so that the texts of a menu
    // line up. For a row 22 high, r is 20 high and the cell 25 wide, which leaves 19 x 14 for the
    // icon after the inset.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight() * 5 / 4)).reduced (3).toFloat();

    if (icon != nullptr)
    {
        // A plain path is filled in the row's current colour and so follows highlighting and the
        // inactive state. Other drawables keep their own colours and are only ever scaled down.
        if (auto* pathIcon = dynamic_cast<const juce::DrawablePath*> (icon))
        {
            const auto& p = pathIcon->getPath();
            g.fillPath (p, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (p.getBounds(), iconArea));
        }
        else
        {
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                              1.0f);
        }
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow's size comes from the full popup font, not from the one reduced to fit the
        // row. An ascent of 10 gives a triangle 6 high and 3.6 wide.
        const float a = 0.6f * getPopupMenuFont().getAscent();
        const auto strip = r.removeFromRight ((int) juce::jmin ((float) r.getWidth(), a));
        const float x = (float) strip.getX();
        const float cy = (float) r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (x, cy - a * 0.5f, x, cy + a * 0.5f, x + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    r.removeFromRight (3);
    g.setFont (font);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text's rectangle, aligned to its right end, at three quarters of
        // the row's font height: 16 becomes 12.
        auto small = font;
        small.setHeight (limitedHeight (font.getHeight() * 0.75f));
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    // Starts 12 pixels in and ends 4 before the right edge. The text sits on the bottom of the
    // upper four fifths, so a header 24 high has its baseline area end at 19.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) (area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1);
}

juce::Font PopupLookAndFeel::getPopupMenuFont()
{
    // The heights by device type apply only while popupFont has the embedded typeface. A derived
    // class that stores another font in this protected member keeps that font's own height.
    if (popupFont.getTypefaceName() == EmbeddedFonts::oxygenFamily)
        return popupFont.withHeight (getCurrentDeviceType() > 0 ? 24.0f : 16.0f);
    return popupFont;
}

void PopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                  int& idealWidth, int& idealHeight)
{
    // Here separators and the standard height play no part: each row is 28 high, and a text 100
    // pixels wide asks for a width of 150.
    if (getCurrentDeviceType() != 0)
    {
        idealHeight = 28;
        idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 50;
        return;
    }

    if (isSeparator)
    {
        idealWidth = 50;
        // Half a normal row, or 10 when the caller gives no standard height.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight (limitedHeight ((float) standardMenuItemHeight / 1.3f));

    // Without a standard height, a font of 16 gives 16 x 1.3 = 20.8, rounded to 21. Rows are never
    // lower than 18, even when the standard height is.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealHeight = juce::jmax (idealHeight, 18);
    // The two extra row heights are what the icon cell and the submenu arrow are cut from. A text
    // 100 wide in a row 21 high asks for 142.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2;
}

void PopupLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    const juce::Colour edge (0xff282828);
    g.setColour (edge);
    g.fillRect (0, 0, width, juce::jmin (1, height));
    if (height > 1)
        g.fillRect (0, height - 1, width, 1);
    // The gradient fills only the rows between the two edge lines. A bar of height 1 has just the
    // top line and one of height 2 both lines, so the fill never gets an empty or negative height.
    if (height > 2)
    {
        g.setGradientFill (juce::ColourGradient (edge, 0.0f, 0.0f, juce::Colour (0xff232323), 0.0f, (float) height, false));
        g.fillRect (0, 1, width, height - 2);
    }
    g.setColour (juce::Colour (0xff959595));
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

void PopupLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                        bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    juce::Colour text;
    // Tested first, so that a disabled bar shows no highlight under the mouse.
    if (! bar.isEnabled())
    {
        text = bar.findColour (PopupMenu::textColourId);
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        const auto hb = findColour (PopupMenu::highlightedBackgroundColourId);
        g.setGradientFill (juce::ColourGradient (hb.withMultipliedBrightness (1.4f), 0.0f, 0.0f,
                                                 hb.withMultipliedBrightness (1.1f), 0.0f, (float) height, false));
        g.fillRect (0, 0, width, height);
        text = juce::Colour (0xff444444);
    }
    else
    {
        text = juce::Colour (0xffbdbdbd);
    }

    g.setColour (text);
    g.setFont (getPopupMenuFont());
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

juce::Component* PopupLookAndFeel::getParentComponentForMenuOptions (const PopupMenu::Options& options)
{
    // A parent named in the options wins on every device type.
    if (auto* parent = options.getParentComponent())
        return parent;

    // Plug-in variants of the mobile types cannot open desktop windows: menus go into the editor.
    const int type = getCurrentDeviceType();
    if (type == 2 || type == 4)
        if (auto* target = options.getTargetComponent())
            return target->getTopLevelComponent();

    // With no parent, JUCE opens the menu in a desktop window. Types 2 and 4 also end here when
    // the options name no target component.
    return nullptr;
}

juce::Rectangle<int> PopupLookAndFeel::getComboBoxTextArea (int width, int height)
{
    // The width lost is 5 pixels on the left and 20 on the right, where drawComboBox puts the
    // arrow. A box of 100 x 28 gives (5, 5, 75, 18); below a height of 20 the vertical inset drops
    // to 2, so 100 x 16 gives (5, 2, 75, 12).
    return height >= 20 ? juce::Rectangle<int> (5, 5, width - 25, height - 10) : juce::Rectangle<int> (5, 2, width - 25, height - 4);
}

juce::Path PopupLookAndFeel::createComboBoxArrow()
{
    juce::Path p;
    // Only the proportions matter, as drawComboBox scales the path to fit. The first triangle
    // points down and the second up, with a gap of 5 between their bases. The whole is 20 x 25,
    // which becomes 9.6 x 12 in the 12 x 12 arrow area.
    p.addTriangle (260.0f, 387.36f, 280.0f, 387.36f, 270.0f, 397.36f);
    p.addTriangle (260.0f, 382.36f, 280.0f, 382.36f, 270.0f, 372.36f);
    p.setUsingNonZeroWinding (true);
    return p;
}

void PopupLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isMouseButtonDown, int, int, int, int,
                                     juce::ComboBox& box)
{
    // The box's label shows its text in the framework's text colour.
    box.setColour (juce::ComboBox::textColourId, box.findColour (textColourId));

    GlobalOvraLookAndFeel::drawWidgetBackground (g, 0, 0, width, height - 2, &box, isMouseButtonDown);

    const auto arrow = createComboBoxArrow();
    const juce::Rectangle<float> arrowArea ((float) (width - 20), (float) ((height - 12) / 2), 12.0f, 12.0f);
    g.setColour (box.findColour (textColourId));
    g.fillPath (arrow, juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (arrow.getBounds(), arrowArea));
}

void PopupLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (getComboBoxTextArea (box.getWidth(), box.getHeight()));
    label.setFont (getComboBoxFont (box));
}

void PopupLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const auto c = box.findColour (textColourId);
    // Half the alpha of the normal text, so 200 becomes 100. The hint is drawn in the rectangle
    // the label uses and therefore lines up with a selected item's text.
    g.setColour (c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.5f))));
    g.setFont (popupFont);
    g.drawFittedText (box.getTextWhenNothingSelected(), getComboBoxTextArea (box.getWidth(), box.getHeight()),
                      label.getJustificationType(), 1);
}

juce::Font PopupLookAndFeel::getComboBoxFont (juce::ComboBox&) { return popupFont; }

void PopupLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colour (0xff444444));
    g.setColour (juce::Colour (0xccffffff));
    g.drawRect (0, 0, width, height, 1);
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

juce::Rectangle<int> PopupLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& c)
{
    // The name column takes a third of the width, up to 200 from a width of 600 on. A component of
    // 300 x 25 gets its content at (100, 1, 173, 22), leaving a strip on the right 2 pixels wider
    // than the component is high.
    const int w = juce::jmin (200, c.getWidth() / 3);
    return { w, 1, c.getWidth() - c.getHeight() - w - 2, c.getHeight() - 3 };
}

TableHeaderLookAndFeel::TableHeaderLookAndFeel() : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f)) {}

void TableHeaderLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&,
                                                    const juce::String& columnName, int, int width, int height, bool,
                                                    bool, int)
{
    if (width < 1)
        return;
    g.setColour (bgColour);
    // The last pixel column stays unfilled and separates neighbouring headers. The early return
    // above keeps this width from going negative.
    g.fillRect (0, 0, width - 1, height);
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (columnName, 3, 0, width - 3, height, juce::Justification::centredLeft, true);
}
} // namespace ovra
