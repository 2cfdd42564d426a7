#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** The folder of the project's own node sources, a setting of the whole node graph (the
    "CustomNodePath" setting sets it), and the source text of the project factory that includes
    those nodes. Message thread. */
namespace CustomNodeFolder
{
/** Sets the folder from a path; an empty path, a relative one, or one that is not an existing
    folder clears it. */
void set (const juce::String& path);

/** The folder, or an empty File when none is set. */
juce::File get();

/** The source text that includes the node sources of the folder into the project factory. Empty
    for no folder, and for now for every folder: the node library brings no custom nodes yet. */
juce::String createIncludeText (const juce::File& folder);
} // namespace CustomNodeFolder
} // namespace vennet
