#include "frontend/FrontendProcessor.h"

#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
namespace
{
/** Writes one node of the factory-preset tree: folders recurse, preset files are written as UTF-8
    XML documents with CR LF line endings, replacing a file of the same name. */
void writePresetTree (const juce::ValueTree& tree, const juce::File& folder)
{
    for (const auto& child : tree)
    {
        const auto name = child["FileName"].toString();

        // Names come from stored data: a single path component, nothing that leaves the folder.
        if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
            continue;

        if ((bool) child["isDirectory"])
        {
            const auto sub = folder.getChildFile (name);
            sub.createDirectory();
            writePresetTree (child, sub);
            continue;
        }

        juce::String text;
        if (child.getNumChildren() > 0)
            if (auto xml = child.getChild (0).createXml())
                text = xml->toString();

        const auto file = folder.getChildFile (name + ".kvx");
        juce::TemporaryFile temp (file);
        if (temp.getFile().replaceWithText (text, false, false, "\r\n"))
            temp.overwriteTargetFileWithTemporary();
    }
}

const juce::Identifier controlData ("ControlData");
const juce::Identifier programId ("Program");
} // namespace

void installFactoryUserPresets (const void* data, size_t size)
{
    const auto folder = FrontendHandler::getUserPresetDirectory();

    // A folder that exists belongs to the user: a second instance or a later start installs nothing.
    if (folder.isDirectory())
        return;

    folder.createDirectory();

    zstd::ZCompressor<UserPresetDictionaryProvider> compressor;
    juce::ValueTree presets;
    compressor.expand (juce::MemoryBlock (data, size), presets);

    if (presets.isValid())
        writePresetTree (presets, folder);
}

FrontendProcessor::FrontendProcessor (const juce::ValueTree& preset, juce::InputStream* imageData,
                                      juce::InputStream* audioData, juce::InputStream* sampleMapData,
                                      juce::InputStream* midiData, const juce::ValueTree* externalFiles)
    : PluginParameterAudioProcessor (productName)
{
    synthChain = std::make_unique<ModulatorSynthChain> (this, "Master Chain", numRootVoices);
    currentProgram = 0;

    loadPoolData (imageData, 1, "ImageResources.dat");
    loadPoolData (audioData, 0, "AudioResources.dat");
    loadPoolData (sampleMapData, 2, "SampleMapResources.dat");
    loadPoolData (midiData, 3, "MidiFilesResources.dat");

    if (externalFiles != nullptr)
    {
        externalScripts = externalFiles->getChildWithName ("ExternalScripts");
        customFonts = externalFiles->getChildWithName ("CustomFonts");
        documentation = externalFiles->getChildWithName ("MarkdownDocs");
    }

    if (preset.hasProperty (ProcessorState::Ids::ID))
        synthChain->setId (preset[ProcessorState::Ids::ID].toString());

    restorePreset (preset);

    // Building the tree asks for all notes off (bypass changes while restoring do). Nothing can
    // sound before the first block, and carrying the request out there would drop the host's
    // first notes, so it is taken back here.
    consumeAllNotesOffRequest();

    // Unless an editor opens first, the interface timers rest half a second from now.
    suspendUpdater.shouldSuspend = true;
    suspendUpdater.startTimer (suspendDelayMs);
}

FrontendProcessor::~FrontendProcessor()
{
    // No worker may still be inside the tree and the audio thread must stay out while it goes.
    getKillStateHandler().setState (KillStateHandler::State::WaitingForShutdown);
    setDeletionPending();
    stopWorkerThreads();
    synthChain.reset();
    suspendUpdater.stopTimer();
}

void FrontendProcessor::incActiveEditors()
{
    if (activeEditors++ > 0)
        return;

    suspendUpdater.shouldSuspend = false;
    updateSuspendState();
}

void FrontendProcessor::decActiveEditors()
{
    activeEditors = juce::jmax (0, activeEditors - 1);

    if (activeEditors == 0)
    {
        suspendUpdater.shouldSuspend = true;
        suspendUpdater.startTimer (suspendDelayMs);
    }
}

void FrontendProcessor::updateSuspendState()
{
    const bool suspend = suspendUpdater.shouldSuspend;
    auto* updater = getGlobalUIUpdater();

    if (suspend == updater->isSuspended())
        return;

    Processor::Iterator<Processor> it (synthChain.get());
    while (auto* p = it.getNextProcessor())
        if (auto* manager = dynamic_cast<SuspendableTimer::Manager*> (p))
            manager->suspendStateChanged (suspend);

    updater->suspendTimer (suspend);
}

void FrontendProcessor::loadPoolData (juce::InputStream* stream, int poolKind, const juce::String& fileName)
{
    if (poolKind < 0 || poolKind >= 4)
    {
        delete stream;
        return;
    }

    if (stream == nullptr)
    {
        const auto file = frontendHandler.getRootFolder().getChildFile (fileName);

        if (! file.existsAsFile())
        {
            sendOverlayMessage (OverlayMessageBroadcaster::CriticalErrorState, "The file " + file.getFullPathName() + " can't be found.");
            return;
        }

        stream = new juce::FileInputStream (file);
    }

    // The pools read their index and payload from here once they exist; the stream is kept.
    poolStreams[poolKind].reset (stream);
}

void FrontendProcessor::restorePreset (const juce::ValueTree& preset)
{
    if (preset.isValid())
    {
        const auto result = ProcessorState::restore (*synthChain, preset);

        if (result.failed())
            writeToConsole ("The embedded preset could not be restored: " + result.getErrorMessage());
    }

    if (auto automation = preset.getChildWithName ("MidiAutomation"); automation.isValid())
        getMacroManager().getMidiControlAutomationHandler()->restoreFromValueTree (automation);

    synthChain->loadMacrosFromValueTree (preset);

    try
    {
        addScriptedParameters();
    }
    catch (const juce::String&)
    {
        // A component that cannot become a host parameter leaves the others published.
    }

    if (juce::AudioProcessor::getSampleRate() > 0.0)
        synthChain->prepareToPlay (juce::AudioProcessor::getSampleRate(), getBlockSize());
}

void FrontendProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    getHostBlockAdapter().prepareToPlay (sampleRate, samplesPerBlock);
}

void FrontendProcessor::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi)
{
    getHostBlockAdapter().processBlock (buffer, midi);
}

void FrontendProcessor::processBlockBypassed (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
    requestAllNotesOff();
}

void FrontendProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree v (controlData);
    v.setProperty (programId, currentProgram, nullptr);

    juce::MemoryOutputStream out (destData, false);
    v.writeToStream (out);
}

void FrontendProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The audio thread renders nothing while the state changes under it.
    auto& kill = getKillStateHandler();
    kill.setStateRestoreInProgress (true);

    // A damaged project can hand over anything: the bytes are checked before JUCE parses them,
    // and a refused state leaves the current one as it is.
    auto read = juce::Result::ok();
    const auto v = BoundedTreeReader::readBinary (data, (size_t) juce::jmax (0, sizeInBytes), read);

    if (read.failed())
        writeToConsole ("The host state was refused: " + read.getErrorMessage());
    else if (v.hasType (controlData))
        currentProgram = (int) v.getProperty (programId, 0);

    kill.setStateRestoreInProgress (false);
}
} // namespace ovra
