/*
 * Checks how a content creates, finds, sizes and rebuilds its components, and how the value tree
 * behind them follows. Most tests compile a script whose onInit adds components, then compare
 * three views that must agree: the component list, the nodes in the content properties, and what
 * the script recorded. Components can be added during onInit, while a rebuild creates the list
 * from the nodes at any later time. The last tests need no processor: they exercise the cleaning
 * of numbers and the watcher that reports shape changes directly on hand-made trees.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"

namespace ContentTest
{
using namespace ovra;
using namespace ovra::test;

using ContentModel = ContentFixture;

// Covers the add methods by name and type: the same name with the same type gives back the
// existing component, the same name with another type gives nothing, and each of the eleven
// methods yields its own type.
TEST_F (ContentModel, AddMethodsReuseNamesRefuseOtherTypesAndCreateEveryType)
{
    compile (R"(
const var a = Content.addKnob("A", 10, 20);
Probe.record(a == Content.addKnob("A", 10, 20));
Probe.record(Content.addButton("A"));
const var two = Content.addKnob("Two", 7);
const var all = [Content.addButton("b"), Content.addKnob("k"), Content.addLabel("l"), Content.addComboBox("c"),
                 Content.addTable("t"), Content.addImage("i"), Content.addViewport("v"), Content.addPanel("p"),
                 Content.addAudioWaveform("w"), Content.addSliderPack("s"), Content.addFloatingTile("f")];
)");

    const auto records = p->probe.get();
    ASSERT_EQ (records.size(), 2);
    EXPECT_TRUE ((bool) records[0].value) << "the second add-call returns the same slider";
    EXPECT_TRUE (records[1].value.isVoid() || records[1].value.isUndefined()) << "another type gives nothing";

    // The slider A stays a slider, moved to 0, 0 by the refused call; one node, one component.
    auto* a = component ("A");
    EXPECT_EQ (a->getObjectName().toString(), "ScriptSlider");
    EXPECT_EQ (a->getPosition().getPosition(), juce::Point<int> (0, 0));
    // The expression is anchored because the search also matches parts of names.
    EXPECT_EQ (content().getAllComponents ("^A$").size(), 1);
    // Equal property counts show that the refused button left nothing behind in the slider's node.
    EXPECT_EQ (content().getContentProperties().getChildWithProperty ("id", "A").getNumProperties(),
               a->getPropertyTree().getNumProperties());

    // Two arguments: y is 0.
    EXPECT_EQ (component ("Two")->getPosition().getPosition(), juce::Point<int> (7, 0));

    juce::StringArray types;

    // Starts at "b", the first component of the array in the script, and so skips A and Two. The
    // list keeps the order of creation, which lets all types be compared as one string.
    for (int i = content().getComponentIndex (juce::Identifier ("b")); i < content().getNumComponents(); ++i)
        types.add (content().getComponent (i)->getObjectName().toString());

    EXPECT_EQ (types.joinIntoString (" "), "ScriptButton ScriptSlider ScriptLabel ScriptComboBox ScriptTable ScriptImage "
                                           "ScriptedViewport ScriptPanel ScriptAudioWaveform ScriptSliderPack ScriptFloatingTile");

    for (int i = 0; i < content().getNumComponents(); ++i)
    {
        auto node = content().getComponent (i)->getPropertyTree();
        // Each node is a direct child of the content properties, and its "type" is the name from
        // which a rebuild creates the component again.
        EXPECT_EQ (node.getParent(), content().getContentProperties());
        EXPECT_EQ (node["type"].toString(), content().getComponent (i)->getObjectName().toString());
    }

    // After onInit nothing is added.
    const int before = content().getNumComponents();
    // Adding is closed once onInit has run: the call returns a null pointer, so code that adds
    // components has to check the result.
    EXPECT_EQ (content().addComponent ("ScriptPanel", "P", 0, 0), nullptr);
    EXPECT_EQ (content().getNumComponents(), before);
}

// The upper limits during onInit are 1280 by 800. A larger size is refused, not cut down to the
// limit: 1281 leaves the width at 600, and 801 leaves the height at 50. The value -5 is taken as
// it is.
TEST_F (ContentModel, SizeLimitsHoldDuringOnInitOnly)
{
    struct Case
    {
        const char* script;
        int width, height;
    };

    const Case cases[] = { { "Content.setWidth(1280);", 1280, 50 },  { "Content.setWidth(1281);", 600, 50 },
                           { "Content.setWidth(-5);", -5, 50 },      { "Content.setHeight(800);", 600, 800 },
                           { "Content.setHeight(801);", 600, 50 } };

    for (auto& c : cases)
    {
        // Each case compiles afresh and first sets 600 by 50, so a refused call has a known size
        // to fall back on and no case depends on the one before.
        compile (juce::String ("Content.setWidth(600); Content.setHeight(50);\n") + c.script);
        EXPECT_EQ (content().getContentWidth(), c.width) << c.script;
        EXPECT_EQ (content().getContentHeight(), c.height) << c.script;
    }
}

TEST_F (ContentModel, TheFrontInterfaceTakesAnySizeAfterOnInitAndStartsTheDispatcherOnlyForAFrontKind)
{
    // A second processor of another kind runs the same script, so any difference in the dispatcher
    // comes from the kind of processor alone.
    auto* plain = new TestScriptProcessor (&mc, "Plain");
    mc.synth->getMidiProcessorChain()->getHandler()->add (plain, nullptr);

    // The size is requested from onControl, after onInit has ended, which is why 2000 by 1500
    // passes although both exceed the onInit limits. The value 0.5 is exact in single precision,
    // so the comparison in the script is reliable.
    const juce::String onControl = "function onControl(number, value)\n{\n\tif (value == 0.5) Content.makeFrontInterface(2000, 1500);\n}\n";
    const juce::String onInit = "const var k = Content.addKnob(\"K\", 0, 0);\n";

    compile (onInit, onControl);
    ASSERT_TRUE (plain->compileNow ({ onInit, "", "", onControl }).result.wasOk());

    EXPECT_FALSE (content().getUpdateDispatcher()->isDispatching()) << "stopped until the processor is shown";

    // Setting the control runs the callback, and the checks that follow expect its effect to be
    // complete when the call returns.
    p->setControlValue (0, 0.5f);
    plain->setControlValue (0, 0.5f);

    EXPECT_EQ (content().getContentWidth(), 2000);
    EXPECT_EQ (content().getContentHeight(), 1500);
    EXPECT_TRUE (p->front);
    EXPECT_TRUE (content().getUpdateDispatcher()->isDispatching());

    // A kind that cannot be the front interface only takes the size.
    EXPECT_EQ (plain->getContent()->getContentWidth(), 2000);
    EXPECT_FALSE (plain->getContent()->getUpdateDispatcher()->isDispatching());

    EXPECT_EQ (ScriptingApi::Content::getFullScreenSize (2), juce::Point<int> (1024, 335));
    // An index without a screen size gives 0, 0, so callers can tell it from a real size.
    EXPECT_EQ (ScriptingApi::Content::getFullScreenSize (7), juce::Point<int> (0, 0));
}

// The name is searched as a case-sensitive expression that may match anywhere: "Knob" finds Knob1
// and MyKnobButton, but not "knob". A call with the wrong number of arguments gives undefined, and
// the script goes on.
TEST_F (ContentModel, GetAllComponentsSearchesEachName)
{
    compile (R"(
Content.addKnob("Knob1", 0, 0);
Content.addButton("MyKnobButton", 0, 0);
Content.addKnob("Other", 0, 0);
Content.addKnob("knob", 0, 0);
const var found = Content.getAllComponents("Knob");
for (var i = 0; i < found.length; i++)
    Probe.record(found[i].get("text"));
Probe.record(Content.getAllComponents("(").length);
Probe.record(Content.getAllComponents());
Probe.record(Content.getComponent("Other", 1));
Probe.record(Content.getComponent("Other").get("text"));
)");

    const auto records = p->probe.get();
    // Two records come from the loop over the found components and four from the single calls
    // after it.
    ASSERT_EQ (records.size(), 6);
    EXPECT_EQ (records[0].value.toString(), "Knob1");
    EXPECT_EQ (records[1].value.toString(), "MyKnobButton");
    EXPECT_EQ ((int) records[2].value, 0) << "an invalid expression finds nothing";
    EXPECT_TRUE (records[3].value.isVoid() || records[3].value.isUndefined());
    EXPECT_TRUE (records[4].value.isVoid() || records[4].value.isUndefined());
    EXPECT_EQ (records[5].value.toString(), "Other");
}

// Counts notifications and notes the thread of the latest one. The members are atomic because
// rebuilds are started from two threads in the test that uses it.
struct RebuildRecorder : public ScriptingApi::Content::RebuildListener
{
    void contentWasRebuilt() override
    {
        // Written before the counter goes up, so a reader who sees the new count also sees the
        // matching thread flag.
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    }

    std::atomic<int> calls { 0 };
    std::atomic<bool> onMessageThread { false };
};

TEST_F (ContentModel, ARebuildSkipsANodeWithoutTypeAndItsChildrenAndKeepsSavedValues)
{
    compile (R"(
const var first = Content.addKnob("First", 0, 0);
const var second = Content.addPanel("Second", 0, 0);
const var child = Content.addKnob("Child", 0, 0);
child.set("parentComponent", "Second");
const var third = Content.addKnob("Third", 0, 0);
)");
    component ("First")->setValue (0.25);
    component ("Third")->setValue (0.75);

    RebuildRecorder recorder;
    content().addRebuildListener (&recorder);

    // Gives the panel a type that no component has. The rebuild skips its node, and Child goes
    // with it because its parent is missing.
    content().getContentProperties().getChildWithProperty ("id", "Second").setProperty ("type", "NoSuchType", nullptr);

    // From another thread: the listener is told later, on the message thread.
    std::thread rebuilder ([this] { content().rebuildComponentListFromValueTree(); });
    rebuilder.join();
    // The rebuild has finished by now, as the thread was joined, but the notification waits for
    // the message loop. This thread runs that loop in pumpUntil, so no call can have arrived yet.
    EXPECT_EQ (recorder.calls.load(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return recorder.calls.load() == 1; }));
    EXPECT_TRUE (recorder.onMessageThread.load());

    juce::StringArray names;

    for (int i = 0; i < content().getNumComponents(); ++i)
        names.add (content().getComponent (i)->getName().toString());

    EXPECT_EQ (names.joinIntoString (" "), "First Third");
    // The component is looked up by name again after the rebuild, and its value must have been
    // carried over from before.
    EXPECT_DOUBLE_EQ ((double) component ("First")->getValue(), 0.25);
    EXPECT_DOUBLE_EQ ((double) component ("Third")->getValue(), 0.75);

    // On the message thread the listener is told at once.
    content().rebuildComponentListFromValueTree();
    EXPECT_EQ (recorder.calls.load(), 2);
    // The recorder lives on the stack while the content belongs to the fixture and outlives it, so
    // it has to be removed before the test returns.
    content().removeRebuildListener (&recorder);
}

TEST_F (ContentModel, ARebuiltNodeKeepsWhatItCarriedButNotValuesTheComponentCorrected)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\nconst var b = Content.addButton(\"B\", 0, 0);\n");
    auto node = content().getContentProperties().getChildWithProperty ("id", "K");
    auto button = content().getContentProperties().getChildWithProperty ("id", "B");

    // Stored data may carry values the component does not keep as they are: an empty image
    // reference means the default skin, and a default value is kept inside the range.
    node.setProperty ("filmstripImage", "", nullptr);
    node.setProperty ("defaultValue", -5.0, nullptr);
    node.setProperty ("suffix", " Hz", nullptr);
    button.setProperty ("text", "B", nullptr); // its name: the default

    content().rebuildComponentListFromValueTree();
    // Fetched again so that the checks below look at the tree as the rebuild left it.
    node = content().getContentProperties().getChildWithProperty ("id", "K");

    struct Case
    {
        const char* name;
        const char* property;
        juce::var reads;
    };

    // Each row gives what the component must read afterwards. The default value of -5.0 lies below
    // the range and becomes 0.0, and the empty image reference becomes the name of the default
    // skin, while " Hz" passes unchanged.
    const Case cases[] = {
        { "K", "filmstripImage", "Use default skin" },
        { "K", "defaultValue", 0.0 },
        { "K", "suffix", " Hz" },
        { "K", "style", "Knob" },
        { "B", "text", "B" },
    };

    for (const auto& c : cases)
    {
        const auto tree = content().getContentProperties().getChildWithProperty ("id", c.name);
        EXPECT_EQ (component (c.name)->getScriptObjectPropertyById (c.property), c.reads) << c.property;

        // What the node holds after the rebuild is what the component reads: a saved state
        // restores to the same component.
        if (tree.hasProperty (c.property))
        {
            // A node may lack the property, since the component then reads its default. If the
            // property is there, it has to equal what the component reads, not the uncorrected
            // value.
            EXPECT_EQ (tree[c.property], c.reads) << c.property;
        }
    }

    EXPECT_TRUE (node.hasProperty ("style")) << "a value the node carried and the component keeps stays in the node";
    EXPECT_TRUE (node.hasProperty ("suffix"));
}

TEST_F (ContentModel, ClearRemovesTheContentsMethodsButNoComponent)
{
    compile (R"(
Content.addKnob("K", 0, 0);
Content.clear();
)");

    // The methods are held as properties of the content object, so a count of 0 means that all of
    // them are gone, while the knob added before the call stays in the list.
    EXPECT_EQ (content().getProperties().size(), 0);
    EXPECT_EQ (content().getNumComponents(), 1);
}

TEST (ContentNumbers, SanitisingCleansNumbersAndKeepsDoublesAsTheyAre)
{
    struct Case
    {
        juce::var given;
        double expected;
    };

    // Numbers that fit are kept in full double precision, whereas the text "0.1" is read in single
    // precision and becomes about 0.10000000149. Values that would turn subnormal, infinite or NaN
    // as a float are replaced by 0.
    const Case cases[] = {
        { 0.01, 0.01 }, // narrowing would make it 0.009999999776...
        { 12, 12.0 },
        { "0.1", (double) 0.1f },
        { 1.0e-40, 0.0 },
        { 1.0e300, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree root ("ContentProperties");
        juce::ValueTree node ("Component");
        node.setProperty ("stepSize", c.given, nullptr);
        // The same value under a property that is not numeric serves as the control sample.
        node.setProperty ("text", c.given, nullptr);
        root.appendChild (node, nullptr);

        ScriptingApi::Content::sanitizeNumberProperties (root);

        EXPECT_TRUE (node["stepSize"].isDouble()) << c.given.toString();
        EXPECT_EQ ((double) node["stepSize"], c.expected) << c.given.toString();
        // Compared as text, because NaN is not equal to itself and a direct comparison would fail
        // for the last case.
        EXPECT_EQ (node["text"].toString(), c.given.toString()) << "only numeric properties are touched";
    }
}

// A plain int is enough here, since the tree is changed and the listener called on the same
// thread.
struct ShapeCounter : public ValueTreeUpdateWatcher::Listener
{
    void valueTreeNeedsUpdate() override { ++calls; }
    int calls = 0;
};

TEST (ValueTreeUpdateWatcher, ReportsShapeChangesOnceWhileHeldBack)
{
    juce::ValueTree root ("ContentProperties");
    juce::ValueTree a ("Component");
    root.appendChild (a, nullptr);

    ShapeCounter counter;
    auto watcher = std::make_unique<ValueTreeUpdateWatcher> (root, &counter);

    // Adding or removing children counts as a change of shape, and so does a new "id" or
    // "parentComponent"; a position does not. The three changes after this one give three calls.
    a.setProperty ("x", 10, nullptr);
    EXPECT_EQ (counter.calls, 0) << "other properties do not change the shape";
    a.setProperty ("id", "A", nullptr);
    a.setProperty ("parentComponent", "P", nullptr);
    root.appendChild (juce::ValueTree ("Component"), nullptr);
    EXPECT_EQ (counter.calls, 3);

    {
        // While this object lives, changes are noted but not passed on. Leaving the block delivers
        // them as one call, so two removals raise the count from 3 to 4 and not to 5.
        ValueTreeUpdateWatcher::ScopedDelayer delay (watcher.get());
        root.removeChild (0, nullptr);
        // Index 0 again: the first removal has moved the second child to the front.
        root.removeChild (0, nullptr);
        EXPECT_EQ (counter.calls, 3);
    }

    EXPECT_EQ (counter.calls, 4) << "held-back changes are told once";

    // Destroying the watcher ends its listening on the tree, which lives on, so the child added
    // next leaves the count at 4.
    watcher.reset();
    root.appendChild (juce::ValueTree ("Component"), nullptr);
    EXPECT_EQ (counter.calls, 4);
}
} // namespace ContentTest
