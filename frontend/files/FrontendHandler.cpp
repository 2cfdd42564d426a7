#include "frontend/files/FrontendHandler.h"

#include "frontend/files/FilePaths.h"
#include "frontend/files/LinkFile.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ovra
{
FrontendHandler::FrontendHandler (MainController* mc, OverlayMessageBroadcaster* o)
    : FileHandlerBase (mc), overlay (o)
{
}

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
        missing = findMissingSampleInPool();
        if (missing.isNotEmpty())
            missing = "The sample " + missing + " was not found.";
    }

    // The folder may hold every file and a sampler still play nothing (a file it could not read):
    // what the samplers found counts.
    if (auto* mc = getMainController(); missing.isEmpty() && mc != nullptr)
        if (const auto waiting = mc->getSampleManager().getSamplerWaitingForSamples(); waiting.isNotEmpty())
            missing = "The sampler " + waiting + " can't find its samples.";

    samplesFound.store (missing.isEmpty());

    if (missing.isEmpty())
        return;

    if (auto* mc = getMainController())
        mc->writeToConsole (missing);

    if (overlay != nullptr)
        overlay->sendOverlayMessage (OverlayMessageBroadcaster::SamplesMissingState, missing);
}

namespace
{
std::atomic<FrontendHandler::SampleMapCheck> installedSampleMapCheck { nullptr };
}

void FrontendHandler::setSampleMapCheck (SampleMapCheck check) noexcept
{
    installedSampleMapCheck.store (check);
}

juce::String FrontendHandler::findMissingSample (MainController* mc)
{
    return mc != nullptr ? mc->getSampleManager().getFileHandler().findMissingSampleInPool() : juce::String();
}

juce::String FrontendHandler::findMissingSampleInPool()
{
    auto& pool = getSampleMapPool();
    const auto references = pool.getDataProvider()->getEmbeddedReferences();

    if (references.isEmpty())
        return {};

    const auto folder = getSampleLocationForCompiledPlugin();
    juce::StringArray existing;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        existing.add (f.getFullPathName());

    juce::String lastProblem;
    int complete = 0;
    const auto check = installedSampleMapCheck.load();

    for (const auto& ref : references)
    {
        const auto map = pool.loadFromReference (ref, SampleMapPool::FindOrLoadWeak);
        const auto problem = check != nullptr ? check (getMainController(), map.getData() != nullptr ? *map.getData() : juce::ValueTree(),
                                                       folder, existing)
                                              : juce::String ("No sample map check is installed");

        if (problem.isEmpty())
            ++complete;
        else
            lastProblem = problem;
    }

    return complete > 0 ? juce::String() : lastProblem;
}

bool FrontendHandler::playsWithoutSamples() const
{
    static const juce::Identifier samplerType ("StreamingSampler");
    auto* mc = getMainController();
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return false;

    Processor::Iterator<ModulatorSynth> it (root);

    while (auto* synth = it.getNextProcessor())
        if (dynamic_cast<ModulatorSynthChain*> (synth) == nullptr && synth->getType() != samplerType)
            return true;

    return false;
}

void FrontendHandler::loadSamplesAfterSetup (juce::AudioProcessor& processor)
{
    const bool found = samplesFound.load();
    // A product whose samplers play beside synthesised layers keeps those playing while its
    // samples are missing (the samplers stay silent); one that is all samples waits for them.
    processor.suspendProcessing (! found && ! playsWithoutSamples());

    if (found && getMainController() != nullptr)
        getMainController()->getSampleManager().runDeferredPreloading();
}

void FrontendHandler::applySamplesFoundState()
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    if (auto* processor = dynamic_cast<juce::AudioProcessor*> (mc))
        loadSamplesAfterSetup (*processor);
    else if (samplesFound.load())
        mc->getSampleManager().runDeferredPreloading();

    if (samplesFound.load())
        mc->getSampleManager().reloadSamplersWaitingForSamples();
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

    if (LinkFile::isPresent (link))
    {
        juce::String text;

        if (const auto read = LinkFile::read (link, text); read.failed())
            return { {}, "The sample folder link was refused: " + read.getErrorMessage() + "." };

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
void FrontendHandler::registerFileHandler() noexcept
{
    ProjectFiles::setCreator ([] (MainController& mc) -> std::unique_ptr<ProjectFiles> {
        return std::make_unique<FrontendHandler> (&mc, &mc);
    });
}

FrontendHandler& MainController::SampleManager::getFileHandler() noexcept
{
    jassert (dynamic_cast<FrontendHandler*> (getProjectFiles()) != nullptr);
    return static_cast<FrontendHandler&> (*getProjectFiles());
}

PoolFileHandler& MainController::getMainFileHandler() noexcept
{
    return getSampleManager().getFileHandler();
}
} // namespace ovra
