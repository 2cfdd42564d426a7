#include "frontend/files/LinkFile.h"

#include "frontend/files/FilePaths.h"
#include "vq_core/util/OutsideText.h"

namespace ovra::LinkFile
{
juce::File inFolder (const juce::File& folder)
{
    return folder.getChildFile (fileName);
}

bool write (const juce::File& link, const juce::File& target)
{
    if (! link.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (link);

    if (! temp.getFile().replaceWithText (toStoredPathForm (target.getFullPathName()), false, false, "\r\n"))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

juce::String read (const juce::File& link)
{
    if (! link.existsAsFile())
        return {};

    return toStoredPathForm (OutsideText::fromFile (link).trim());
}
} // namespace ovra::LinkFile
