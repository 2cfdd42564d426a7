// The label wrapper against real interface scripts: typed text reaching the script, read-only
// labels, the password style, alignment by name and the colour ids.
#include "tests/support/RealKeyboard.h"
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "scripting/components/ScriptLabel.h"
#include "scripting/components/controls/MultilineLabel.h"
#include "scripting/components/wrappers/LabelWrapper.h"

namespace LabelWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;

// The label is the script's first component, hence index 0 in the tests. The clicks at (20, 15)
// are in its own coordinates and fall inside its 150 x 30 area.
const juce::String oneLabel = "const var L = Content.addLabel(\"L\", 10, 10);\nL.set(\"width\", 150); L.set(\"height\", 30);\n";

TEST (LabelWrapper, TypingAndReturnSetsTheValueAndRunsTheCallbackOnce)
{
    ShownInterface t (oneLabel + "L.set(\"editable\", true);\nL.set(\"text\", \"before\");\n");
    auto* label = t.control<MultilineLabel> (0);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "before");
    EXPECT_TRUE (label->getWantsKeyboardFocus());

    MouseDriver mouse (*t.cc);
    // Leaves only the records that the typing causes.
    t.p->probe.clear();
    mouse.click (*label, { 20, 15 });
    // The label owns this editor and deletes it when editing ends, so the pointer must not be used
    // after return has been handled.
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "a single click edits";

    // With everything selected, the inserted text replaces "before" instead of being added to it.
    editor->selectAll();
    editor->insertTextAtCaret ("typed here");

    // Updates of the label that arrive while it is typed in (the script's own settings, a
    // refresh) leave the typing where it is.
    auto* wrapper = t.wrapper<ScriptCreatedComponentWrappers::LabelWrapper> (0);
    // The wrapper is called directly with the old value, the one that would overwrite the typing.
    // The same editor pointer afterwards shows that editing was not ended and started again.
    ASSERT_NE (wrapper, nullptr);
    wrapper->updateComponent();
    wrapper->updateValue ("before");
    ASSERT_EQ (label->getCurrentTextEditor(), editor);
    EXPECT_EQ (editor->getText(), "typed here");

    ovra::test::RealKeyboard keyboard;
    EXPECT_TRUE (keyboard.press (*editor, "Return").arrived);
    // The editor tells of return through a message.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return label->getCurrentTextEditor() == nullptr; }));
    // The value is in place once the editor has gone; the callback may come later, so it is waited
    // for separately.
    EXPECT_EQ (t.p->getContent()->getComponent (0)->getValue().toString(), "typed here");
    ASSERT_TRUE (t.waitForRecords (1));
    // The first record has arrived by now. The pause lets a second one show, for example if return
    // and the closing of the editor each reported the text.
    ScopedWindow::pump (100);
    EXPECT_EQ (t.p->probe.size(), 1);
    EXPECT_EQ (t.p->probe.values(), "typed here");
}

TEST (LabelWrapper, AReadOnlyLabelTakesNeitherFocusNorClicks)
{
    ShownInterface t (oneLabel + "L.set(\"editable\", false);\n");
    auto* label = t.control<MultilineLabel> (0);
    ASSERT_NE (label, nullptr);

    EXPECT_FALSE (label->getWantsKeyboardFocus());
    // Both start as true, so a false can only come from the label's answer.
    bool self = true, children = true;
    label->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    MouseDriver mouse (*t.cc);
    mouse.click (*label, { 20, 15 });
    // A label can be set to edit on a single or on a double click, so both are tried.
    mouse.doubleClick (*label, { 20, 15 });
    EXPECT_FALSE (label->isBeingEdited());
}

TEST (LabelWrapper, ThePasswordStyleMasksTheTextAndSwitchingBackShowsIt)
{
    ShownInterface t (oneLabel + "L.set(\"text\", \"secret\");\nL.set(\"fontStyle\", \"Password\");\n");
    auto* label = t.control<MultilineLabel> (0);
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->isPasswordMode());
    // The password style changes only the drawing: the label still holds the real text.
    EXPECT_EQ (label->getText(), "secret");
    // Taken before the style changes, as the masked look to compare with below.
    const auto masked = label->createComponentSnapshot (label->getLocalBounds(), false);

    ASSERT_TRUE (t.run ("L.set(\"fontStyle\", \"plain\");").wasOk());
    t.tick();
    EXPECT_FALSE (label->isPasswordMode());
    EXPECT_EQ (label->getText(), "secret");
    const auto shown = label->createComponentSnapshot (label->getLocalBounds(), false);

    // The six stars and the six letters differ somewhere in the text's area.
    int differing = 0;

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            differing += masked.getPixelAt (x, y) != shown.getPixelAt (x, y) ? 1 : 0;

    // The text and the size are the same in both pictures, so the difference comes from how the
    // text is drawn.
    EXPECT_GT (differing, 10);
}

TEST (LabelWrapper, AlignmentIsTakenByNameAndAnUnknownNameIsCentred)
{
    // The last row is a name the label does not know, which has to end up centred.
    const struct
    {
        const char* name;
        int justification;
    } cases[] = {
        { "left", juce::Justification::left },
        { "right", juce::Justification::right },
        { "bottomLeft", juce::Justification::bottomLeft },
        { "centredTop", juce::Justification::centredTop },
        { "sideways", juce::Justification::centred },
    };

    ShownInterface t (oneLabel);
    auto* label = t.control<MultilineLabel> (0);
    ASSERT_NE (label, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // From another alignment each time, so the name itself decides.
        ASSERT_TRUE (t.run ("L.set(\"alignment\", \"topRight\");").wasOk());
        // The tick makes the label take "topRight" before the next name is set. Without it, a name
        // that is ignored could pass because the label already had the expected alignment.
        t.tick();
        ASSERT_TRUE (t.run (juce::String ("L.set(\"alignment\", \"") + c.name + "\");").wasOk());
        t.tick();
        // Compares the whole set of flags: bottomLeft, for example, is left (1) plus bottom (16),
        // so 17, and a label that took only one of the two directions fails.
        EXPECT_EQ (label->getJustificationType().getFlags(), c.justification);
    }
}

TEST (LabelWrapper, ColoursLandOnTheLabelAndEditorIds)
{
    // The four colours all differ, so a swapped pair shows. No row below expects the one given to
    // "itemColour2", so it fails the test if it lands on one of the listed ids.
    ShownInterface t (oneLabel + "L.set(\"textColour\", 0xFF102030);\nL.set(\"bgColour\", 0xFF405060);\n"
                                 "L.set(\"itemColour\", 0xFF708090);\nL.set(\"itemColour2\", 0xFFA0B0C0);\n");
    auto* label = t.control<MultilineLabel> (0);
    ASSERT_NE (label, nullptr);

    const juce::Colour text (0xFF102030), bg (0xFF405060), item (0xFF708090);
    // Text and background each appear for the resting label and for the label being edited, so
    // that opening the editor does not change the look.
    const struct
    {
        int id;
        juce::Colour colour;
    } cases[] = {
        { juce::Label::textColourId, text },
        { juce::Label::backgroundColourId, bg },
        { juce::Label::backgroundWhenEditingColourId, bg },
        { juce::Label::textWhenEditingColourId, text },
        { juce::TextEditor::highlightColourId, text },
        { juce::TextEditor::highlightedTextColourId, juce::Colours::white }, // against a dark text
        { juce::TextEditor::focusedOutlineColourId, item },
        { juce::CaretComponent::caretColourId, text },
        { juce::Label::outlineColourId, item },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id));
        // findColour falls back to the look and feel when a component has no colour of its own, so
        // this first checks that the colour was set on the label itself.
        EXPECT_TRUE (label->isColourSpecified (c.id));
        EXPECT_EQ (label->findColour (c.id), c.colour);
    }
}
} // namespace LabelWrapperGuiTest
