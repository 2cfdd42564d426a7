#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The plug-in's own folders: the application-data folder (roaming application data, then
    "Quenthal", then "Orvenilde3"), the "AudioFiles" and "Quenthal Presets" folders inside it, and
    the sample folder, which the user can move and which the "LW" link file of the application-data
    folder records. Missing folders are created on demand. Message thread or loading threads; never
    the audio thread (it touches files). */
class FrontendHandler
{
public:
    static constexpr const char* companyName = "Quenthal";
    static constexpr const char* productName = "Orvenilde3";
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
};
} // namespace ovra
