/*
 * Covers the way from a folder to playable sounds: selectBankFile picks a bank file by number, and
 * loadFile or loadTree turns each child of its tree into a stack of normalised tables. A child
 * that cannot be played is left out and reported as a text in problems, while the remaining
 * children still load. The tests therefore look at sounds and problems together.
 */
#include "vq_modules/synthesisers/wavetable/WavetableBank.h"

#include "tests/support/TestPaths.h"
#include "tests/vq_modules/synthesisers/WavetableTestHelpers.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

// Appending stores the node itself and not a copy. A JUCE tree has one parent at a time, so the
// same child cannot be in two banks that exist together.
juce::ValueTree bankOf (std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree root ("bank");
    for (const auto& c : children)
        root.appendChild (c, nullptr);
    return root;
}

TEST (WavetableBank, BanksAreNumberedInPathOrderBelowTheFolder)
{
    test::ScopedTempDir temp;
    const auto sound = bankOf ({ test::makeBankChild (std::vector<float> (64, 0.5f), 1) });

    // Written out of order, so that creation order cannot pass for path order.
    for (auto name : { "c.kjt", "a.kjt", "b.kjt", "deeper/z.kjt" })
        test::writeBank (temp.dir.getChildFile (name), sound);

    temp.dir.getChildFile ("notes.txt").replaceWithText ("not a bank");
    // A directory with the bank extension. It would sort after deeper/z.kjt and become number 5,
    // so finding nothing at 5 shows that it is not counted.
    temp.dir.getChildFile ("folder.kjt").createDirectory();

    struct Case { int index; const char* expected; };
    // Numbers start at 1 and include subfolders. Zero, negative numbers and numbers past the last
    // bank give an empty File.
    for (const auto& c : { Case { 1, "a.kjt" }, Case { 2, "b.kjt" }, Case { 3, "c.kjt" }, Case { 4, "deeper/z.kjt" },
                           Case { 0, nullptr }, Case { 5, nullptr }, Case { -1, nullptr } })
    {
        const auto file = WavetableBank::selectBankFile (temp.dir, c.index);

        if (c.expected == nullptr)
            EXPECT_EQ (file, juce::File()) << c.index;
        else
            EXPECT_EQ (file, temp.dir.getChildFile (c.expected)) << c.index;
    }

    const auto loaded = WavetableBank::loadFile (WavetableBank::selectBankFile (temp.dir, 1));
    ASSERT_EQ (loaded.sounds.size(), 1u);
    EXPECT_TRUE (loaded.problems.isEmpty());
}

TEST (WavetableBank, ChildrenBecomeNormalisedTableStacks)
{
    // 2048 floats and amount 4: four tables of 512; without amount: 64 tables of 32.
    const auto samples = test::makeTables (4, 512, [] (int j, int i) { return 0.25f * (float) (j + 1) * test::harmonic (1, i, 512); });
    const auto result = WavetableBank::loadTree (
        bankOf ({ test::makeBankChild (samples, 4, 60), test::makeBankChild (samples, -1, 61) }), "test");

    ASSERT_EQ (result.sounds.size(), 2u);
    EXPECT_TRUE (result.problems.isEmpty());

    const auto& four = *result.sounds[0];
    EXPECT_EQ (four.getNumTables(), 4);
    EXPECT_EQ (four.getSamplesPerTable(), 512);
    EXPECT_EQ (four.getNoteNumber(), 60);
    EXPECT_EQ (four.getFileSampleRate(), 44100.0);
    EXPECT_NEAR (four.getMaximumPeak(), 1.0f, 1.0e-6f);

    for (int j = 0; j < 4; ++j)
    {
        // Normalising does not lose the levels: getPeak still returns what the table had in the
        // file, and playback can restore the balance from it.
        EXPECT_NEAR (four.getPeak (j), 0.25f * (float) (j + 1), 1.0e-6f);
        // Sample 128 of 512 is a quarter of the cycle, where the sine has its peak.
        EXPECT_NEAR (four.getTable (j)[128], 1.0f, 1.0e-6f); // normalised to a peak of 1
    }

    // 2048 samples over the 64 tables assumed without an amount leave 32 per table.
    EXPECT_EQ (result.sounds[1]->getNumTables(), 64);
    EXPECT_EQ (result.sounds[1]->getSamplesPerTable(), 32);

    // One table is one cycle: 2048 samples per table at note 69 and 44.1 kHz advance 20.43 per sample.
    const auto big = WavetableBank::loadTree (bankOf ({ test::makeBankChild (std::vector<float> (2048, 1.0f), 1) }), "t");
    EXPECT_NEAR (big.sounds[0]->computePhaseIncrement (44100.0), 2048.0 * 440.0 / 44100.0, 1.0e-9);
}

TEST (WavetableBank, SoundsThatCannotPlayAreSkippedWithAReason)
{
    // Note 64 identifies this sound when it is the only one left.
    const auto good = test::makeBankChild (std::vector<float> (256, 0.5f), 2, 64);
    auto notFinite = std::vector<float> (256, 0.5f);
    // One infinite sample among 256 is enough to turn the sound down.
    notFinite[7] = std::numeric_limits<float>::infinity();

    struct Case { juce::ValueTree child; const char* reason; };
    // The amounts 0 and 65 are the nearest values outside the range. Ten samples cannot fill the
    // 64 tables assumed without an amount, and a child with no data at all counts as having too
    // few samples.
    const Case cases[] = {
        { test::makeBankChild (std::vector<float> (256, 0.5f), 0), "outside 1..64" },
        { test::makeBankChild (std::vector<float> (256, 0.5f), 65), "outside 1..64" },
        { test::makeBankChild (std::vector<float> (10, 0.5f), -1), "fewer than one per table" },
        { juce::ValueTree ("no data"), "fewer than one per table" },
        { test::makeBankChild (std::vector<float> (256, 0.0f), 4), "silent" },
        { test::makeBankChild (notFinite, 4), "not a finite number" },
    };

    for (const auto& c : cases)
    {
        // The bad child comes first, so the reader has to carry on after a failure to reach the
        // good one.
        const auto result = WavetableBank::loadTree (bankOf ({ c.child, good }), "broken.kjt");
        ASSERT_EQ (result.sounds.size(), 1u) << c.reason; // the good sound still loads
        EXPECT_EQ (result.sounds[0]->getNoteNumber(), 64);
        ASSERT_EQ (result.problems.size(), 1) << c.reason;
        // Sounds are numbered from 1 in the message, and the name passed to loadTree tells which
        // bank it was.
        EXPECT_TRUE (result.problems[0].startsWith ("Wavetable bank broken.kjt: sound 1 skipped: ")) << result.problems[0];
        EXPECT_TRUE (result.problems[0].contains (c.reason)) << result.problems[0];
    }

    // A file that is no value-tree stream loads nothing and says so.
    test::ScopedTempDir temp;
    const auto garbage = temp.dir.getChildFile ("garbage.kjt");
    garbage.replaceWithText ("\x01\x02 definitely not a tree");
    const auto result = WavetableBank::loadFile (garbage);
    EXPECT_TRUE (result.sounds.empty());
    EXPECT_FALSE (result.problems.isEmpty());
}

} // namespace
} // namespace ovra
