/*
 * Defines the property identifiers of a sample tree from one table of texts, both as named
 * constants and as an ordered array. The two functions build their own static identifiers on first
 * call instead of reading the constants, which may not be constructed yet when a static
 * initialiser elsewhere calls in.
 */
#include "sampler/SamplePropertyIds.h"

namespace ovra::SamplePropertyIds
{
namespace
{
// The texts in their fixed order; getAll() builds from them so it never depends on the order
// in which compile units are initialised.
constexpr const char* samplePropertyTexts[numProperties] = {
    "ID",          "FileName",  "Root",           "HiKey",     "LoKey",   "LoVel",
    "HiVel",       "RRGroup",   "Volume",         "Pan",       "Normalized", "NormalizedPeak",
    "Pitch",       "SampleStart", "SampleEnd",    "SampleStartMod", "LoopStart", "LoopEnd",
    "LoopXFade",   "LoopEnabled", "LowerVelocityXFade", "UpperVelocityXFade", "SampleState", "Reversed"
};
} // namespace

// Each index has to match the text's place in the table, so HiKey takes 3. A new property needs
// its text, its constant and a higher numProperties: surplus texts fail to compile, but too few
// leave null pointers at the end of the table.
const juce::Identifier ID (samplePropertyTexts[0]);
const juce::Identifier FileName (samplePropertyTexts[1]);
const juce::Identifier Root (samplePropertyTexts[2]);
const juce::Identifier HiKey (samplePropertyTexts[3]);
const juce::Identifier LoKey (samplePropertyTexts[4]);
const juce::Identifier LoVel (samplePropertyTexts[5]);
const juce::Identifier HiVel (samplePropertyTexts[6]);
const juce::Identifier RRGroup (samplePropertyTexts[7]);
const juce::Identifier Volume (samplePropertyTexts[8]);
const juce::Identifier Pan (samplePropertyTexts[9]);
const juce::Identifier Normalized (samplePropertyTexts[10]);
const juce::Identifier NormalizedPeak (samplePropertyTexts[11]);
const juce::Identifier Pitch (samplePropertyTexts[12]);
const juce::Identifier SampleStart (samplePropertyTexts[13]);
const juce::Identifier SampleEnd (samplePropertyTexts[14]);
const juce::Identifier SampleStartMod (samplePropertyTexts[15]);
const juce::Identifier LoopStart (samplePropertyTexts[16]);
const juce::Identifier LoopEnd (samplePropertyTexts[17]);
const juce::Identifier LoopXFade (samplePropertyTexts[18]);
const juce::Identifier LoopEnabled (samplePropertyTexts[19]);
const juce::Identifier LowerVelocityXFade (samplePropertyTexts[20]);
const juce::Identifier UpperVelocityXFade (samplePropertyTexts[21]);
const juce::Identifier SampleState (samplePropertyTexts[22]);
const juce::Identifier Reversed (samplePropertyTexts[23]);

const std::array<juce::Identifier, numProperties>& getAll()
{
    // Built once, on the first call, which the language makes thread-safe for local statics; later
    // calls return a reference to the same array.
    static const auto all = []
    {
        std::array<juce::Identifier, numProperties> ids;
        for (int i = 0; i < numProperties; ++i)
            ids[(size_t) i] = juce::Identifier (samplePropertyTexts[i]);
        return ids;
    }();
    return all;
}

bool isAsyncProperty (const juce::Identifier& id)
{
    static const juce::Identifier rangeGroup[] = {
        juce::Identifier ("SampleStart"), juce::Identifier ("SampleEnd"), juce::Identifier ("LoopStart"),
        juce::Identifier ("LoopEnabled"), juce::Identifier ("SampleStartMod"), juce::Identifier ("LoopEnd"),
        juce::Identifier ("LoopXFade"), juce::Identifier ("SampleState")
    };

    // A linear search over the eight entries: "LoopEnd" matches the sixth, while "Reversed" and
    // "Volume" match none and give false.
    return std::find (std::begin (rangeGroup), std::end (rangeGroup), id) != std::end (rangeGroup);
}
} // namespace ovra::SamplePropertyIds
