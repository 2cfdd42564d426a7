#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace ovra
{
/** The preset listings of folders, kept while nothing in them has changed: stepping through a
    folder of a thousand presets lists it at every step, which costs far more than loading the
    preset it steps to.

    A listing stays valid while the folder and every folder below it (for a recursive listing)
    keep the modification time they had before it was made: adding, removing or renaming an
    entry changes the time of the folder that holds it. A folder changed less than trustMargin
    before the listing may change again within the same tick of a coarse file-system clock, so
    such a listing is used once and made again next time. A listing also belongs to a context
    (the loaded expansions, which decide which presets are usable): another context lists anew.
    Contents of files play no part: a file rewritten in place (not through a temporary file and
    a rename, as the system writes) keeps its place in the listing until its folder changes.

    Owned by the user-preset handler; any thread (a lock guards the entries). */
class PresetListingCache
{
public:
    using Lister = std::function<juce::Array<juce::File> (const juce::File& folder, bool recursive)>;

    /** How long before a listing a folder's change must lie for the listing to be kept. */
    static constexpr int trustMarginMs = 100;

    PresetListingCache() = default;

    /** The listing of folder in that context: the kept one while it is valid, otherwise made by
        list (and kept). */
    juce::Array<juce::File> get (const juce::File& folder, bool recursive, const juce::String& context, const Lister& list);

    /** Forgets every listing. */
    void clear();

    /** How many listings were made (not taken from the cache) so far. */
    int getNumListingsMade() const noexcept;

private:
    using Stamp = std::pair<std::filesystem::path, std::filesystem::file_time_type>;

    struct Entry
    {
        juce::File folder;
        bool recursive = false;
        juce::String context;
        std::vector<Stamp> stamps;
        juce::Array<juce::File> files;
    };

    /** The folder and (recursive) every folder below it that a listing walks, with their times;
        false when one cannot be read or changed too recently to be trusted. */
    static bool stampFolders (const juce::File& folder, bool recursive, std::vector<Stamp>& stamps);
    static bool stillValid (const Entry& e);

    mutable juce::CriticalSection lock;
    std::vector<Entry> entries;
    int listingsMade = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListingCache)
};
} // namespace ovra
