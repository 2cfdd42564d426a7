#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The property names of the documentation database's records, shared by the documentation cache
    and its crawler. Made once when the library loads, like the embedded typefaces beside them. */
namespace DocumentationIds
{
inline const juce::Identifier URL { "URL" };
inline const juce::Identifier LinkType { "LinkType" };
inline const juce::Identifier Content { "Content" };
inline const juce::Identifier Data { "Data" };
inline const juce::Identifier FilePath { "FilePath" };
} // namespace DocumentationIds
} // namespace ovra
