/*
 * Feeds damaged files to WavetableBank::loadFile and checks that it always returns a result. One
 * file claims a huge number of children; the others are a serialised bank with a few random bytes
 * replaced. A bank may load or be turned down, but a sound that does come back must have a peak
 * above zero.
 */
#include "vq_modules/synthesisers/wavetable/WavetableBank.h"

#include "tests/support/TestPaths.h"
#include "tests/vq_modules/synthesisers/WavetableTestHelpers.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// Mixes value types (text, bool, 64-bit integer, nested arrays, table data) with nested children,
// so that random damage can hit many kinds of stream entry.
juce::ValueTree richTree()
{
    juce::ValueTree root ("bank");
    root.appendChild (test::makeBankChild (std::vector<float> (64, 0.5f), 2), nullptr);
    juce::ValueTree other ("other");
    other.setProperty ("text", "hello", nullptr);
    other.setProperty ("flag", true, nullptr);
    // The cast binds before the shift, so the shift is done in 64 bits; a plain int could not hold
    // 2^40.
    other.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    other.setProperty ("list", juce::Array<juce::var> { 1, "two", 3.0, juce::Array<juce::var> { false } }, nullptr);
    other.appendChild (juce::ValueTree ("grandchild"), nullptr);
    root.appendChild (other, nullptr);
    return root;
}

TEST (WavetableBankDamage, AHostileFileLoadsAsNoSoundsWithAReason)
{
    // Type "a", no properties, then 2^31 - 1 children: the parser would reserve 16 GB.
    const unsigned char manyChildren[] = { 'a', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f };

    test::ScopedTempDir temp;
    const auto file = temp.dir.getChildFile ("damaged.kjt");
    file.replaceWithData (manyChildren, sizeof (manyChildren));
    const auto result = WavetableBank::loadFile (file);
    EXPECT_TRUE (result.sounds.empty());
    ASSERT_EQ (result.problems.size(), 1);
    EXPECT_EQ (result.problems[0], "Wavetable bank damaged.kjt is not readable");
}

TEST (WavetableBankDamage, DamagedBanksNeverCrashTheReader)
{
    // Flip bytes of a real bank; whatever passes the check must parse and load safely.
    const auto original = streamOf (richTree());
    // The fixed seed repeats the same damage in each run, so a failing round can be reproduced.
    juce::Random random (42);
    test::ScopedTempDir temp;
    const auto file = temp.dir.getChildFile ("bank.kjt");
    int accepted = 0;

    for (int round = 0; round < 300; ++round)
    {
        auto bytes = original;
        // Rounds cycle through 1, 2, 3 and 4 replacements. Positions may repeat, and a new byte
        // can equal the old one, so some rounds change less than that.
        for (int k = 0; k < 1 + round % 4; ++k)
            static_cast<char*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);

        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto result = WavetableBank::loadFile (file);
        accepted += result.sounds.empty() ? 0 : 1;

        for (const auto& sound : result.sounds)
            ASSERT_GT (sound->getMaximumPeak(), 0.0f);
    }

    EXPECT_GT (accepted, 0); // damage inside the table data still loads
}

} // namespace
} // namespace ovra
