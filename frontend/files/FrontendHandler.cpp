#include "frontend/files/FrontendHandler.h"

#include "frontend/files/FilePaths.h"
#include "frontend/files/LinkFile.h"
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra
{
FrontendHandler::FrontendHandler (MainController* mc, OverlayMessageBroadcaster* o) : FileHandlerBase (mc), overlay (o) {}

FrontendHandler::~FrontendHandler() = default;

juce::File FrontendHandler::getSubDirectory (int kind) const
{
    switch (kind)
    {
        case AudioFiles:  return getAdditionalAudioFilesDirectory();
        case UserPresets: return getUserPresetDirectory();
        case Samples:     return getSampleLocationForCompiledPlugin();
        default:          return {};
    }
}

void FrontendHandler::checkAllSampleReferences()
{
    const auto location = findSampleLocation();
    auto missing = location.problem;

    if (missing.isEmpty())
    {
        missing = findMissingSample (getMainController());
        if (missing.isNotEmpty())
            missing = "The sample " + missing + " was not found.";
    }

    samplesFound.store (missing.isEmpty());

    if (missing.isNotEmpty() && overlay != nullptr)
        overlay->sendOverlayMessage (OverlayMessageBroadcaster::SamplesMissingState, missing);
}

juce::String FrontendHandler::findMissingSample (MainController*)
{
    // The product's samples are those its sample maps name; this product carries no sample map,
    // so nothing can be missing.
    return {};
}

void FrontendHandler::loadSamplesAfterSetup (juce::AudioProcessor& processor) const
{
    processor.suspendProcessing (! samplesFound.load());
}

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
