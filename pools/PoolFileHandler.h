#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class PoolCollection;

/** What the pools need of a file handler (the plug-in's, an expansion's): the folder of each of the
    twelve kinds of file, the files in it, and the handler's pool collection. The front end's file
    handler implements it; the pools name no higher folder.

    Message thread or loading threads; never the audio thread (it touches files). */
class PoolFileHandler
{
public:
    enum SubDirectories
    {
        AudioFiles = 0,
        Images,
        SampleMaps,
        MidiFiles,
        UserPresets,
        Samples,
        Scripts,
        Binaries,
        Presets,
        XMLPresetBackups,
        AdditionalSourceCode,
        Documentation,
        numSubDirectories
    };

    virtual ~PoolFileHandler() = default;

    /** The folder name of a kind, with its trailing "/" ("AudioFiles/"); empty for an unknown kind. */
    static juce::String getIdentifier (int kind);

    /** The file wildcard of a kind ("*.*" for an unknown kind). */
    static juce::String getWildcardForFiles (int kind);

    /** The folder of that kind for this handler; an empty File when it has none. */
    virtual juce::File getSubDirectory (int kind) const = 0;

    /** Every file of a kind below its folder (sub-folders included) that matches the kind's
        wildcard, without names beginning with ".". */
    virtual juce::Array<juce::File> getFileList (int kind) const;

    /** The pools of this handler's files; null while the handler has none. */
    virtual PoolCollection* getPoolCollection() = 0;

    /** The preset collection: children carrying "FileName", whose children are interface control
        states carrying "Processor". Read by the interface scripts' preset restore. */
    juce::ValueTree getPresetCollection() const { return presetCollection; }
    void setPresetCollection (const juce::ValueTree& collection) { presetCollection = collection; }

private:
    juce::ValueTree presetCollection;
};
} // namespace ovra
