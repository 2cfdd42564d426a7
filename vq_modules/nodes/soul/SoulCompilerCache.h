#pragma once

#include "vq_modules/nodes/soul/SoulPatchInterfaces.h"

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;
}

namespace soul::patch
{
/** The loader library's compiler cache: one file per item in a folder, named "soul_patch_cache_"
    and the item's key, holding the item's bytes unchanged; at most maxNumFiles of them, the least
    recently used going first (reading an item makes it the newest). Any thread: the operations
    exclude each other. */
class CompilerCacheFolder : public RefCountHelper<CompilerCache>
{
public:
    static constexpr const char* filePrefix = "soul_patch_cache_";

    /** Keeps the folder and the limit, then purges to the limit. */
    CompilerCacheFolder (const juce::File& folder, std::uint32_t maxNumFiles);
    ~CompilerCacheFolder() override;

    /** Replaces the item's file (written beside it and moved into place), then purges, whether
        the write succeeded or not. A key that is not one plain file-name component stores
        nothing. */
    void storeItemInCache (const char* key, const void* data, std::uint64_t size) override;

    /** The item's size (0 when it is missing or the key is refused). A null or smaller
        destination learns the size and gets nothing; a large enough one gets every byte, and the
        item becomes the newest; 0 when the file could not be read whole. */
    std::uint64_t readItemFromCache (const char* key, void* destination, std::uint64_t destinationSize) override;

    /** Deletes the oldest items (by modification time) beyond the limit; true when every
        deletion succeeded. Only the folder's own files are looked at, never its sub-folders. */
    bool purgeCacheFiles (std::uint32_t maximum);

    /** The item's file; none for a key that is empty, too long, "." or "..", or holds a path
        separator or a control character. */
    juce::File getCacheFile (const char* key) const;

    const juce::File& getFolder() const noexcept { return cacheFolder; }

    /** The SOUL node's cache folder, created when missing: "soul_cache" in the "Binaries/"
        folder of the main controller's file handler, or in the application-data folder when the
        handler has none (as in the plug-in) or there is no main controller. */
    static juce::File getDefaultFolder (ovra::MainController* mc);

    static constexpr std::uint32_t defaultMaxNumFiles = 32;
    /** Keys longer than this are refused, so that every item's file name fits the file system. */
    static constexpr int maxKeyLength = 200;

private:
    const juce::File cacheFolder;
    const std::uint32_t maxNumFiles;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompilerCacheFolder)
};
} // namespace soul::patch
