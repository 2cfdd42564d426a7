/*
 * Looks a tempo index up in a fixed table of note-value texts, once indices outside the table are
 * dealt with.
 */
#include "vq_core/util/TempoNames.h"

namespace ovra
{

juce::String getTempoName (int tempoIndex)
{
    // The position is the index (5 gives "1/4"), so reordering entries renames existing indices.
    static const char* const names[numTempoNames] = { "1/1",  "1/2D",  "1/2",  "1/2T", "1/4D",  "1/4",  "1/4T",
                                                      "1/8D", "1/8",   "1/8T", "1/16D", "1/16", "1/16T", "1/32D",
                                                      "1/32", "1/32T", "1/64D", "1/64", "1/64T" };

    if (tempoIndex < 0)
        return {};

    if (tempoIndex >= numTempoNames)
        return "Invalid";

    return names[tempoIndex];
}

} // namespace ovra
