#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** An inner object of a compiled network whose render reads data that, in the graph, its host
    processor keeps (tables, slider packs). A compiled network has no such host: the export writes
    the data into the class text (as one plain text without quotes or backslashes), and the class
    hands it back to the object before the object describes its parameters, which may depend on
    it. The thread that builds the wrapping node. */
class EmbeddedDataUser
{
public:
    virtual ~EmbeddedDataUser() = default;

    virtual void restoreEmbeddedData (const juce::String& text) = 0;
};
} // namespace vennet
