#include "frontend/presets/PresetListingCache.h"

#include "vq_core/util/SafeFiles.h"

#include <chrono>
#include <system_error>

namespace ovra
{
namespace
{
// A handful of folders is what stepping uses (the root, and the current preset's folder).
constexpr size_t maximumEntries = 8;

std::filesystem::path pathOf (const juce::File& f)
{
    return std::filesystem::path (f.getFullPathName().toStdString());
}
} // namespace

bool PresetListingCache::stampFolders (const juce::File& folder, bool recursive, std::vector<Stamp>& stamps)
{
    stamps.clear();

    // The folders the listing walks: links are not followed there, so not here either.
    juce::Array<juce::File> folders { folder };

    if (recursive)
        folders.addArray (SafeFiles::findChildFiles (folder, juce::File::findDirectories, true, "*"));

    const auto now = std::filesystem::file_time_type::clock::now();
    const auto margin = std::chrono::milliseconds (trustMarginMs);
    bool trusted = true;

    for (const auto& f : folders)
    {
        std::error_code ec;
        const auto path = pathOf (f);
        const auto time = std::filesystem::last_write_time (path, ec);

        if (ec)
            return false;

        // Changed just now: a change after the listing could keep this time.
        if (time > now - margin)
            trusted = false;

        stamps.emplace_back (path, time);
    }

    return trusted;
}

bool PresetListingCache::stillValid (const Entry& e)
{
    for (const auto& [path, time] : e.stamps)
    {
        std::error_code ec;

        if (! std::filesystem::is_directory (path, ec) || ec || std::filesystem::last_write_time (path, ec) != time || ec)
            return false;
    }

    // A folder made below a recursive listing's folders changes the time of its parent, which is
    // stamped: new folders need no walk of their own.
    return true;
}

juce::Array<juce::File> PresetListingCache::get (const juce::File& folder, bool recursive, const juce::String& context, const Lister& list)
{
    const juce::ScopedLock sl (lock);

    for (auto it = entries.begin(); it != entries.end(); ++it)
    {
        if (it->folder != folder || it->recursive != recursive)
            continue;

        if (it->context == context && stillValid (*it))
            return it->files;

        entries.erase (it);
        break;
    }

    // Stamped before the walk: a change during it leaves a time the next call does not match.
    Entry e;
    e.folder = folder;
    e.recursive = recursive;
    e.context = context;
    const bool trusted = stampFolders (folder, recursive, e.stamps);
    e.files = list (folder, recursive);
    ++listingsMade;

    if (trusted)
    {
        if (entries.size() >= maximumEntries)
            entries.erase (entries.begin());

        entries.push_back (e);
    }

    return e.files;
}

void PresetListingCache::clear()
{
    const juce::ScopedLock sl (lock);
    entries.clear();
}

int PresetListingCache::getNumListingsMade() const noexcept
{
    const juce::ScopedLock sl (lock);
    return listingsMade;
}
} // namespace ovra
