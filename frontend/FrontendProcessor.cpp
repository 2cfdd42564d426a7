#include "frontend/FrontendProcessor.h"

#include "frontend/ScriptedInterface.h"
#include "frontend/files/FrontendHandler.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/ScriptComponentHostParameter.h"
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "frontend/AllModules.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "expansions/ExpansionHandler.h"
#include "settings/OvraSettingsData.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/util/FiniteCheck.h"

namespace ovra
{
namespace ControlDataKeys
{
const juce::Identifier controlData ("ControlData");
const juce::Identifier programId ("Program");
const juce::Identifier currentExpansionId ("CurrentExpansion");
const juce::Identifier channelFilterId ("MidiChannelFilterData");
const juce::Identifier hostTempoId ("HostTempo");
const juce::Identifier userPresetId ("UserPreset");
const juce::Identifier midiAutomationId ("MidiAutomation");
const juce::Identifier interfaceDataId ("InterfaceData");
const juce::Identifier mpeDataId ("MPEData");
} // namespace ControlDataKeys

void installFactoryUserPresets (const void* data, size_t size)
{
    const auto folder = FrontendHandler::getUserPresetDirectory();

    // A folder that exists belongs to the user: a second instance or a later start installs nothing.
    if (folder.isDirectory())
        return;

    folder.createDirectory();

    zstd::ZCompressor<UserPresetDictionaryProvider> compressor (zstd::Budgets::preset);
    juce::ValueTree presets;

    if (const auto r = compressor.expand (juce::MemoryBlock (data, size), presets); r.failed())
        juce::Logger::writeToLog ("The factory presets were not expanded: " + r.getErrorMessage());

    if (presets.isValid())
        if (const auto result = installDirectoryTree (presets, folder); result.failed())
            juce::Logger::writeToLog ("The factory presets were not all installed: " + result.getErrorMessage());
}

// Runs in the first base's initialiser: the main controller base, built after it, makes its fault
// recorder through the creator registerAllModules installs.
const char* FrontendProcessor::registerModulesAndGetProductName()
{
    registerAllModules();
    return productName;
}

FrontendProcessor::FrontendProcessor (const juce::ValueTree& preset, juce::InputStream* imageData,
                                      juce::InputStream* audioData, juce::InputStream* sampleMapData,
                                      juce::InputStream* midiData, const juce::ValueTree* externalFiles)
    : PluginParameterAudioProcessor (registerModulesAndGetProductName())
{
    // Before the tree is restored: the script processors read the settings as they are built.
    setSettingsObject (std::make_unique<OvraSettings::Data> (this));
    setGlobalSettingReader ([data = getSettingsObject()] (const juce::Identifier& key) { return data->getSetting (key); });

    // Before the tree's scripts first compile: the interface declares its size as it does.
    addScriptListener (&interfaceSizeWatcher);

    synthChain = std::make_unique<ModulatorSynthChain> (this, "Master Chain", numRootVoices);
    currentProgram = 0;

    loadPoolData (imageData, 1, "ImageResources.dat");
    loadPoolData (audioData, 0, "AudioResources.dat");
    loadPoolData (sampleMapData, 2, "SampleMapResources.dat");
    loadPoolData (midiData, 3, "MidiFilesResources.dat");

    setUpExpansions (projectExpansionType);

    if (externalFiles != nullptr)
    {
        externalScripts = externalFiles->getChildWithName ("ExternalScripts");
        customFonts = externalFiles->getChildWithName ("CustomFonts");
        setExternalScriptData (externalScripts);
        restoreCustomFonts (customFonts);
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
    suspendUpdater.startDelay (suspendDelayMs);
}

FrontendProcessor::~FrontendProcessor()
{
    notifyDeletionListeners();

    // No worker may still be inside the tree and the audio thread must stay out while it goes.
    getKillStateHandler().setState (KillStateHandler::State::WaitingForShutdown);
    setDeletionPending();

    // Written to "GeneralSettings.xml" when the settings part goes, after the engine.
    samplesFound = getFrontendHandler().areSamplesFound();

    stopWorkerThreads();

    midiChannels = synthChain->getMidiChannelFilter().toBitSet();
    clearPreset();

    // Processors taken out of the tree wait in the dispatcher for their deletion on the message
    // thread; they go now, while the engine they report to still stands (their destructors queue
    // further jobs, hence the passes).
    auto& dispatcher = getLockFreeDispatcher();
    for (int pass = 0; pass < 8 && dispatcher.getNumQueuedJobs() > 0; ++pass)
        dispatcher.clearQueue();

    synthChain.reset();
    suspendUpdater.stopTimer();
}

juce::AudioProcessorEditor* FrontendProcessor::createEditor()
{
    return new FrontendProcessorEditor (*this);
}

void FrontendProcessor::setInterfaceSize (int width, int height) noexcept
{
    interfaceWidth.store (width);
    interfaceHeight.store (height);
}

void FrontendProcessor::InterfaceSizeWatcher::scriptWasCompiled (JavascriptProcessor* jp)
{
    if (auto* midi = dynamic_cast<JavascriptMidiProcessor*> (jp); midi != nullptr && midi->isFront())
        if (auto* content = midi->getContent())
            processor.setInterfaceSize (content->getContentWidth(), content->getContentHeight());
}

FrontendHandler& FrontendProcessor::getFrontendHandler() noexcept
{
    return getSampleManager().getFileHandler();
}

void FrontendProcessor::incActiveEditors()
{
    if (activeEditors++ > 0)
        return;

    suspendUpdater.shouldSuspend = false;

    // A host may create the editor on a thread of its own while it holds the message-manager
    // lock (JUCE's VST 3 client does); the tree is walked under the iterator lock, which may not
    // be taken there, so the message thread resumes the timers as soon as the host lets it go.
    if (LockHelpers::holdsMessageManagerLockOffMessageThread())
        suspendUpdater.startDelay (1);
    else
        updateSuspendState();
}

void FrontendProcessor::decActiveEditors()
{
    activeEditors = juce::jmax (0, activeEditors - 1);

    if (activeEditors == 0)
    {
        suspendUpdater.shouldSuspend = true;
        suspendUpdater.startDelay (suspendDelayMs);
    }
}

void FrontendProcessor::updateSuspendState()
{
    const juce::ScopedLock sl (suspendLock);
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
        const auto file = getFrontendHandler().getRootFolder().getChildFile (fileName);

        if (! file.existsAsFile())
        {
            sendOverlayMessage (OverlayMessageBroadcaster::CriticalErrorState, "The file " + file.getFullPathName() + " can't be found.");
            return;
        }

        stream = new juce::FileInputStream (file);
    }

    // The provider keeps the stream and reads each item from it when it is first asked for.
    auto* provider = getFrontendHandler().getPoolCollection()->getDataProvider (poolKind);

    if (provider == nullptr)
    {
        delete stream;
        return;
    }

    if (const auto result = provider->restorePool (stream); result.failed())
        writeToConsole (fileName + ": " + result.getErrorMessage());
}

void FrontendProcessor::restorePreset (const juce::ValueTree& preset)
{
    // Samples load once the sample folder has been checked (loadSamplesAfterSetup); bypass
    // changes take effect at once while the tree is built.
    getSampleManager().setShouldSkipPreloading (true);
    setPresetRestoreInProgress (true);

    const ScopedSoftBypassDisabler noRamps (*this);

    if (preset.isValid())
    {
        const auto result = ProcessorState::restore (*synthChain, preset);

        if (result.failed())
            writeToConsole ("The embedded preset could not be restored: " + result.getErrorMessage());
    }

    setPresetRestoreInProgress (false);

    {
        static const juce::Identifier samplerType ("StreamingSampler");
        bool sampler = false;
        Processor::Iterator<Processor> it (synthChain.get());

        while (auto* p = it.getNextProcessor())
            sampler = sampler || p->getType() == samplerType;

        treeHoldsSampler.store (sampler);
    }

    // Scripts restored with the tree wait for this compile, which hands them their stored values.
    // Those are the product's own, no change the host must hear of (changes the compile queues
    // for the script thread carry the mark with them).
    {
        const ScriptComponentHostParameter::ScopedHostChange productValues;
        ScriptedInterface::compileAllScripts (*synthChain);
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

    // Prepare the new tree as the engine was prepared (the adapter's engine block, oversampled),
    // not with the size the host announced.
    if (MainController::getSampleRate() > 0.0 && getOriginalBufferSize() > 0)
        synthChain->prepareToPlay (MainController::getSampleRate(), getOriginalBufferSize());
}

void FrontendProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    getHostBlockAdapter().prepareToPlay (sampleRate, samplesPerBlock);

    // Hosts prepare off the audio thread, and VST 3 hosts ask for the tail from threads other than
    // the message thread: work it out here for them.
    tailLengthSeconds.store (findLongestRelease());
}

double FrontendProcessor::findLongestRelease() const
{
    if (synthChain == nullptr)
        return 0.0;

    static const juce::Identifier release ("Release");
    double longestMs = 0.0;
    Processor::Iterator<EnvelopeModulator> it (synthChain.get());

    while (auto* envelope = it.getNextProcessor())
    {
        if (envelope->isBypassed())
            continue;

        for (int i = 0; envelope->getIdentifierForParameterIndex (i).isValid(); ++i)
            if (envelope->getIdentifierForParameterIndex (i) == release)
                longestMs = juce::jmax (longestMs, (double) envelope->getAttribute (i));
    }

    return longestMs * 0.001;
}

double FrontendProcessor::getTailLengthSeconds() const
{
    // The iterator takes a lock and allocates: never on the audio thread, where hosts may ask too.
    if (juce::MessageManager::existsAndIsCurrentThread())
        tailLengthSeconds.store (findLongestRelease());

    return tailLengthSeconds.load();
}

void FrontendProcessor::releaseResources()
{
    getKillStateHandler().setAudioStopped();
}

void FrontendProcessor::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi)
{
    getHostBlockAdapter().processBlock (buffer, midi);
    silenceIfNotFinite (buffer);
}

void FrontendProcessor::silenceIfNotFinite (juce::AudioSampleBuffer& buffer) noexcept
{
    bool finite = true;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        finite = allFinite (buffer.getReadPointer (c), buffer.getNumSamples()) && finite;

    if (finite)
        return;

    buffer.clear();
    numSilencedBlocks.fetch_add (1);

    if (! silencedBlockReported.exchange (true))
        getConsoleHandler().writeToConsole (silencedBlockText);
}

void FrontendProcessor::setUpExpansions (const juce::String& expansionType)
{
    auto& expansions = getExpansionHandler();

    if (expansionType == "FilesOnly")
    {
        expansions.setExpansionsEnabled (true);
        expansions.setCreateFunction ([this] (const juce::File& folder) { return std::make_unique<Expansion> (this, folder); });
    }
    else if (expansionType == "Disabled")
    {
        expansions.setExpansionsEnabled (false);
        expansions.setCreateFunction ([] (const juce::File&) { return std::unique_ptr<Expansion>(); });
    }

    // Any other type leaves the handler as it was built. The folder is scanned in every case.
    expansions.createNewExpansions();
}

void FrontendProcessor::processBlockBypassed (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
    requestAllNotesOff();
}

void FrontendProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree v (ControlDataKeys::controlData);

    if (auto* expansion = getExpansionHandler().getCurrentExpansion())
        v.setProperty (ControlDataKeys::currentExpansionId, expansion->getName(), nullptr);

    if (auto modules = exportModuleStates(); modules.getNumChildren() > 0)
        v.appendChild (modules, nullptr);

    v.appendChild (getMacroManager().getMidiControlAutomationHandler()->exportAsValueTree(), nullptr);
    v.appendChild (ScriptedInterface::saveInterfaceValues (*synthChain), nullptr);

    v.setProperty (ControlDataKeys::channelFilterId, synthChain->getMidiChannelFilter().toBitSet(), nullptr);
    v.setProperty (ControlDataKeys::programId, currentProgram, nullptr);
    v.setProperty (ControlDataKeys::hostTempoId, globalBPM.load(), nullptr);
    v.setProperty (ControlDataKeys::userPresetId, getUserPresetHandler().getCurrentlyLoadedFile().getFullPathName(), nullptr);

    v.appendChild (getMacroManager().getMidiControlAutomationHandler()->getMPEData().exportAsValueTree(), nullptr);

    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    v.writeToStream (out);
    out.flush();
}

void FrontendProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The interface timers run while the state is restored.
    bool resumed = false;
    {
        const juce::ScopedLock sl (suspendLock);
        resumed = getGlobalUIUpdater()->isSuspended();

        if (resumed)
        {
            suspendUpdater.shouldSuspend = false;
            updateSuspendState();
        }
    }

    // The audio thread renders nothing while the state changes under it; once the lock has been
    // had, no block that began before the flag is still running.
    auto& kill = getKillStateHandler();
    const bool wasRestoring = kill.isStateRestoreInProgress();
    const bool beforeTheFirstBlock = ! kill.isInitialised();
    kill.setStateRestoreInProgress (true);
    {
        const juce::ScopedLock sl (getLock());
    }

    // A damaged project can hand over anything: the bytes are checked before JUCE parses them,
    // and a state the check refuses (counts or sizes beyond the bytes present, too deep, too
    // many entries) leaves the current one as it is. Bytes that hold no tree at all (nothing, or
    // an empty root name, where JUCE's reader stops at once) restore the defaults.
    const auto numBytes = (size_t) juce::jmax (0, sizeInBytes);
    const bool noTree = numBytes == 0 || data == nullptr || *static_cast<const char*> (data) == 0; // no root name

    // The interface values and what their callbacks set are in place when the host's call
    // returns, whichever thread it makes it on: a host that renders (or exports) at once hears
    // the restored sound, and reads the restored values.
    const ProcessorWithScriptingContent::ScopedControlChangesOnThisThread atOnce;

    // Changes queued for the script thread before this call (the construction's, an earlier host
    // change's) are older than the state: they land now, before it, not after it on a loaded machine.
    ScriptedInterface::workOffQueuedControlChanges (*synthChain);

    // Script callbacks queued before this call are older too, but may be run by the script thread
    // only after it returns: they must not set the sound back to the values they were queued with.
    ScriptedInterface::beginValueRestore (*synthChain);

    if (noTree)
        restoreControlData ({});
    else if (const auto check = BoundedTreeReader::checkBinary (data, numBytes); check.failed())
        writeToConsole ("The host state was refused: " + check.getErrorMessage());
    else
        restoreControlData (juce::ValueTree::readFromData (data, numBytes));

    // Restoring asks for all notes off (the MPE state and bypass changes do), which the next block
    // carries out by replacing its events. Before the first block nothing sounds that it could
    // end, and it would drop the host's first notes: as after building the tree, it is taken back.
    if (beforeTheFirstBlock)
        consumeAllNotesOffRequest();

    kill.setStateRestoreInProgress (wasRestoring);

    if (resumed)
    {
        const juce::ScopedLock sl (suspendLock);
        suspendUpdater.shouldSuspend = true;
        suspendUpdater.startDelay (suspendDelayMs);
    }
}

void FrontendProcessor::restoreControlData (const juce::ValueTree& v)
{
    {
        // The stored expansion, or none when no loaded expansion has the name; told at once.
        auto& expansions = getExpansionHandler();
        expansions.setCurrentExpansion (expansions.getExpansionFromName (v[ControlDataKeys::currentExpansionId].toString()),
                                        juce::sendNotificationSync);
    }

    currentProgram = (int) v.getProperty (ControlDataKeys::programId, 0);

    auto* automation = getMacroManager().getMidiControlAutomationHandler();
    automation->restoreFromValueTree (v.getChildWithName (ControlDataKeys::midiAutomationId));

    // The filter is a bit set of 17 bits (all channels, then 1 to 16): anything else (NaN, a
    // fraction, 99999999999, text) is refused whole and the filter stays as it is.
    midiChannels = -1;

    if (const auto stored = v.getProperty (ControlDataKeys::channelFilterId); ! stored.isVoid())
    {
        const auto bits = (stored.isInt() || stored.isInt64() || stored.isDouble()) ? (double) stored : -1.0;

        if (std::isfinite (bits) && bits == std::floor (bits) && bits >= 0.0 && bits < (double) (1 << 17))
        {
            midiChannels = (int) bits;
            synthChain->getMidiChannelFilter().setFromBitSet (midiChannels);
        }
        else if (! (stored.isInt() && (int) stored == -1))
        {
            writeToConsole ("The stored MIDI channel filter " + stored.toString()
                            + " was refused (a bit set of 0 to 131071); the filter stays as it was.");
        }
    }

    globalBPM.store ((double) v.getProperty (ControlDataKeys::hostTempoId, -1.0));

    restoreModuleStates (v);

    if (const auto path = v[ControlDataKeys::userPresetId].toString(); path.isNotEmpty())
        if (! getUserPresetHandler().restoreCurrentlyLoadedFile (path))
            writeToConsole ("The stored user preset " + path + " is not in the user-preset folder and was not made current.");

    // The host handed these values over itself and reads its parameters back after a restore: they
    // are not reported to it (the changes queued for the script thread carry the mark).
    {
        const ScriptComponentHostParameter::ScopedHostChange fromTheHost;
        ScriptedInterface::restoreInterfaceValues (*synthChain, v.getChildWithName (ControlDataKeys::interfaceDataId));
    }

    if (auto mpe = v.getChildWithName (ControlDataKeys::mpeDataId); mpe.isValid())
        automation->getMPEData().restoreFromValueTree (mpe);
    else
        automation->getMPEData().resetAndSwitchOff();
}

JavascriptMidiProcessor* FrontendProcessor::getFrontInterfaceProcessor()
{
    return ScriptedInterface::getFrontInterfaceProcessor (*this);
}

bool FrontendProcessor::mayRestoreModuleState (const juce::String& processorId) const
{
    auto* front = ScriptedInterface::getFrontInterfaceProcessor (const_cast<FrontendProcessor&> (*this));
    return front != nullptr && front->moduleStateIds.contains (processorId);
}

juce::ValueTree FrontendProcessor::exportModuleStates()
{
    return ScriptedInterface::exportModuleStates (*this);
}
} // namespace ovra
