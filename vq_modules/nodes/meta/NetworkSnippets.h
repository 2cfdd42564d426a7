#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vennet::meta
{
/** The source networks the compiled networks carry. Each is kept as its tree in an XML file
    beside its network and compiled in; the snippet text (the size of the data, a point, and the
    base-64 text of the zlib-compressed tree) is made from it once, on first use, from any
    thread. */
enum class NetworkSnippet
{
    widthBandpass,
    filterDelay,
    tremolo,
    transientDesigner
};

juce::String getNetworkSnippet (NetworkSnippet which);

/** The tree as it is stored in its XML file. */
juce::ValueTree getNetworkSnippetSourceTree (NetworkSnippet which);
} // namespace vennet::meta
