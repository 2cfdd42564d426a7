#include "sampler/SamplePropertyIds.h"

#include <gtest/gtest.h>

namespace samplePropertyIdsTest
{
TEST (SamplePropertyIds, TableOrderAndTheSampleRangeGroup)
{
    const char* table[] = { "ID", "FileName", "Root", "HiKey", "LoKey", "LoVel", "HiVel", "RRGroup", "Volume", "Pan",
                            "Normalized", "NormalizedPeak", "Pitch", "SampleStart", "SampleEnd", "SampleStartMod", "LoopStart",
                            "LoopEnd", "LoopXFade", "LoopEnabled", "LowerVelocityXFade", "UpperVelocityXFade", "SampleState",
                            "Reversed" };
    const auto& all = ovra::SamplePropertyIds::getAll();
    ASSERT_EQ (all.size(), std::size (table));

    const juce::StringArray rangeGroup { "SampleStart", "SampleEnd", "LoopStart", "LoopEnabled", "SampleStartMod", "LoopEnd", "LoopXFade", "SampleState" };
    int async = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ (all[i].toString(), table[i]);
        EXPECT_EQ (ovra::SamplePropertyIds::isAsyncProperty (all[i]), rangeGroup.contains (table[i])) << table[i];
        async += ovra::SamplePropertyIds::isAsyncProperty (all[i]) ? 1 : 0;
    }
    EXPECT_EQ (async, 8);
    EXPECT_EQ (ovra::SamplePropertyIds::LoopXFade, all[18]);
    EXPECT_EQ (ovra::SamplePropertyIds::Reversed, juce::Identifier ("Reversed"));
}
} // namespace samplePropertyIdsTest
