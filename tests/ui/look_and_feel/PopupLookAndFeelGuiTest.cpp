// The popup, alert-window, table-header and property-panel look-and-feels painted into images:
// menu items, headers, tooltips, menu bars, progress bars, dialog buttons, header columns and
// property rows, and the sizes they report.
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/AlertWindowLookAndFeel.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

namespace PopupLookAndFeelTest
{
using namespace ovra;
using ovra::test::anyPainted;
using ovra::test::colourDistance;
using ovra::test::maxAlpha;
using ovra::test::paintInto;

juce::Image item (PopupLookAndFeel& laf, int w, int h, bool separator, bool active, bool highlighted, bool ticked,
                  bool subMenu, const juce::String& text, const juce::String& shortcut = {})
{
    return paintInto (w, h, [&] (juce::Graphics& g) {
        laf.drawPopupMenuItem (g, { 0, 0, w, h }, separator, active, highlighted, ticked, subMenu, text, shortcut, nullptr,
                               nullptr);
    });
}

TEST (PopupLookAndFeel, MenuItemsDrawHighlightsSeparatorsTicksArrowsAndShortcutsWhereTheyBelong)
{
    PopupLookAndFeel laf; // highlighted background 0xffaaaaaa

    // Highlight: a gradient over the item reduced by 1, from x 1.4 brightness to x 1.1.
    const auto hb = juce::Colour (0xffaaaaaa);
    const auto lit = item (laf, 200, 24, false, true, true, false, false, {});
    EXPECT_FALSE (anyPainted (lit, { 0, 0, 200, 1 })) << "the 1-pixel border stays free";
    EXPECT_LE (colourDistance (lit.getPixelAt (190, 1), hb.withMultipliedBrightness (1.4f)), 4);
    EXPECT_LE (colourDistance (lit.getPixelAt (190, 22), hb.withMultipliedBrightness (1.1f)), 4);

    // An item of height 2 has nothing left to highlight.
    EXPECT_FALSE (anyPainted (item (laf, 200, 2, false, true, true, false, false, "Item"), { 0, 0, 200, 2 }));

    // Inactive items at opacity 0.3; active text at full alpha.
    EXPECT_EQ (maxAlpha (item (laf, 200, 24, false, true, false, false, false, "Item"), { 0, 0, 200, 24 }), 0xff);
    EXPECT_NEAR (maxAlpha (item (laf, 200, 24, false, false, false, false, false, "Item"), { 0, 0, 200, 24 }), 77, 1);

    // A separator is one row at top + height / 2 - 1 across the width, in 0x55999999.
    const auto sep = paintInto (100, 30, [&] (juce::Graphics& g) {
        laf.drawPopupMenuItem (g, { 0, 10, 100, 9 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ (anyPainted (sep, { 0, y, 100, 1 }), y == 13) << y;
    EXPECT_EQ (sep.getPixelAt (50, 13), juce::Colour (0x55999999));

    // A tick in the icon area (24 x 5 / 4 = 27 wide, reduced by 3) only when ticked; the text
    // starts right of it.
    const juce::Rectangle<int> iconArea (4, 4, 22, 16);
    EXPECT_TRUE (anyPainted (item (laf, 200, 24, false, true, false, true, false, {}), iconArea));
    EXPECT_FALSE (anyPainted (item (laf, 200, 24, false, true, false, false, false, {}), iconArea));
    EXPECT_GE (test::leftmostPainted (item (laf, 200, 24, false, true, false, false, false, "Item"), { 0, 0, 200, 24 }), 28);

    // The sub-menu arrow at the right edge, the shortcut right-aligned before it.
    const juce::Rectangle<int> rightEdge (180, 0, 20, 24);
    EXPECT_TRUE (anyPainted (item (laf, 200, 24, false, true, false, false, true, {}), rightEdge));
    EXPECT_FALSE (anyPainted (item (laf, 200, 24, false, true, false, false, false, "Item"), rightEdge));
    EXPECT_TRUE (anyPainted (item (laf, 200, 24, false, true, false, false, false, "Item", "Ctrl+S"), { 150, 0, 46, 24 }));
}

TEST (PopupLookAndFeel, HeadersTooltipsMenuBarsAndProgressBarsPaintTheirParts)
{
    AlertWindowLookAndFeel laf; // dark 0xff111111, bright 0xffababab

    // Section header: white text, aligned to the bottom of the top 80 %, from x 12.
    const auto header = paintInto (200, 30, [&] (juce::Graphics& g) { laf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "Section"); });
    EXPECT_FALSE (anyPainted (header, { 0, 0, 12, 30 }));
    EXPECT_FALSE (anyPainted (header, { 0, 24, 200, 6 }));
    EXPECT_TRUE (anyPainted (header, { 12, 0, 100, 24 }));

    // Tooltip: grey fill, light outline.
    const auto tip = paintInto (120, 24, [&] (juce::Graphics& g) { laf.drawTooltip (g, "Tip", 120, 24); });
    EXPECT_EQ (tip.getPixelAt (3, 3), juce::Colour (0xff444444));
    EXPECT_LE (colourDistance (tip.getPixelAt (0, 12), juce::Colour (0xff444444).overlaidWith (juce::Colour (0xccffffff))), 1);

    // Menu bar item: open or hovered, a gradient and dark text; otherwise only light text.
    juce::MenuBarComponent bar;
    const auto open = paintInto (80, 20, [&] (juce::Graphics& g) { laf.drawMenuBarItem (g, 80, 20, 0, "File", false, true, false, bar); });
    EXPECT_LE (colourDistance (open.getPixelAt (2, 0), laf.bright.withMultipliedBrightness (1.4f)), 4);
    const auto closed = paintInto (80, 20, [&] (juce::Graphics& g) { laf.drawMenuBarItem (g, 80, 20, 0, "File", false, false, false, bar); });
    EXPECT_FALSE (anyPainted (closed, { 0, 0, 20, 20 }));
    EXPECT_TRUE (anyPainted (closed, { 20, 0, 40, 20 }));

    // Progress bar: the bar only for 0 <= progress < 1, as wide as the progress.
    struct Case
    {
        double progress;
        bool bar;
    };
    for (const auto& c : { Case { 0.5, true }, Case { 1.0, false }, Case { -1.0, false } })
    {
        SCOPED_TRACE (c.progress);
        double value = c.progress;
        juce::ProgressBar pb (value);
        const auto image = paintInto (104, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, pb, 104, 20, c.progress, {}); });
        EXPECT_EQ (image.getPixelAt (80, 10), laf.dark) << "beyond the bar";
        EXPECT_EQ (image.getPixelAt (20, 4) != laf.dark, c.bar) << "inside the bar";
        EXPECT_EQ (image.getPixelAt (0, 10) == laf.bright, c.bar) << "outline";
    }
}

TEST (PopupLookAndFeel, DialogButtonsUseTheBrightColourUnlessTheirColourIsSet)
{
    AlertWindowLookAndFeel laf;
    struct Case
    {
        const char* name;
        std::optional<juce::Colour> colour;
        bool enabled;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "unset", std::nullopt, true, juce::Colour (0xe6ababab) },
        { "opaque black", juce::Colour (0xff000000), true, juce::Colour (0xe6ababab) },
        { "one bit from black", juce::Colour (0xff000001), true, juce::Colour (0xe6000001) },
        { "unset, disabled", std::nullopt, false, juce::Colour (0x80ababab) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton b;
        b.setBounds (0, 0, 80, 24);
        if (c.colour)
            b.setColour (backgroundColourId, *c.colour);
        b.setEnabled (c.enabled);
        const auto image = paintInto (80, 24, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, b, juce::Colours::red, false, false); });
        EXPECT_EQ (image.getPixelAt (40, 12).getAlpha(), c.expected.getAlpha());
        EXPECT_LE (colourDistance (image.getPixelAt (40, 12), c.expected), 2) << "premultiplied pixels round";
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), c.expected.getAlpha()) << "rounded corner";
    }
}

TEST (PopupLookAndFeel, TableHeaderColumnsLeaveTheirLastColumnAndDrawNothingAtWidthZero)
{
    TableHeaderLookAndFeel laf;
    juce::TableHeaderComponent header;
    const auto column = paintInto (60, 20, [&] (juce::Graphics& g) { laf.drawTableHeaderColumn (g, header, "Name", 1, 50, 20, false, false, 0); });
    EXPECT_EQ (column.getPixelAt (1, 1), juce::Colour (0xff474747));
    EXPECT_EQ (column.getPixelAt (48, 1), juce::Colour (0xff474747));
    EXPECT_FALSE (anyPainted (column, { 49, 0, 11, 20 }));

    const auto empty = paintInto (60, 20, [&] (juce::Graphics& g) { laf.drawTableHeaderColumn (g, header, "Name", 1, 0, 20, false, false, 0); });
    EXPECT_FALSE (anyPainted (empty, empty.getBounds()));
}

TEST (PopupLookAndFeel, IdealItemSizesFollowTheFontAndTheDeviceType)
{
    AlertWindowLookAndFeel laf; // its popup font is the embedded Oxygen Bold at 14

    int w = 0, h = 0;
    laf.getIdealPopupMenuItemSize ("", false, 0, w, h);
    EXPECT_EQ (h, 18) << "1.3 x 14 = 18.2 rounds to 18, also the minimum";
    EXPECT_EQ (w, 36);
    laf.getIdealPopupMenuItemSize ("Item", false, 30, w, h);
    EXPECT_EQ (h, 30);
    laf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (h, 10);
    EXPECT_EQ (w, 50);
    laf.getIdealPopupMenuItemSize ({}, true, 24, w, h);
    EXPECT_EQ (h, 12);

    for (int type : { 1, 3 })
    {
        test::ScopedDeviceType device (type);
        laf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
        EXPECT_EQ (h, 28) << type;
        EXPECT_EQ (w, 50) << type;
        laf.getIdealPopupMenuItemSize ("Item", false, 0, w, h);
        EXPECT_EQ (h, 28) << type;
    }

    // The popup look-and-feel's own Oxygen font shows at 16 on the desktop, 24 on mobile types.
    PopupLookAndFeel popup;
    EXPECT_EQ (popup.getPopupMenuFont().getHeight(), 16.0f);
    {
        test::ScopedDeviceType device (1);
        EXPECT_EQ (popup.getPopupMenuFont().getHeight(), 24.0f);
    }
}

TEST (PopupLookAndFeel, MenusOfPlugInMobileTypesOpenInTheirTopLevelComponent)
{
    PopupLookAndFeel laf;
    juce::Component top, target, given;
    top.addChildComponent (target);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&target);

    struct Case
    {
        int type;
        juce::Component* expected;
    };
    for (const auto& c : { Case { 0, nullptr }, Case { 1, nullptr }, Case { 2, &top }, Case { 3, nullptr }, Case { 4, &top } })
    {
        test::ScopedDeviceType device (c.type);
        EXPECT_EQ (laf.getParentComponentForMenuOptions (options), c.expected) << c.type;
        EXPECT_EQ (laf.getParentComponentForMenuOptions (options.withParentComponent (&given)), &given) << c.type;
        EXPECT_EQ (laf.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr) << c.type;
    }
}

/** A property row with no editor of its own. */
struct Row : juce::PropertyComponent
{
    Row (int w, int h) : juce::PropertyComponent ("Label", h) { setSize (w, h); }
    void refresh() override {}
};

TEST (VqPropertyPanelLookAndFeel, RowsLabelsAndValueBarsPaintByTheirRules)
{
    VqPropertyPanelLookAndFeel laf;

    // Label columns: a third of the width, at most the label width.
    for (auto [width, column] : { std::pair { 600, 110 }, std::pair { 300, 100 }, std::pair { 30, 10 } })
    {
        Row row (width, 25);
        EXPECT_EQ (laf.getPropertyComponentContentPosition (row), juce::Rectangle<int> (column, 1, width - column - 1, 22));
    }

    // Background: highlight rows only when the row has a width.
    Row row (200, 20);
    for (int width : { 0, 200 })
    {
        const auto image = paintInto (200, 20, [&] (juce::Graphics& g) { laf.drawPropertyComponentBackground (g, width, 20, row); });
        EXPECT_EQ (image.getPixelAt (10, 0) == laf.propertyBgColour, width == 0) << width;
        EXPECT_EQ (image.getPixelAt (10, 19) == laf.propertyBgColour, width == 0) << width;
        EXPECT_EQ (image.getPixelAt (10, 10), laf.propertyBgColour);
    }

    // The label at full alpha, 0x99 when the row or its parent is disabled, right of x 3 and left
    // of the content.
    juce::Component parent;
    parent.addAndMakeVisible (row);
    for (auto [rowEnabled, parentEnabled, alpha] : { std::tuple { true, true, 0xff }, std::tuple { false, true, 0x99 },
                                                     std::tuple { true, false, 0x99 } })
    {
        row.setEnabled (rowEnabled);
        parent.setEnabled (parentEnabled);
        const auto image = paintInto (200, 20, [&] (juce::Graphics& g) { laf.drawPropertyComponentLabel (g, 200, 20, row); });
        EXPECT_EQ (maxAlpha (image, image.getBounds()), alpha);
        EXPECT_FALSE (anyPainted (image, { 62, 0, 138, 20 })) << "the label ends 8 pixels before the content";
    }

    // Value bars: from x 2 by the proportion; bipolar ranges from the centre, 0 wide at it.
    struct Case
    {
        double minimum, maximum, value;
        int from, to; // painted columns of the bar, [from, to)
    };
    for (const auto& c : { Case { 0.0, 1.0, 1.0, 2, 100 }, Case { 0.0, 1.0, 0.5, 2, 51 }, Case { -1.0, 1.0, 0.0, 0, 0 },
                           Case { -1.0, 1.0, 1.0, 51, 100 }, Case { -1.0, 1.0, -1.0, 2, 51 } })
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " at " + juce::String (c.value));
        juce::Slider s;
        s.setRange (c.minimum, c.maximum, 0.0);
        s.setValue (c.value, juce::dontSendNotification);
        s.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        const auto image = paintInto (100, 20, [&] (juce::Graphics& g) {
            laf.drawLinearSlider (g, 0, 0, 100, 20, 0.0f, 0.0f, 0.0f, juce::Slider::LinearBar, s);
        });
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ (anyPainted (image, { x, 2, 1, 18 }), x >= c.from && x < c.to) << x;
        if (c.to > c.from)
        {
            EXPECT_NEAR (image.getPixelAt ((c.from + c.to) / 2, 10).getAlpha(), 0.8 * 255, 1);
        }
        EXPECT_FALSE (anyPainted (image, { 0, 0, 100, 2 }));
    }
}
} // namespace PopupLookAndFeelTest
