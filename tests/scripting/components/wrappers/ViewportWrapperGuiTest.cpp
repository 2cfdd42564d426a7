// The viewport wrapper against real interface scripts in a window: the list form's font, rows,
// items, selection, clicks and return key, the viewport form with a control scrolled in it and a
// script's scroll bar, and the form that stays until the interface is rebuilt.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "scripting/components/wrappers/DummyComponent.h"
#include "scripting/components/wrappers/ViewportWrapper.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RealKeyboard.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ViewportWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using ScriptCreatedComponentWrappers::ViewportWrapper;
using SV = ScriptingApi::Content::ScriptedViewport;

/** A list of 200 x 150 at (10, 10) with four rows. */
const juce::String listScript = "const var V = Content.addViewport(\"V\", 10, 10);\n"
                                "V.set(\"width\", 200); V.set(\"height\", 150); V.set(\"useList\", true);\n"
                                "V.set(\"items\", \"one\\ntwo\\nthree\\nfour\");\n";

// Index 0 works because V is the first component each script here adds; one added before it would
// shift the index. Call this again after a recompile instead of keeping the pointer.
ViewportWrapper* viewportWrapperOf (ShownInterface& t) { return t.wrapper<ViewportWrapper> (0); }

// Each case builds a fresh interface, so a font property set by one case cannot leak into the
// next.
TEST (ViewportWrapper, TheListFontIsBoundedAndSetsTheRowHeight)
{
    const struct
    {
        const char* properties;
        // Sizes are clamped to the range 0.1 to 10000, so 0 becomes 0.1 and 20000 becomes 10000.
        // The cases that set no size expect 13.
        float height;
        // The font height plus 15, cut to a whole number: 16.5 + 15 = 31.5 gives 31, and 0.1 + 15
        // gives 15.
        int rowHeight;
        // "Default" resolves to the Oxygen faces. Bold has a face of its own, while Italic is
        // expected to fall back to the regular one.
        EmbeddedFonts::Face face;
    } cases[] = {
        { "V.set(\"fontSize\", 0);", 0.1f, 15, EmbeddedFonts::Face::OxygenRegular },
        { "V.set(\"fontSize\", 20000);", 10000.0f, 10015, EmbeddedFonts::Face::OxygenRegular },
        { "V.set(\"fontName\", \"Default\"); V.set(\"fontStyle\", \"Bold\");", 13.0f, 28, EmbeddedFonts::Face::OxygenBold },
        { "V.set(\"fontName\", \"Default\"); V.set(\"fontStyle\", \"Italic\");", 13.0f, 28, EmbeddedFonts::Face::OxygenRegular },
        { "V.set(\"fontName\", \"Source Code Pro\"); V.set(\"fontSize\", 16.5);", 16.5f, 31, EmbeddedFonts::Face::SourceCodeProRegular },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.properties);
        // Oxygen is set first so that the cases which change only the size have a known face; the
        // case's own properties run later and override it.
        ShownInterface t (listScript + "V.set(\"fontName\", \"Oxygen\");\n" + c.properties);
        auto* w = viewportWrapperOf (t);
        ASSERT_NE (w, nullptr);
        ASSERT_TRUE (w->isList());

        const auto& font = w->getModel()->font;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (w->getList()->getRowHeight(), c.rowHeight);

        // Only the typeface name and style are compared with the embedded font, as the height
        // depends on the case and is checked above.
        const auto expected = EmbeddedFonts::getFont (c.face);
        EXPECT_EQ (font.getTypefaceName(), expected.getTypefaceName());
        EXPECT_EQ (font.getTypefaceStyle(), expected.getTypefaceStyle());
    }
}

TEST (ViewportWrapper, TheSameItemsKeepTheSelectionOthersClearIt)
{
    ShownInterface t (listScript);
    auto* list = viewportWrapperOf (t)->getList();
    ASSERT_TRUE (t.run ("V.setValue(2);").wasOk());
    // The script's value does not reach the list within the call, so the message loop has to run
    // until the row is selected.
    ASSERT_TRUE (pumpUntil ([&] { return list->getSelectedRow() == 2; }));
    EXPECT_EQ (list->getModel()->getNumRows(), 4);

    ASSERT_TRUE (t.run ("V.set(\"items\", \"one\\ntwo\\nthree\\nfour\");").wasOk());
    t.tick();
    EXPECT_EQ (list->getSelectedRow(), 2);

    // Only the last row's text differs: the count stays 4 and the selected "three" is unchanged.
    // The selection still goes, so the whole item list decides, not the selected row.
    ASSERT_TRUE (t.run ("V.set(\"items\", \"one\\ntwo\\nthree\\nfive\");").wasOk());
    t.tick();
    EXPECT_EQ (list->getSelectedRow(), -1);
    EXPECT_EQ (viewportWrapperOf (t)->getModel()->items[3], "five");
}

TEST (ViewportWrapper, AClickAndTheReturnKeyMakeTheRowTheValueAndRunTheCallback)
{
    ShownInterface t (listScript + "V.set(\"fontSize\", 13);\n");
    auto* list = viewportWrapperOf (t)->getList();
    // The click below aims at y = 2 * 28 + 14 = 70, the middle of row 2. With another row height
    // (13 + 15 = 28 here) it could hit a different row.
    ASSERT_EQ (list->getRowHeight(), 28);
    // Drops whatever was recorded while the interface was set up, so that the counts 1 and 2 below
    // belong to the click and the key.
    t.p->probe.clear();

    // A real click and a real key, as the X server delivers them (after a made click, the first
    // real X event put the list's selection back on the clicked row).
    ovra::test::clickOnScreen (*list, { 50, 2 * 28 + 14 });
    ASSERT_TRUE (t.waitForRecords (1));
    EXPECT_EQ ((int) t.p->probe.get().getLast().value, 2);
    EXPECT_EQ ((int) t.component<SV> (0)->getValue(), 2);
    EXPECT_EQ (list->getSelectedRow(), 2);

    // Moves the selection off the clicked row first, so the return key has to report 3 and cannot
    // pass with the 2 left by the click.
    list->selectRow (3);
    ovra::test::RealKeyboard keyboard;
    const auto delivery = keyboard.press (*list, "Return");
    EXPECT_TRUE (delivery.arrived && delivery.consumed);
    ASSERT_TRUE (t.waitForRecords (2));
    EXPECT_EQ ((int) t.p->probe.get().getLast().value, 3);
    EXPECT_EQ ((int) t.component<SV> (0)->getValue(), 3);
}

TEST (ViewportWrapper, RowsPaintTheirColoursAndARowBeyondTheItemsPaintsNothing)
{
    ShownInterface t (listScript + "V.set(\"bgColour\", 0xFF0000FF); V.set(\"itemColour\", 0xFFFF0000);\n"
                                   "V.set(\"itemColour2\", 0xFF00FF00); V.set(\"textColour\", 0xFFFFFFFF);\n");
    auto* w = viewportWrapperOf (t);
    auto* model = w->getModel();
    auto* list = w->getList();
    EXPECT_EQ (list->findColour (juce::ListBox::backgroundColourId).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (list->findColour (juce::ListBox::outlineColourId).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (list->getViewport()->getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xFFFF0000u);

    // Calls the model directly on a transparent image, without the list behind it, so a pixel that
    // the row leaves unpainted keeps alpha 0.
    const auto paintRow = [model] (int row, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 100, 30, true);
        juce::Graphics g (image);
        model->paintListBoxItem (row, g, 100, 30, selected);
        return image;
    };

    const auto plain = paintRow (0, false), selected = paintRow (1, true);
    EXPECT_EQ (plain.getPixelAt (95, 15).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (plain.getPixelAt (95, 0).getAlpha(), 0) << "a pixel of gap above";
    EXPECT_EQ (selected.getPixelAt (95, 15).getARGB(), 0xFFFF0000u);
    EXPECT_EQ (selected.getPixelAt (0, 15).getARGB(), 0xFF00FF00u) << "the outline";

    // The row's background is pure blue (red 0, blue 255) and the text is white, so blue is full
    // in both and red tells them apart. Half red is enough, because glyph edges are blended.
    bool textDrawn = false;
    for (int x = 10; x < 90 && ! textDrawn; ++x)
        for (int y = 5; y < 25 && ! textDrawn; ++y)
            textDrawn = plain.getPixelAt (x, y).getBlue() > 0xFF - 1 && plain.getPixelAt (x, y).getRed() > 0x80;
    EXPECT_TRUE (textDrawn) << "the item's text in white";

    // Row 4 is the first index past the four items, 100 lies far beyond and -1 before them. Row 4
    // is also painted as selected, so the selection's fill and outline must stay away too.
    for (int row : { 4, 100, -1 })
    {
        const auto beyond = paintRow (row, row == 4);
        for (int y = 0; y < beyond.getHeight(); ++y)
            for (int x = 0; x < beyond.getWidth(); ++x)
                ASSERT_EQ (beyond.getPixelAt (x, y).getARGB(), 0u) << row << ": " << x << ", " << y;
    }

    list->selectRow (1);
    writePng (list->createComponentSnapshot (list->getLocalBounds()), "ViewportWrapper-list");
}

// ------------------------------------------------------------------------------------ viewport form

const juce::String viewportScript = "const var V = Content.addViewport(\"V\", 10, 10);\n"
                                    "V.set(\"width\", 200); V.set(\"height\", 150); V.set(\"scrollBarThickness\", 12);\n"
                                    "V.set(\"itemColour\", 0xFFFF8800);\n";

TEST (ViewportWrapper, TheViewportShowsAPlaceholderUntilAControlIsPlacedInItWhichItScrolls)
{
    {
        ShownInterface t (viewportScript);
        auto* viewport = viewportWrapperOf (t)->getViewport();
        ASSERT_NE (viewport, nullptr);
        EXPECT_EQ (viewport->getName(), "V");
        auto* canvas = dynamic_cast<DummyComponent*> (viewport->getViewedComponent());
        ASSERT_NE (canvas, nullptr);
        EXPECT_EQ (canvas->getBounds(), juce::Rectangle<int> (0, 0, 4000, 4000));
        EXPECT_EQ (viewport->getScrollBarThickness(), 12);
        EXPECT_EQ (viewport->getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xFFFF8800u);
        EXPECT_EQ (viewportWrapperOf (t)->getOwnLookAndFeel(), nullptr) << "no script look-and-feel object";

        // Only a corner of the 4000 x 4000 canvas is rendered: pixel 0, 0 lies on the outline, 20,
        // 20 well inside it.
        const auto image = canvas->createComponentSnapshot ({ 0, 0, 50, 50 });
        EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 0x99) << "the outline over the gradient";
        EXPECT_GT (image.getPixelAt (0, 0).getBrightness(), 0.95f);
        EXPECT_NEAR (image.getPixelAt (20, 20).getAlpha(), 0x33, 2) << "the gradient";
    }

    // At 400 x 600 the label exceeds the 200 x 150 viewport both ways. With 12 pixel bars 188 x
    // 138 stay visible, so the view can move to 212, 462 at most and the 30, 250 used below is not
    // clamped.
    ShownInterface t (viewportScript + "const var L = Content.addLabel(\"L\", 0, 0);\n"
                                       "L.set(\"width\", 400); L.set(\"height\", 600); L.set(\"parentComponent\", \"V\");\n");
    auto* viewport = viewportWrapperOf (t)->getViewport();
    auto* child = t.cc->getControl (1);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (viewport->getViewedComponent(), child);
    EXPECT_TRUE (viewport->getVerticalScrollBar().isVisible());

    viewport->setViewPosition (30, 250);
    EXPECT_EQ (child->getPosition(), juce::Point<int> (-30, -250));

    // A position update of the content component leaves the scrolled control where it is.
    t.cc->updateComponentPosition (t.cc->getWrapper (1));
    // The label's position in the script is 0, 0; applying it here would throw the view back to
    // the top left.
    EXPECT_EQ (child->getPosition(), juce::Point<int> (-30, -250));
}

TEST (ViewportWrapper, AScriptLookAndFeelObjectDrawsTheViewportsScrollBar)
{
    ShownInterface t ("const var laf = Engine.createGlobalScriptLookAndFeel();\n"
                      "laf.registerFunction(\"drawScrollbar\", function(g, obj) { g.setColour(0xFF00FF00); g.fillRect(obj.handle); });\n"
                      + viewportScript
                      + "const var L = Content.addLabel(\"L\", 0, 0);\n"
                        "L.set(\"width\", 180); L.set(\"height\", 600); L.set(\"parentComponent\", \"V\");\n");
    auto* w = viewportWrapperOf (t);
    auto* viewport = w->getViewport();
    // Set because this script creates a look-and-feel object; without one the wrapper returns
    // null, as the placeholder test checks.
    ASSERT_NE (w->getOwnLookAndFeel(), nullptr);
    EXPECT_EQ (&viewport->getLookAndFeel(), w->getOwnLookAndFeel());

    auto& bar = viewport->getVerticalScrollBar();
    // The label is 180 wide and 188 pixels remain beside the bar, so no horizontal bar appears and
    // this one keeps the full height of 150.
    ASSERT_TRUE (bar.isVisible());
    const auto image = viewport->createComponentSnapshot (viewport->getLocalBounds());
    writePng (image, "ViewportWrapper-scrollbar");

    // The handle at the top of the bar (a quarter of its length: 150 of 600), green.
    const auto barArea = bar.getBounds();
    EXPECT_EQ (barArea.getX(), 200 - 12);
    // A quarter of 150 is about 37 pixels, so y 10 falls inside the handle and y 140 far below it,
    // where the script function paints nothing.
    EXPECT_EQ (image.getPixelAt (barArea.getCentreX(), 10).getARGB(), 0xFF00FF00u);
    EXPECT_NE (image.getPixelAt (barArea.getCentreX(), 140).getARGB(), 0xFF00FF00u) << "below the handle";
}

TEST (ViewportWrapper, TogglingUseListChangesNothingUntilTheInterfaceIsRebuilt)
{
    ShownInterface t (viewportScript);
    auto* w = viewportWrapperOf (t);
    ASSERT_FALSE (w->isList());

    ASSERT_TRUE (t.run ("V.set(\"useList\", true); V.set(\"items\", \"a\\nb\");").wasOk());
    t.tick();
    // The same pointer shows that the property change did not replace the wrapper, so the next
    // checks look at the original form.
    EXPECT_EQ (viewportWrapperOf (t), w);
    EXPECT_FALSE (w->isList());
    EXPECT_NE (t.control<juce::Viewport> (0), nullptr);
    EXPECT_EQ (w->getModel(), nullptr);

    // This time useList is already set when the interface is built from the script, which is when
    // the form is chosen.
    t.recompile (viewportScript + "V.set(\"useList\", true); V.set(\"items\", \"a\\nb\");\n");
    ASSERT_TRUE (pumpUntil ([&] { return t.control<juce::ListBox> (0) != nullptr; }));
    // Fetched anew instead of through w, which belongs to the interface before the rebuild.
    ASSERT_TRUE (viewportWrapperOf (t)->isList());
    EXPECT_EQ (viewportWrapperOf (t)->getModel()->items, juce::StringArray ({ "a", "b" }));
}
} // namespace ViewportWrapperGuiTest
