/*
 * Turns XML data compiled into the program into value trees and into the base-64 texts that the
 * networks return as their snippets. The enum value is the index into both the data table and the
 * finished texts, so their orders must match.
 */
#include "vq_modules/nodes/meta/NetworkSnippets.h"

#include "pools/ValueTreeConverters.h"

#include <array>
#include <cstddef>

namespace vennet::meta
{
namespace snippet_data
{
extern const unsigned char widthBandpassXml[];
extern const std::size_t widthBandpassXmlSize;
extern const unsigned char filterDelayXml[];
extern const std::size_t filterDelayXmlSize;
extern const unsigned char tremoloXml[];
extern const std::size_t tremoloXmlSize;
extern const unsigned char transientDesignerXml[];
extern const std::size_t transientDesignerXmlSize;
} // namespace snippet_data

namespace
{
struct EmbeddedXml
{
    const unsigned char* data;
    // A pointer, because the size is defined elsewhere and its value is not known to the compiler
    // here.
    const std::size_t* size;
};

/** In the order of NetworkSnippet. */
const EmbeddedXml embedded[] = {
    { snippet_data::widthBandpassXml, &snippet_data::widthBandpassXmlSize },
    { snippet_data::filterDelayXml, &snippet_data::filterDelayXmlSize },
    { snippet_data::tremoloXml, &snippet_data::tremoloXmlSize },
    { snippet_data::transientDesignerXml, &snippet_data::transientDesignerXmlSize },
};

constexpr int numSnippets = (int) (sizeof (embedded) / sizeof (embedded[0]));
// transientDesigner is 3, so four rows are required. A value added after it must be named here
// instead.
static_assert (numSnippets == (int) NetworkSnippet::transientDesigner + 1, "one XML file per compiled network");
} // namespace

juce::ValueTree getNetworkSnippetSourceTree (NetworkSnippet which)
{
    // The index is not checked. Each call parses the XML again and returns a tree of its own.
    const auto& xml = embedded[(int) which];
    return juce::ValueTree::fromXml (juce::String::fromUTF8 (reinterpret_cast<const char*> (xml.data), (int) *xml.size));
}

juce::String getNetworkSnippet (NetworkSnippet which)
{
    // A local static is initialised once even when threads race to it. The first call converts
    // every network, whichever one was asked for.
    static const auto texts = []
    {
        std::array<juce::String, numSnippets> t;

        for (int i = 0; i < numSnippets; ++i)
            t[(size_t) i] = ovra::ValueTreeConverters::convertValueTreeToBase64 (getNetworkSnippetSourceTree ((NetworkSnippet) i));

        return t;
    }();

    return texts[(size_t) which];
}
} // namespace vennet::meta
