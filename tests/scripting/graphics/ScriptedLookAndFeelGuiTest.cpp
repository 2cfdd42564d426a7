// The scripted look-and-feel against a real interface script: every overridden drawing, painted
// through its widget (or called as its widget calls it) into an image, falls back pixel for pixel
// to the framework's drawing without a script look-and-feel object and while another thread holds
// the script lock; with a function registered it hands the function the properties of the table
// below and paints what the function recorded. Writes build/screenshots/scripted-look-and-feel.png
// (script drawings above their fallbacks).
#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContentFactory.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "vq_core/data/SampleLookupTable.h"

#include <thread>

namespace ScriptedLookAndFeelGuiTest
{
using namespace ovra;
using namespace ovra::test;
using Laf = ScriptingObjects::ScriptedLookAndFeel::Laf;

// The same ARGB value the script functions pass to fillAll; the two must be changed together.
constexpr juce::uint32 green = 0xff00ff00;

// A named array, because C++ does not accept a string literal as a template argument. Its text
// must match the "Type" in the floating tile's JSON and the parentType expected there.
inline constexpr char presetBrowserId[] = "PresetBrowser";

/** Every script name a drawing of the look-and-feel asks for. */
const char* const drawingNames[] = { "drawScrollbar", "drawDialogButton", "drawToggleButton", "drawAlertWindow",
                                     "drawPopupMenuBackground", "drawPopupMenuItem", "drawComboBox", "drawLinearSlider",
                                     "drawRotarySlider", "drawPresetBrowserBackground",
                                     "drawPresetBrowserColumnBackground", "drawPresetBrowserTag", "drawPresetBrowserDialog",
                                     "drawPresetBrowserListItem", "drawPresetBrowserSearchBar", "drawTablePath",
                                     "drawTablePoint", "drawTableRuler", "drawNumberTag" };

/** One function per name that keeps what it received in seen[name], counts its calls and fills
    its area in green. */
juce::String greenFunctions()
{
    juce::String s;

    // The name is used both as a string and as a property name after a dot, so it has to be a
    // valid script identifier. The conditional turns the undefined count of a first call into 0
    // before adding 1.
    for (auto* name : drawingNames)
        s << "laf.registerFunction(\"" << name << "\", function(g, obj) { seen." << name << " = obj; calls." << name
          << " = (calls." << name << " ? calls." << name << " : 0) + 1; g.fillAll(0xFF00FF00); });\n";

    return s;
}

/** The interface script with its look-and-feel object (unless withoutObject), "seen" and "calls",
    and the functions given. */
struct LafTree : public ApiScriptTree
{
    // The functions are compiled last because they refer to laf, seen and calls. With
    // withoutObject set there is no laf, so functions that register themselves cannot be passed.
    explicit LafTree (const juce::String& functions = {}, bool withoutObject = false)
    {
        const auto outcome = compile ((withoutObject ? juce::String() : juce::String ("const var laf = Engine.createGlobalScriptLookAndFeel();\n"))
                                      + "var seen = {};\nvar calls = {};\n" + functions);
        // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    }

    // Holds the object of the latest call; an earlier one is replaced by the next drawing of that
    // name.
    juce::var seen (const juce::String& name) { return eval ("seen." + name); }
    // Gives 0 for a function that has not run, whose count is still undefined.
    int calls (const juce::String& name) { return (int) eval ("calls." + name + " ? calls." + name + " : 0"); }

    // Members are initialised before the constructor's body, so this exists before the script is
    // compiled. The tests thereby depend on it finding the script's object when it draws and not
    // when it is built.
    Laf laf { &mc };
};

/** GlobalOvraLookAndFeel with the scripted look-and-feel's fonts when no object is current. */
struct ReferenceLookAndFeel : public GlobalOvraLookAndFeel
{
    // The size must be the one the scripted look-and-feel uses without an object, which the first
    // test pins at 14. A different size here would show as differing pixels in each fallback that
    // draws text with one of these fonts.
    juce::Font getTextButtonFont (juce::TextButton&, int) override { return juce::Font (14.0f); }
    juce::Font getAlertWindowTitleFont() override { return juce::Font (14.0f); }
    juce::Font getAlertWindowMessageFont() override { return juce::Font (14.0f); }
    juce::Font getAlertWindowFont() override { return juce::Font (14.0f); }
    juce::Font getPopupMenuFont() override { return juce::Font (14.0f); }
    juce::Font getComboBoxFont (juce::ComboBox&) override { return juce::Font (14.0f); }
};

// Overrides nothing, so its drawing is the one the interface itself provides.
struct DefaultTagMethods : public NumberTag::LookAndFeelMethods
{
};

/** What a drawing is done with: the look-and-feel its widget gets and the drawing interfaces of
    the framework widgets (all the scripted look-and-feel, or the references). */
struct Target
{
    // Only references and a pointer are held: the look-and-feels must outlive the target.
    juce::LookAndFeel& lf;
    PresetBrowserLookAndFeelMethods& browser;
    NumberTag::LookAndFeelMethods& tag;
    /** Null: the table editor's own drawing. */
    TableEditor::LookAndFeelMethods* table;
};

/** The table editor every table case draws on, with its own look-and-feel. */
struct TableFixture
{
    TableFixture()
    {
        // The size of the drawTablePath case's image, so the painted editor fills it.
        editor.setSize (120, 60);
        // Null selects the editor's own drawing. The cases that set other methods return to this
        // state afterwards.
        editor.setDrawingMethods (nullptr);
    }

    SampleLookupTable table;
    // Declared after the table it points to, so that it is built after it and destroyed before it.
    TableEditor editor { nullptr, &table };
};

/** Paints the component with the look-and-feel as its widget paints itself. */
void paintWith (juce::Component& c, juce::LookAndFeel& lf, juce::Graphics& g)
{
    // The look-and-feel is detached again after painting, so the component keeps no pointer to it
    // and can be painted with another one next, as the sheet at the end does.
    c.setLookAndFeel (&lf);
    c.paintEntireComponent (g, false);
    c.setLookAndFeel (nullptr);
}

struct Case
{
    const char* name;     ///< the script name it asks for
    // The image's size. The tests read the pixel at 2,2 and the centre, so neither side may be
    // under 3; the smallest is the ruler's width of 4.
    int width, height;
    // Run several times with different targets, so it has to undo what it changes on the target or
    // on the shared table editor.
    std::function<void (Target&, juce::Graphics&)> draw;
    const char* expected; ///< the properties the function receives: name:type in order
};

const char* const tableColours = "bgColour:L itemColour:L itemColour2:L textColour:L";
const char* const browserColours = "bgColour:L itemColour:L itemColour2:L textColour:L";

// The table cases keep a reference to tf, which must therefore outlive the returned list. In the
// expected texts the letter after the colon is the one typeCode gives.
std::vector<Case> cases (TableFixture& tf)
{
    using S = juce::Slider;
    return {
        { "drawScrollbar", 12, 100, [] (Target& t, juce::Graphics& g)
          {
              juce::ScrollBar bar (true);
              bar.setBounds (0, 0, 12, 100);
              bar.setRangeLimits (0.0, 100.0);
              // The second argument is a length, not an end: the visible range is 10 to 30 of 100.
              bar.setCurrentRange (10.0, 20.0);
              paintWith (bar, t.lf, g);
          },
          "area:a handle:a vertical:b over:b down:b bgColour:L itemColour:L itemColour2:L" },
        { "drawDialogButton", 80, 24, [] (Target& t, juce::Graphics& g)
          {
              juce::TextButton b ("OK");
              b.setSize (80, 24);
              paintWith (b, t.lf, g);
          },
          "area:a text:s over:b down:b value:b bgColour:L textColour:L" },
        { "drawToggleButton", 100, 24, [] (Target& t, juce::Graphics& g)
          {
              juce::ToggleButton b ("On");
              b.setSize (100, 24);
              b.setToggleState (true, juce::dontSendNotification);
              setDefaultColours (b, false);
              // White is what PropertyValuesFollowTheWidget later reads back as itemColour1.
              b.setColour (itemColourId, juce::Colours::white);
              paintWith (b, t.lf, g);
          },
          "area:a text:s over:b down:b value:b bgColour:L itemColour1:L itemColour2:L textColour:L" },
        { "drawAlertWindow", 200, 100, [] (Target& t, juce::Graphics& g)
          {
              juce::AlertWindow w ("Title", "A message", juce::MessageBoxIconType::NoIcon);
              // The size is set after the look-and-feel because a JUCE alert window lays itself
              // out anew when its look-and-feel changes, which would replace an earlier size.
              w.setLookAndFeel (&t.lf);
              w.setSize (200, 100);
              w.paintEntireComponent (g, false);
              w.setLookAndFeel (nullptr);
          },
          "area:a title:s" },
        { "drawPopupMenuBackground", 100, 60, [] (Target& t, juce::Graphics& g) { t.lf.drawPopupMenuBackground (g, 100, 60); },
          "width:i height:i" },
        { "drawPopupMenuItem", 120, 24, [] (Target& t, juce::Graphics& g)
          {
              // The flags are, in order, separator, active, highlighted, ticked and sub-menu,
              // matching the properties expected below. The shortcut text is handed in but is not
              // among those properties.
              t.lf.drawPopupMenuItem (g, { 0, 0, 120, 24 }, false, true, true, true, false, "Item", "Ctrl+S", nullptr, nullptr);
          },
          "area:a isSeparator:b isActive:b isHighlighted:b isTicked:b hasSubMenu:b text:s" },
        { "drawComboBox", 120, 24, [] (Target& t, juce::Graphics& g)
          {
              juce::ComboBox box;
              box.setSize (120, 24);
              box.addItemList ({ "One", "Two" }, 1);
              // Item ids start at 1 here, so id 2 selects "Two".
              box.setSelectedId (2, juce::dontSendNotification);
              setDefaultColours (box, false);
              paintWith (box, t.lf, g);
          },
          "area:a text:s active:b enabled:b bgColour:L itemColour1:L itemColour2:L textColour:L" },
        { "drawLinearSlider", 128, 24, [] (Target& t, juce::Graphics& g)
          {
              S s (S::LinearBar, S::NoTextBox);
              s.setSize (128, 24);
              s.setRange (0.0, 100.0);
              s.setSkewFactor (0.5);
              // With the skew of 0.5 the value and its normalised position differ clearly: 25 is a
              // quarter of the range but sits at 0.5.
              s.setValue (25.0, juce::dontSendNotification);
              paintWith (s, t.lf, g);
          },
          "id:s text:s area:a valueSuffixString:s suffix:s skew:d style:i min:d max:d value:d valueNormalized:d "
          "valueRangeStyleMin:d valueRangeStyleMax:d valueRangeStyleMinNormalized:d valueRangeStyleMaxNormalized:d "
          "clicked:b hover:b bgColour:L itemColour1:L itemColour2:L textColour:L" },
        { "drawRotarySlider", 48, 48, [] (Target& t, juce::Graphics& g)
          {
              S s (S::RotaryHorizontalVerticalDrag, S::NoTextBox);
              s.setSize (48, 48);
              s.setValue (0.7, juce::dontSendNotification);
              paintWith (s, t.lf, g);
          },
          "id:s text:s area:a value:d valueNormalized:d valueSuffixString:s suffix:s skew:d min:d max:d clicked:b "
          "hover:b bgColour:L itemColour1:L itemColour2:L textColour:L" },
        { "drawPresetBrowserBackground", 100, 60, [] (Target& t, juce::Graphics& g)
          {
              juce::Component browser;
              browser.setSize (100, 60);
              // The colour is state of the shared drawing object. It is set so the background has
              // something to show, and put back to transparent so the cases after this one do not
              // inherit it.
              t.browser.backgroundColour = juce::Colour (0xff203040);
              t.browser.drawPresetBrowserBackground (g, &browser);
              t.browser.backgroundColour = juce::Colour (0x00000000);
          },
          "area:a bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawPresetBrowserColumnBackground", 100, 60, [] (Target& t, juce::Graphics& g)
          {
              // The area leaves a margin of 4 pixels. The green test also reads the pixel at 2,2
              // outside it, so the script's fillAll has to cover the whole image and not just the
              // area.
              t.browser.drawPresetBrowserColumnBackground (g, { 4, 4, 92, 52 }, "Empty");
          },
          "area:a text:s bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawPresetBrowserTag", 80, 24, [] (Target& t, juce::Graphics& g)
          {
              t.browser.drawPresetBrowserTag (g, false, true, true, "Bass", { 0, 0, 80, 24 });
          },
          "area:a text:s blinking:b value:b selected:b bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawPresetBrowserDialog", 160, 100, [] (Target& t, juce::Graphics& g)
          {
              // The two rectangles are the dialog and its label; they reach the script as area and
              // labelArea.
              t.browser.drawPresetBrowserDialog (g, { 20, 20, 120, 60 }, { 30, 50, 100, 20 }, "Title", "Text");
          },
          "area:a labelArea:a title:s text:s bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawPresetBrowserListItem", 120, 24, [] (Target& t, juce::Graphics& g)
          {
              t.browser.drawPresetBrowserListItem (g, 2, 3, "A preset", { 0, 0, 120, 24 }, true, false);
          },
          "area:a columnIndex:i rowIndex:i text:s selected:b bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawPresetBrowserSearchBar", 120, 28, [] (Target& t, juce::Graphics& g)
          {
              t.browser.drawPresetBrowserSearchBar (g, { 0, 0, 120, 28 });
          },
          "area:a bgColour:L itemColour:L itemColour2:L textColour:L icon:o" },
        { "drawTablePath", 120, 60, [&tf] (Target& t, juce::Graphics& g)
          {
              // Set only for this painting. Left in place, the pointer would make a later
              // reference drawing use the scripted methods.
              tf.editor.setDrawingMethods (t.table);
              tf.editor.paintEntireComponent (g, false);
              tf.editor.setDrawingMethods (nullptr);
          },
          "path:o area:a lineThickness:d bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawTablePoint", 12, 12, [&tf] (Target& t, juce::Graphics& g)
          {
              // A null table means the reference: the editor's own methods. The point is drawn at
              // the image's origin, whatever points the table has.
              auto* m = t.table != nullptr ? t.table : tf.editor.getDrawingMethods();
              m->drawTablePoint (g, tf.editor, { 0.0f, 0.0f, 12.0f, 12.0f }, true, false, false);
          },
          "tablePoint:a isEdge:b hover:b clicked:b bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawTableRuler", 4, 60, [&tf] (Target& t, juce::Graphics& g)
          {
              auto* m = t.table != nullptr ? t.table : tf.editor.getDrawingMethods();
              m->drawTableRuler (g, tf.editor, { 0.0f, 0.0f, 4.0f, 60.0f }, 2.0f, 0.25);
          },
          "area:a position:d lineThickness:d bgColour:L itemColour:L itemColour2:L textColour:L" },
        { "drawNumberTag", 40, 40, [] (Target& t, juce::Graphics& g)
          {
              t.tag.drawNumberTag (g, juce::Colours::white, { 0, 0, 40, 40 }, 2, 16, 3);
          },
          "area:a macroIndex:i" },
    };
}

// The image starts fully transparent, so an untouched pixel keeps alpha 0. That is what
// allTransparent and the comparisons of drawings depend on.
juce::Image render (const Case& c, Target& t)
{
    juce::Image image (juce::Image::ARGB, c.width, c.height, true);
    juce::Graphics g (image);
    c.draw (t, g);
    return image;
}

// Mostly a guard: two blank images would also be equal, so the fallback comparisons require that
// the reference painted something.
bool allTransparent (const juce::Image& image) { return ! anyPainted (image, image.getBounds()); }

/** The numbers of an array, comma-separated. */
juce::String numbers (const juce::var& v)
{
    // Stays empty for a value that is no array, so a missing property fails the comparison instead
    // of stopping the test.
    juce::StringArray parts;

    if (auto* a = v.getArray())
        for (auto& e : *a)
            parts.add (juce::String ((double) e));

    return parts.joinIntoString (",");
}

// Reports how the value is stored, not what it could be converted to: 1.0 is 'd', and int and
// int64 differ. Colours are 'L' because an opaque one does not fit an int: 0xff00ff00 is
// 4278255360, above 2147483647.
char typeCode (const juce::var& v)
{
    if (v.isArray()) return 'a';
    if (v.isString()) return 's';
    if (v.isBool()) return 'b';
    if (v.isDouble()) return 'd';
    if (v.isInt64()) return 'L';
    if (v.isInt()) return 'i';
    if (v.isObject()) return 'o';
    return '?';
}

/** "name:type ..." of an object's properties, in their order. */
juce::String signature (const juce::var& o)
{
    // JUCE keeps properties in the order they were added, so comparing this text also checks their
    // order. A function that did not run leaves no object and gives an empty text.
    juce::StringArray parts;

    if (auto* d = o.getDynamicObject())
        for (auto& nv : d->getProperties())
            parts.add (nv.name.toString() + ":" + juce::String::charToString (typeCode (nv.value)));

    return parts.joinIntoString (" ");
}

/** The scripted look-and-feel and the references it falls back to. */
struct References
{
    ReferenceLookAndFeel global;
    DefaultPresetBrowserLookAndFeel browser;
    DefaultTagMethods tag;
    // Refers to the members above, which must stay declared before it. The null makes the table
    // cases use the editor's own drawing.
    Target target { global, browser, tag, nullptr };
};

// The scripted look-and-feel implements all of these drawing interfaces, so the same object fills
// each place.
Target scripted (Laf& laf) { return { laf, laf, laf, &laf }; }

// Shared by the tests in which no script function may draw, whatever the reason; context names
// that reason in a failure.
void expectAllFallBack (Laf& laf, const juce::String& context)
{
    TableFixture tf;
    References refs;
    auto t = scripted (laf);

    for (auto& c : cases (tf))
    {
        // Both renderings use the same table editor and differ in the target alone. An empty text
        // from firstDifference means the images are the same.
        const auto expected = render (c, refs.target);
        const auto actual = render (c, t);
        EXPECT_EQ (firstDifference (actual, expected), "") << context << ": " << c.name;
        EXPECT_FALSE (allTransparent (expected)) << c.name << " draws something to compare";
    }
}

//==============================================================================
TEST (ScriptedLookAndFeelLaf, WithoutAScriptObjectEveryDrawingIsTheFrameworksAndEveryFontTheDefaultAt14)
{
    // The second argument leaves out the script's look-and-feel object; the assertion after it
    // confirms that none is current, on which the whole test rests.
    LafTree t ({}, true);
    ASSERT_EQ (ScriptingObjects::ScriptedLookAndFeel::getCurrent (t.mc), nullptr);
    expectAllFallBack (t.laf, "no object");

    juce::TextButton button;
    juce::ComboBox box;
    const juce::Font fonts[] = { t.laf.getTextButtonFont (button, 24), t.laf.getComboBoxFont (box), t.laf.getPopupMenuFont(),
                                 t.laf.getAlertWindowTitleFont(), t.laf.getAlertWindowMessageFont(), t.laf.getAlertWindowFont() };

    for (auto& f : fonts)
    {
        EXPECT_EQ (f.getHeight(), 14.0f);
        EXPECT_EQ (f.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (f.getStyleFlags(), juce::Font::plain);
    }

    // The icon and the markdown style are the message's defaults.
    MessageWithIcon::LookAndFeelMethods defaults;
    // Compares the pixel data objects and not their contents: both calls have to hand out the same
    // shared image.
    EXPECT_EQ (t.laf.createIcon (MessageWithIcon::Warning).getPixelData(), defaults.createIcon (MessageWithIcon::Warning).getPixelData());
    EXPECT_EQ (t.laf.getAlertWindowMarkdownStyleData().textColour, juce::Colour (0xccffffff));
    EXPECT_EQ (t.laf.getAlertWindowMarkdownStyleData().fontSize, 14.0f);
}

TEST (ScriptedLookAndFeelLaf, AnObjectWithoutFunctionsDrawsEveryFallbackAndHandsOutItsFont)
{
    LafTree t;
    expectAllFallBack (t.laf, "no functions");

    // Comes after the comparison because the references draw with fonts of 14; with 19 set, the
    // fallbacks with text would no longer match.
    ASSERT_TRUE (t.run ("laf.setGlobalFont(\"Oxygen\", 19);").wasOk());
    juce::ComboBox box;
    EXPECT_EQ (t.laf.getComboBoxFont (box).getHeight(), 19.0f);
    EXPECT_EQ (t.laf.getAlertWindowTitleFont().getHeight(), 19.0f);
}

TEST (ScriptedLookAndFeelLaf, EachFunctionReceivesItsPropertiesInOrderAndItsDrawingIsPainted)
{
    // Registers a function for each name in drawingNames, so a case whose name is missing there
    // would find no seen object and draw its fallback.
    LafTree t (greenFunctions());
    TableFixture tf;
    auto target = scripted (t.laf);

    for (auto& c : cases (tf))
    {
        const auto image = render (c, target);
        EXPECT_EQ (signature (t.seen (c.name)), juce::String (c.expected)) << c.name;
        // Green at the centre and near the corner shows that the recorded fill was replayed into
        // the image, and that nothing was painted over these two pixels.
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height / 2).getARGB(), green) << c.name;
        EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), green) << c.name;
    }
}

TEST (ScriptedLookAndFeelLaf, PropertyValuesFollowTheWidget)
{
    LafTree t (greenFunctions());
    TableFixture tf;
    auto target = scripted (t.laf);
    auto all = cases (tf);
    // Hands out a copy of the case. The name must be one of the table's, as the search result is
    // used directly.
    const auto find = [&all] (const char* name) { return *std::find_if (all.begin(), all.end(), [name] (auto& c) { return juce::String (c.name) == name; }); };

    // Opaque white is a positive 64-bit value.
    render (find ("drawToggleButton"), target);
    EXPECT_EQ ((juce::int64) t.seen ("drawToggleButton")["itemColour1"], (juce::int64) 4294967295LL);
    EXPECT_TRUE ((bool) t.seen ("drawToggleButton")["value"]);

    // 25 in 0 ... 100 with skew 0.5: 0.25 ^ 0.5.
    render (find ("drawLinearSlider"), target);
    auto linear = t.seen ("drawLinearSlider");
    EXPECT_DOUBLE_EQ ((double) linear["valueNormalized"], 0.5);
    EXPECT_EQ ((int) linear["style"], (int) juce::Slider::LinearBar);
    // The area is in the slider's own coordinates, so it starts at 0,0 and ends at its size.
    EXPECT_EQ (numbers (linear["area"]), "0,0,128,24");

    render (find ("drawComboBox"), target);
    EXPECT_EQ (t.seen ("drawComboBox")["text"].toString(), "Two");
    // The box has a selected item; the test with the empty box below shows the opposite value.
    EXPECT_TRUE ((bool) t.seen ("drawComboBox")["active"]);

    render (find ("drawNumberTag"), target);
    EXPECT_EQ ((int) t.seen ("drawNumberTag")["macroIndex"], 2);

    render (find ("drawPopupMenuItem"), target);
    EXPECT_EQ (t.seen ("drawPopupMenuItem")["text"].toString(), "Item");
}

TEST (ScriptedLookAndFeelLaf, SliderRangePairsOfTwoValueAndPlainSliders)
{
    LafTree t (greenFunctions());
    using S = juce::Slider;

    struct RangeCase
    {
        S::SliderStyle style;
        double start, end, low, high;
        // What the script must receive: the pair itself, and the pair mapped to 0 ... 1 by the
        // slider's range.
        double min, max, minNormalised, maxNormalised;
    };

    // Two-value: 2 and 8 in 0 ... 10 give 0.2 and 0.8. A plain slider passes the fixed pair 0 and
    // 1, still mapped by its own range: in 0 ... 1 they stay 0 and 1, while in 20 ... 20000 both
    // lie below the start and are limited to 0.
    const RangeCase rangeCases[] = {
        { S::TwoValueHorizontal, 0.0, 10.0, 2.0, 8.0, 2.0, 8.0, 0.2, 0.8 },
        { S::LinearHorizontal, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0 },
        { S::LinearHorizontal, 20.0, 20000.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0 },
    };

    for (auto& rc : rangeCases)
    {
        S s (rc.style, S::NoTextBox);
        s.setSize (128, 24);
        s.setRange (rc.start, rc.end);

        // JUCE accepts this call for two-value styles only; low and high have no effect in the
        // other rows.
        if (rc.style == S::TwoValueHorizontal)
            s.setMinAndMaxValues (rc.low, rc.high, juce::dontSendNotification);

        juce::Image image (juce::Image::ARGB, 128, 24, true);
        juce::Graphics g (image);
        paintWith (s, t.laf, g);

        const auto p = t.seen ("drawLinearSlider");
        const auto context = juce::String ((int) rc.style) + " " + juce::String (rc.start) + ".." + juce::String (rc.end);
        EXPECT_DOUBLE_EQ ((double) p["valueRangeStyleMin"], rc.min) << context;
        EXPECT_DOUBLE_EQ ((double) p["valueRangeStyleMax"], rc.max) << context;
        EXPECT_DOUBLE_EQ ((double) p["valueRangeStyleMinNormalized"], rc.minNormalised) << context;
        EXPECT_DOUBLE_EQ ((double) p["valueRangeStyleMaxNormalized"], rc.maxNormalised) << context;
        EXPECT_EQ (image.getPixelAt (64, 12).getARGB(), green) << context;
    }
}

TEST (ScriptedLookAndFeelLaf, AnEmptyComboBoxPassesItsNoChoicesTextAndIsNotEnabled)
{
    LafTree t (greenFunctions());
    juce::ComboBox box;
    box.setSize (120, 24);
    box.setTextWhenNoChoicesAvailable ("Nothing here");
    // The component itself is enabled, so the false received below must come from the box having
    // no items.
    ASSERT_TRUE (box.isEnabled());

    juce::Image image (juce::Image::ARGB, 120, 24, true);
    juce::Graphics g (image);
    paintWith (box, t.laf, g);

    EXPECT_EQ (t.seen ("drawComboBox")["text"].toString(), "Nothing here");
    EXPECT_FALSE ((bool) t.seen ("drawComboBox")["enabled"]);
    EXPECT_FALSE ((bool) t.seen ("drawComboBox")["active"]);
}

// One script function stands for both halves of JUCE's button drawing, the background and the
// text. The text call must therefore add nothing once the function exists, or the text would be
// drawn over the script's version.
TEST (ScriptedLookAndFeelLaf, TheDialogButtonFunctionDrawsTheWholeButton)
{
    LafTree t (greenFunctions());
    juce::TextButton b ("Text");
    b.setSize (80, 24);

    juce::Image image (juce::Image::ARGB, 80, 24, true);
    {
        // The inner block ends the drawing context before the image's pixels are read.
        juce::Graphics g (image);
        t.laf.drawButtonText (g, b, false, false);
    }
    EXPECT_TRUE (allTransparent (image));

    // Without it the text is drawn.
    LafTree plain;
    juce::Image withText (juce::Image::ARGB, 80, 24, true);
    {
        juce::Graphics g (withText);
        plain.laf.drawButtonText (g, b, false, false);
    }
    EXPECT_FALSE (allTransparent (withText));
}

TEST (ScriptedLookAndFeelLaf, ARotarySliderLosesItsTextBoxAtItsFirstScriptedRepaintAndDoesNotRegainIt)
{
    LafTree t (greenFunctions());
    using S = juce::Slider;
    // Both sliders start with a text box below them. The linear one is the control: it is drawn by
    // a script function too but must keep its box.
    S rotary (S::RotaryHorizontalVerticalDrag, S::TextBoxBelow);
    S linear (S::LinearHorizontal, S::TextBoxBelow);
    rotary.setSize (60, 80);
    linear.setSize (120, 40);
    rotary.setLookAndFeel (&t.laf);
    linear.setLookAndFeel (&t.laf);
    // Still there after the look-and-feel was set: it is the painting that removes it.
    EXPECT_EQ (rotary.getTextBoxPosition(), S::TextBoxBelow);

    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (image);
        rotary.paintEntireComponent (g, false);
        linear.paintEntireComponent (g, false);
    }

    // Removing the box while painting must not lead to a second call within the same paint.
    EXPECT_EQ (t.calls ("drawRotarySlider"), 1);
    EXPECT_EQ (rotary.getTextBoxPosition(), S::NoTextBox);
    EXPECT_EQ (linear.getTextBoxPosition(), S::TextBoxBelow);

    // Later repaints leave it without one. (Once the object is cleared, the framework's knob
    // drawing puts its own box back: that is its layout, not the scripted look-and-feel's.)
    for (int i = 0; i < 3; ++i)
    {
        juce::Graphics g (image);
        rotary.paintEntireComponent (g, false);
    }
    EXPECT_EQ (rotary.getTextBoxPosition(), S::NoTextBox);
    // The first paint and the three of the loop.
    EXPECT_EQ (t.calls ("drawRotarySlider"), 4);
    // The slider is 80 high, so y = 70 is in the strip at the bottom where the text box was. The
    // linear slider, only 40 high, cannot have painted this pixel.
    EXPECT_EQ (image.getPixelAt (30, 70).getARGB(), green) << "no box over the knob's drawing";

    rotary.setLookAndFeel (nullptr);
    linear.setLookAndFeel (nullptr);
}

// The same button and look-and-feel are painted before and after the registration, so a drawing
// decision remembered from the first paint would fail here.
TEST (ScriptedLookAndFeelLaf, AFunctionRegisteredLaterIsUsedAtTheNextRepaint)
{
    LafTree t;
    juce::ToggleButton b ("On");
    b.setSize (100, 24);
    b.setLookAndFeel (&t.laf);

    const auto paint = [&b]
    {
        juce::Image image (juce::Image::ARGB, 100, 24, true);
        juce::Graphics g (image);
        b.paintEntireComponent (g, false);
        return image;
    };

    // The framework's toggle is not green at its centre; without this the check after the
    // registration would prove nothing.
    EXPECT_NE (paint().getPixelAt (50, 12).getARGB(), green);
    ASSERT_TRUE (t.run ("laf.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xFF00FF00); });").wasOk());
    EXPECT_EQ (paint().getPixelAt (50, 12).getARGB(), green);
    b.setLookAndFeel (nullptr);
}

TEST (ScriptedLookAndFeelLaf, AThrowingFunctionKeepsWhatItDrewAndAnEmptyOneDrawsNothing)
{
    // The undefined name is called after the rectangle was recorded, so the first function fails
    // with one drawing already in its list. The second succeeds with an empty list.
    LafTree t ("laf.registerFunction(\"drawToggleButton\", function(g, obj) { g.setColour(0xFFFF0000); g.fillRect([0, 0, 10, 10]); notDefinedAnywhere(); });\n"
               "laf.registerFunction(\"drawComboBox\", function(g, obj) { });\n");

    juce::ToggleButton b ("On");
    b.setSize (100, 24);
    juce::Image image (juce::Image::ARGB, 100, 24, true);
    {
        juce::Graphics g (image);
        paintWith (b, t.laf, g);
    }
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xffff0000u);
    // Outside the 10 by 10 rectangle nothing was painted. Once a function is registered its
    // drawing stands alone, even when it fails half-way.
    EXPECT_EQ (image.getPixelAt (50, 12).getAlpha(), 0) << "no fallback drawing";

    juce::ComboBox box;
    box.setSize (100, 24);
    box.addItem ("One", 1);
    box.setSelectedId (1);
    juce::Image boxImage (juce::Image::ARGB, 100, 24, true);
    {
        juce::Graphics g (boxImage);
        paintWith (box, t.laf, g);
    }
    // A combo box shows its text in a child label that paints itself. A blank image thus needs
    // both an empty recording and a label that does not show.
    EXPECT_TRUE (allTransparent (boxImage)) << "the label is hidden and nothing drawn";
}

// Functions are registered for all the drawings, so the fallbacks can only be due to the lock. The
// images show that nothing scripted was drawn, the time-out flag that no paint waited.
TEST (ScriptedLookAndFeelLaf, WhileAnotherThreadHoldsTheScriptLockEveryWidgetPaintsItsFallbackWithoutWaiting)
{
    LafTree t (greenFunctions());
    std::atomic<bool> held { false }, release { false }, releasedByTimeOut { false };

    std::thread busy ([&]
    {
        // Taken on a second thread because a JUCE critical section can be entered again by the
        // thread that holds it; held by the test's own thread it would not be busy for the paints.
        const juce::ScopedLock sl (LockHelpers::getLockUnchecked (&t.mc, LockHelpers::ScriptLock));
        // Set after the lock is taken, so the test starts painting only when the lock is really
        // held.
        held.store (true);

        // Released by the test once it has painted; a paint that waited would keep it here until
        // the time-out, which the test then reports.
        for (int i = 0; i < 20000 && ! release.load(); ++i)
            juce::Thread::sleep (1);

        // True if the loop ran out first: 20000 sleeps of at least 1 ms, so about 20 seconds or
        // more.
        releasedByTimeOut.store (! release.load());
    });

    while (! held.load())
        juce::Thread::sleep (1);

    expectAllFallBack (t.laf, "script lock busy");
    release.store (true);
    // Joined before the flag and the script's counters are read, since by then the other thread
    // has written its result and given up the lock.
    busy.join();

    EXPECT_FALSE (releasedByTimeOut.load());
    // No call was made, not even one postponed until the lock was free.
    EXPECT_EQ (t.calls ("drawToggleButton"), 0);
}

TEST (ScriptedLookAndFeelLaf, OnceTheInterpreterOrTheProcessorIsGoneEveryWidgetPaintsItsFallback)
{
    {
        LafTree t (greenFunctions());
        t.p->releaseEngine();
        // The look-and-feel object is still current although its interpreter is gone. The drawing
        // code thus cannot take the object's existence as a sign that its functions can be called.
        ASSERT_NE (ScriptingObjects::ScriptedLookAndFeel::getCurrent (t.mc), nullptr);
        expectAllFallBack (t.laf, "interpreter gone");
    }
    {
        LafTree t (greenFunctions());
        t.mc.synth->getMidiProcessorChain()->getHandler()->remove (t.p);
        // Cleared because the handler has just removed the processor; from here on nothing may run
        // or evaluate script through this tree.
        t.p = nullptr;
        ASSERT_NE (ScriptingObjects::ScriptedLookAndFeel::getCurrent (t.mc), nullptr);
        expectAllFallBack (t.laf, "processor gone");
    }
}

TEST (ScriptedLookAndFeelLaf, WidgetsInsideAFloatingTileGetTheirPanelsTypeAndPresetBrowserButtonsItsDrawing)
{
    // Registers the test panel under the preset browser's name and has to come before the tile,
    // which creates its content from the JSON type.
    ScopedPanelType panelType (presetBrowserId, &FloatingTileContent::Factory::createPanel<NamedTestPanel<presetBrowserId>>);

    LafTree t ("laf.registerFunction(\"drawToggleButton\", function(g, obj) { seen.toggle = obj; });");
    FloatingTile tile (&t.mc, nullptr, juce::JSON::parse (R"({"Type": "PresetBrowser"})"));
    tile.setSize (200, 100);
    // The panel is needed as a component so that the buttons can be made its children; their
    // parents are how a widget is recognised as being inside a tile.
    auto* panel = dynamic_cast<juce::Component*> (tile.getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);

    juce::ToggleButton inside ("In"), outside ("Out");
    inside.setSize (80, 24);
    outside.setSize (80, 24);
    panel->addAndMakeVisible (inside);

    juce::Image image (juce::Image::ARGB, 80, 24, true);
    juce::Graphics g (image);
    t.laf.drawToggleButton (g, inside, false, false);
    EXPECT_EQ (t.seen ("toggle")["parentType"].toString(), "PresetBrowser");
    t.laf.drawToggleButton (g, outside, false, false);
    // Outside a tile the property is missing altogether and not an empty text, so a script can
    // test for its presence.
    EXPECT_FALSE (t.seen ("toggle").getDynamicObject()->hasProperty ("parentType"));

    // A text button in the preset browser falls back to the browser's drawing, elsewhere to the
    // dialog button's.
    juce::TextButton inBrowser ("Save"), elsewhere ("Save");
    // Both buttons get the same text, size and state, so that their place in the component tree is
    // the one difference that matters.
    for (auto* b : { &inBrowser, &elsewhere })
    {
        b->setSize (80, 24);
        b->setToggleState (true, juce::dontSendNotification);
    }
    panel->addAndMakeVisible (inBrowser);

    const auto paintButton = [] (auto&& draw)
    {
        juce::Image im (juce::Image::ARGB, 80, 24, true);
        juce::Graphics bg (im);
        draw (bg);
        return im;
    };

    DefaultPresetBrowserLookAndFeel browser;
    ReferenceLookAndFeel dialog;
    const auto c = juce::Colours::grey;
    // No drawDialogButton function is registered, so this is the fallback path. Background and
    // text are drawn in sequence as a button does, and both have to come from the same family of
    // drawings.
    EXPECT_EQ (firstDifference (paintButton ([&] (juce::Graphics& bg) { t.laf.drawButtonBackground (bg, inBrowser, c, false, false); t.laf.drawButtonText (bg, inBrowser, false, false); }),
                                paintButton ([&] (juce::Graphics& bg) { browser.drawPresetBrowserButtonBackground (bg, inBrowser, c, false, false); browser.drawPresetBrowserButtonText (bg, inBrowser, false, false); })),
               "");
    EXPECT_EQ (firstDifference (paintButton ([&] (juce::Graphics& bg) { t.laf.drawButtonBackground (bg, elsewhere, c, false, false); t.laf.drawButtonText (bg, elsewhere, false, false); }),
                                paintButton ([&] (juce::Graphics& bg) { dialog.drawButtonBackground (bg, elsewhere, c, false, false); dialog.drawButtonText (bg, elsewhere, false, false); })),
               "");

    panel->removeChildComponent (&inside);
    panel->removeChildComponent (&inBrowser);
}

//==============================================================================
// Framework widgets

TEST (ScriptedLookAndFeelLaf, TheIconFunctionRemovesTheIconWithTypeMinusOneOrReplacesItByItsDrawing)
{
    MessageWithIcon::LookAndFeelMethods defaults;
    const auto defaultIcon = defaults.createIcon (MessageWithIcon::Error);

    {
        LafTree t ("laf.registerFunction(\"drawAlertWindowIcon\", function(g, obj) { seen.icon = obj; obj.type = -1; });");
        // The number is read back from the object after the function returned: -1 in type means no
        // icon at all.
        EXPECT_TRUE (t.laf.createIcon (MessageWithIcon::Error).isNull());
        // The script kept the object itself and not a copy, so the value written afterwards is
        // seen.
        EXPECT_EQ ((int) t.seen ("icon")["type"], -1) << "the object the function changed";
    }
    {
        LafTree t ("laf.registerFunction(\"drawAlertWindowIcon\", function(g, obj) { seen.icon = obj; g.setColour(0xFF00FF00); g.fillRect([0, 0, 10, 10]); });");
        const auto icon = t.laf.createIcon (MessageWithIcon::Error);
        ASSERT_TRUE (icon.isValid());
        EXPECT_EQ (icon.getBounds(), defaultIcon.getBounds());
        EXPECT_EQ (icon.getPixelAt (5, 5).getARGB(), green);
        // This pixel lies outside the script's rectangle, so the default icon is not drawn beneath
        // the script's drawing.
        EXPECT_EQ (icon.getPixelAt (40, 40).getAlpha(), 0);
        // The type arrives as a text, although the function may replace it with the number -1.
        EXPECT_EQ (signature (t.seen ("icon")), "type:s area:a");
        EXPECT_EQ (numbers (t.seen ("icon")["area"]), "0,0," + juce::String (defaultIcon.getWidth()) + "," + juce::String (defaultIcon.getHeight()));
    }
    {
        // An object without the function: the default icon.
        LafTree t;
        EXPECT_EQ (t.laf.createIcon (MessageWithIcon::Error).getPixelData(), defaultIcon.getPixelData());
    }
}

TEST (ScriptedLookAndFeelLaf, TheMarkdownStyleFunctionsResultIsReadBack)
{
    MessageWithIcon::LookAndFeelMethods defaults;
    // The style the function receives as its starting point, and the one the checks below measure
    // against.
    const auto start = defaults.getAlertWindowMarkdownStyleData();

    {
        LafTree t ("laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { seen.style = obj; obj.linkColour = 0xFF123456; return obj; });");
        const auto s = t.laf.getAlertWindowMarkdownStyleData();
        // The style as the script sees it: colours as 64-bit numbers, fonts by name, and one size.
        EXPECT_EQ (signature (t.seen ("style")), "textColour:L codeColour:L linkColour:L headlineColour:L headlineFont:s font:s fontSize:d");
        EXPECT_EQ (s.linkColour, juce::Colour (0xff123456));
        EXPECT_EQ (s.textColour, start.textColour);
        EXPECT_EQ (s.codeColour, start.codeColour);
        EXPECT_EQ (s.headlineColour, start.headlineColour);
        EXPECT_EQ (s.fontSize, 14.0f);
        EXPECT_EQ (s.boldFont, t.mc.getFontFromString (start.boldFont.getTypefaceName(), start.boldFont.getHeight()));
        // The text font is looked up with its own name but with the bold font's height, so the
        // result depends on the bold font being settled first.
        EXPECT_EQ (s.font, t.mc.getFontFromString (start.font.getTypefaceName(), s.boldFont.getHeight()));
    }
    {
        LafTree t ("laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { return { \"linkColour\": 0xFF123456 }; });");
        const auto s = t.laf.getAlertWindowMarkdownStyleData();
        EXPECT_EQ (s.linkColour, juce::Colour (0xff123456));
        // The returned object stands for the entire style and is not merged with the starting one:
        // colours it leaves out become transparent, the size 0, and both font names "Default". A
        // script that wants to change one value has to return the object it was given.
        EXPECT_EQ (s.textColour, juce::Colour (0x00000000));
        EXPECT_EQ (s.codeColour, juce::Colour (0x00000000));
        EXPECT_EQ (s.headlineColour, juce::Colour (0x00000000));
        EXPECT_EQ (s.fontSize, 0.0f);
        EXPECT_EQ (s.boldFont, t.mc.getFontFromString ("Default", start.boldFont.getHeight()));
        EXPECT_EQ (s.font, t.mc.getFontFromString ("Default", s.boldFont.getHeight()));
    }
    {
        // A size that is no font size keeps the one before, and the console says why.
        LafTree t ("laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { obj.fontSize = 1e30; return obj; });");
        t.takeConsoleMessages();
        EXPECT_EQ (t.laf.getAlertWindowMarkdownStyleData().fontSize, 14.0f);
        EXPECT_TRUE (t.takeConsoleMessages().joinIntoString ("\n").contains ("fontSize"));
    }
    {
        // A function that throws or returns no object leaves the starting style.
        LafTree t ("laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { notDefinedAnywhere(); });");
        // The call fails, so there is no result to read, and the text colour is the default one.
        EXPECT_EQ (t.laf.getAlertWindowMarkdownStyleData().textColour, start.textColour);
    }
}

TEST (ScriptedLookAndFeelLaf, NumberTagMinusOneMakesNoScriptCall)
{
    // With the function registered, a count of 0 can only be due to the -1 passed as the last
    // argument.
    LafTree t (greenFunctions());
    DefaultTagMethods defaults;

    juce::Image image (juce::Image::ARGB, 40, 40, true), expected (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image), e (expected);
        t.laf.drawNumberTag (g, juce::Colours::white, { 0, 0, 40, 40 }, 2, 16, -1);
        defaults.drawNumberTag (e, juce::Colours::white, { 0, 0, 40, 40 }, 2, 16, -1);
    }

    EXPECT_EQ (t.calls ("drawNumberTag"), 0);
    EXPECT_EQ (firstDifference (image, expected), "");
}

TEST (ScriptedLookAndFeelLaf, TheSearchBarIconFitsItsBoxForAnyBarSize)
{
    LafTree t (greenFunctions());
    // The box covers x 6 to 24 and y 5 to 23, with its centre at 15,14.
    const juce::Rectangle<float> box (6.0f, 5.0f, 18.0f, 18.0f);

    // A square, a very wide and a tall bar, the last one away from the origin. The box stays the
    // same for all three, so the icon depends on neither the bar's size nor its position.
    for (auto bar : { juce::Rectangle<int> (0, 0, 30, 30), juce::Rectangle<int> (0, 0, 400, 24), juce::Rectangle<int> (50, 60, 10, 200) })
    {
        juce::Image image (juce::Image::ARGB, 500, 300, true);
        juce::Graphics g (image);
        t.laf.drawPresetBrowserSearchBar (g, bar);

        auto* icon = ScriptingObjects::PathObject::fromVar (t.seen ("drawPresetBrowserSearchBar")["icon"]);
        ASSERT_NE (icon, nullptr);
        const auto b = icon->getPath().getBounds();
        EXPECT_TRUE (box.expanded (0.01f).contains (b)) << bar.toString() << ": " << b.toString();
        // One side must fill the 18 pixels while the other may be shorter: the icon is scaled
        // until it touches the box, with its proportions kept.
        EXPECT_TRUE (std::abs (b.getWidth() - 18.0f) < 0.01f || std::abs (b.getHeight() - 18.0f) < 0.01f) << b.toString();
        EXPECT_NEAR (b.getCentreX(), box.getCentreX(), 0.01f);
        EXPECT_NEAR (b.getCentreY(), box.getCentreY(), 0.01f);
    }
}

TEST (ScriptedLookAndFeelLaf, ATableEditorWithoutAPointFunctionDrawsItsPointsWithItsOwnLookAndFeel)
{
    // Only the curve has a function, so one editor mixes a scripted curve with points it draws
    // itself.
    LafTree t ("laf.registerFunction(\"drawTablePath\", function(g, obj) { seen.path = obj; g.fillAll(0xFF00FF00); });");
    TableFixture tf;

    juce::Image scriptedPoint (juce::Image::ARGB, 12, 12, true), ownPoint (juce::Image::ARGB, 12, 12, true);
    {
        juce::Graphics a (scriptedPoint), b (ownPoint);
        t.laf.drawTablePoint (a, tf.editor, { 0.0f, 0.0f, 12.0f, 12.0f }, false, true, false);
        // The fixture has set no drawing methods, so this asks the editor for its own.
        tf.editor.getDrawingMethods()->drawTablePoint (b, tf.editor, { 0.0f, 0.0f, 12.0f, 12.0f }, false, true, false);
    }
    EXPECT_EQ (firstDifference (scriptedPoint, ownPoint), "");
    EXPECT_FALSE (allTransparent (ownPoint));

    // The curve still comes from the script, with a copy of the editor's path.
    juce::Image whole (juce::Image::ARGB, 120, 60, true);
    {
        juce::Graphics g (whole);
        tf.editor.setDrawingMethods (&t.laf);
        tf.editor.paintEntireComponent (g, false);
        tf.editor.setDrawingMethods (nullptr);
    }
    EXPECT_EQ (whole.getPixelAt (60, 30).getARGB(), green);
    auto* path = ScriptingObjects::PathObject::fromVar (t.seen ("path")["path"]);
    ASSERT_NE (path, nullptr);
    // Read after the painting is over, from the object the script kept.
    EXPECT_FALSE (path->getPath().isEmpty());
}

TEST (ScriptedLookAndFeelLaf, TheMainControllerAndTheDialogFactoryMakeScriptedLookAndFeels)
{
    LafTree t;
    EXPECT_TRUE (t.mc.isGlobalLookAndFeelScripted());
    EXPECT_NE (dynamic_cast<Laf*> (&t.mc.getGlobalLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<Laf*> (createLookAndFeelForController (&t.mc).get()), nullptr);

    // With no current object the controller hands out an ordinary look-and-feel again, and so does
    // the factory for new dialogs.
    t.mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (dynamic_cast<Laf*> (&t.mc.getGlobalLookAndFeel()), nullptr);
    EXPECT_EQ (dynamic_cast<Laf*> (createLookAndFeelForController (&t.mc).get()), nullptr);
}

TEST (ScriptedLookAndFeelLaf, WritesASheetOfScriptDrawingsAboveTheirFallbacks)
{
    LafTree t ("laf.registerFunction(\"drawToggleButton\", function(g, obj) { g.setColour(obj.value ? 0xFF2E86DE : 0xFF555555); g.fillRoundedRectangle(obj.area, 4.0); g.setColour(0xFFFFFFFF); g.drawAlignedText(obj.text, obj.area, \"centred\"); });\n"
               "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { g.setColour(obj.itemColour1); g.fillEllipse(obj.area); g.setColour(0xFFFFA500); g.drawAlignedText(obj.valueSuffixString, obj.area, \"centred\"); });\n"
               "laf.registerFunction(\"drawLinearSlider\", function(g, obj) { g.setColour(0xFF333333); g.fillRect(obj.area); g.setColour(0xFF90FFB1); g.fillRect([0, 0, obj.area[2] * obj.valueNormalized, obj.area[3]]); });\n"
               "laf.registerFunction(\"drawComboBox\", function(g, obj) { g.setColour(0xFF444444); g.fillRoundedRectangle(obj.area, 3.0); g.setColour(0xFFFFFFFF); g.drawAlignedText(obj.text, obj.area, \"centred\"); });\n"
               "laf.registerFunction(\"drawDialogButton\", function(g, obj) { g.setColour(0xFFAA3355); g.fillRoundedRectangle(obj.area, 6.0); g.setColour(0xFFFFFFFF); g.drawAlignedText(obj.text, obj.area, \"centred\"); });\n");
    ReferenceLookAndFeel fallback;

    juce::Component sheet;
    sheet.setSize (560, 180);
    juce::ToggleButton toggle ("Toggle");
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    juce::ComboBox box;
    juce::TextButton button ("Button");
    toggle.setToggleState (true, juce::dontSendNotification);
    knob.setRange (0.0, 1.0);
    bar.setRange (0.0, 1.0);
    knob.setValue (0.6, juce::dontSendNotification);
    bar.setValue (0.4, juce::dontSendNotification);
    box.addItemList ({ "First", "Second" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);

    juce::Component* widgets[] = { &toggle, &knob, &bar, &box, &button };
    // Only widths and heights are given; the positions come from the loop.
    const juce::Rectangle<int> sizes[] = { { 100, 28 }, { 64, 64 }, { 120, 28 }, { 120, 28 }, { 100, 28 } };

    juce::Image image (juce::Image::ARGB, 600, 180, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202020));

    int x = 10;
    for (int i = 0; i < 5; ++i)
    {
        auto* w = widgets[i];
        setDefaultColours (*w, false);
        w->setSize (sizes[i].getWidth(), sizes[i].getHeight());

        for (int row = 0; row < 2; ++row)
        {
            // setOrigin moves relative to the current origin, so without restoring the state the
            // offsets of successive widgets would add up.
            const juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (x, 10 + row * 90);
            // The cast gives both branches the common base type; the two look-and-feel classes
            // have no conversion between them for the conditional to use.
            paintWith (*w, row == 0 ? static_cast<juce::LookAndFeel&> (t.laf) : fallback, g);
        }

        // A gap of 10 after each widget: they start at 10, 120, 194, 324 and 454, and the last
        // ends at 554, inside the 600 pixels. The rows start at 10 and 100, so even the 64 pixel
        // knob fits in each.
        x += sizes[i].getWidth() + 10;
    }

    // The toggle starts at 10,10, so this is its own pixel 2,14: half-way down the left edge,
    // clear of the rounded corners and the centred text. The blue is the colour for a toggle that
    // is on.
    EXPECT_EQ (image.getPixelAt (12, 24).getARGB(), 0xff2e86deu) << "the scripted toggle";

    const auto file = screenshotFile ("scripted-look-and-feel");
    file.getParentDirectory().createDirectory();
    // JUCE's file stream appends to an existing file, so an image from an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace ScriptedLookAndFeelGuiTest
