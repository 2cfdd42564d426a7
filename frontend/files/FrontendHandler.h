#pragma once

#include "frontend/files/FileHandlerBase.h"
#include "pools/PoolCollection.h"
#include "vq_core/main/ProjectFiles.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace juce
{
class AudioProcessor;
}

namespace ovra
{
class OverlayMessageBroadcaster;

/** The plug-in's own folders: the application-data folder (roaming application data, then
    "Quenthal", then "Orvenilde3"), the "AudioFiles" and "Quenthal Presets" folders inside it, and
    the sample folder, which the user can move and which the "LW" link file of the application-data
    folder records. Missing folders are created on demand. Message thread or loading threads; never
    the audio thread (it touches files). The sample manager of every main controller owns one once
    registerFileHandler has installed its creator. */
class FrontendHandler : public FileHandlerBase,
                        public ProjectFiles
{
public:
    /** Installs the creator that gives main controllers made from now on their file handler
        (registerAllModules calls it). */
    static void registerFileHandler() noexcept;

    /** Missing samples and a sample folder that is gone are reported to `overlay` (may be null). */
    explicit FrontendHandler (MainController* mc, OverlayMessageBroadcaster* overlay = nullptr);
    ~FrontendHandler() override;

    /** "AudioFiles", "Quenthal Presets" and the sample folder; an empty File for the other kinds. */
    juce::File getSubDirectory (int kind) const override;
    /** The application-data folder. */
    juce::File getRootFolder() const override { return getAppDataDirectory(); }

    /** Checks that the samples the product needs are in the sample folder: sets `samplesFound`
        and reports what is missing as overlay state 10. A sample folder whose link names a folder
        that is gone counts as missing. */
    void checkAllSampleReferences();

    /** The name of a sample the product needs and the sample folder lacks, or an empty text:
        the sample maps of mc's sample-map pool are checked against the sample folder, and the
        samples count as found when at least one map has all its files. */
    static juce::String findMissingSample (MainController* mc);

    /** What checks one sample map against the sample folder: the missing sample's name, or an
        empty text (the sampler's reference check, which lies above this handler). */
    using SampleMapCheck = juce::String (*) (MainController* mc, const juce::ValueTree& sampleMap, const juce::File& sampleFolder,
                                             const juce::StringArray& existingFiles);

    /** Installs the check; at start-up (registerAllModules), before any handler checks. Until
        then no map counts as complete, so samples the product needs read as missing. */
    static void setSampleMapCheck (SampleMapCheck check) noexcept;

    /** The product's sample maps (the sample-map pool of the main pool collection). */
    SampleMapPool& getSampleMapPool() noexcept { return getPoolCollection()->getSampleMapPool(); }

    /** Lets the engine run when the samples were found (clears the processor's suspended flag
        under its callback lock, and runs the sample loading the preset restore deferred),
        otherwise suspends it: the host gets silence until the sample folder is fixed. A tree
        with a sound generator besides its samplers (playsWithoutSamples) is not suspended: it
        plays without the samplers. */
    void loadSamplesAfterSetup (juce::AudioProcessor& processor);

    /** Whether the main controller's tree has a sound generator that is no sampler (nor a chain
        of generators). Message thread. */
    bool playsWithoutSamples() const;

    /** The same for the main controller's own processor (when it is one), after the samples
        were installed or found: when the samples are found it also reloads the samplers that wait
        for their samples. Message thread. */
    void applySamplesFoundState();

    /** True when the product's samples were found or the user chose to go on without them. */
    bool areSamplesFound() const noexcept { return samplesFound.load(); }
    void setSamplesFound (bool found) noexcept { samplesFound.store (found); }

    static constexpr const char* companyName = "Quenthal";
    static constexpr const char* productName = "Orvenilde3";
    static constexpr const char* productVersion = "3.0.0";
    static constexpr const char* audioFilesFolderName = "AudioFiles";
    static constexpr const char* userPresetFolderName = "Quenthal Presets";
    static constexpr const char* audioFilesMarker = "{AUDIO_FILES}";

    /** Where the samples are, and why that folder cannot be used when it cannot. */
    struct SampleLocation
    {
        juce::File folder;
        /** Empty when the folder exists; set when the link names a folder that is gone. */
        juce::String problem;
    };

    /** The application-data folder, created when missing. */
    static juce::File getAppDataDirectory();

    /** The sample folder from the "LW" link, or the default Documents/Quenthal/Orvenilde3/Samples,
        which is then recorded in a new link and created. A link naming a missing folder is
        reported in `problem` and the folder is not created behind the user's back. */
    static SampleLocation findSampleLocation();

    /** The folder of `findSampleLocation`. */
    static juce::File getSampleLocationForCompiledPlugin();

    /** Creates the folder when missing and records it in the "LW" link. False when the link could
        not be written. */
    static bool setSampleLocation (const juce::File& folder);

    static juce::File getUserPresetDirectory();
    static juce::File getAdditionalAudioFilesDirectory();

    /** "{AUDIO_FILES}" and the path relative to the "AudioFiles" folder for a file inside it,
        otherwise the file's full path. */
    static juce::String getRelativeAudioFileReference (const juce::File& file);

protected:
    juce::File getGlobalSampleFolder() const override { return getSampleLocationForCompiledPlugin(); }

private:
    juce::String findMissingSampleInPool();

    OverlayMessageBroadcaster* const overlay;
    std::atomic<bool> samplesFound { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontendHandler)
};
} // namespace ovra
