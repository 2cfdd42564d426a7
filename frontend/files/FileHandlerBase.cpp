#include "frontend/files/FileHandlerBase.h"

#include "frontend/files/FilePaths.h"
#include "frontend/files/LinkFile.h"
#include "pools/PoolCollection.h"
#include "vq_core/util/ModalDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

FileHandlerBase::FileHandlerBase (MainController* mc)
    : ControlledObject (mc), poolCollection (std::make_unique<PoolCollection> (mc, this))
{
}

FileHandlerBase::~FileHandlerBase()
{
    // The pools go first: their entries may still name files of these folders.
    poolCollection.reset();
    subDirectories.clear();
}

juce::File FileHandlerBase::getSubDirectory (int kind) const
{
    for (const auto& e : subDirectories)
        if (e.kind == kind)
            return e.folder;

    return {};
}

juce::Array<int> FileHandlerBase::getSubDirectoryIds() const
{
    juce::Array<int> ids;
    for (int i = 0; i < numSubDirectories; ++i)
        ids.add (i);
    return ids;
}

void FileHandlerBase::checkSubDirectories()
{
    subDirectories.clear();

    for (auto kind : getSubDirectoryIds())
    {
        SubDirectoryEntry e;
        e.kind = kind;
        e.folder = resolveSubDirectory (kind);
        e.isReference = LinkFile::inFolder (getRootFolder().getChildFile (getIdentifier (kind))).existsAsFile();
        subDirectories.add (e);
    }
}

juce::File FileHandlerBase::chooseFolder (const juce::String& title) const
{
    if (folderChooser)
        return folderChooser (title);

    if (ModalDialogs::isCurrentThreadAnAudioThread() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return {};

    juce::FileChooser chooser (title, {}, {}, true);

    if (chooser.browseForDirectory())
        return chooser.getResult();

    return {};
}

juce::File FileHandlerBase::resolveSubDirectory (int kind)
{
    const auto dir = getRootFolder().getChildFile (getIdentifier (kind));
    const auto link = LinkFile::inFolder (dir);

    if (link.existsAsFile())
    {
        const auto text = LinkFile::read (link);

        if (isAbsolutePathOnAnyPlatform (text))
        {
            const juce::File target (text);

            if (target.isDirectory())
                return target;

            if (showYesNoWindow ("Missing Sample Folder",
                                 "The sample relocation folder does not exist. Press OK to choose a new location or Cancel to ignore this.",
                                 1))
            {
                const auto chosen = chooseFolder ("Redirect sample folder to the following location");

                if (chosen != juce::File())
                {
                    createLinkFile (Samples, chosen);
                    return chosen;
                }
            }

            return target;
        }

        if (text.contains (globalSampleFolderMarker))
            return getGlobalSampleFolder();
    }

    if (dir.isDirectory())
        return dir;

    if (! dir.exists() || dir.isSymbolicLink())
    {
        const auto target = dir.getLinkedTarget();

        if (target != dir && target.getFullPathName().isNotEmpty() && juce::File::isAbsolutePath (target.getFullPathName()))
            return target;

        return dir;
    }

    return {};
}

void FileHandlerBase::createLinkFileInFolder (const juce::File& folder, const juce::File& target)
{
    const auto link = LinkFile::inFolder (folder);

    if (link.existsAsFile())
    {
        if (! target.isDirectory())
        {
            link.deleteFile();
            return;
        }

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        const bool onMessageThread = mm != nullptr && (mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager());

        if (onMessageThread && ! showYesNoWindow ("Already there", "Replace it?", 2))
            return;
    }

    if (target.isDirectory())
        LinkFile::write (link, target);
}

void FileHandlerBase::createLinkFile (int, const juce::File& target)
{
    createLinkFileInFolder (getRootFolder().getChildFile (getIdentifier (Samples)), target);
}

void FileHandlerBase::redirectSampleFolder (const juce::File& target)
{
    createLinkFile (Samples, target);
}
} // namespace ovra
