// The property editor of node-graph trees under Xvfb: which row a property gets, the two-column
// and one-column layouts, the rows of a node's own properties on a network of a real script
// processor (script functions, receive nodes, undo), the colour row painted into images, and the
// range-limit slider's range, step and bar. Screenshots go to screenshots/.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/EditorTestRig.h"
#include "tests/nodegraph/support/WrappedTestNodes.h"

#include "nodegraph/editor/ExpressionPropertyComponent.h"
#include "nodegraph/editor/NodePropertyComponent.h"
#include "nodegraph/editor/PropertyComponents.h"
#include "nodegraph/editor/PropertyEditor.h"

namespace PropertyEditorGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

// Items are read by index from 0, not by item id, so the result keeps the order shown in the box
// and a comparison checks that order as well as the texts.
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));

    return items;
}

/** The characters a text row takes when far more are typed into it. */
int acceptedLength (juce::TextPropertyComponent& row)
{
    // The label that JUCE's text row edits is expected as its first child. If it is missing, or no
    // editor opens below, the result is -1, which equals no expected length, so the caller's check
    // fails instead of a null pointer being used.
    auto* label = dynamic_cast<juce::Label*> (row.getChildComponent (0));

    if (label == nullptr)
        return -1;

    label->showEditor();
    auto* editor = label->getCurrentTextEditor();

    if (editor == nullptr)
        return -1;

    // The 3000 characters exceed both limits tested here, 256 and 2048, so the count that remains
    // is the limit itself. The text goes in as typed input does, through the editor's length
    // restriction.
    editor->insertTextAtCaret (juce::String::repeatedString ("x", 3000));
    const int n = editor->getTotalNumChars();
    // Hiding with true discards the typed text, so the tree keeps its value. It also deletes the
    // editor, which is why the characters are counted first.
    label->hideEditor (true);
    return n;
}

TEST (PropertyEditorGui, EachPropertyIdGetsItsRow)
{
    const juce::StringArray converters { "Identity", "Decibel2Gain", "Gain2Decibel", "DryAmount", "WetAmount", "SubtractFromOne" };
    const juce::StringArray operations { "SetValue", "Multiply", "Add" };

    enum class Kind { choice, colour, slider, file, toggle, expression, text };

    // The choices matter to the choice rows alone, and maxLength and multiLine to the text rows
    // alone; the other kinds leave them at their defaults.
    struct Case
    {
        const char* id;
        Kind kind;
        juce::StringArray choices;
        int maxLength = 0;
        bool multiLine = false;
    };

    // The ids with an "x." prefix show that the prefix can change the row. "Converter" offers the
    // converters but "x.Converter" the operations, and "NodeColour" gets the colour row but
    // "x.NodeColour" a plain text row, while "OpType" and "Enabled" get the same row either way.
    const Case cases[] = {
        { "Converter", Kind::choice, converters },
        { "x.Converter", Kind::choice, operations },
        { "OpType", Kind::choice, operations },
        { "x.OpType", Kind::choice, operations },
        { "NodeColour", Kind::colour, {} },
        { "x.NodeColour", Kind::text, {}, 256 },
        { "MinValue", Kind::slider, {} },
        { "MaxValue", Kind::slider, {} },
        { "SoulPatch", Kind::file, {} },
        { "x.Enabled", Kind::toggle, {} },
        { "Enabled", Kind::toggle, {} },
        { "LockNumChannels", Kind::toggle, {} },
        { "Expression", Kind::expression, {} },
        { "Comment", Kind::text, {}, 2048, true },
        { "Anything", Kind::text, {}, 256 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        juce::ValueTree tree ("Connection");
        // The property is set before the row is built, so the row starts on an existing value.
        // Neither a node nor an undo manager is passed: the kind of row has to follow from the id
        // and the tree.
        tree.setProperty (c.id, "", nullptr);
        std::unique_ptr<juce::PropertyComponent> row (createPropertyComponent (nullptr, tree, c.id, nullptr));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getName(), c.id);

        switch (c.kind)
        {
            case Kind::choice:
            {
                // A failed ASSERT returns from the whole test, not just from this case, so the ids
                // after it in the table are then not checked. The null checks have to be fatal
                // because the pointers are used right after them.
                ASSERT_NE (dynamic_cast<juce::ChoicePropertyComponent*> (row.get()), nullptr);
                auto* box = dynamic_cast<juce::ComboBox*> (row->getChildComponent (0));
                ASSERT_NE (box, nullptr);
                EXPECT_EQ (itemsOf (*box), c.choices);

                // The stored value is the text itself.
                box->setSelectedItemIndex (1, juce::sendNotificationSync);
                EXPECT_EQ (tree.getProperty (c.id).toString(), c.choices[1]);
                break;
            }
            case Kind::colour: EXPECT_NE (dynamic_cast<ColourSelectorPropertyComponent*> (row.get()), nullptr); break;
            case Kind::slider: EXPECT_NE (dynamic_cast<SliderWithLimit*> (row.get()), nullptr); break;
            case Kind::file: EXPECT_NE (dynamic_cast<FilePropertyComponent*> (row.get()), nullptr); break;
            case Kind::toggle: EXPECT_NE (dynamic_cast<ToggleButtonPropertyComponent*> (row.get()), nullptr); break;
            case Kind::expression:
                EXPECT_NE (dynamic_cast<ExpressionPropertyComponent*> (row.get()), nullptr);
                // The expression row is taller than the 25 pixels of a plain row. The two-column
                // layout test below relies on this 32 when it adds up the editor's height.
                EXPECT_EQ (row->getPreferredHeight(), 32);
                break;
            case Kind::text:
            {
                auto* text = dynamic_cast<juce::TextPropertyComponent*> (row.get());
                ASSERT_NE (text, nullptr);
                EXPECT_EQ (text->isTextEditorMultiLine(), c.multiLine);
                EXPECT_EQ (acceptedLength (*text), c.maxLength);
                break;
            }
        }
    }
}

TEST (PropertyEditorGui, FileRowShowsAbsolutePathsOnly)
{
    juce::ValueTree tree ("Node");
    // The file need not exist. What counts is that its path is absolute, in contrast to the two
    // texts tried further down.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("patch.soul");
    tree.setProperty (PropertyIds::SoulPatch, file.getFullPathName(), nullptr);
    std::unique_ptr<juce::PropertyComponent> row (createPropertyComponent (nullptr, tree, PropertyIds::SoulPatch, nullptr));
    // The cast to a reference throws std::bad_cast if another kind of row was made, which ends the
    // test as a failure without a separate null check.
    auto& chooser = dynamic_cast<FilePropertyComponent&> (*row).getFilenameComponent();
    EXPECT_EQ (chooser.getCurrentFile(), file);

    // A relative or empty text names no file (and never reaches juce::File).
    for (auto text : { "../escape.soul", "" })
    {
        tree.setProperty (PropertyIds::SoulPatch, text, nullptr);
        EXPECT_TRUE (ovra::test::pumpUntil ([&] { return chooser.getCurrentFileText().isEmpty(); })) << text;
    }

    // This is the opposite direction: a file picked in the chooser is written back as its full
    // path. The tree held an empty text before, so the check cannot pass on a leftover value.
    chooser.setCurrentFile (file, false, juce::sendNotificationSync);
    EXPECT_EQ (tree.getProperty (PropertyIds::SoulPatch).toString(), file.getFullPathName());
}

TEST (PropertyEditorGui, SwitchRowsFollowTheValueAndWriteBools)
{
    juce::ValueTree tree ("Connection");
    // The switch is stored as the integer 1, not as a bool, so the row has to convert what it
    // reads. The type check after the click then shows that the row writes a real bool.
    tree.setProperty (PropertyIds::Enabled, 1, nullptr);
    std::unique_ptr<juce::PropertyComponent> row (createPropertyComponent (nullptr, tree, PropertyIds::Enabled, nullptr));
    auto& button = dynamic_cast<ToggleButtonPropertyComponent&> (*row).getButton();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), "Enabled");

    // triggerClick posts the click, so the tree is unchanged until the message loop runs. The
    // result of the wait is not checked itself: had nothing been written, the property would still
    // be the integer 1 and isBool would fail.
    button.triggerClick();
    pumpUntil ([&] { return ! (bool) tree.getProperty (PropertyIds::Enabled); });
    EXPECT_TRUE (tree.getProperty (PropertyIds::Enabled).isBool());
    EXPECT_EQ (button.getButtonText(), "Disabled");

    tree.setProperty (PropertyIds::Enabled, true, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return button.getToggleState() && button.getButtonText() == "Enabled"; }));
}

/** A node with a stored property of each row kind, and two entries of its own "Properties". */
struct ParameterNodeRig : public EditorRig
{
    ParameterNodeRig()
    {
        auto tree = nodeTree ("p", "test.params");
        tree.setProperty ("NumTestParameters", 2, nullptr);
        // The node is made directly on the rig's network and is not put into the chain. It is held
        // by a member of this struct, so it is released before the base class that owns the rig.
        node = new ParametersNode (&network(), tree);

        // A ValueTree is a handle to shared data, so entries appended here, after the node was
        // made, are part of the same tree. The three entries cover the cases of the filter: "Mode"
        // has no prefix and is shown although not public, "inner.Hidden" has a prefix and is left
        // out, "inner.Shown" has a prefix but is public.
        auto props = tree.getOrCreateChildWithName (PropertyIds::Properties, nullptr);
        props.appendChild (property ("Mode", "fast", false), nullptr);
        props.appendChild (property ("inner.Hidden", 1, false), nullptr);
        props.appendChild (property ("inner.Shown", 2, true), nullptr);
    }

    // Static, so that tests with another rig can build entries such as "Callback" or "Code"
    // without making this node. The properties are set without an undo manager, so building an
    // entry leaves nothing to undo.
    static juce::ValueTree property (const juce::String& id, const juce::var& value, bool isPublic)
    {
        juce::ValueTree p (PropertyIds::Property);
        p.setProperty (PropertyIds::ID, id, nullptr);
        p.setProperty (PropertyIds::Value, value, nullptr);
        p.setProperty (PropertyIds::Public, isPublic, nullptr);
        return p;
    }

    NodeBase::Ptr node;
};

TEST (PropertyEditorGui, TwoColumnsSpanTheOddLastRowAndCountEveryOtherRow)
{
    juce::ValueTree tree ("Connection");

    // The rows follow the order in which the properties are set. "Expression" comes third and so
    // lands in the left column, where its 32 pixels count towards the height. In the right column
    // they would not, and the left rows would add up to 75 instead of 82.
    for (auto id : { "NodeId", "ParameterId", "Expression", "Converter", "Extra" })
        tree.setProperty (id, "", nullptr);

    PropertyEditor editor (nullptr, true, tree);
    auto& panel = editor.getPanel();
    ASSERT_EQ (panel.getNumRows(), 5);
    EXPECT_EQ (editor.getWidth(), 400);

    // Rows 1, 3 and 5 (25, 32 and 25 high) set the height.
    EXPECT_EQ (editor.getHeight(), 25 + 32 + 25);

    // With five rows the last one has no neighbour on its right, so it takes the full 400 pixels
    // instead of 200.
    const juce::Rectangle<int> expected[] = { { 0, 0, 200, 25 }, { 200, 0, 200, 25 }, { 0, 25, 200, 32 }, { 200, 25, 200, 25 }, { 0, 50, 400, 25 } };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (panel.getRow (i)->getBounds(), expected[i]) << i;

    EXPECT_EQ (panel.getRow (0)->findColour (juce::TextPropertyComponent::backgroundColourId), PropertyEditor::twoColumnRowColour);
}

TEST (PropertyEditorGui, OneColumnAddsThePublicAndUnprefixedNodeProperties)
{
    ParameterNodeRig rig;
    auto tree = rig.node->getValueTree();
    PropertyEditor one (rig.node.get(), false, tree, { PropertyIds::FactoryPath });

    juce::StringArray names;

    for (auto* r : one.getPanel().getRows())
        names.add (r->getName());

    // The tree's own properties in tree order, then "Mode" and the public "inner.Shown".
    juce::StringArray expected;

    // The expected names are read from the tree instead of being listed, so the test does not
    // depend on which properties the node itself stores. FactoryPath is skipped because the editor
    // was told to hide it.
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (tree.getPropertyName (i) != PropertyIds::FactoryPath)
            expected.add (tree.getPropertyName (i).toString());

    expected.addArray ({ "Mode", "inner.Shown" });
    EXPECT_EQ (names, expected);
    EXPECT_EQ (one.getHeight(), one.getPanel().getTotalHeight());

    // The public entry was appended last, so its row is the last one. It must be the row type for
    // a node's own properties, since the Public button is reached through it.
    auto* shown = dynamic_cast<NodePropertyComponent*> (one.getPanel().getRow (names.size() - 1));
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->getComp().getPublicButton().getToggleState());
    EXPECT_EQ (shown->getComp().getPublicButton().getButtonText(), "Public");

    // The Public button writes the entry's "Public" through the node's undo manager.
    auto entry = tree.getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "inner.Shown");
    shown->getComp().getPublicButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return ! (bool) entry.getProperty (PropertyIds::Public); }));
    // The undo acts on the tree at once, so the entry can be checked without running the message
    // loop, unlike the click before it.
    rig.network().getUndoManagerObject().undo();
    EXPECT_TRUE ((bool) entry.getProperty (PropertyIds::Public));

    PropertyEditor two (rig.node.get(), true, tree, { PropertyIds::FactoryPath });
    // In two columns the entries of "Properties" get no rows at all. The one row subtracted is the
    // hidden FactoryPath.
    EXPECT_EQ (two.getPanel().getNumRows(), tree.getNumProperties() - 1);

    for (auto [editor, name] : { std::pair<PropertyEditor*, const char*> { &one, "property-editor-one-column" }, { &two, "property-editor-two-columns" } })
    {
        // In two columns a tall row on the right (the comment) reaches below the editor's height,
        // which counts the left rows: the picture is as tall as the lowest row.
        int bottom = editor->getHeight();

        for (auto* r : editor->getPanel().getRows())
            bottom = juce::jmax (bottom, r->getBottom());

        ovra::test::ScopedWindow window (*editor, editor->getWidth(), juce::jmax (1, bottom));

        for (auto* r : editor->getPanel().getRows())
            EXPECT_TRUE (editor->getLocalBounds().contains (r->getBounds())) << r->getName();

        ovra::test::ScopedWindow::pump (100);
        EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile (name)));
    }
}

TEST (PropertyEditorGui, NodePropertyRowsOfferScriptFunctionsAndReceiveNodes)
{
    EditorRig rig;
    // The functions differ in their number of arguments, because the callback box offers those
    // with exactly one. "one", "inl" and "Ns.f" qualify, whether inline, plain or inside a
    // namespace; "two" and "Ns.g" take two arguments and "none" takes none, so they must not
    // appear.
    ASSERT_TRUE (rig.compile ("const var n = Engine.createDspNetwork(\"fx\");\n"
                              "function one(x) { return x; }\n"
                              "function two(a, b) { return a; }\n"
                              "inline function inl(v) { return v; }\n"
                              "inline function none() { return 0; }\n"
                              "namespace Ns { inline function f(x) { return x; } inline function g(a, b) { return a; } }")
                     .result.wasOk());

    auto* inPath = rig.addToChain ("routing.receive", "r1");
    auto* other = rig.addToChain ("routing.receive", "r2");
    ASSERT_TRUE (inPath != nullptr && other != nullptr);

    // A receive node outside the signal path is not offered.
    auto* outside = dynamic_cast<NodeBase*> (rig.network().create ("routing.receive", "loose").getObject());
    ASSERT_NE (outside, nullptr);

    auto* host = rig.addToChain ("test.params", "host");
    ASSERT_NE (host, nullptr);
    auto props = host->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr);
    auto callback = ParameterNodeRig::property ("Callback", "one", true);
    auto connection = ParameterNodeRig::property ("Connection", "", true);
    props.appendChild (callback, nullptr);
    props.appendChild (connection, nullptr);

    NodePropertyComponent callbackRow (host, "Callback", callback);
    auto* callbackBox = dynamic_cast<juce::ComboBox*> (callbackRow.getComp().getEditor());
    ASSERT_NE (callbackBox, nullptr);
    EXPECT_EQ (itemsOf (*callbackBox), juce::StringArray ({ "one", "inl", "Ns.f" }));
    EXPECT_EQ (callbackBox->getText(), "one");

    NodePropertyComponent connectionRow (host, "Connection", connection);
    auto* connectionBox = dynamic_cast<juce::ComboBox*> (connectionRow.getComp().getEditor());
    ASSERT_NE (connectionBox, nullptr);
    EXPECT_EQ (itemsOf (*connectionBox), juce::StringArray ({ "r1", "r2" }));
    // Item ids start at 1 while indices start at 0. The ids selected below therefore mean the
    // second receive node, "r2", and the third function, "Ns.f".
    EXPECT_EQ (connectionBox->getItemId (0), 1);

    // Choosing writes the text through the undo manager; undo restores it and the box follows.
    rig.network().getUndoManagerObject().beginNewTransaction();
    connectionBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return connection.getProperty (PropertyIds::Value).toString() == "r2"; }));
    // A new transaction was begun just before the choice, so this undo takes back the choice alone
    // and not the steps that built the nodes. The tree is restored at once; the box follows
    // through the message loop and is polled for.
    rig.network().getUndoManagerObject().undo();
    EXPECT_EQ (connection.getProperty (PropertyIds::Value).toString(), "");
    EXPECT_TRUE (pumpUntil ([&] { return connectionBox->getText().isEmpty(); }));

    rig.network().getUndoManagerObject().beginNewTransaction();
    callbackBox->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return callback.getProperty (PropertyIds::Value).toString() == "Ns.f"; }));
    rig.network().getUndoManagerObject().undo();
    EXPECT_EQ (callback.getProperty (PropertyIds::Value).toString(), "one");

    juce::ignoreUnused (outside);
}

TEST (PropertyEditorGui, EditCodeGoesThroughTheRegisteredOpenerOnly)
{
    EditorRig rig;
    auto* host = rig.addToChain ("test.params", "host");
    ASSERT_NE (host, nullptr);
    auto props = host->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr);
    auto code = ParameterNodeRig::property ("Code", "x", false);
    props.appendChild (code, nullptr);

    NodePropertyComponent row (host, "Code", code);
    auto* button = dynamic_cast<juce::TextButton*> (row.getComp().getEditor());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Edit Code");

    // Nothing is registered: the click does nothing.
    NodePropertyComponent::setCodeEditorOpener (nullptr);
    button->triggerClick();
    // That nothing happens cannot be waited for as a condition, so the loop runs for a fixed 20
    // ms, in which a posted click would have been handled.
    ovra::test::runMessageLoopFor (20);

    // The opener captures nothing and reports through these two static variables. They outlive the
    // test, so the tree is cleared before the opener is registered; otherwise a repeated run in
    // the same process could see the last result.
    static juce::ValueTree opened;
    static NodeBase* openedNode = nullptr;
    opened = {};
    NodePropertyComponent::setCodeEditorOpener ([] (NodeBase& n, juce::ValueTree t) { openedNode = &n; opened = t; });
    button->triggerClick();

    // Posted: the opener runs after the click has been handled.
    EXPECT_FALSE (opened.isValid());
    EXPECT_TRUE (pumpUntil ([&] { return opened.isValid(); }));
    EXPECT_EQ (opened, code);
    EXPECT_EQ (openedNode, host);

    // Without a "Code" entry nothing opens.
    opened = {};
    // The local handle stays valid after the removal, but the entry no longer belongs to the node.
    // The opener is still registered, so an invalid result shows that the missing entry alone
    // stopped it.
    props.removeChild (code, nullptr);
    button->triggerClick();
    ovra::test::runMessageLoopFor (20);
    EXPECT_FALSE (opened.isValid());
    // The registration is static and would stay in force for later tests in this process, so it is
    // cleared.
    NodePropertyComponent::setCodeEditorOpener (nullptr);
}

TEST (PropertyEditorGui, ColourRowReadsWritesAndPaintsTheColour)
{
    juce::ValueTree tree ("Node");
    tree.setProperty (PropertyIds::NodeColour, "4279312947", nullptr); // 0xFF112233 as decimal text
    std::unique_ptr<juce::PropertyComponent> row (createPropertyComponent (nullptr, tree, PropertyIds::NodeColour, nullptr));
    auto& colourRow = dynamic_cast<ColourSelectorPropertyComponent&> (*row);
    auto& field = colourRow.getColourComp();
    EXPECT_EQ (field.getDisplayedColour(), 0xff112233u);
    EXPECT_EQ (field.getLabel().getText(), "#FF112233");

    struct Read
    {
        juce::var stored;
        juce::uint32 colour;
    };

    // Integers keep their low 32 bits: 0x1ff445566 loses its leading 1 and becomes 0xff445566, and
    // -16777216 is 0xff000000 in two's complement. Text that is no number, a floating-point value
    // and an empty var all read as 0, which is fully transparent.
    for (const auto& r : { Read { juce::var ((juce::int64) 0x1ff445566), 0xff445566u }, Read { juce::var (-16777216), 0xff000000u },
                           Read { juce::var ("junk"), 0u }, Read { juce::var (1.5), 0u }, Read { juce::var(), 0u } })
        EXPECT_EQ (ColourSelectorPropertyComponent::readColour (r.stored), r.colour) << r.stored.toString();

    // Typed text becomes an integer in the tree.
    field.getLabel().setText ("#80AABBCC", juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return tree.getProperty (PropertyIds::NodeColour).isInt64(); }));
    // With its top bit set, 0x80aabbcc does not fit a signed 32-bit integer and would turn
    // negative there. It is stored as a 64-bit integer to stay positive.
    EXPECT_EQ ((juce::int64) tree.getProperty (PropertyIds::NodeColour), (juce::int64) 0x80aabbcc);
    field.getLabel().setText ("#FF112233", juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return field.getDisplayedColour() == 0xff112233u; }));
    EXPECT_EQ ((juce::int64) tree.getProperty (PropertyIds::NodeColour), (juce::int64) 0xff112233);

    // A half-transparent colour over the checkerboard: the two cells show through differently.
    field.setDisplayedColour (0x80ff0000);
    field.setSize (200, 25);
    const auto image = snapshotOf (field);
    // Alpha 0x80 is 128 / 255, about 0.502. The dark cell's red goes from 68 to about 162 and its
    // green from 68 to about 34; the light cell's red goes from 136 to about 196 and its green to
    // about 68. The comparison is tolerant because blending rounds.
    const auto dark = juce::Colour (0xff444444).interpolatedWith (juce::Colour (0xffff0000), 128.0f / 255.0f);
    const auto light = juce::Colour (0xff888888).interpolatedWith (juce::Colour (0xffff0000), 128.0f / 255.0f);
    EXPECT_TRUE (isNear (image.getPixelAt (85, 5), light)) << image.getPixelAt (85, 5).toDisplayString (true);
    EXPECT_TRUE (isNear (image.getPixelAt (95, 5), dark)) << image.getPixelAt (95, 5).toDisplayString (true);
    // One row of cells down, the same x that was dark is light, which shows that the pattern
    // alternates in both directions and is not made of stripes.
    EXPECT_TRUE (isNear (image.getPixelAt (95, 15), light));
    EXPECT_TRUE (isNear (image.getPixelAt (105, 15), dark));

    // The picker starts at the colour; one without alpha channel writes an opaque colour.
    auto popup = field.createPopup();
    EXPECT_EQ (popup->getWidth(), 300);
    EXPECT_EQ (popup->getSelector().getCurrentColour().getARGB(), 0x80ff0000u);
    popup->getSelector().setCurrentColour (juce::Colour (0x40123456), juce::sendNotification);
    EXPECT_TRUE (pumpUntil ([&] { return (juce::int64) tree.getProperty (PropertyIds::NodeColour) == (juce::int64) 0x40123456; }));

    juce::ColourSelector noAlpha (juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace);
    noAlpha.setCurrentColour (juce::Colour (0x40654321), juce::dontSendNotification);
    // The callback is called directly because the colour was set without a notification. A
    // selector without the alpha flag reports its colour as opaque, so 0x40654321 arrives as
    // 0xff654321.
    field.changeListenerCallback (&noAlpha);
    EXPECT_TRUE (pumpUntil ([&] { return (juce::int64) tree.getProperty (PropertyIds::NodeColour) == (juce::int64) 0xff654321; }));

    // A picker that outlives its row writes nothing.
    row = nullptr;
    popup->getSelector().setCurrentColour (juce::Colour (0xff000000), juce::sendNotification);
    ovra::test::runMessageLoopFor (20);
    EXPECT_EQ ((juce::int64) tree.getProperty (PropertyIds::NodeColour), (juce::int64) 0xff654321);
}

TEST (PropertyEditorGui, SkewAndStepRowsShowShortNumbersAndStoreOnlyNumbers)
{
    juce::ValueTree tree (PropertyIds::Connection);
    tree.setProperty (PropertyIds::SkewFactor, 5.422270979580217, nullptr);
    tree.setProperty (PropertyIds::StepSize, "0.010000000000000002", nullptr); // as XML gives it back

    std::unique_ptr<juce::PropertyComponent> skewRow (createPropertyComponent (nullptr, tree, PropertyIds::SkewFactor, nullptr));
    std::unique_ptr<juce::PropertyComponent> stepRow (createPropertyComponent (nullptr, tree, PropertyIds::StepSize, nullptr));
    auto& skew = dynamic_cast<juce::TextPropertyComponent&> (*skewRow);
    auto& step = dynamic_cast<juce::TextPropertyComponent&> (*stepRow);
    // Six significant digits are shown: 5.422270979580217 becomes 5.42227. The step is stored as
    // text and still reads as a number, with its rounding noise cut off to 0.01.
    EXPECT_EQ (skew.getText(), "5.42227");
    EXPECT_EQ (step.getText(), "0.01");

    struct Typed
    {
        const char* text;
        double stored;
    };

    // Numbers are stored as doubles; a text that is no finite number keeps the value and the row
    // shows it again.
    for (const auto& t : { Typed { "2.5", 2.5 }, Typed { "junk", 2.5 }, Typed { "nan", 2.5 }, Typed { "1e999", 2.5 }, Typed { "", 2.5 },
                           Typed { "-0.25", -0.25 }, Typed { "3", 3.0 } })
    {
        SCOPED_TRACE (t.text);
        skew.setText (t.text);
        ovra::test::runMessageLoopFor (10);
        // The type is checked as well as the value, so "3" has to be stored as the double 3.0 and
        // not as an integer or as text.
        EXPECT_TRUE (tree.getProperty (PropertyIds::SkewFactor).isDouble());
        EXPECT_EQ ((double) tree.getProperty (PropertyIds::SkewFactor), t.stored);
        EXPECT_EQ (skew.getText(), getNumberText (t.stored));
    }

    // A change in the tree reaches the row.
    tree.setProperty (PropertyIds::SkewFactor, 0.123456789, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return skew.getText() == "0.123457"; })) << skew.getText();
}

TEST (PropertyEditorGui, RangeLimitSliderWidensRefinesAndPaintsFromTheCentre)
{
    juce::ValueTree tree ("Parameter");
    tree.setProperty (PropertyIds::MinValue, 5.0, nullptr);
    tree.setProperty (PropertyIds::LowerLimit, 0.0, nullptr);
    tree.setProperty (PropertyIds::UpperLimit, 1.0, nullptr);
    tree.setProperty (PropertyIds::StepSize, 0.5, nullptr);

    SliderWithLimit row (tree, PropertyIds::MinValue, nullptr);
    auto& s = row.getSlider();
    EXPECT_EQ (s.getMinimum(), 0.0);
    // The limits are 0 and 1 but the stored value is 5, so the upper end is moved out to 5.
    // Otherwise opening the row would clamp the value.
    EXPECT_EQ (s.getMaximum(), 5.0);
    EXPECT_EQ (s.getInterval(), 0.5);
    EXPECT_EQ (s.getValue(), 5.0);
    EXPECT_EQ (s.getTextFromValue (5.0), "5.0");

    // Whole numbers get a ".0" so that they read as decimals, and the rest is cut to six
    // significant digits. Large numbers switch to an exponent: 1234567.5 becomes 1.23457e+06.
    for (const auto& [number, text] : { std::pair<double, const char*> { 0.125, "0.125" }, { -3.0, "-3.0" }, { 1.0 / 3.0, "0.333333" },
                                        { 1.0e30, "1e+30" }, { 1234567.5, "1.23457e+06" } })
        EXPECT_EQ (getNumberText (number), text);

    // A value set from elsewhere widens the open row's range instead of being clamped and
    // written back.
    tree.setProperty (PropertyIds::MinValue, -2.0, nullptr);
    // The tree is read back first: a slider still limited to 0..5 would have clamped -2 to 0 and
    // could have stored that. No message loop runs in between, so the row has to follow the tree
    // synchronously.
    EXPECT_EQ ((double) tree.getProperty (PropertyIds::MinValue), -2.0);
    EXPECT_EQ (s.getMinimum(), -2.0);
    EXPECT_EQ (s.getValue(), -2.0);

    SliderWithLimit below (tree, PropertyIds::MinValue, nullptr);
    EXPECT_EQ (below.getSlider().getMinimum(), -2.0);
    // A row opened now starts from the limits again and widens them just as far as the current
    // value needs: the lower end goes to -2 and the upper end stays at 1, not at the earlier 5.
    EXPECT_EQ (below.getSlider().getMaximum(), 1.0);

    // Typing sets the step from the decimals and widens the range to the number.
    struct Typed
    {
        const char* text;
        double interval, minimum, maximum;
    };

    // The step is one decimal finer than the text: "0.25" has two decimals and gives 0.001, "3"
    // has none and gives 0.1. It stops at 0.00001, so six decimals do not give 0.0000001. The
    // range only grows, so the 3.0 and -7.5 reached by earlier cases remain in the later ones.
    for (const auto& t : { Typed { "0.25", 0.001, -2.0, 1.0 }, Typed { "3", 0.1, -2.0, 3.0 }, Typed { "-7.5", 0.01, -7.5, 3.0 },
                           Typed { "0.123456", 0.00001, -7.5, 3.0 } })
    {
        const double x = below.getSlider().getValueFromText (t.text);
        EXPECT_DOUBLE_EQ (x, juce::String (t.text).getDoubleValue()) << t.text;
        EXPECT_NEAR (below.getSlider().getInterval(), t.interval, 1e-12) << t.text;
        EXPECT_EQ (below.getSlider().getMinimum(), t.minimum) << t.text;
        EXPECT_EQ (below.getSlider().getMaximum(), t.maximum) << t.text;
    }

    // The slider writes the property.
    below.getSlider().setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ ((double) tree.getProperty (PropertyIds::MinValue), 0.5);

    // A range through 0 fills from the centre: right of it for a positive value, left for a
    // negative one.
    juce::ValueTree bipolar ("Parameter");
    bipolar.setProperty (PropertyIds::MaxValue, 0.5, nullptr);
    bipolar.setProperty (PropertyIds::LowerLimit, -1.0, nullptr);
    bipolar.setProperty (PropertyIds::UpperLimit, 1.0, nullptr);
    SliderWithLimit bar (bipolar, PropertyIds::MaxValue, nullptr);
    // Without the text box the bar takes the slider's whole width, so the pixel positions below
    // can be worked out from the 204 pixels alone: 200 inside and 2 at each side.
    bar.getSlider().setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    bar.getSlider().setSize (204, 25);

    const auto bg = SliderWithLimit::SliderWithLimitSetter::Laf::fieldColour;
    const auto fill = SliderWithLimit::SliderWithLimitSetter::Laf::barColour;
    auto image = snapshotOf (bar.getSlider());
    // Inner width 200, centre at 102, the value 0.5 ends at 2 + 0.75 * 200 = 152.
    EXPECT_EQ (image.getPixelAt (60, 12), bg);
    EXPECT_EQ (image.getPixelAt (110, 12), fill);
    EXPECT_EQ (image.getPixelAt (150, 12), fill);
    EXPECT_EQ (image.getPixelAt (160, 12), bg);

    // The value -0.5 lies at a quarter of the range -1..1, which is 2 + 0.25 * 200 = 52. The bar
    // then covers 52 to 102, so 60 is filled, while 45 lies left of its end and 110 right of the
    // centre.
    bar.getSlider().setValue (-0.5, juce::sendNotificationSync);
    image = snapshotOf (bar.getSlider());
    EXPECT_EQ (image.getPixelAt (60, 12), fill);
    EXPECT_EQ (image.getPixelAt (45, 12), bg);
    EXPECT_EQ (image.getPixelAt (110, 12), bg);
}
} // namespace PropertyEditorGuiTest
