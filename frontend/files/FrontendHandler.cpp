#include "frontend/files/FrontendHandler.h"

#include "frontend/files/FilePaths.h"
#include "frontend/files/LinkFile.h"

namespace ovra
{
juce::File FrontendHandler::getAppDataDirectory()
{
    auto dir = getRoamingAppDataFolder().getChildFile (companyName).getChildFile (productName);
    dir.createDirectory();
    return dir;
}

FrontendHandler::SampleLocation FrontendHandler::findSampleLocation()
{
    const auto link = LinkFile::inFolder (getAppDataDirectory());

    if (link.exists())
    {
        const auto text = LinkFile::read (link);

        if (! juce::File::isAbsolutePath (text))
            return { {}, "The sample folder link " + link.getFullPathName() + " does not name a folder." };

        const juce::File folder (text);

        if (! folder.isDirectory())
            return { folder, "The sample folder " + folder.getFullPathName() + " does not exist." };

        return { folder, {} };
    }

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents == juce::File())
        return { {}, "There is no documents folder for the samples." };

    const auto folder = documents.getChildFile (companyName).getChildFile (productName).getChildFile ("Samples");
    setSampleLocation (folder);
    return { folder, {} };
}

juce::File FrontendHandler::getSampleLocationForCompiledPlugin()
{
    return findSampleLocation().folder;
}

bool FrontendHandler::setSampleLocation (const juce::File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();

    return LinkFile::write (LinkFile::inFolder (getAppDataDirectory()), folder);
}

juce::File FrontendHandler::getUserPresetDirectory()
{
    return getAppDataDirectory().getChildFile (userPresetFolderName);
}

juce::File FrontendHandler::getAdditionalAudioFilesDirectory()
{
    auto dir = getAppDataDirectory().getChildFile (audioFilesFolderName);
    dir.createDirectory();
    return dir;
}

juce::String FrontendHandler::getRelativeAudioFileReference (const juce::File& file)
{
    const auto audioFiles = getAdditionalAudioFilesDirectory();

    if (file.isAChildOf (audioFiles))
        return juce::String (audioFilesMarker) + file.getRelativePathFrom (audioFiles);

    return file.getFullPathName();
}
} // namespace ovra
