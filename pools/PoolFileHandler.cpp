/*
 * Maps each kind of file to its folder name and wildcard through one table, and lists a kind's
 * files by searching the folder the handler names for it.
 */
#include "pools/PoolFileHandler.h"

namespace ovra
{
namespace
{
// Both letter cases are listed because a pattern matches exactly where file names are
// case-sensitive; "Kick.Wav" is not found there.
const char* const poolAudioWildcard = "*.wav;*.aif;*.aiff;*.zorv;*.flac;*.WAV;*.AIF;*.AIFF;*.ZORV;*.FLAC";

struct FileKindInfo
{
    const char* folder;
    const char* wildcard;
};

// The position is the kind, so the rows must keep the order of SubDirectories: kind 2 is
// "SampleMaps/".
const FileKindInfo fileKinds[PoolFileHandler::numSubDirectories] = {
    { "AudioFiles/", poolAudioWildcard },
    { "Images/", "*.jpg;*.png;*.PNG;*.JPG" },
    { "SampleMaps/", "*.xml" },
    { "MidiFiles/", "*.mid;*.MID" },
    { "UserPresets/", "*.kvx" },
    { "Samples/", poolAudioWildcard },
    { "Scripts/", "*.js" },
    { "Binaries/", "*.*" },
    { "Presets/", "*.wtz" },
    { "XmlPresetBackups/", "*.xml" },
    { "AdditionalSourceCode/", "*.*" },
    { "Documentation/", "*.*" },
};

bool isKnownFileKind (int kind) noexcept
{
    return kind >= 0 && kind < PoolFileHandler::numSubDirectories;
}
} // namespace

juce::String PoolFileHandler::getIdentifier (int kind)
{
    return isKnownFileKind (kind) ? fileKinds[kind].folder : "";
}

juce::String PoolFileHandler::getWildcardForFiles (int kind)
{
    return isKnownFileKind (kind) ? fileKinds[kind].wildcard : "*.*";
}

juce::Array<juce::File> PoolFileHandler::getFileList (int kind) const
{
    const auto folder = getSubDirectory (kind);

    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, true, getWildcardForFiles (kind));
    // Hidden companions such as "._Kick.wav" match the wildcard too.
    files.removeIf ([] (const juce::File& f) { return f.getFileName().startsWithChar ('.'); });
    return files;
}
} // namespace ovra
