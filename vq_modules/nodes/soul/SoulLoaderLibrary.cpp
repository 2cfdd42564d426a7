#include "vq_modules/nodes/soul/SoulLoaderLibrary.h"

#include "vq_core/util/SafeFiles.h"

#include <thread>

namespace vennet
{
namespace
{
std::atomic<bool> holderLock { false };
int numUsers = 0;
SoulLoaderLibrary* holder = nullptr;
std::atomic<bool> holderExists { false };

/** The spin lock of join and leave: 20 busy tries, then a yield between tries. */
struct ScopedHolderLock
{
    ScopedHolderLock() noexcept
    {
        for (int tries = 0;; ++tries)
        {
            bool expected = false;

            if (holderLock.compare_exchange_weak (expected, true, std::memory_order_acquire))
                return;

            if (tries >= 20)
                std::this_thread::yield();
        }
    }

    ~ScopedHolderLock() { holderLock.store (false, std::memory_order_release); }
};

#if JUCE_WINDOWS
constexpr const char* libraryFileName = "SOUL_PatchLoader.dll";
#elif JUCE_MAC
constexpr const char* libraryFileName = "SOUL_PatchLoader.dylib";
#else
constexpr const char* libraryFileName = "SOUL_PatchLoader.so";
#endif
} // namespace

juce::File SoulLoaderLibrary::getLibraryFile()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (libraryFileName);
}

SoulLoaderLibrary* SoulLoaderLibrary::join()
{
    const ScopedHolderLock sl;

    if (numUsers++ == 0)
    {
        holder = new SoulLoaderLibrary();
        holderExists.store (true);
    }

    return holder;
}

void SoulLoaderLibrary::leave() noexcept
{
    SoulLoaderLibrary* toDelete = nullptr;

    {
        const ScopedHolderLock sl;

        if (numUsers > 0 && --numUsers == 0)
        {
            toDelete = std::exchange (holder, nullptr);
            holderExists.store (false);
        }
    }

    // Freeing the library touches the file system: outside the spin lock. No node uses it any more.
    delete toDelete;
}

bool SoulLoaderLibrary::exists() noexcept
{
    return holderExists.load();
}

SoulLoaderLibrary::~SoulLoaderLibrary()
{
    library.close();
}

soul::patch::CreatePatchFunction SoulLoaderLibrary::load (const juce::File& file)
{
    const std::lock_guard<std::mutex> sl (loadLock);

    if (createPatch != nullptr)
        return createPatch;

    // The name is fixed; the file must lie in the folder it is looked for in, and be a regular file.
    if (! ovra::SafeFiles::isInside (file, file.getParentDirectory()) || ! ovra::SafeFiles::isRegularFile (file))
        return nullptr;

    if (! library.open (file.getFullPathName()))
        return nullptr;

    soul::patch::CreatePatchFunction create = nullptr;

    if (auto version = (soul::patch::LibraryVersionFunction) library.getFunction (soul::patch::libraryVersionFunctionName))
        if (version() == soul::patch::requiredLibraryVersion)
            create = (soul::patch::CreatePatchFunction) library.getFunction (soul::patch::createPatchFunctionName);

    if (create == nullptr)
    {
        library.close();
        return nullptr;
    }

    createPatch = create;
    path = file.getFullPathName();
    return createPatch;
}

juce::String SoulLoaderLibrary::getPath() const
{
    const std::lock_guard<std::mutex> sl (loadLock);
    return path;
}
} // namespace vennet
