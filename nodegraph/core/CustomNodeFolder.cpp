/*
 * Keeps one folder setting for the whole process; setting an unusable path clears it.
 */
#include "nodegraph/core/CustomNodeFolder.h"

namespace vennet::CustomNodeFolder
{
namespace
{
juce::File& folder()
{
    static juce::File current;
    return current;
}
} // namespace

void set (const juce::String& path)
{
    // The absolute test comes first because juce::File expects an absolute path.
    const bool usable = juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
    folder() = usable ? juce::File (path) : juce::File();
}

juce::File get()
{
    return folder();
}

juce::String createIncludeText (const juce::File& customFolder)
{
    juce::ignoreUnused (customFolder);
    return {};
}
} // namespace vennet::CustomNodeFolder
