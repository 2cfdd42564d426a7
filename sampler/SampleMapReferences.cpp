#include "sampler/SampleMapReferences.h"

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

    const int mode = (int) sampleMap["SaveMode"];
    const int numMics = sampleMap["MicPositions"].toString().retainCharacters (";").length();
    const auto base = sampleMap["ID"].toString().replaceCharacter ('/', '_');

    if (mode == monolithMode)
    {
        for (int j = 1; j <= numMics; ++j)
        {
            const auto monolith = sampleFolder.getChildFile (base + ".pfv" + juce::String (j));

            if (! monolith.existsAsFile())
                return monolith.getFullPathName();
        }

        return {};
    }

    for (const auto& sample : sampleMap)
    {
        if (! sample.hasType ("sample"))
            continue;

        if (numMics == 1)
        {
            if (auto missing = checkFile (sample, sampleFolder, existingFiles, false); missing.isNotEmpty())
                return missing;

            continue;
        }

        for (const auto& mic : sample)
            if (auto missing = checkFile (mic, sampleFolder, existingFiles, true); missing.isNotEmpty())
                return missing;
    }

    return {};
}
} // namespace ovra
