#pragma once

#include "pools/PoolFileHandler.h"
#include "vq_core/data/ControlledObject.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ovra
{
/** The file handler of a place that owns files of its own (the plug-in, an expansion): a root
    folder, twelve kinds of sub-folder below it with their file wildcards, and "LW" link files that
    redirect a sub-folder elsewhere. Subclasses give the root folder.

    Message thread or loading threads; never the audio thread (everything here touches files). */
class FileHandlerBase : public ControlledObject,
                        public PoolFileHandler
{
public:
    struct SubDirectoryEntry
    {
        int kind = -1;
        /** The folder was redirected by a link file. */
        bool isReference = false;
        juce::File folder;
    };

    explicit FileHandlerBase (MainController* mc);
    ~FileHandlerBase() override;

    /** The folder of the first entry of that kind built by `checkSubDirectories`; an empty File
        when there is none. */
    juce::File getSubDirectory (int kind) const override;
    virtual juce::File getRootFolder() const = 0;
    /** All twelve kinds, in order. */
    virtual juce::Array<int> getSubDirectoryIds() const;

    /** Rebuilds the list of sub-folders from the root folder, following link files. */
    void checkSubDirectories();
    const juce::Array<SubDirectoryEntry>& getSubDirectoryEntries() const noexcept { return subDirectories; }

    /** One kind's folder: root + folder name, or where its "LW" link points. A link naming a
        missing folder is put to the user, who can choose a new folder for the samples. */
    juce::File resolveSubDirectory (int kind);

    /** The pools of this handler's files, made with the handler. */
    PoolCollection* getPoolCollection() override { return poolCollection.get(); }

    /** Writes the link file of a folder pointing at target, or removes it when target is not an
        existing folder. An existing link is replaced only after the user agrees (asked on the
        message thread; other threads replace without asking). */
    static void createLinkFileInFolder (const juce::File& folder, const juce::File& target);

    /** Redirects the root's "Samples/" folder (the kind is not used). */
    void createLinkFile (int kind, const juce::File& target);

    /** Points the root's "Samples/" folder at target through its "LW" link (the user chose a new
        place for a missing sample folder, or an expansion sets its own). */
    void redirectSampleFolder (const juce::File& target);

    /** Chooses the folder a dangling link is redirected to; an empty File when the user cancels.
        Tests and headless hosts replace it. */
    using FolderChooser = std::function<juce::File (const juce::String& title)>;
    void setFolderChooser (FolderChooser chooser) { folderChooser = std::move (chooser); }

    static constexpr const char* globalSampleFolderMarker = "{GLOBAL_SAMPLE_FOLDER}";

protected:
    /** The plug-in's sample folder, for links that name it by marker. */
    virtual juce::File getGlobalSampleFolder() const = 0;

    juce::Array<SubDirectoryEntry> subDirectories;

private:
    juce::File chooseFolder (const juce::String& title) const;

    FolderChooser folderChooser;
    std::unique_ptr<PoolCollection> poolCollection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileHandlerBase)
};
} // namespace ovra
