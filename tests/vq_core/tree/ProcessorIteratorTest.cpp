/*
 * Builds a small processor tree and checks what the class-filtered iterator and the lookup
 * functions return for it. Tree holds the controller, the controller holds the root, and walk()
 * turns one iterator run into a list of ids, so order and filtering are compared together. The
 * tests then change the tree under a live iterator, cut parent references and ask for parameter
 * indices by name.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/tree/ProcessorTreeOperations.h"

#include <gtest/gtest.h>

namespace processorIteratorTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Marked as a sound generator, which is what the parent lookups called with true stop at: from
// "m2" they pass over "s1 Chain 1" and return s1.
struct Synth : TestContainer
{
    Synth (MainController* mc, const juce::String& id) : TestContainer (mc, id, 2) { setIsSoundGenerator(); }
};

// root (synth, 2 internal chains: "root Chain 0", "root Chain 1")
//   "root Chain 1" holds modulator "m1"
//   children: "s1" (synth, "s1 Chain 1" holds "m2"), "group" (synth) with child "s2" (synth), leaf "x"
struct Tree
{
    Tree()
    {
        auto r = std::make_unique<Synth> (&mc, "root");
        // Taken before the move, because r is null afterwards. root, s1 and group only point at
        // processors that the tree holds.
        root = r.get();
        mc.root = std::move (r);

        root->internalChains[1]->handler.add (new TestLeaf (&mc, "m1"), nullptr);
        s1 = new Synth (&mc, "s1");
        s1->internalChains[1]->handler.add (new TestLeaf (&mc, "m2"), nullptr);
        root->handler.add (s1, nullptr);
        group = new Synth (&mc, "group");
        root->handler.add (group, nullptr);
        group->handler.add (new Synth (&mc, "s2"), nullptr);
        root->handler.add (new TestLeaf (&mc, "x"), nullptr);
    }

    template <class T>
    juce::StringArray walk (const Processor* from)
    {
        juce::StringArray ids;
        Processor::Iterator<T> it (from);
        while (auto* p = it.getNextProcessor())
            ids.add (p->getId());
        return ids;
    }

    TestMainController mc;
    Synth* root = nullptr;
    Synth* s1 = nullptr;
    Synth* group = nullptr;
};
} // namespace

TEST (ProcessorIteratorTest, WalksDepthFirstParentsFirstByClass)
{
    Tree t;

    EXPECT_EQ (t.walk<Synth> (t.root), juce::StringArray ({ "root", "s1", "group", "s2" }));
    EXPECT_EQ (t.walk<TestLeaf> (t.root), juce::StringArray ({ "m1", "m2", "x" }));
    EXPECT_EQ (t.walk<Processor> (t.s1), juce::StringArray ({ "s1", "s1 Chain 0", "s1 Chain 1", "m2" }));
    EXPECT_EQ (t.walk<Processor> (nullptr), juce::StringArray());
}

TEST (ProcessorIteratorTest, SkipsProcessorsDeletedAfterTheSnapshot)
{
    Tree t;
    Processor::Iterator<Synth> it (t.root);

    // The iterator fixed its list when it was built: "s2", deleted here, must drop out rather than
    // come back as a dangling pointer, and "late" was never in the list.
    t.group->handler.remove (t.group->handler.getProcessor (0), true);
    t.root->handler.add (new Synth (&t.mc, "late"), nullptr);

    juce::StringArray ids;
    while (auto* p = it.getNextProcessor())
        ids.add (p->getId());

    EXPECT_EQ (ids, juce::StringArray ({ "root", "s1", "group" }));
    EXPECT_EQ (it.getNextProcessor(), nullptr);
}

TEST (ProcessorIteratorTest, TreeLookups)
{
    Tree t;
    using namespace ProcessorTreeOperations;

    EXPECT_EQ (findProcessorWithId (t.root, "root"), t.root);
    EXPECT_EQ (findProcessorWithId (t.root, "m2")->getParentProcessor (true), t.s1);
    EXPECT_EQ (findProcessorWithId (t.root, "M2"), nullptr);
    t.group->handler.add (new TestLeaf (&t.mc, "x"), nullptr);
    EXPECT_EQ (findProcessorWithId (t.root, "x")->getParentProcessor (false), t.group); // depth first

    auto* m2 = findProcessorWithId (t.root, "m2");
    EXPECT_EQ (findParentProcessor (m2, true), t.s1);
    EXPECT_EQ (findParentProcessor (t.root, false), nullptr);

    // A processor that lost its parent reference is found by walking the tree.
    m2->setParentProcessor (nullptr);
    EXPECT_EQ (findParentProcessor (m2, false), t.s1->internalChains[1]);
    EXPECT_EQ (findParentProcessor (m2, true), t.s1);
    t.group->handler.getProcessor (0)->setParentProcessor (nullptr);
    EXPECT_EQ (findParentProcessor (t.group->handler.getProcessor (0), true), t.group);

    // The walk starts at the top of the tree although s1 is passed, leaves out s1 itself and the
    // internal chains, and puts a blank entry first. "m2" is still listed since only its upward
    // reference was cut, and the two "x" leaves are not merged.
    EXPECT_EQ (getAllProcessorIds (t.s1), juce::StringArray ({ " ", "root", "m1", "m2", "group", "s2", "x", "x" }));
}

TEST (ProcessorIteratorTest, ParameterIndicesAndAttributeNames)
{
    TestMainController mc;
    TestLeaf leaf (&mc, "leaf");
    using namespace ProcessorTreeOperations;

    // The negative indices -2 to -4 belong to names that don't depend on the processor, so
    // "Bypass" resolves even with a null one. "A" needs a processor and gives -1 without it, the
    // same answer as the unknown "Q".
    struct Case { const Processor* p; const char* id; int index; };
    const Case cases[] = { { &leaf, "Intensity", -2 }, { nullptr, "Bypass", -3 }, { &leaf, "Enabled", -4 },
                           { nullptr, "A", -1 },       { &leaf, "B", 1 },          { &leaf, "Q", -1 } };

    for (auto& c : cases)
        EXPECT_EQ (getParameterIndexForIdentifier (c.p, juce::Identifier (c.id)), c.index) << c.id;

    EXPECT_EQ (getAttributeNames (&leaf), juce::StringArray ({ "Bypass", "Enabled", "A", "B", "C" }));
}
} // namespace processorIteratorTest
