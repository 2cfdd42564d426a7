#include "vq_modules/nodes/soul/SoulCompilerCache.h"

#include "frontend/files/FrontendHandler.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/SafeFiles.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace soul::patch
{
CompilerCacheFolder::CompilerCacheFolder (const juce::File& folder, std::uint32_t maximum)
    : cacheFolder (folder), maxNumFiles (maximum)
{
    purgeCacheFiles (maxNumFiles);
}

CompilerCacheFolder::~CompilerCacheFolder() = default;

juce::File CompilerCacheFolder::getCacheFile (const char* key) const
{
    if (key == nullptr || cacheFolder == juce::File())
        return {};

    const auto text = juce::String::fromUTF8 (key);

    if (text.isEmpty() || text.length() > maxKeyLength || text == "." || text == ".."
        || text.containsAnyOf ("/\\:") || text.containsAnyOf (juce::String::charToString ((juce::juce_wchar) 127)))
        return {};

    for (auto c : text)
        if (c < 32)
            return {};

    const auto file = cacheFolder.getChildFile (filePrefix + text);
    return file.getParentDirectory() == cacheFolder ? file : juce::File();
}

void CompilerCacheFolder::storeItemInCache (const char* key, const void* data, std::uint64_t size)
{
    const juce::ScopedLock sl (lock);
    const auto file = getCacheFile (key);

    if (file != juce::File() && (data != nullptr || size == 0) && size <= (std::uint64_t) std::numeric_limits<juce::int64>::max())
    {
        // Written beside the item and moved into place: a failed write never leaves half an item.
        juce::TemporaryFile temp (file);

        if (auto out = temp.getFile().createOutputStream())
        {
            const bool written = out->write (data, (size_t) size);
            out->flush();
            const bool ok = written && out->getStatus().wasOk();
            out.reset();

            if (ok)
                temp.overwriteTargetFileWithTemporary();
        }
    }

    purgeCacheFiles (maxNumFiles);
}

std::uint64_t CompilerCacheFolder::readItemFromCache (const char* key, void* destination, std::uint64_t destinationSize)
{
    const juce::ScopedLock sl (lock);
    const auto file = getCacheFile (key);

    if (file == juce::File() || ! ovra::SafeFiles::isRegularFile (file))
        return 0;

    const auto size = (std::uint64_t) juce::jmax ((juce::int64) 0, file.getSize());

    if (size == 0)
        return 0;

    if (destination == nullptr || destinationSize < size)
        return size;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return 0;

    auto* target = static_cast<char*> (destination);
    std::uint64_t done = 0;

    while (done < size)
    {
        const auto chunk = (int) juce::jmin (size - done, (std::uint64_t) (1 << 30));
        const auto n = in.read (target + done, chunk);

        if (n <= 0)
            break;

        done += (std::uint64_t) n;
    }

    if (done != size)
        return 0;

    file.setLastModificationTime (juce::Time::getCurrentTime());
    return size;
}

bool CompilerCacheFolder::purgeCacheFiles (std::uint32_t maximum)
{
    const juce::ScopedLock sl (lock);

    if (! cacheFolder.isDirectory())
        return true;

    struct Item
    {
        juce::File file;
        juce::Time modified;
    };

    std::vector<Item> items;

    for (const auto& f : ovra::SafeFiles::findChildFiles (cacheFolder, juce::File::findFiles, false, juce::String (filePrefix) + "*"))
        items.push_back ({ f, f.getLastModificationTime() });

    if (items.size() <= (size_t) maximum)
        return true;

    std::stable_sort (items.begin(), items.end(), [] (const Item& a, const Item& b) { return a.modified < b.modified; });

    bool ok = true;

    for (size_t i = 0; i < items.size() - (size_t) maximum; ++i)
        ok = items[i].file.deleteFile() && ok;

    return ok;
}

juce::File CompilerCacheFolder::getDefaultFolder (ovra::MainController* mc)
{
    auto base = mc != nullptr ? mc->getMainFileHandler().getSubDirectory (ovra::PoolFileHandler::Binaries) : juce::File();

    if (base == juce::File())
        base = ovra::FrontendHandler::getAppDataDirectory();

    auto folder = base.getChildFile ("soul_cache");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}
} // namespace soul::patch
