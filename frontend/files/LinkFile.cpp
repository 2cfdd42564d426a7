/*
 * Keeps the path a folder is redirected to in a small text file; writing and reading both pass it
 * through toStoredPathForm, so the two sides agree on its form.
 */
#include "frontend/files/LinkFile.h"

#include "frontend/files/FilePaths.h"
#include "vq_core/util/SafeFiles.h"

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

    // Its destructor deletes the temporary file, so a failed write leaves nothing beside the link.
    juce::TemporaryFile temp (link);

    if (! temp.getFile().replaceWithText (toStoredPathForm (target.getFullPathName()), false, false, "\r\n"))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

bool isPresent (const juce::File& link)
{
    return link.exists() || link.isSymbolicLink();
}

juce::Result read (const juce::File& link, juce::String& path)
{
    // Emptied first, because the overload below drops the result and relies on an empty path after
    // a failure.
    path = {};
    juce::String text;
    const auto result = SafeFiles::readText (link, text, maxBytes);

    if (result.wasOk())
        path = toStoredPathForm (text.trim());

    return result;
}

juce::String read (const juce::File& link)
{
    juce::String path;
    read (link, path);
    return path;
}
} // namespace ovra::LinkFile
