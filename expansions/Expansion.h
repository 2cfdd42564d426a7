#pragma once

#include "frontend/files/FileHandlerBase.h"
#include "pools/PoolReference.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace ovra
{
/** One expansion: a folder directly inside the expansion folder that brings its own audio files,
    images, sample maps, MIDI files, samples, user presets and data files. It keeps its metadata in
    "expansion_info.xml", one sub-folder per kind of file (any of which a "LW" link may redirect)
    and a pool collection of its own, so its pools find files in its folders, not the project's.

    Created, initialised and destroyed by the expansion handler, whose callers keep those from
    overlapping; everyone else holds it by weak reference. No lock of its own; never the audio
    thread (it touches files). */
class Expansion : public FileHandlerBase
{
public:
    enum ExpansionType
    {
        FileBased = 0,
        Intermediate,
        numExpansionTypes
    };

    /** The metadata of an expansion: its info tree and five cached texts bound to it. Holders of
        the tree share it; a property the tree lacks reads as its default. */
    class Data
    {
    public:
        /** Keeps the tree and adds the properties it lacks, in the order Name, Vendor,
            ProjectName, ProjectVersion, Tags, without undo. */
        Data (const juce::File& rootFolder, juce::ValueTree infoTree);
        virtual ~Data();

        juce::ValueTree v;
        juce::CachedValue<juce::String> name, projectName, vendor, version, tags;

        /** The folder's name, cut before its last dot when that dot is not its first character. */
        static juce::String getDefaultName (const juce::File& rootFolder);

        JUCE_DECLARE_NON_COPYABLE (Data)
    };

    static const juce::Identifier infoTreeType;
    static const juce::Identifier nameId;
    static const juce::Identifier projectNameId;
    static const juce::Identifier projectVersionId;
    static const juce::Identifier tagsId;

    static constexpr const char* infoFileName = "expansion_info.xml";

    Expansion (MainController* mc, const juce::File& rootFolder);
    ~Expansion() override;

    juce::File getRootFolder() const override { return root; }

    /** AdditionalSourceCode, Images, AudioFiles, SampleMaps, MidiFiles, Samples, UserPresets. */
    juce::Array<int> getSubDirectoryIds() const override;

    /** Reads the info file into new data, rewrites the file, creates missing sub-folders,
        rebuilds the sub-folder list (following links) and loads every sample map and MIDI file
        into the expansion's pools. Always ok: the handler may still refuse the expansion. */
    virtual juce::Result initialise();

    virtual ExpansionType getExpansionType() const { return FileBased; }

    /** The data, or null before the first initialisation. */
    Data* getData() const noexcept { return data.get(); }
    /** The info tree; invalid before the first initialisation. */
    juce::ValueTree getInfoTree() const;

    /** The Name property, the expansion's identity ("" before the first initialisation). */
    juce::String getName() const;
    /** "{EXP::" + Name + "}", the prefix of pool references into this expansion. */
    juce::String getWildcard() const;

    /** The pool reference of a file of this expansion: the kind's folder joined with the path. */
    PoolReference makeReference (const juce::String& relativePath, int fileKind) const;

    /** The reader formats of this expansion: JUCE's basic ones, then the lossless codec's. */
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    /** The root's info tree: the file's root element when it parses, else an empty "ExpansionInfo". */
    static juce::ValueTree readInfoTree (const juce::File& rootFolder);

    /** Writes the info tree into the info file (UTF-8 header, CR LF), through a temporary file;
        nothing when the folder is gone or there is no data yet. Failures are not reported. */
    void writeInfoFile() const;

    /** Creates root/<kind's folder> when it is not a folder (a failure is not reported). */
    void ensureSubDirectory (int fileKind) const;

    /** "FileBased", "Intermediate"; "" for a number without a type. */
    static juce::String typeName (int type);

    /** The info file of a type inside a root folder. */
    static juce::File getInfoFile (const juce::File& rootFolder, int type = FileBased);

protected:
    juce::File getGlobalSampleFolder() const override;

private:
    const juce::File root;
    std::unique_ptr<Data> data;
    juce::AudioFormatManager formatManager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Expansion)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Expansion)
};
} // namespace ovra
