#pragma once

#include "pools/PoolReference.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_modules/nodes/soul/SoulPatchInterfaces.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace soul::patch
{
/** A text handed to the loader library: an owned UTF-8 copy. */
class StringImpl : public RefCountHelper<String>
{
public:
    explicit StringImpl (const juce::String& text) : utf8 (text.toStdString()) {}

    const char* getCharPointer() const override { return utf8.c_str(); }

    /** A new text with one reference, for a function that returns a text to its caller. */
    static String* create (const juce::String& text);

private:
    const std::string utf8;
};
} // namespace soul::patch

namespace vennet
{
/** A file the loader library reads: the patch's manifest or a file it asks for next to it, read
    from disk or from the embedded pool data of the project. The stream is opened once, by the
    constructor, and kept until the object goes; the library may keep the object as long as it
    likes and call it on any thread (reads are serialised here). */
class VirtualOvraFile : public soul::patch::RefCountHelper<soul::patch::VirtualFile>,
                        public ovra::ControlledObject
{
public:
    /** Opens the reference: an embedded one from the pool of its file type in the collection of
        the expansion it names, else of the current expansion, else of the project; any other
        valid one from disk when it is a regular file. */
    VirtualOvraFile (ovra::MainController* mc, const ovra::PoolReference& reference);
    ~VirtualOvraFile() override;

    bool hasStream() const noexcept { return stream != nullptr; }
    bool isEmbedded() const noexcept { return embedded; }

    /** The name as the library sees it: an embedded reference's text after its first "}",
        otherwise the file name without its folder. */
    juce::String getNameText() const;

    soul::patch::String* getName() override;
    soul::patch::String* getAbsolutePath() override;
    /** The folder of a file read from disk; none for embedded data or a missing file. */
    soul::patch::VirtualFile* getParent() override;
    soul::patch::VirtualFile* getChildFile (const char*) override { return nullptr; }
    std::int64_t getSize() override;
    std::int64_t getLastModificationTime() override { return 0; }
    std::int64_t read (std::uint64_t startPosition, void* buffer, std::uint64_t numBytes) override;

private:
    bool embedded = false;
    std::unique_ptr<juce::InputStream> stream;
    const ovra::PoolReference reference;
    juce::CriticalSection streamLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualOvraFile)
};

/** A folder the loader library walks through: its parent and the files and folders inside it,
    never anything outside it. */
class VirtualFolder : public soul::patch::RefCountHelper<soul::patch::VirtualFile>,
                      public ovra::ControlledObject
{
public:
    VirtualFolder (ovra::MainController* mc, const juce::File& folder, int fileType);
    ~VirtualFolder() override;

    soul::patch::String* getName() override;
    soul::patch::String* getAbsolutePath() override;
    soul::patch::VirtualFile* getParent() override;
    /** A folder object for a sub-folder, a file object otherwise (without a stream when the file
        is missing); none for a path that leaves the folder once resolved ("..", an absolute
        path, a link that points outside). */
    soul::patch::VirtualFile* getChildFile (const char* subPath) override;
    std::int64_t getSize() override { return -1; }
    std::int64_t getLastModificationTime() override { return 0; }
    std::int64_t read (std::uint64_t, void*, std::uint64_t) override { return 0; }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    const juce::File folder;
    const int fileType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualFolder)
};
} // namespace vennet
