/*
 * Checks what is particular to each component type: default properties, the type of the value
 * after a reset, deactivated properties, option lists, and the state a component derives from its
 * properties. A test compiles a small script through the fixture, fetches components by name and
 * then reads or changes them from C++. Two tests also need script code to run after onInit; they
 * set the helper knob "T" to 1, which makes onControl take its branch.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"
#include "tests/support/TestPaths.h"

namespace ComponentTypesTest
{
using namespace ovra;
using namespace ovra::test;
using Content = ScriptingApi::Content;

struct Types : public ContentFixture
{
    // A missing component and one of the wrong type both give null. EXPECT reports it with the
    // name but doesn't end the calling test.
    template <class T>
    T* as (const char* name)
    {
        auto* c = dynamic_cast<T*> (component (name));
        EXPECT_NE (c, nullptr) << name;
        return c;
    }

    // The component must exist, as the pointer is used unchecked. The var is returned unconverted
    // so that tests can check its type as well as its value.
    juce::var property (const char* name, const char* id) { return component (name)->getScriptObjectPropertyById (id); }
};

/** Counts the change messages of one property of a tree. */
struct PropertyCounter : public juce::ValueTree::Listener
{
    // Listeners belong to the ValueTree object they were added to, not to the data it shares. The
    // tree is therefore kept as a member, and the destructor removes the listener from that same
    // object.
    PropertyCounter (juce::ValueTree t, const juce::Identifier& p) : tree (t), id (p) { tree.addListener (this); }
    ~PropertyCounter() override { tree.removeListener (this); }

    // The tree argument is ignored, so a change of the same property in a child tree would count
    // too.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override { count += changed == id ? 1 : 0; }

    juce::ValueTree tree;
    juce::Identifier id;
    int count = 0;
};

// ------------------------------------------------------------------------------------ button

TEST_F (Types, AButtonKeepsItsStringAndIntegerDefaultsAndResetsToAnInteger)
{
    compile (R"(
const var b = Content.addButton("B", 5, 6);
b.set("defaultValue", 0.7);
b.set("filmstripImage", "Use default skin");
const var e = Content.addButton("E", 0, 0);
e.set("filmstripImage", "");
)");
    auto* b = as<Content::ScriptButton> ("B");

    EXPECT_EQ (b->getPosition(), juce::Rectangle<int> (5, 6, 128, 28));
    // The type is checked apart from the text, since an integer 2 would give the same string.
    EXPECT_TRUE (property ("B", "numStrips").isString());
    EXPECT_EQ (property ("B", "numStrips").toString(), "2");
    EXPECT_TRUE (property ("B", "isMomentary").isInt());

    // The default is 0.7: the reset cuts it to the integer 0, where rounding would have given 1.
    b->resetToDefaultValue();
    EXPECT_TRUE (b->getValue().isInt());
    EXPECT_EQ ((int) b->getValue(), 0);

    // Both texts are kept as they were set, and neither of them leads to an image.
    EXPECT_EQ (property ("B", "filmstripImage").toString(), "Use default skin");
    EXPECT_FALSE ((bool) b->getFilmstripImage());
    EXPECT_EQ (property ("E", "filmstripImage").toString(), "");
    EXPECT_FALSE ((bool) as<Content::ScriptButton> ("E")->getFilmstripImage());

    EXPECT_TRUE (b->isPropertyDeactivated ("min") && b->isPropertyDeactivated ("max"));
    EXPECT_FALSE (b->isPropertyDeactivated ("isPluginParameter"));
    EXPECT_EQ (b->getOptionsFor ("filmstripImage").joinIntoString ("|"), "Load new File|Use default skin");
}

TEST_F (Types, PopupDataIsStoredBeforeABadPositionThrows)
{
    compile (R"(
const var good = Content.addButton("Good", 0, 0);
good.setPopupData({"Type": "Keyboard"}, [10, 20, 300, 200]);
const var bad = Content.addButton("Bad", 0, 0);
)");

    auto* good = as<Content::ScriptButton> ("Good");
    EXPECT_EQ (good->getPopupPosition(), juce::Rectangle<int> (10, 20, 300, 200));
    EXPECT_EQ (good->getPopupData()["Type"].toString(), "Keyboard");

    // Called directly because the fixture's compile asserts success. The button is created before
    // the line that fails, so it can still be looked up afterwards.
    const auto outcome = p->compileNow ({ "const var bad = Content.addButton(\"Bad\", 0, 0);\n"
                                          "bad.setPopupData(42, [1, 2, 3]);\n" });
    EXPECT_TRUE (outcome.result.getErrorMessage().contains ("position must be an array with this structure: [x, y, w, h]"))
        << outcome.result.getErrorMessage();

    auto* bad = as<Content::ScriptButton> ("Bad");
    ASSERT_NE (bad, nullptr);
    EXPECT_EQ ((int) bad->getPopupData(), 42) << "the data is stored before the throw";
    // Nothing of [1, 2, 3] is taken over: the size is empty and the origin is still 0, 0 rather
    // than 1, 2.
    EXPECT_TRUE (bad->getPopupPosition().isEmpty());
    EXPECT_EQ (bad->getPopupPosition().getPosition(), juce::Point<int>());
}

// ------------------------------------------------------------------------------------ combo box

TEST_F (Types, AComboBoxsMaximumFollowsItsItems)
{
    // Item values count from 1. With the single item "A", value 1 gives "A", while 2 lies past the
    // end and 0 before the start, so both give an empty text.
    compile (R"(
const var c = Content.addComboBox("C", 0, 0);
Probe.record(c.get("max"));
c.addItem("A");
Probe.record(c.get("items"));
c.setValue(1);
Probe.record(c.getItemText());
c.setValue(2);
Probe.record(c.getItemText());
c.setValue(0);
Probe.record(c.getItemText());

const var lines = Content.addComboBox("Lines", 0, 0);
lines.set("items", "one\n \ntwo");
)");
    auto* c = as<Content::ScriptComboBox> ("C");
    // All five records come from onInit, as the default onControl records nothing during the
    // closing restore.
    const auto records = p->probe.get();
    ASSERT_EQ (records.size(), 5);
    EXPECT_EQ ((int) records[0].value, 0) << "no items yet";
    // Adding to an empty list puts the line break first. The empty line before it isn't counted,
    // which is why the maximum below is 1 and not 2.
    EXPECT_EQ (records[1].value.toString(), "\nA");
    EXPECT_EQ (records[2].value.toString(), "A");
    EXPECT_EQ (records[3].value.toString(), "");
    EXPECT_EQ (records[4].value.toString(), "");
    EXPECT_EQ ((double) property ("C", "min"), 1.0);
    EXPECT_EQ ((int) property ("C", "max"), 1);

    // Becomes the second item, after "A", and is cut to the length limit; the maximum follows to
    // 2.
    c->addItem (juce::String::repeatedString ("x", 200));
    EXPECT_EQ (c->getItemList()[1].length(), Content::ScriptComboBox::maxItemLength);
    EXPECT_EQ ((int) property ("C", "max"), 2);

    auto* lines = as<Content::ScriptComboBox> ("Lines");
    EXPECT_EQ (lines->getItemList().joinIntoString ("|"), "one|two") << "a blank line is no item";
    EXPECT_EQ ((int) property ("Lines", "max"), 2);

    // The reset selects the first item, not 0, which would select none.
    lines->resetToDefaultValue();
    EXPECT_TRUE (lines->getValue().isInt());
    EXPECT_EQ ((int) lines->getValue(), 1);
    EXPECT_TRUE (lines->isPropertyDeactivated ("max"));
}

TEST_F (Types, FontChoicesStartWithTheBuiltInAndCustomFonts)
{
    juce::MemoryBlock mono;
    juce::File ("/usr/share/fonts/truetype/oxygen/OxygenMono-Regular.ttf").loadFileAsData (mono);
    ASSERT_FALSE (mono.isEmpty()) << "fonts-oxygen is missing: run scripts/setup";

    juce::ValueTree fonts ("CustomFonts");

    // Both entries carry the same font data and differ only in their id. "Oxygen" is also the name
    // of a built-in font, "My Mono" is new.
    for (auto* id : { "Oxygen", "My Mono" })
    {
        juce::ValueTree font ("Font");
        font.setProperty ("Data", mono, nullptr);
        font.setProperty ("FontId", id, nullptr);
        fonts.appendChild (font, nullptr);
    }

    // Restored before the compile, so the custom fonts are known when the components are created.
    mc.restoreCustomFonts (fonts);

    compile ("Content.addComboBox(\"C\", 0, 0);\nContent.addLabel(\"L\", 0, 0);\nContent.addViewport(\"V\", 0, 0);\n"
             "Content.addFloatingTile(\"F\", 0, 0);\n");

    // The floating tile calls its font property "Font", the other three "fontName".
    for (auto [name, id] : { std::pair { "C", "fontName" }, { "L", "fontName" }, { "V", "fontName" }, { "F", "Font" } })
    {
        const auto options = component (name)->getOptionsFor (id);
        // Compares the first four entries only, whatever follows them. The order matters: default,
        // built-in fonts, then custom ones.
        EXPECT_EQ (juce::StringArray (options.begin(), 4).joinIntoString ("|"), "Default|Oxygen|Source Code Pro|My Mono")
            << name << ": a custom font already listed comes once";
    }

    EXPECT_EQ (component ("L")->getOptionsFor ("fontStyle").strings.getLast(), "Password");
    EXPECT_EQ (component ("L")->getOptionsFor ("alignment")[4], "centred");
}

// ------------------------------------------------------------------------------------ label

TEST_F (Types, ALabelsValueIsItsText)
{
    compile (R"(
const var l = Content.addLabel("L", 0, 0);
const var locked = Content.addLabel("Locked", 0, 0);
locked.setEditable(false);
const var t = Content.addKnob("T", 0, 0);
)",
             // The restore that ends the compile still counts as onInit: only the later change may try.
             "function onControl(number, value)\n{\n\tif (value == 1)\n\t\tlocked.setEditable(true);\n}\n");

    auto* l = as<Content::ScriptLabel> ("L");
    EXPECT_EQ (l->getValue().toString(), "L") << "a new label shows its name";
    EXPECT_FALSE ((bool) property ("L", "saveInPreset"));

    // The label's value and its "text" property are one: setValue writes the property, and the
    // export below saves it as "value".
    l->setValue (5);
    EXPECT_EQ (property ("L", "text").toString(), "L") << "numbers are ignored";
    l->setValue ("abc");
    EXPECT_EQ (property ("L", "text").toString(), "abc");
    EXPECT_EQ (l->exportAsValueTree()["value"].toString(), "abc");

    l->restoreFromValueTree (juce::ValueTree ("Control"));
    EXPECT_EQ (l->getValue().toString(), "") << "a state without a value empties the text";

    auto* locked = as<Content::ScriptLabel> ("Locked");
    // The property and the effective state differ: "enabled" stays true, while setEditable(false)
    // makes isEnabled() false.
    EXPECT_TRUE ((bool) property ("Locked", "enabled"));
    EXPECT_FALSE (locked->isEnabled()) << "not editable: no input";

    // Runs onControl with the value 1, which calls setEditable(true) outside onInit.
    p->setControlValue (p->indexOf ("T"), 1.0f);
    EXPECT_FALSE ((bool) property ("Locked", "editable")) << "after onInit the call changes nothing";
    EXPECT_TRUE (l->isPropertyDeactivated ("defaultValue"));
}

// ------------------------------------------------------------------------------------ image

TEST_F (Types, AnImageShowsThePoolEntryOrTheMissingPlaceholder)
{
    ScopedTempDir temp;
    const auto png = temp.dir.getChildFile ("dot.png");
    {
        // The size of 7 by 3 can't be confused with the 50 by 50 placeholder. The block closes the
        // stream, so the whole PNG is on disk before the script loads it.
        juce::Image dot (juce::Image::ARGB, 7, 3, true);
        juce::FileOutputStream out (png);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (dot, out));
    }

    compile ("const var i = Content.addImage(\"I\", 0, 0);\ni.setAlpha(0.3);\n"
             "const var loaded = Content.addImage(\"Loaded\", 0, 0);\nloaded.set(\"fileName\", \""
             + png.getFullPathName() + "\");\n");

    auto* i = as<Content::ScriptImage> ("I");
    EXPECT_FALSE (i->hasImage());
    EXPECT_EQ (i->getImage().getBounds(), juce::Rectangle<int> (0, 0, 50, 50)) << "the placeholder has the component's size";
    EXPECT_TRUE (property ("I", "alpha").isDouble());
    // The alpha passes through a float on its way in, so the stored double is 0.3f widened, about
    // 0.30000001, and doesn't equal the double 0.3.
    EXPECT_EQ ((double) property ("I", "alpha"), (double) 0.3f);
    EXPECT_EQ ((double) property ("I", "scale"), 1.0);
    EXPECT_EQ ((int) property ("I", "offset"), 0);

    auto* loaded = as<Content::ScriptImage> ("Loaded");
    EXPECT_TRUE (loaded->hasImage());
    EXPECT_EQ (loaded->getImage().getBounds(), juce::Rectangle<int> (0, 0, 7, 3));
    EXPECT_EQ (loaded->getDebugValue(), png.getFullPathName());

    // An empty name clears the image and the "fileName" property together, so a saved state
    // wouldn't bring the old file back.
    loaded->setImageFile ({});
    EXPECT_FALSE (loaded->hasImage());
    EXPECT_EQ (property ("Loaded", "fileName").toString(), "");

    for (auto* id : { "bgColour", "itemColour", "min", "max", "defaultValue", "macroControl", "linkedTo", "isPluginParameter" })
        EXPECT_TRUE (i->isPropertyDeactivated (id)) << id;

    i->setScriptObjectProperty ("allowCallbacks", "Clicks & Hover");
    EXPECT_EQ (i->getCallbackLevel(), 3);
    // An unknown choice falls to level 0 instead of keeping the 3 set before.
    i->setScriptObjectProperty ("allowCallbacks", "Everything");
    EXPECT_EQ (i->getCallbackLevel(), 0);
}

// ------------------------------------------------------------------------------------ viewport

TEST_F (Types, AViewportsItemsFollowTheProperty)
{
    compile (R"(
const var v = Content.addViewport("V", 0, 0);
v.set("defaultValue", 2.7);
)");
    auto* v = as<Content::ScriptedViewport> ("V");
    EXPECT_EQ ((double) property ("V", "scrollBarThickness"), 16.0);
    EXPECT_TRUE ((bool) property ("V", "autoHide"));
    EXPECT_FALSE ((bool) property ("V", "useList"));
    EXPECT_TRUE (v->getItems().isEmpty());

    // 2.7 is cut to 2, not rounded to 3.
    v->resetToDefaultValue();
    EXPECT_TRUE (v->getValue().isInt());
    EXPECT_EQ ((int) v->getValue(), 2);

    v->setScriptObjectProperty ("items", "a\nb\nc");
    EXPECT_EQ (v->getItems().size(), 3);
    // An empty text gives no items at all, not one empty item.
    v->setScriptObjectProperty ("items", "");
    EXPECT_EQ (v->getItems().size(), 0);

    v->setScriptObjectProperty ("alignment", "topLeft");
    EXPECT_EQ (v->getJustification().getFlags(), juce::Justification::topLeft);
    EXPECT_TRUE (v->isPropertyDeactivated ("macroControl"));
}

// ------------------------------------------------------------------------------------ floating tile

TEST_F (Types, AFloatingTileFillsItsJsonDataFromItsProperties)
{
    // "Data" brings its own "Type" and an extra key, to show how they merge with the component's
    // properties. The onControl branch sets the same content twice, for the count further down.
    compile (R"(
const var f = Content.addFloatingTile("F", 0, 0);
f.set("itemColour", 0xFF00FF00);
f.set("Data", "{\"Type\": \"Keyboard\", \"KeyWidth\": 14}");
const var t = Content.addKnob("T", 0, 0);
)",
             "function onControl(number, value)\n{\n\tif (value == 1)\n\t{\n\t\tf.setContentData({\"Type\": \"Keyboard\"});\n"
             "\t\tf.setContentData({\"Type\": \"Keyboard\"});\n\t}\n}\n");

    auto* f = as<Content::ScriptFloatingTile> ("F");
    EXPECT_EQ (f->getPosition().getWidth(), 200);
    EXPECT_EQ (f->getPosition().getHeight(), 100);
    EXPECT_EQ (property ("F", "Font").toString(), "Default");
    EXPECT_EQ ((double) property ("F", "FontSize"), 14.0);
    EXPECT_EQ (content().exportAsValueTree().getNumChildren(), 1) << "only the knob is saved in presets";

    const auto json = f->getContentData();
    // The script set only "itemColour", so the colour object is built from the properties. The
    // assert comes first because the next checks read from that object.
    ASSERT_NE (json["ColourData"].getDynamicObject(), nullptr);
    // Compared as 64-bit integers: 0xFF00FF00 is 4278255360, which doesn't fit a signed 32-bit
    // int. The property "itemColour" appears under the key "itemColour1".
    EXPECT_EQ ((juce::int64) json["ColourData"]["itemColour1"], (juce::int64) 0xFF00FF00);
    EXPECT_FALSE (json["ColourData"].getDynamicObject()->hasProperty ("itemColour"));
    EXPECT_EQ (json["Type"].toString(), "Keyboard");
    EXPECT_EQ ((int) json["KeyWidth"], 14);
    EXPECT_EQ (property ("F", "ContentType").toString(), "Empty") << "a type inside \"Data\" leaves the property alone";
    const auto choices = f->getOptionsFor ("ContentType");
    // An assert, as the index 19 below needs all 20 entries.
    ASSERT_EQ (choices.size(), 20) << "the front-end panel types of the content factory";
    EXPECT_EQ (choices[0], "Empty");
    EXPECT_EQ (choices[3], "Keyboard");
    EXPECT_EQ (choices[19], "MarkdownPanel");

    // A ValueTree normally sends nothing when a property is set to the value it already has. The
    // type goes from "Empty" to "Keyboard" and then to "Keyboard" again, so a plain set would be
    // counted once.
    PropertyCounter counter (f->getPropertyTree(), "ContentType");
    p->setControlValue (p->indexOf ("T"), 1.0f);
    EXPECT_EQ (counter.count, 2) << "one change message per call, though the type stays the same";
    EXPECT_EQ (property ("F", "ContentType").toString(), "Keyboard");

    f->setValue (0.5);
    EXPECT_EQ ((double) f->getValue(), 0.5);
}
} // namespace ComponentTypesTest
