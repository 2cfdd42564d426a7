#include "vq_modules/nodes/meta/NetworkSnippets.h"

#include "pools/ValueTreeConverters.h"

#include <cstddef>

namespace vennet::meta
{
namespace snippet_data
{
extern const unsigned char widthBandpassXml[];
extern const std::size_t widthBandpassXmlSize;
extern const unsigned char filterDelayXml[];
extern const std::size_t filterDelayXmlSize;
} // namespace snippet_data

juce::ValueTree getNetworkSnippetSourceTree (NetworkSnippet which)
{
    const bool band = which == NetworkSnippet::widthBandpass;
    const auto* data = band ? snippet_data::widthBandpassXml : snippet_data::filterDelayXml;
    const auto size = band ? snippet_data::widthBandpassXmlSize : snippet_data::filterDelayXmlSize;
    return juce::ValueTree::fromXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
}

juce::String getNetworkSnippet (NetworkSnippet which)
{
    static const juce::String texts[] = { ovra::ValueTreeConverters::convertValueTreeToBase64 (getNetworkSnippetSourceTree (NetworkSnippet::widthBandpass)),
                                          ovra::ValueTreeConverters::convertValueTreeToBase64 (getNetworkSnippetSourceTree (NetworkSnippet::filterDelay)) };
    return texts[which == NetworkSnippet::widthBandpass ? 0 : 1];
}
} // namespace vennet::meta
