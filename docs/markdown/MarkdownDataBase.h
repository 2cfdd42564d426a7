#pragma once

#include "docs/markdown/MarkdownLink.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ovra
{
/** The table of contents of a body of markdown pages: one item per folder, page and headline, built
    from folders of pages by item generators or read from the cached tree in "content.dat".

    The database has no lock of its own: one thread builds it, and a holder that builds off the
    message thread builds a second database aside and swaps it in on the message thread
    (MarkdownDatabaseHolder). Any thread but the audio thread (building reads files). */
class MarkdownDataBase
{
public:
    /** One entry of the tree. A value type: a copy copies everything but the parent (the copy starts
        without one) and the children deeply, and every direct child of a copy, an assignee or a
        moved-to item points at it. */
    struct Item
    {
        Item() = default;

        /** The link of the file's path relative to the root folder, under that root; the keywords
            and the description; every other field its default. */
        Item (const juce::File& root, const juce::File& file, const juce::StringArray& keywords,
              const juce::String& description);

        Item (const Item& other);
        Item (Item&& other) noexcept;
        /** Keeps this item's own parent. */
        Item& operator= (const Item& other);
        Item& operator= (Item&& other) noexcept;

        /** absoluteWeight when set (not -1), else defaultWeight; plus deltaWeight. */
        int getWeight() const noexcept;

        /** Sets defaultWeight, then gives every child this item's new weight minus 10, all the way
            down. */
        void setDefaultWeight (int newDefaultWeight);

        /** An unset colour (alpha 0) becomes the given one; then every child gets this item's own
            colour the same way. */
        void applyColour (juce::Colour newColour);

        /** The child gets this item's weight minus 10 as its default weight and, when it is
            unresolved, this item's link type; then it is appended. */
        void addChild (Item child);

        /** The predicate on this item, then on each child's subtree in order (pre-order); stops with
            true at the first call that answers true. */
        bool callRecursive (const std::function<bool (Item&)>& f);
        bool callRecursive (const std::function<bool (const Item&)>& f) const;

        /** Title, keywords, description, icon, colour (eight hex digits, alpha first), index and
            weight from the header of the link's markdown file (a folder's "Readme.md"); nothing
            changes when there is no such file. */
        void fillMetadataFromHeader();

        /** The stored form: a node "Item" per item with the stored fields as properties and the
            children as child nodes. */
        juce::ValueTree createValueTree() const;

        /** Resets the item, then reads the stored form: children of another type are skipped, a link
            type that names none is unresolved, and the default weights are computed again. The tree
            must have passed the bounded tree reader (its depth bounds the recursion here). */
        void loadFromValueTree (const juce::ValueTree& tree);

        /** "URL" (HtmlPath), "Title", "Colour" ("#RRGGBB") and "Children". */
        juce::var createJSONObject() const;

        /** True when the normalised search text is empty or occurs in a normalised keyword, the
            description or the title (lower case, without "\/[]()`* ", at most 64 characters). */
        bool matchesSearch (const juce::String& searchText) const;

        /** The order of siblings: explicit indexes first, ascending, then the titles in natural
            order. */
        struct IndexSorter
        {
            static int compareElements (const Item& a, const Item& b);
        };

        /** The order of search results: the higher weight first. */
        struct WeightSorter
        {
            static int compareElements (const Item& a, const Item& b);
        };

        /** Sorts the children with the sorter and points them at this item again. */
        void sortChildren();

        // Fields in their order.
        juce::String tocString;
        MarkdownLink url;
        juce::StringArray keywords;
        juce::String description;
        bool isAlwaysOpen = false;
        juce::Colour colour;
        juce::String icon;
        int index = -1;
        int deltaWeight = 0;
        int absoluteWeight = -1;
        int defaultWeight = 100;
        Item* parent = nullptr;
        std::vector<Item> children;

        /** Reads index and weight from a page header as folder and page items do. */
        void applyIndexAndWeight (const YamlHeader& header);

    private:
        friend class MarkdownDataBase;

        void copyFieldsFrom (const Item& other);
        void relinkChildren() noexcept;
        void readTree (const juce::ValueTree& tree);
    };

    /** Makes the items of one source. */
    class ItemGeneratorBase
    {
    public:
        ItemGeneratorBase (const juce::File& rootDirectoryToUse, juce::Colour colourToUse)
            : colour (colourToUse), rootDirectory (rootDirectoryToUse)
        {
        }

        virtual ~ItemGeneratorBase() = default;

        virtual Item createRootItem (MarkdownDataBase& parent) = 0;

        /** Fills the item from a page: its link (kept when it has one), keywords, summary, title,
            icon, index and weight from the header, the given colour, and a child per headline
            (only first- and second-level ones titled; the one repeating the title left out). */
        void createFromFile (Item& item, const juce::File& file, juce::Colour colourToUse);

        juce::Colour colour;
        juce::File rootDirectory;
    };

    /** The items of a folder tree: a folder item per folder (its readme's headlines first), a page
        item per ".md" file other than readmes. Symbolic links are neither listed nor followed. */
    class DirectoryItemGenerator : public ItemGeneratorBase
    {
    public:
        DirectoryItemGenerator (const juce::File& startDirectoryToUse, juce::Colour colourToUse);

        Item createRootItem (MarkdownDataBase& parent) override;

        /** Folders nested deeper than this below the start folder are not listed (with a console
            line): each is a level of the cached tree, which the bounded tree reader refuses
            beyond 256 levels, headlines included. */
        static constexpr int maxFolderDepth = 200;

        /** The item of a folder (its readme, its pages and folders) or of a page; only regular
            ".md" files are pages (a FIFO or a device named so is none). */
        void addFileRecursive (Item& item, const juce::File& path, int depth = 0);

        juce::File startDirectory;
    };

    /** "content.dat" files larger than this are not read: the cached tree of a whole documentation
        compresses far below it. */
    static constexpr juce::int64 maxCacheFileBytes = (juce::int64) 48 * 1024 * 1024;

    /** Cached trees with more items than this are refused. */
    static constexpr int maxCacheItems = 200000;

    MarkdownDataBase();
    ~MarkdownDataBase();

    /** Deletes the generators, empties the flat list, forgets the root folder and resets the root
        item. The discussion links and the progress counter stay. */
    void clear();

    void setRoot (const juce::File& newRootDirectory);

    /** Takes ownership; null is ignored. */
    void addItemGenerator (ItemGeneratorBase* newGenerator);

    /** Where buildDataBase reports i / n before generator i of n; null for nowhere. Not owned. */
    void setProgressCounter (std::atomic<double>* newProgressCounter) noexcept { progressCounter = newProgressCounter; }

    /** Reads the tree from the root folder's "content.dat" when asked to and it holds one (no
        generator runs then), else runs the generators, stopping between them when the thread (not
        the message thread) is asked to stop, and sorts the root's children. */
    void buildDataBase (bool useCache);

    /** Whether the last build read its tree from the cache. */
    bool wasLoadedFromCache() const noexcept { return loadedFromCache; }

    /** Copies of the root and of every descendant in pre-order, made on the first call after a
        clear. The copies carry no children: a flat list needs none, and deep copies would grow with
        the tree's depth times its size. */
    const juce::Array<Item>& getFlatList();

    /** The index in the flat list of the first entry whose link equals the link (its full text);
        -1 for none. Looked up in an index made with the flat list: every exported page asks. */
    int getFlatListIndex (const MarkdownLink& link);

    /** The link of the first item (pre-order) whose url and anchor equal those of the text parsed
        without a root; the parsed link when the text is no page or folder or no item has it.
        Looked up in an index made on the first call after a build (the export asks once for
        every link of every page); any thread that may read the database. */
    MarkdownLink getLink (const juce::String& linkText) const;

    /** An object per titled child of every titled item: "key" ("Parent: Child", or "Class.method()"
        for an anchor under the scripting API folder), "url", "weight", "color". */
    juce::var createSearchIndex() const;

    /** The search index's objects for one item's titled children (none for an untitled or
        childless item), appended in order. */
    static void appendSearchEntries (const Item& item, juce::Array<juce::var>& entries);

    /** The second link of the first pair whose first link equals the link; an empty link when
        none does. */
    MarkdownLink getDiscussionLink (const MarkdownLink& link) const;

    /** Exchanges everything with another database (the holder's handover of one built aside). */
    void swapWith (MarkdownDataBase& other) noexcept;

    /** True on a thread other than the message thread that has been asked to stop. */
    static bool currentThreadShouldStop();

    const Item& getRootItem() const noexcept { return rootItem; }
    const juce::File& getRoot() const noexcept { return rootDirectory; }
    const juce::OwnedArray<ItemGeneratorBase>& getItemGenerators() const noexcept { return itemGenerators; }

    // Fields in their order. The items directly under the root item have no parent.
    Item rootItem;
    juce::Array<std::pair<MarkdownLink, MarkdownLink>> discussionLinks;

private:
    juce::Array<Item> flatList;
    std::unordered_map<std::string, int> flatListIndex;
    juce::File rootDirectory;
    juce::OwnedArray<ItemGeneratorBase> itemGenerators;
    std::atomic<double>* progressCounter = nullptr;
    bool loadedFromCache = false;

    // Item links by their url and anchor, the first item of each in pre-order; made on demand,
    // forgotten with the flat list.
    mutable std::mutex linkIndexLock;
    mutable std::unordered_map<std::string, MarkdownLink> linkIndex;
    mutable bool linkIndexMade = false;

    bool loadCache (const juce::File& cacheFile);
    void detachTopLevel() noexcept;
    void forgetLinkIndex() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownDataBase)
};
} // namespace ovra
