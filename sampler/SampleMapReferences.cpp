#include "sampler/SampleMapReferences.h"

#include "sampler/SampleMap.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
namespace
{
constexpr int monolithMode = 2;

/** A sample's "FileName" as a reference: absolute, or inside the sample folder
    ("{PROJECT_FOLDER}" or any other "{...}" marker, or a plain relative path). */
struct SampleReference
{
    explicit SampleReference (const juce::String& text)
    {
        absolute = ! text.startsWithChar ('{')
                   && (text.startsWithChar ('/') || text.substring (1).startsWith (":\\") || juce::File::isAbsolutePath (text));
        relative = text.startsWithChar ('{') && text.contains ("}") ? text.fromFirstOccurrenceOf ("}", false, false) : text;
        relative = relative.replaceCharacter ('\\', '/');
    }

    bool absolute = false;
    juce::String relative;
};

/** The first missing file of one microphone position's "FileName", or empty. */
juce::String checkFile (const juce::ValueTree& node, const juce::File& sampleFolder, const juce::StringArray& existingFiles,
                        bool warnAboutAbsolutePaths)
{
    const auto text = node["FileName"].toString();
    const SampleReference ref (text);

    if (ref.absolute)
    {
        if (warnAboutAbsolutePaths)
            showMessageWindow ("Absolute File path detected",
                               "The sample " + text + " is a absolute path which will not be resolved when using the library on another system", 3);
        return text;
    }

    const auto path = sampleFolder.getChildFile (ref.relative).getFullPathName();
    return existingFiles.contains (path) ? juce::String() : path;
}
} // namespace

juce::String checkSampleMapReferences (MainController*, const juce::ValueTree& sampleMap, const juce::File& sampleFolder,
                                       const juce::StringArray& existingFiles)
{
    if (! sampleMap.isValid() || sampleMap.getNumChildren() == 0)
        return {};

    if (! sampleFolder.isDirectory())
        return "Sample Root folder does not exist";

    // A monolith map needs the files its own load opens, named as the map names them.
    if ((int) sampleMap["SaveMode"] == monolithMode)
    {
        const auto monolith = SampleMap::getMonolithFileNames (sampleMap);

        for (const auto& name : monolith.names)
        {
            if (monolith.leavesFolder)
                return name;

            const auto file = sampleFolder.getChildFile (name);

            if (! file.existsAsFile())
                return file.getFullPathName();
        }

        return {};
    }

    // Every file is checked, on the sample itself or on each of its microphone positions,
    // whatever "MicPositions" announces. Only maps of several positions warn about absolute paths.
    const int numMics = sampleMap["MicPositions"].toString().retainCharacters (";").length();

    for (const auto& sample : sampleMap)
    {
        if (! sample.hasType ("sample"))
            continue;

        if (sample.getNumChildren() == 0)
        {
            if (auto missing = checkFile (sample, sampleFolder, existingFiles, false); missing.isNotEmpty())
                return missing;

            continue;
        }

        for (const auto& mic : sample)
            if (auto missing = checkFile (mic, sampleFolder, existingFiles, numMics != 1); missing.isNotEmpty())
                return missing;
    }

    return {};
}
} // namespace ovra
