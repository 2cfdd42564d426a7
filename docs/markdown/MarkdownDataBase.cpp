#include "docs/markdown/MarkdownDataBase.h"

#include "codec/zstd/ZCompressor.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/markdown/MarkdownParser.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace ovra
{
namespace
{
/** Header weights and indexes are held to this range where they are read, so that the sums of
    weights down a tree never overflow. */
constexpr int maxHeaderNumber = 1000000;

/** The leading decimal integer of a text (blanks, a sign, digits), 0 when it has none, held to
    +-maxHeaderNumber: header texts come from pages anyone writes. */
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    juce::int64 value = 0;

    while (p.isDigit())
    {
        value = juce::jmin ((juce::int64) maxHeaderNumber, value * 10 + (*p - '0'));
        ++p;
    }

    return (int) (negative ? -value : value);
}

juce::String normaliseForSearch (const juce::String& text)
{
    return text.toLowerCase().removeCharacters ("\\/[]()`* ").substring (0, 64);
}

juce::String colourToHtml (juce::Colour c)
{
    return "#" + c.toDisplayString (false).toUpperCase();
}

/** A stored number held to +-maxHeaderNumber; a missing value, a text or a non-finite number
    gives the default. */
int storedInteger (const juce::var& value, int defaultValue)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (int) juce::jlimit ((juce::int64) -maxHeaderNumber, (juce::int64) maxHeaderNumber, (juce::int64) value);

    if (value.isDouble())
    {
        const auto d = (double) value;
        return std::isfinite (d) ? (int) juce::jlimit ((double) -maxHeaderNumber, (double) maxHeaderNumber, d) : defaultValue;
    }

    return defaultValue;
}

MarkdownLink::Type storedLinkType (int value)
{
    return MarkdownLink::isKnownType (value) ? (MarkdownLink::Type) value : MarkdownLink::UnresolvedLink;
}

/** The stored link text of a file under a root: its relative path with "/" in front. */
juce::String relativeLinkText (const juce::File& root, const juce::File& file)
{
    if (file == root)
        return "/";

    return "/" + file.getRelativePathFrom (root).replaceCharacter ('\\', '/');
}
} // namespace

// ------------------------------------------------------------------------------------------ Item

MarkdownDataBase::Item::Item (const juce::File& root, const juce::File& file, const juce::StringArray& keywordsToUse,
                              const juce::String& descriptionToUse)
    : url (root, relativeLinkText (root, file)), keywords (keywordsToUse), description (descriptionToUse)
{
}

MarkdownDataBase::Item::Item (const Item& other) : children (other.children)
{
    copyFieldsFrom (other);
    relinkChildren();
}

MarkdownDataBase::Item::Item (Item&& other) noexcept : children (std::move (other.children))
{
    copyFieldsFrom (other);
    relinkChildren();
}

MarkdownDataBase::Item& MarkdownDataBase::Item::operator= (const Item& other)
{
    if (this != &other)
    {
        // The source may lie in this item's own subtree: take its children before replacing ours.
        auto newChildren = other.children;
        copyFieldsFrom (other);
        children = std::move (newChildren);
        relinkChildren();
    }

    return *this;
}

MarkdownDataBase::Item& MarkdownDataBase::Item::operator= (Item&& other) noexcept
{
    if (this != &other)
    {
        auto newChildren = std::move (other.children);
        copyFieldsFrom (other);
        children = std::move (newChildren);
        relinkChildren();
    }

    return *this;
}

void MarkdownDataBase::Item::copyFieldsFrom (const Item& other)
{
    tocString = other.tocString;
    url = other.url;
    keywords = other.keywords;
    description = other.description;
    isAlwaysOpen = other.isAlwaysOpen;
    colour = other.colour;
    icon = other.icon;
    index = other.index;
    deltaWeight = other.deltaWeight;
    absoluteWeight = other.absoluteWeight;
    defaultWeight = other.defaultWeight;
}

void MarkdownDataBase::Item::relinkChildren() noexcept
{
    for (auto& c : children)
        c.parent = this;
}

int MarkdownDataBase::Item::getWeight() const noexcept
{
    return (absoluteWeight != -1 ? absoluteWeight : defaultWeight) + deltaWeight;
}

void MarkdownDataBase::Item::setDefaultWeight (int newDefaultWeight)
{
    defaultWeight = newDefaultWeight;

    for (auto& c : children)
        c.setDefaultWeight (getWeight() - 10);
}

void MarkdownDataBase::Item::applyColour (juce::Colour newColour)
{
    if (colour.getAlpha() == 0)
        colour = newColour;

    for (auto& c : children)
        c.applyColour (colour);
}

void MarkdownDataBase::Item::addChild (Item child)
{
    child.setDefaultWeight (getWeight() - 10);

    if (child.url.getType() == MarkdownLink::UnresolvedLink)
        child.url.type = url.getType();

    children.push_back (std::move (child));
    relinkChildren(); // the vector may have moved its elements
}

bool MarkdownDataBase::Item::callRecursive (const std::function<bool (Item&)>& f)
{
    if (f (*this))
        return true;

    for (auto& c : children)
        if (c.callRecursive (f))
            return true;

    return false;
}

bool MarkdownDataBase::Item::callRecursive (const std::function<bool (const Item&)>& f) const
{
    if (f (*this))
        return true;

    for (const auto& c : children)
        if (c.callRecursive (f))
            return true;

    return false;
}

void MarkdownDataBase::Item::applyIndexAndWeight (const YamlHeader& header)
{
    const auto indexText = header.getFirstValue ("index");

    if (indexText.isNotEmpty())
        index = leadingInteger (indexText);

    const auto weight = header.getFirstValue ("weight");

    if (weight.isEmpty())
        return;

    if (weight.containsChar ('!'))
        absoluteWeight = leadingInteger (weight.upToFirstOccurrenceOf ("!", false, false));
    else if (weight.containsChar ('+'))
        deltaWeight = leadingInteger (weight.fromFirstOccurrenceOf ("+", false, false));
    else if (weight.containsChar ('-'))
        deltaWeight = -leadingInteger (weight.fromFirstOccurrenceOf ("-", false, false));
}

void MarkdownDataBase::Item::fillMetadataFromHeader()
{
    if (! SafeFiles::isRegularFile (url.toFile (MarkdownLink::MarkdownFile)))
        return;

    const auto header = url.getHeaderFromFile();

    keywords = header.getKeywords();
    tocString = keywords[0];
    description = header.getSummary();
    icon = header.getIcon();

    const auto colourText = header.getFirstValue ("colour");
    const auto headerColour = juce::Colour ((juce::uint32) colourText.substring (1).getHexValue32());

    if (headerColour.getAlpha() != 0)
        colour = headerColour;

    applyIndexAndWeight (header);
}

juce::ValueTree MarkdownDataBase::Item::createValueTree() const
{
    juce::ValueTree v ("Item");
    v.setProperty ("Description", description, nullptr);
    v.setProperty ("Keywords", keywords.joinIntoString (";"), nullptr);
    v.setProperty ("URL", url.toString (MarkdownLink::FullText), nullptr);
    v.setProperty ("LinkType", (int) url.getType(), nullptr);
    v.setProperty ("TocString", tocString, nullptr);
    v.setProperty ("Colour", juce::String::toHexString ((juce::int64) colour.getARGB()), nullptr);
    v.setProperty ("Icon", icon, nullptr);
    v.setProperty ("AlwaysOpen", isAlwaysOpen, nullptr);
    v.setProperty ("Index", index, nullptr);
    v.setProperty ("DeltaWeight", deltaWeight, nullptr);
    v.setProperty ("AbsoluteWeight", absoluteWeight, nullptr);

    for (const auto& c : children)
        v.appendChild (c.createValueTree(), nullptr);

    return v;
}

void MarkdownDataBase::Item::readTree (const juce::ValueTree& v)
{
    keywords = juce::StringArray::fromTokens (v.getProperty ("Keywords").toString(), ";", "");
    description = v.getProperty ("Description").toString();
    url = MarkdownLink::createWithoutRoot (v.getProperty ("URL").toString());
    url.type = storedLinkType (storedInteger (v.getProperty ("LinkType"), MarkdownLink::UnresolvedLink));
    tocString = v.getProperty ("TocString").toString();
    colour = juce::Colour ((juce::uint32) v.getProperty ("Colour").toString().getHexValue32());
    icon = v.getProperty ("Icon").toString();
    isAlwaysOpen = (bool) v.getProperty ("AlwaysOpen", false);
    deltaWeight = storedInteger (v.getProperty ("DeltaWeight"), 0);
    absoluteWeight = storedInteger (v.getProperty ("AbsoluteWeight"), -1);
    index = storedInteger (v.getProperty ("Index"), -1);

    children.reserve ((size_t) v.getNumChildren());

    for (const auto& childTree : v)
    {
        if (! childTree.hasType ("Item"))
            continue;

        Item child;
        child.readTree (childTree);

        // The link type rule of addChild; the weights follow once for the whole tree.
        if (child.url.getType() == MarkdownLink::UnresolvedLink)
            child.url.type = url.getType();

        children.push_back (std::move (child));
    }

    relinkChildren();
}

void MarkdownDataBase::Item::loadFromValueTree (const juce::ValueTree& tree)
{
    *this = Item();
    readTree (tree);

    // What addChild would have set level by level, in one pass instead of one per level.
    for (auto& c : children)
        c.setDefaultWeight (getWeight() - 10);
}

juce::var MarkdownDataBase::Item::createJSONObject() const
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    object->setProperty ("URL", url.toString (MarkdownLink::HtmlPath));
    object->setProperty ("Title", tocString);
    object->setProperty ("Colour", colourToHtml (colour));

    juce::Array<juce::var> list;

    for (const auto& c : children)
        list.add (c.createJSONObject());

    object->setProperty ("Children", juce::var (list));
    return result;
}

bool MarkdownDataBase::Item::matchesSearch (const juce::String& searchText) const
{
    const auto s = normaliseForSearch (searchText);

    auto matches = [&] (const juce::String& candidate) { return s.isEmpty() || normaliseForSearch (candidate).contains (s); };

    for (const auto& k : keywords)
        if (matches (k))
            return true;

    return matches (description) || matches (tocString);
}

int MarkdownDataBase::Item::IndexSorter::compareElements (const Item& a, const Item& b)
{
    if (a.index == -1 && b.index == -1)
        return a.tocString.compareNatural (b.tocString);

    if (a.index == -1)
        return 1;

    if (b.index == -1)
        return -1;

    return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
}

int MarkdownDataBase::Item::WeightSorter::compareElements (const Item& a, const Item& b)
{
    const auto wa = a.getWeight();
    const auto wb = b.getWeight();
    return wa > wb ? -1 : (wa < wb ? 1 : 0);
}

void MarkdownDataBase::Item::sortChildren()
{
    // Stable: the headlines of a readme share the index 0 and keep their page order.
    std::stable_sort (children.begin(), children.end(),
               [] (const Item& a, const Item& b) { return IndexSorter::compareElements (a, b) < 0; });
    relinkChildren();
}

// ------------------------------------------------------------------------------------ generators

void MarkdownDataBase::ItemGeneratorBase::createFromFile (Item& item, const juce::File& file, juce::Colour colourToUse)
{
    const auto text = MarkdownParser::readPageFile (file); // an unreadable page is an empty one

    MarkdownParser parser (text);
    parser.parse();
    const auto& header = parser.getHeader();

    const auto pageDescription = header.getSummary();
    const auto pageKeywords = header.getKeywords();

    const auto hadLink = item.url.getType() != MarkdownLink::EmptyLink;
    const auto oldLink = item.url;

    item = Item (rootDirectory, file, pageKeywords, pageDescription);

    if (hadLink)
        item.url = oldLink;

    item.colour = colourToUse;
    item.tocString = pageKeywords[0];
    item.icon = header.getIcon();
    item.applyIndexAndWeight (header);

    for (int i = 0; i < parser.getNumElements(); ++i)
    {
        auto* headline = dynamic_cast<MarkdownParser::Headline*> (parser.getElement (i));

        if (headline == nullptr)
            continue;

        const auto headlineText = headline->content.getText().trim();

        if (headlineText == item.tocString)
            continue;

        Item child (rootDirectory, file, pageKeywords, pageDescription);
        child.url = item.url.getChildUrl (headline->anchorText, true);
        child.tocString = headline->level >= 3 ? juce::String() : headlineText;
        item.addChild (std::move (child));
    }
}

MarkdownDataBase::DirectoryItemGenerator::DirectoryItemGenerator (const juce::File& startDirectoryToUse,
                                                                  juce::Colour colourToUse)
    : ItemGeneratorBase (startDirectoryToUse, colourToUse), startDirectory (startDirectoryToUse)
{
}

void MarkdownDataBase::DirectoryItemGenerator::addFileRecursive (Item& folder, const juce::File& path, int depth)
{
    if (path.isDirectory())
    {
        if (depth > maxFolderDepth)
        {
            juce::Logger::writeToLog ("Documentation folders nested deeper than " + juce::String (maxFolderDepth)
                                      + " levels are not listed: " + path.getFullPathName());
            return;
        }

        folder.url = MarkdownLink (rootDirectory, relativeLinkText (rootDirectory, path));
        folder.fillMetadataFromHeader();

        if (folder.url.fileExists())
        {
            Item readme;
            createFromFile (readme, folder.url.toFile (MarkdownLink::MarkdownFile), folder.colour);

            if (readme.url.getType() != MarkdownLink::EmptyLink)
            {
                folder.description = readme.description;
                folder.keywords = readme.keywords;

                const auto folderLink = folder.url;

                readme.callRecursive ([&folderLink] (Item& i) {
                    i.index = 0;
                    i.url = folderLink.withAnchor (i.url.toString (MarkdownLink::AnchorText));
                    return false;
                });

                for (const auto& c : readme.children)
                    folder.addChild (c);
            }
        }

        for (const auto& entry : SafeFiles::findChildFiles (path, juce::File::findFilesAndDirectories, false, "*"))
        {
            if (! entry.isDirectory() && ! (entry.hasFileExtension (".md") && SafeFiles::isRegularFile (entry)))
                continue;

            Item child;
            addFileRecursive (child, entry, depth + 1);

            if (child.url.getType() != MarkdownLink::EmptyLink)
                folder.addChild (std::move (child));
        }

        folder.sortChildren();
    }
    else if (path.getFileName().toLowerCase() != "readme.md")
    {
        createFromFile (folder, path, colour);
    }
}

MarkdownDataBase::Item MarkdownDataBase::DirectoryItemGenerator::createRootItem (MarkdownDataBase& parent)
{
    rootDirectory = parent.getRoot();

    Item item;
    addFileRecursive (item, startDirectory);

    if (item.colour.getAlpha() != 0)
        colour = item.colour;
    else
        item.colour = colour;

    for (auto& c : item.children)
        c.applyColour (item.colour);

    return item;
}

// -------------------------------------------------------------------------------------- database

MarkdownDataBase::MarkdownDataBase() = default;
MarkdownDataBase::~MarkdownDataBase() = default;

void MarkdownDataBase::clear()
{
    itemGenerators.clear();
    flatList.clearQuick();
    flatListIndex.clear();
    forgetLinkIndex();
    rootDirectory = juce::File();
    rootItem = Item();
    loadedFromCache = false;
}

void MarkdownDataBase::setRoot (const juce::File& newRootDirectory)
{
    rootDirectory = newRootDirectory;
}

void MarkdownDataBase::addItemGenerator (ItemGeneratorBase* newGenerator)
{
    if (newGenerator != nullptr)
        itemGenerators.add (newGenerator);
}

bool MarkdownDataBase::currentThreadShouldStop()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        if (mm->isThisTheMessageThread())
            return false;

    return juce::Thread::currentThreadShouldExit();
}

bool MarkdownDataBase::loadCache (const juce::File& cacheFile)
{
    // A regular file of a bounded size only: the cache folder is downloaded, and a FIFO or a huge
    // file there must not block or exhaust the reader. The frame's declared size is checked
    // against its bytes and the tree goes through the bounded tree reader before anything here
    // reads it.
    juce::MemoryBlock frame;

    if (SafeFiles::readBytes (cacheFile, frame, maxCacheFileBytes).failed())
        return false;

    juce::ValueTree tree;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor (zstd::Budgets::cacheFile);

    if (const auto r = compressor.expand (frame, tree); r.failed())
    {
        juce::Logger::writeToLog ("The cache " + cacheFile.getFullPathName() + " is refused: " + r.getErrorMessage());
        return false;
    }

    if (! tree.hasType ("Item"))
        return false;

    // The reader's element bound is the same for every kind of tree; a table of contents far
    // larger than any documentation would only make items nobody can browse.
    int numNodes = 1;
    juce::Array<juce::ValueTree> toVisit { tree };

    while (! toVisit.isEmpty())
    {
        const auto node = toVisit.removeAndReturn (toVisit.size() - 1);

        if ((numNodes += node.getNumChildren()) > maxCacheItems)
            return false;

        for (const auto& c : node)
            toVisit.add (c);
    }

    rootItem.loadFromValueTree (tree);
    detachTopLevel();
    forgetLinkIndex();
    return true;
}

void MarkdownDataBase::detachTopLevel() noexcept
{
    // The root item stands for the database, not for a page: the items under it are the tops of
    // the tree, which a walk up the parents ends at.
    for (auto& c : rootItem.children)
        c.parent = nullptr;
}

void MarkdownDataBase::buildDataBase (bool useCache)
{
    rootItem = Item();
    rootItem.url = MarkdownLink (rootDirectory, "/");
    flatList.clearQuick();
    flatListIndex.clear();
    forgetLinkIndex();
    loadedFromCache = false;

    if (useCache && rootDirectory != juce::File() && loadCache (rootDirectory.getChildFile ("content.dat")))
    {
        loadedFromCache = true;
        return;
    }

    const auto n = itemGenerators.size();

    for (int i = 0; i < n; ++i)
    {
        if (progressCounter != nullptr)
            progressCounter->store ((double) i / (double) n);

        if (currentThreadShouldStop())
            break;

        rootItem.addChild (itemGenerators[i]->createRootItem (*this));
    }

    rootItem.sortChildren();
    detachTopLevel();
    forgetLinkIndex();
}

const juce::Array<MarkdownDataBase::Item>& MarkdownDataBase::getFlatList()
{
    if (flatList.isEmpty())
    {
        rootItem.callRecursive ([this] (const Item& item) {
            Item copy;
            copy.copyFieldsFrom (item);
            flatListIndex.emplace (item.url.toString (MarkdownLink::FullText).toStdString(), flatList.size());
            flatList.add (std::move (copy));
            return false;
        });
    }

    return flatList;
}

int MarkdownDataBase::getFlatListIndex (const MarkdownLink& link)
{
    getFlatList();
    const auto found = flatListIndex.find (link.toString (MarkdownLink::FullText).toStdString());
    return found != flatListIndex.end() ? found->second : -1;
}

MarkdownLink MarkdownDataBase::getLink (const juce::String& linkText) const
{
    const auto parsed = MarkdownLink::createWithoutRoot (linkText);

    if (parsed.getType() != MarkdownLink::UnresolvedLink)
        return parsed;

    const std::lock_guard<std::mutex> sl (linkIndexLock);

    if (! linkIndexMade)
    {
        rootItem.callRecursive ([this] (const Item& item) {
            // emplace keeps the first item of a link: the one a walk in pre-order meets first.
            linkIndex.emplace (item.url.toString (MarkdownLink::UrlAndAnchor).toStdString(), item.url);
            return false;
        });

        linkIndexMade = true;
    }

    const auto found = linkIndex.find (parsed.toString (MarkdownLink::UrlAndAnchor).toStdString());
    return found != linkIndex.end() ? found->second : parsed;
}

void MarkdownDataBase::forgetLinkIndex() noexcept
{
    const std::lock_guard<std::mutex> sl (linkIndexLock);
    linkIndex.clear();
    linkIndexMade = false;
}

void MarkdownDataBase::appendSearchEntries (const Item& item, juce::Array<juce::var>& entries)
{
    if (item.children.empty() || item.tocString.isEmpty())
        return;

    // A method of the scripting API is an anchor of a page in (or below) its folder; a page whose
    // name merely begins with the folder's name is none.
    const juce::String apiFolder ("/scripting/scripting-api");

    for (const auto& c : item.children)
    {
        if (c.tocString.isEmpty())
            continue;

        const auto page = c.url.toString (MarkdownLink::UrlOnly);
        const auto inApiFolder = page == apiFolder || page.startsWith (apiFolder + "/");
        const auto isApiMethod = inApiFolder && c.url.hasAnchor();

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("key", isApiMethod ? item.tocString + "." + c.tocString + "()"
                                               : item.tocString + ": " + c.tocString);
        entry->setProperty ("url", c.url.toString (MarkdownLink::HtmlPath));
        entry->setProperty ("weight", c.getWeight());
        entry->setProperty ("color", colourToHtml (c.colour));
        entries.add (juce::var (entry));
    }
}

juce::var MarkdownDataBase::createSearchIndex() const
{
    juce::Array<juce::var> entries;

    rootItem.callRecursive ([&] (const Item& item) {
        appendSearchEntries (item, entries);
        return false;
    });

    return juce::var (entries);
}

MarkdownLink MarkdownDataBase::getDiscussionLink (const MarkdownLink& link) const
{
    for (const auto& pair : discussionLinks)
        if (pair.first == link)
            return pair.second;

    return {};
}

void MarkdownDataBase::swapWith (MarkdownDataBase& other) noexcept
{
    std::swap (rootItem, other.rootItem);
    discussionLinks.swapWith (other.discussionLinks);
    flatList.swapWith (other.flatList);
    std::swap (flatListIndex, other.flatListIndex);
    forgetLinkIndex();
    other.forgetLinkIndex();
    std::swap (rootDirectory, other.rootDirectory);
    itemGenerators.swapWith (other.itemGenerators);
    std::swap (progressCounter, other.progressCounter);
    std::swap (loadedFromCache, other.loadedFromCache);
    detachTopLevel();
    other.detachTopLevel();
}
} // namespace ovra
