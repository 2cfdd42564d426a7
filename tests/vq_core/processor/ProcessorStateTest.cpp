#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/processor/ProcessorState.h"

#include <gtest/gtest.h>

namespace processorStateTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
juce::ValueTree node (const juce::String& type, const juce::String& id)
{
    juce::ValueTree v ("Processor");
    v.setProperty ("Type", type, nullptr);
    v.setProperty ("ID", id, nullptr);
    v.setProperty ("Bypassed", false, nullptr);
    v.addChild (juce::ValueTree ("EditorStates"), -1, nullptr);
    v.addChild (juce::ValueTree ("ChildProcessors"), -1, nullptr);
    return v;
}

juce::ValueTree childNodes (juce::ValueTree v) { return v.getChildWithName ("ChildProcessors"); }

juce::StringArray childIds (const Processor& p)
{
    juce::StringArray ids;
    for (int i = 0; i < p.getNumChildProcessors(); ++i)
        ids.add (p.getChildProcessor (i)->getId());
    return ids;
}

juce::StringArray propertyNames (const juce::ValueTree& v)
{
    juce::StringArray names;
    for (int i = 0; i < v.getNumProperties(); ++i)
        names.add (v.getPropertyName (i).toString());
    return names;
}

// A container "root" with two internal chains and the leaves "x" and "y", each with values.
std::unique_ptr<TestContainer> makeTree (MainController& mc)
{
    auto root = std::make_unique<TestContainer> (&mc, "root", 2);
    auto* x = new TestLeaf (&mc, "x");
    auto* y = new TestLeaf (&mc, "y");
    x->setInternalAttribute (0, 0.5f);
    y->setInternalAttribute (2, 0.25f);
    y->setBypassed (true, juce::dontSendNotification);
    root->handler.add (x, nullptr);
    root->handler.add (y, nullptr);
    root->internalChains[1]->handler.add (new TestLeaf (&mc, "mod"), nullptr);
    root->setInternalAttribute (0, 0.75f);
    return root;
}
} // namespace

TEST (ProcessorStateTest, ExportWritesTheNodeLayoutInOrder)
{
    TestMainController mc;
    auto root = makeTree (mc);
    auto v = root->exportAsValueTree();

    EXPECT_EQ (v.getType(), juce::Identifier ("Processor"));
    EXPECT_EQ (propertyNames (v), juce::StringArray ({ "Type", "ID", "Bypassed", "Gain" }));
    EXPECT_EQ (v["Type"].toString(), "TestContainer");
    EXPECT_EQ (v["ID"].toString(), "root");
    EXPECT_FALSE ((bool) v["Bypassed"]);

    ASSERT_EQ (v.getNumChildren(), 2);
    auto states = v.getChild (0);
    EXPECT_EQ (states.getType(), juce::Identifier ("EditorStates"));
    EXPECT_EQ (propertyNames (states), juce::StringArray ({ "BodyShown", "Visible", "Solo" }));
    EXPECT_TRUE (states["BodyShown"].isString());
    EXPECT_EQ (states["BodyShown"].toString(), "1");
    EXPECT_EQ (states["Solo"].toString(), "0");

    auto children = v.getChild (1);
    EXPECT_EQ (children.getType(), juce::Identifier ("ChildProcessors"));
    ASSERT_EQ (children.getNumChildren(), 4); // 2 internal chains, then x and y
    EXPECT_EQ (children.getChild (0)["ID"].toString(), "root Chain 0");
    EXPECT_EQ (children.getChild (2)["ID"].toString(), "x");
    EXPECT_EQ (children.getChild (3)["ID"].toString(), "y");
    EXPECT_TRUE ((bool) children.getChild (3)["Bypassed"]);

    TestLeaf leaf (&mc, "leaf");
    auto leafNode = leaf.exportAsValueTree();
    ASSERT_TRUE (leafNode.getChildWithName ("ChildProcessors").isValid());
    EXPECT_EQ (leafNode.getChildWithName ("ChildProcessors").getNumChildren(), 0);

    leaf.setEditorState (Processor::Folded, true);
    EXPECT_EQ (propertyNames (leaf.exportAsValueTree().getChild (0)),
               juce::StringArray ({ "BodyShown", "Visible", "Solo", "Folded" }));
}

TEST (ProcessorStateTest, RestoreReplacesChainChildrenAndRoundTripsThroughXmlAndBase64)
{
    TestMainController mc;
    auto saved = makeTree (mc)->exportAsValueTree();

    // Through XML and through the compressed text, the node must come back equal.
    auto viaXml = juce::ValueTree::fromXml (saved.toXmlString());
    EXPECT_TRUE (viaXml.isEquivalentTo (saved));

    auto text = ProcessorState::getBase64String (saved);
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));
    EXPECT_TRUE (text.containsChar ('.'));
    auto viaText = ProcessorState::readBase64String (text);
    EXPECT_TRUE (viaText.isEquivalentTo (saved));

    // A container that holds three other processors ends up with exactly the saved two.
    TestContainer target (&mc, "root", 2);
    target.handler.add (new TestLeaf (&mc, "old1"), nullptr);
    target.handler.add (new TestLeaf (&mc, "old2"), nullptr);
    target.handler.add (new TestContainer (&mc, "old3", 2), nullptr);

    auto r = ProcessorState::restore (target, viaText);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    EXPECT_EQ (childIds (target), juce::StringArray ({ "root Chain 0", "root Chain 1", "x", "y" }));
    EXPECT_EQ (target.getAttribute (0), 0.75f);
    auto* y = dynamic_cast<TestLeaf*> (target.getChildProcessor (3));
    ASSERT_NE (y, nullptr);
    EXPECT_TRUE (y->isBypassed());
    EXPECT_EQ (y->getAttribute (2), 0.25f);
    EXPECT_EQ (y->getParentProcessor (false), &target);
    EXPECT_EQ (target.internalChains[1]->handler.getNumProcessors(), 1);
    EXPECT_TRUE (target.exportAsValueTree().isEquivalentTo (saved));

    // The old children go on the message thread.
    pumpUntil ([] { return false; }, 150);
}

TEST (ProcessorStateTest, ChildStatesMatchByExactIdFirstNodeWins)
{
    TestMainController mc;
    // A processor that is not a chain: its children are restored in place by id.
    struct Pair : TestLeaf
    {
        Pair (MainController* m) : TestLeaf (m, "pair"), first (m, "Env"), second (m, "Env")
        {
            first.setParentProcessor (this);
            second.setParentProcessor (this);
        }
        const Processor* getChildProcessor (int i) const override { return i == 0 ? &first : i == 1 ? &second : nullptr; }
        Processor* getChildProcessor (int i) override { return i == 0 ? &first : i == 1 ? &second : nullptr; }
        int getNumChildProcessors() const override { return 2; }
        TestLeaf first, second;
    };

    Pair pair (&mc);
    auto v = node ("TestLeaf", "pair");
    auto lower = node ("TestLeaf", "env");
    lower.setProperty ("A", 0.9f, nullptr);
    auto firstMatch = node ("TestLeaf", "Env");
    firstMatch.setProperty ("A", 0.1f, nullptr);
    auto secondMatch = node ("TestLeaf", "Env");
    secondMatch.setProperty ("A", 0.2f, nullptr);
    childNodes (v).addChild (lower, -1, nullptr);
    childNodes (v).addChild (firstMatch, -1, nullptr);
    childNodes (v).addChild (secondMatch, -1, nullptr);

    ASSERT_TRUE (ProcessorState::restore (pair, v).wasOk());
    EXPECT_EQ (pair.first.getAttribute (0), 0.1f);
    EXPECT_EQ (pair.second.getAttribute (0), 0.1f);

    // Missing keys take their defaults: no "Bypassed" means false, no "ID" matches only "".
    pair.setBypassed (true, juce::dontSendNotification);
    pair.first.setBypassed (true, juce::dontSendNotification);
    juce::ValueTree bare ("Processor");
    juce::ValueTree bareChildren ("ChildProcessors");
    juce::ValueTree noId ("Processor");
    noId.setProperty ("A", 0.6f, nullptr);
    bareChildren.addChild (noId, -1, nullptr);
    bare.addChild (bareChildren, -1, nullptr);
    ASSERT_TRUE (ProcessorState::restore (pair, bare).wasOk());
    EXPECT_FALSE (pair.isBypassed());
    EXPECT_TRUE (pair.first.isBypassed()); // no node with its id: it keeps its state
    EXPECT_EQ (pair.first.getAttribute (0), 0.1f);
}

TEST (ProcessorStateTest, CountCheckFailureKeepsChildrenFresh)
{
    TestMainController mc;

    // Fewer nodes than internal chains: the chain keeps only its internal chains, unrestored.
    {
        TestContainer c (&mc, "c", 2);
        c.handler.add (new TestLeaf (&mc, "old"), nullptr);
        c.internalChains[0]->gain = 0.3f;
        auto v = node ("TestContainer", "c");
        auto chain0 = node ("TestContainer", "c Chain 0");
        chain0.setProperty ("Gain", 0.9f, nullptr);
        childNodes (v).addChild (chain0, -1, nullptr);

        ASSERT_TRUE (ProcessorState::restore (c, v).wasOk());
        EXPECT_EQ (childIds (c), juce::StringArray ({ "c Chain 0", "c Chain 1" }));
        EXPECT_EQ (c.internalChains[0]->gain.load(), 0.3f);
    }

    // A node that is not a "Processor" is not created and fails the count: the created children
    // stay in their fresh state.
    {
        TestContainer c (&mc, "c", 2);
        auto v = node ("TestContainer", "c");
        childNodes (v).addChild (node ("TestContainer", "c Chain 0"), -1, nullptr);
        childNodes (v).addChild (node ("TestContainer", "c Chain 1"), -1, nullptr);
        auto leaf = node ("TestLeaf", "leaf");
        leaf.setProperty ("B", 0.5f, nullptr);
        childNodes (v).addChild (leaf, -1, nullptr);
        childNodes (v).addChild (juce::ValueTree ("Comment"), -1, nullptr);

        ASSERT_TRUE (ProcessorState::restore (c, v).wasOk());
        EXPECT_EQ (childIds (c), juce::StringArray ({ "c Chain 0", "c Chain 1", "leaf" }));
        EXPECT_EQ (c.getChildProcessor (2)->getAttribute (1), 0.0f);
    }
    pumpUntil ([] { return false; }, 100);
}

TEST (ProcessorStateTest, UnknownOrMissingTypeAnywhereKeepsTheWholeOldState)
{
    TestMainController mc;

    for (auto badType : { "NoSuchType", "TestMissing", "" })
    {
        auto root = makeTree (mc);
        auto before = root->exportAsValueTree();

        // The bad node sits deep inside a new container, after valid siblings.
        auto v = before.createCopy();
        v.setProperty ("Gain", 0.1f, nullptr);
        auto nested = node ("TestContainer", "nested");
        childNodes (nested).addChild (node ("TestContainer", "nested Chain 0"), -1, nullptr);
        childNodes (nested).addChild (node ("TestContainer", "nested Chain 1"), -1, nullptr);
        childNodes (nested).addChild (node ("TestLeaf", "fine"), -1, nullptr);
        childNodes (nested).addChild (node (badType, "bad"), -1, nullptr);
        childNodes (v).addChild (nested, -1, nullptr);

        const int createdBefore = TestFactoryType::numCreated.load();
        auto r = ProcessorState::restore (*root, v);

        EXPECT_TRUE (r.failed()) << badType;
        EXPECT_TRUE (r.getErrorMessage().contains ("bad")) << r.getErrorMessage();
        EXPECT_TRUE (root->restoreWasRefused());
        EXPECT_TRUE (root->exportAsValueTree().isEquivalentTo (before)) << badType;
        EXPECT_GT (TestFactoryType::numCreated.load(), createdBefore); // the check created and discarded
    }

    // An invalid tree or a node of another type changes nothing either.
    auto root = makeTree (mc);
    auto before = root->exportAsValueTree();
    EXPECT_TRUE (ProcessorState::restore (*root, {}).failed());
    EXPECT_TRUE (ProcessorState::restore (*root, juce::ValueTree ("Preset")).failed());
    EXPECT_TRUE (root->exportAsValueTree().isEquivalentTo (before));

    // A later good restore clears the refusal.
    EXPECT_TRUE (ProcessorState::restore (*root, before).wasOk());
    EXPECT_FALSE (root->restoreWasRefused());
    pumpUntil ([] { return false; }, 100);
}

TEST (ProcessorStateTest, StateStringsKeepTheProcessorsOwnIdAndRefuseGarbage)
{
    TestMainController mc;
    TestLeaf source (&mc, "source");
    source.setInternalAttribute (1, 0.4f);

    auto text = ProcessorState::getBase64StateString (source, false, false);
    auto quoted = ProcessorState::getBase64StateString (source, true, false);
    EXPECT_EQ (quoted, "\"" + text + "\"");
    EXPECT_EQ (ProcessorState::getBase64StateString (source, false, true), juce::String());

    TestLeaf target (&mc, "target");
    EXPECT_TRUE (ProcessorState::restoreFromBase64String (target, text, false).wasOk());
    EXPECT_EQ (target.getId(), "target");
    EXPECT_EQ (target.getAttribute (1), 0.4f);

    const juce::StringArray garbageTexts { "", "nonsense", "12.abcdef", "5.....", juce::MemoryBlock ("plain", 5).toBase64Encoding() };

    for (auto& garbage : garbageTexts)
    {
        target.setInternalAttribute (1, 0.8f);
        EXPECT_TRUE (ProcessorState::restoreFromBase64String (target, garbage, false).failed()) << garbage;
        EXPECT_EQ (target.getAttribute (1), 0.8f);
        EXPECT_EQ (target.getId(), "target");
    }
}
} // namespace processorStateTest
