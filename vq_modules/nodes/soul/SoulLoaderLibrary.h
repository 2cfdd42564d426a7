#pragma once

#include "vq_modules/nodes/soul/SoulPatchInterfaces.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace vennet
{
/** The patch loader library, loaded once for the whole process and shared by every SOUL node.
    The first node to join creates the holder (empty: nothing is loaded until a node compiles),
    the last to leave deletes it, which frees the library; the node after that starts again. Join
    and leave run under a process-wide spin lock; loading runs under the holder's own lock, so
    two nodes compiling at once load the library once. Any thread but the audio thread. */
class SoulLoaderLibrary
{
public:
    /** The library's file: "SOUL_PatchLoader" with the platform's extension, in the user's
        desktop folder. */
    static juce::File getLibraryFile();

    /** Counts the caller in and returns the holder, creating it for the first user. */
    static SoulLoaderLibrary* join();

    /** Counts the caller out; the last user deletes the holder and frees the library. */
    static void leave() noexcept;

    /** Whether a holder exists (while any node does). */
    static bool exists() noexcept;

    /** The library's patch-creating export. When nothing is loaded yet, loads the file; a
        library that does not report the required version or lacks the export is freed again at
        once and counts as missing. An already loaded library is used as it is. Null when the
        library is missing. */
    soul::patch::CreatePatchFunction load (const juce::File& file);

    /** The path the library was loaded from; empty while none is loaded. */
    juce::String getPath() const;

    ~SoulLoaderLibrary();

private:
    SoulLoaderLibrary() = default;

    mutable std::mutex loadLock;
    juce::DynamicLibrary library;
    soul::patch::CreatePatchFunction createPatch = nullptr;
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoulLoaderLibrary)
};
} // namespace vennet
