/*
 * Creates a script processor's tables, slider packs and audio files in two ways, by indexed
 * requests and by counts read from a ValueTree, and checks the resulting numbers and pointers. A
 * request can lengthen its array by one object at most, while a restore adds as many as the tree
 * says, within a bound. Saving writes numbers only, so a restored processor gets fresh objects.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

namespace ComplexDataHolderTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ComplexDataHolder, GetOrCreateBuildsTheArraysOneByOne)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    auto* table = p.getOrCreateTableData (0);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (p.getOrCreateTableData (0), table) << "the same object again";
    EXPECT_EQ (p.getTable (0), &table->getTable());
    EXPECT_EQ (table->getScriptProcessor(), static_cast<ScriptObjectOwner*> (&p));

    // Past the end: one object appended at the end, none at the index asked for.
    EXPECT_EQ (p.getOrCreateAudioFile (3), nullptr);
    EXPECT_EQ (p.getNumAudioFiles(), 1);
    EXPECT_NE (p.getOrCreateAudioFile (0), nullptr);

    EXPECT_EQ (p.getOrCreateSliderPackData (-1), nullptr);
    EXPECT_EQ (p.getNumSliderPacks(), 0) << "a negative index makes nothing";

    // Each index equals the current count, so each call appends the very object it asks for: 0, 1
    // and 2 leave three packs.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (p.getOrCreateSliderPackData (i), nullptr) << i;

    EXPECT_EQ (p.getNumSliderPacks(), 3);
    EXPECT_EQ (p.getSliderPackData (2), &p.getOrCreateSliderPackData (2)->getSliderPackData());
    EXPECT_EQ (p.getSliderPackData (2)->getNumSliders(), 16);

    // Invalid indexes give null.
    EXPECT_EQ (p.getTable (-1), nullptr);
    EXPECT_EQ (p.getTable (p.getNumTables()), nullptr);
    EXPECT_EQ (p.getSliderPackData (p.getNumSliderPacks()), nullptr);
    // The const reference picks the const overload, which has to check its index as well.
    EXPECT_EQ (static_cast<const TestScriptProcessor&> (p).getSliderPackData (-1), nullptr);
}

TEST (ComplexDataHolder, CountsAreSavedAndRestoredByAppending)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    p.getOrCreateSliderPackData (0);
    p.getOrCreateSliderPackData (1);
    p.getOrCreateTableData (0);

    juce::ValueTree state ("Processor");
    p.saveComplexDataCounts (state);
    EXPECT_EQ ((int) state["NumSliderPacks"], 2);
    EXPECT_EQ ((int) state["NumTables"], 1);
    // A kind with no objects leaves no property behind, not a zero.
    EXPECT_FALSE (state.hasProperty ("NumAudioFiles"));

    TestScriptProcessor q (&mc, "Restored");
    q.restoreComplexData (state);
    EXPECT_EQ (q.getNumSliderPacks(), 2);
    EXPECT_EQ (q.getNumTables(), 1);
    EXPECT_EQ (q.getNumAudioFiles(), 0);
    EXPECT_NE (q.getSliderPackData (1), p.getSliderPackData (1)) << "new objects";

    // A second restore appends: the holder is expected to be empty when a state comes.
    q.restoreComplexData (state);
    // 2 packs from the first restore and 2 from the second make 4.
    EXPECT_EQ (q.getNumSliderPacks(), 4);

    // Counts from stored data are bounded.
    juce::ValueTree hostile ("Processor");
    hostile.setProperty ("NumTables", 1 << 30, nullptr);
    hostile.setProperty ("NumAudioFiles", -5, nullptr);
    TestScriptProcessor r (&mc, "Bounded");
    r.restoreComplexData (hostile);
    // 1 << 30 is cut down to the limit, and -5 counts as none.
    EXPECT_EQ (r.getNumTables(), ComplexDataHolder::maxRestoredCount);
    EXPECT_EQ (r.getNumAudioFiles(), 0);
}
} // namespace ComplexDataHolderTest
