// The combo-box wrapper against real interface scripts: item ids, a selection made through the
// box reaching the script and the attribute, and the font the script names.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "scripting/components/controls/VqComboBox.h"
#include "scripting/components/wrappers/ComboBoxWrapper.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ComboBoxWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using Wrapper = ScriptCreatedComponentWrappers::ComboBoxWrapper;

// The doubled backslash leaves \n for the script's own string, where it becomes the line break
// that separates the items.
const juce::String threeItems = "const var C = Content.addComboBox(\"C\", 10, 10);\nC.set(\"items\", \"One\\nTwo\\nThree\");\n";

TEST (ComboBoxWrapper, ItemsHaveIdsFromOneAndNewItemsClearTheSelectionWithoutACallback)
{
    ShownInterface t (threeItems + "C.set(\"text\", \"Pick one\");\n");
    auto* box = t.control<VqComboBox> (0);
    ASSERT_NE (box, nullptr);

    ASSERT_EQ (box->getNumItems(), 3);
    EXPECT_EQ (box->getItemId (0), 1);
    EXPECT_EQ (box->getItemId (1), 2);
    EXPECT_EQ (box->getItemId (2), 3);
    EXPECT_EQ (box->getItemText (2), "Three");
    EXPECT_EQ (box->getTextWhenNothingSelected(), "Pick one");

    // Selects an item so that there is something to clear, and does it silently so that this step
    // can't cause a callback itself. Id 3 doesn't exist in the new list of two.
    box->setSelectedId (3, juce::dontSendNotification);
    t.p->probe.clear();
    ASSERT_TRUE (t.run ("C.set(\"items\", \"Red\\nGreen\");").wasOk());
    t.tick();
    // Gives a delayed callback the chance to arrive; without the wait, the check for zero records
    // could pass too early.
    ScopedWindow::pump (50);

    EXPECT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getItemText (1), "Green");
    // Item ids start at 1, so JUCE uses 0 for no selection.
    EXPECT_EQ (box->getSelectedId(), 0);
    EXPECT_EQ (t.p->probe.size(), 0) << "no callback";
}

TEST (ComboBoxWrapper, ChoosingTheSecondItemRunsTheCallbackWithTwoAndMovesTheAttribute)
{
    ShownInterface t (threeItems);
    auto* box = t.control<VqComboBox> (0);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (&box->getLookAndFeel(), &t.mc.getGlobalLookAndFeel()) << "the box draws with the global look-and-feel";

    t.p->probe.clear();
    // Stands in for a choice made in the popup menu: listeners are told at once, while the script
    // callback is still waited for below.
    box->setSelectedId (2, juce::sendNotificationSync);

    ASSERT_TRUE (t.waitForRecords (1));
    // The script gets the item id, not the position: "Two" is at index 1 but arrives as 2.
    EXPECT_EQ ((int) t.p->probe.get().getFirst().value, 2);
    EXPECT_FLOAT_EQ (t.p->getAttribute (0), 2.0f);
    EXPECT_EQ ((int) t.p->getContent()->getComponent (0)->getValue(), 2);
}

TEST (ComboBoxWrapper, TheWrappersFontFollowsNameStyleAndSize)
{
    using Face = EmbeddedFonts::Face;
    // The faces are compared by address below, which works because getTypeface hands out the same
    // object for the same face each time.
    const auto bold = EmbeddedFonts::getTypeface (Face::OxygenBold);
    const auto regular = EmbeddedFonts::getTypeface (Face::OxygenRegular);

    // The size is text because it is pasted into the script as a number, which also allows 1e30. A
    // style without a matching embedded face falls back to the regular one, as with Oxygen Italic
    // and Source Code Pro Bold.
    const struct
    {
        const char* name;
        const char* style;
        const char* size;
        juce::Typeface* typeface; ///< null: a platform font, checked by name and style
        float height;
    } cases[] = {
        { "Default", "plain", "17", regular.get(), 17.0f },
        { "Default", "Bold", "17", bold.get(), 17.0f },
        { "Oxygen", "Italic", "11", regular.get(), 11.0f },
        { "Source Code Pro", "Bold", "12", EmbeddedFonts::getTypeface (Face::SourceCodeProRegular).get(), 12.0f },
        { "No Such Family Here", "Italic", "15", nullptr, 15.0f },
        // Heights that no layout can use are held within the font bounds.
        { "Default", "plain", "1e30", regular.get(), 10000.0f },
        { "Default", "plain", "-4", regular.get(), 0.1f },
    };

    // Each case builds a new interface, so no font setting carries over from the one before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.style + " " + c.size);
        ShownInterface t (threeItems + "C.set(\"fontName\", \"" + c.name + "\");\nC.set(\"fontStyle\", \"" + c.style
                          + "\");\nC.set(\"fontSize\", " + c.size + ");\n");
        auto* w = t.wrapper<Wrapper> (0);
        ASSERT_NE (w, nullptr);
        const auto& font = w->getScriptFont();

        if (c.typeface != nullptr)
        {
            EXPECT_EQ (font.getTypefacePtr().get(), c.typeface);
        }
        else
        {
            // An unknown family keeps the name and style the script asked for, so these are
            // compared instead of a typeface.
            EXPECT_EQ (font.getTypefaceName(), c.name);
            EXPECT_EQ (font.getTypefaceStyle(), c.style);
        }

        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        // The wrapper holds a look-and-feel with the script's font, but the box doesn't draw with
        // it.
        EXPECT_NE (&t.control<VqComboBox> (0)->getLookAndFeel(), &w->getFontLookAndFeel()) << "kept, not installed";
    }
}
} // namespace ComboBoxWrapperGuiTest
