/*
 * Builds a content tree and an image tree from a documentation database, keeps process-wide copies
 * of the two cache files for lookups, and writes a static web site from them. The content walk
 * asks the link resolvers for the text of each page; the image walk renders those texts to find
 * their pictures, so the content has to be there first. For an export, loadDataFiles reads both
 * trees and appends the Resolver and Provider that look into the shared copies. The walks share
 * one counter and total, and take the message-manager lock in short pieces, so that a stop request
 * can end them between two steps.
 */
#include "docs/export/DatabaseCrawler.h"

#include "docs/export/DocumentationCache.h"
#include "docs/export/Markdown2HtmlConverter.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/ReplaceFileWithText.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

namespace ovra
{
// ------------------------------------------------------------------------------------ shared trees

namespace
{
/** A loaded cache tree and the first node (depth first) of each "URL", so that a page's or a
    picture's lookup costs no walk: the export asks once per link of every page. */
struct IndexedTree
{
    explicit IndexedTree (const juce::ValueTree& loaded) : tree (loaded)
    {
        // Pre-order with a stack of its own; the tree passed the bounded reader anyway.
        juce::Array<juce::ValueTree> toVisit { tree };

        while (! toVisit.isEmpty())
        {
            const auto node = toVisit.removeAndReturn (toVisit.size() - 1);
            // A node without the property is filed under the empty string, so looking up an empty
            // address gives the first such node rather than an invalid one.
            const auto url = node.getProperty ("URL").toString();

            // The first node visited keeps the address; a later duplicate is left out of the index
            // but stays in the tree.
            if (! byUrl.contains (url))
                byUrl.set (url, node);

            // Children are pushed last to first because the stack hands back the newest entry. For
            // A with children B and C the visit goes A, B, everything below B, then C; pushing
            // them forwards would let a later duplicate win the address.
            for (int i = node.getNumChildren(); --i >= 0;)
                toVisit.add (node.getChild (i));
        }
    }

    // An unknown address gives a default-made, invalid tree, on which reading a property yields an
    // empty value. Callers can therefore read from the result without testing it first.
    juce::ValueTree find (const juce::String& url) const { return byUrl[url]; }

    const juce::ValueTree tree;
    juce::HashMap<juce::String, juce::ValueTree> byUrl;
};

/** One process-wide tree of a cache file, made with the first resolver (or provider) of its kind
    and dropped with the last. The lock guards the count and the handle; readers take a copy of the
    handle under it and read the tree, which never changes once loaded, without it. */
class SharedCacheTree
{
public:
    SharedCacheTree (const char* fileNameToUse, const juce::Identifier& rootTypeToUse)
        : fileName (fileNameToUse), rootType (rootTypeToUse)
    {
    }

    // Counts the user whether or not a tree could be loaded, so each call needs exactly one
    // removeUser.
    void addUser (const juce::File& folder)
    {
        const Guard g (*this);
        ++users;

        // Loaded only once: a later user with another folder reads the tree already there. A file
        // that was refused is not read again for every clone (each exported page makes one).
        const auto file = folder.getChildFile (fileName);

        // A missing file is not remembered in lastTried, so one that appears later is picked up by
        // the next user. A file that exists but was refused is skipped for as long as it is the
        // last one tried.
        if (loaded == nullptr && file != lastTried && file.existsAsFile())
        {
            // Noted before the read, so that a refusal leaves its mark too.
            lastTried = file;
            juce::ValueTree tree;

            if (DocumentationCache::readTree (file, rootType, tree).wasOk())
                loaded = std::make_shared<const IndexedTree> (tree);
        }
    }

    // Undoes one addUser. The last user drops the tree and also forgets the refused file, so the
    // next first user reads from disk again, for instance after the cache was replaced.
    void removeUser()
    {
        const Guard g (*this);

        if (--users == 0)
        {
            loaded.reset();
            lastTried = juce::File();
        }
    }

    /** The node of the url in the loaded tree; invalid when there is none or no tree. */
    juce::ValueTree find (const juce::String& url) const
    {
        // The copied handle keeps the tree alive through the lookup even if the last user leaves
        // meanwhile. The lock covers only the copying, not the search.
        std::shared_ptr<const IndexedTree> current;

        {
            const Guard g (*this);
            current = loaded;
        }

        return current != nullptr ? current->find (url) : juce::ValueTree();
    }

private:
    // A spin lock held for the guard's scope. It is not recursive: a thread that makes a second
    // guard on the same tree while holding one would wait for itself without end.
    struct Guard
    {
        explicit Guard (const SharedCacheTree& o) : owner (o)
        {
            // Short sections only: a few tries, then the thread gives way to the holder.
            for (int tries = 0;; ++tries)
            {
                // Set anew on each round, because a failed exchange writes the value it found into
                // it. Left at true, the next exchange would succeed on a lock that another thread
                // holds.
                bool expected = false;

                // The weak form may fail even when the lock is free; the loop simply tries again.
                // Acquire here pairs with the release in the destructor, so the new holder sees
                // what the previous one wrote.
                if (owner.busy.compare_exchange_weak (expected, true, std::memory_order_acquire))
                    return;

                if (tries >= 20)
                    std::this_thread::yield();
            }
        }

        ~Guard() { owner.busy.store (false, std::memory_order_release); }

        const SharedCacheTree& owner;
    };

    // Only the pointer is kept, so the characters must outlive this object.
    const char* fileName;
    juce::Identifier rootType;
    // Mutable because find is const and still has to lock.
    mutable std::atomic<bool> busy { false };
    int users = 0;
    std::shared_ptr<const IndexedTree> loaded;
    juce::File lastTried;
};

// The tree object is made on the first call, which the language makes thread-safe for a local
// static, and lasts until the process ends. What it has loaded comes and goes with its users.
SharedCacheTree& sharedContent()
{
    static SharedCacheTree tree (DocumentationCache::contentFileName, DocumentationCache::contentRootType);
    return tree;
}

SharedCacheTree& sharedImages()
{
    static SharedCacheTree tree (DocumentationCache::imagesFileName, DocumentationCache::imagesRootType);
    return tree;
}

/** The bytes beside the target first, moved into place only when all of them are on disk. */
bool replaceFileWithBytes (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // An empty path or an existing directory is refused before anything is created on disk.
    if (target == juce::File() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().isDirectory() && ! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target);
    bool written = false;

    {
        // The stream lives in a scope of its own so that the file is closed before its size is
        // compared and it is moved. The flush comes before the status check because a write error
        // may show only once the buffered bytes go out.
        juce::FileOutputStream out (temp.getFile(), 16384);
        written = out.openedOk() && out.write (bytes.getData(), bytes.getSize());
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    // A size that differs from the block's counts as a failure, and the target keeps its old
    // content; the temporary file is removed when temp goes out of scope.
    written = written && temp.getFile().getSize() == (juce::int64) bytes.getSize();
    return written && temp.overwriteTargetFileWithTemporary();
}

// The block belongs to the node's property, so the pointer holds only while the caller keeps the
// node and leaves "Data" as it is. Null for an invalid node or a property that holds no binary
// data.
juce::MemoryBlock* getData (const juce::ValueTree& node)
{
    return node.getProperty ("Data").getBinaryData();
}
} // namespace

// ------------------------------------------------------------------------------------ resolver

DatabaseCrawler::Resolver::Resolver (const juce::File& rootFolder) : root (rootFolder)
{
    sharedContent().addUser (root);
}

DatabaseCrawler::Resolver::~Resolver()
{
    sharedContent().removeUser();
}

juce::ValueTree DatabaseCrawler::Resolver::findNode (const MarkdownLink& link) const
{
    return sharedContent().find (link.toString (MarkdownLink::UrlOnly));
}

// A link without a node gives an empty text, which addContentToValueTree takes as "not resolved
// here" and goes on to the next resolver.
juce::String DatabaseCrawler::Resolver::getContent (const MarkdownLink& link)
{
    return findNode (link).getProperty ("Content").toString();
}

MarkdownLink DatabaseCrawler::Resolver::adjustLink (const MarkdownLink& link) const
{
    auto copy = link;
    const auto node = findNode (link);

    if (node.isValid())
    {
        const int type = node.getProperty ("LinkType");

        // The number comes from a file, so it is checked before the cast; with an unknown one the
        // link keeps the type it had.
        if (MarkdownLink::isKnownType (type))
            copy.type = (MarkdownLink::Type) type;
    }

    return copy;
}

// ------------------------------------------------------------------------------------ provider

DatabaseCrawler::Provider::Provider (const juce::File& rootFolder, MarkdownParser* parentToUse)
    : ImageProvider (parentToUse), root (rootFolder)
{
    sharedImages().addUser (root);
}

DatabaseCrawler::Provider::~Provider()
{
    sharedImages().removeUser();
}

juce::Image DatabaseCrawler::Provider::getImage (const MarkdownLink& link, float width)
{
    // Done before anything is decoded, so that the SVG drawing and the final resize work with the
    // same width.
    link.applyImageSize (width);

    // The same form of address that addImagesFromContent stores as "URL". The two must stay alike,
    // or stored pictures would no longer be found.
    const auto node = sharedImages().find (link.toString (MarkdownLink::UrlAndAnchor));
    auto* data = getData (node);

    if (data == nullptr)
        return {};

    juce::Image image;

    if (link.getType() == MarkdownLink::SvgImage)
    {
        // The SVG reader refuses texts that are too large or too deep before JUCE's parser sees them.
        if (data->getSize() > (size_t) MarkdownParser::maxSvgBytes)
            return {};

        const auto drawable = MarkdownParser::parseSvg (data->toString());
        image = MarkdownParser::renderDrawableToImage (drawable.get(), width);
    }
    else
    {
        image = decodeDocumentationPicture (*data);
    }

    return resizeImageToWidth (image, width);
}

// ------------------------------------------------------------------------------------ crawler

/** The message-manager lock taken from a walk: on the message thread at once; elsewhere it gives
    up as soon as the walk's thread is asked to stop, so that a dialog waiting for that thread is
    never deadlocked against it. */
class DatabaseCrawler::WalkLock
{
public:
    // The comma expression counts the request first and then passes the current thread on, so
    // requests that are given up count as well. On a thread JUCE did not start the pointer is
    // null, and the lock then waits with no way to give up.
    explicit WalkLock (DatabaseCrawler& crawler) : lock ((++crawler.numLockRequests, juce::Thread::getCurrentThread())) {}

    bool gained() const noexcept { return lock.lockWasGained(); }

private:
    juce::MessageManagerLock lock;
};

DatabaseCrawler::DatabaseCrawler (MarkdownDatabaseHolder& holderToUse) : MarkdownContentProcessor (holderToUse)
{
    const auto root = holder.getDatabaseRootDirectory();
    addLinkResolver (new MarkdownParser::FolderTocCreator (root));
    addLinkResolver (new MarkdownParser::FileLinkResolver (root));
    // Made without a parent; addImagesFromContent clones it for each page's renderer, which
    // becomes the clone's parent.
    addImageProvider (new MarkdownParser::GlobalPathProvider (nullptr));
}

DatabaseCrawler::~DatabaseCrawler()
{
    contentTree = {};
    imageTree = {};
}

void DatabaseCrawler::logMessage (const juce::String& message)
{
    ownLogger.logMessage (message);

    if (auto* l = logger.get())
        l->logMessage (message);
}

void DatabaseCrawler::setProgress (double value)
{
    if (progress != nullptr)
        progress->store (value);
}

MarkdownLayout::StyleData DatabaseCrawler::createExportStyle() { return MarkdownLayout::StyleData::createBrightStyle(); }

// --- content ---------------------------------------------------------------------------------

void DatabaseCrawler::createContentTree()
{
    if (contentTree.isValid())
        return;

    {
        // The browser reads the database on the message thread (and the flat list is made on
        // first use): the walk reads it under the same lock.
        const WalkLock lock (*this);

        if (! lock.gained())
            return;

        // The lock is released before the walk starts. The walk takes it again for each resolver
        // query, which lets the message thread work in between.
        auto& db = holder.getDatabase();
        total = db.getFlatList().size();
        contentTree = db.getRootItem().createValueTree();
    }

    counter = 0;
    addContentToValueTree (contentTree);

    logMessage ("Resolved URLs: " + juce::String (numResolved));
    logMessage ("unresolved URLs: " + juce::String (numUnresolved));
}

// The node is passed by value, but a ValueTree is a handle: the properties set here land in
// contentTree itself.
void DatabaseCrawler::addContentToValueTree (juce::ValueTree node)
{
    if (MarkdownDataBase::currentThreadShouldStop())
        return;

    ++counter;

    // Counted before reporting, so the first of 4 entries reports 0.25. Entries with an anchor are
    // counted too, although they return just below.
    if (total > 0)
        setProgress ((double) counter / (double) total);

    const auto root = holder.getDatabaseRootDirectory();
    const MarkdownLink link (root, node.getProperty ("URL").toString());
    const int linkType = node.getProperty ("LinkType");

    // Such an entry gets no text and no file path, is not counted as unresolved, and its children
    // are not visited.
    if (link.hasAnchor())
        return;

    const auto file = link.getMarkdownFile();
    node.setProperty ("FilePath", file == juce::File() ? juce::String() : file.getRelativePathFrom (root), nullptr);
    // Written back as an integer, whatever form it was read in; a missing type becomes 0.
    node.setProperty ("LinkType", linkType, nullptr);

    for (auto* resolver : linkResolvers)
    {
        if (MarkdownDataBase::currentThreadShouldStop())
            return;

        juce::String text;

        {
            // Taken per resolver rather than for the whole loop, so the message thread waits for
            // one query at most.
            const WalkLock lock (*this);

            if (! lock.gained())
                return;

            text = resolver->getContent (link);
        }

        if (text.isNotEmpty())
        {
            node.setProperty ("Content", text, nullptr);
            // The first resolver with a text wins, so the order of linkResolvers decides when
            // several know the page.
            ++numResolved;
            break;
        }
    }

    if (! node.hasProperty ("Content"))
    {
        logMessage ("Can't resolve URL " + link.toString (MarkdownLink::FullText));
        ++numUnresolved;
    }

    for (auto child : node)
        addContentToValueTree (child);
}

// --- images ----------------------------------------------------------------------------------

void DatabaseCrawler::createImageTree()
{
    if (imageTree.isValid())
        return;

    // Valid from here on, even if no picture is found; a second call therefore does nothing unless
    // the tree is reset first, as writeImagesToSubDirectory does.
    imageTree = juce::ValueTree (DocumentationCache::imagesRootType);
    imageKeys.clear();
    setProgress (0.0);
    counter = 0;
    addImagesFromContent (contentTree, storedImageWidth);
}

void DatabaseCrawler::addImagesFromContent (const juce::ValueTree& node, float width)
{
    if (! node.isValid() || MarkdownDataBase::currentThreadShouldStop())
        return;

    // The total comes from createContentTree or createHtmlFiles. When the trees were only loaded
    // from files it is still 0, and the check then avoids a division by zero and leaves the
    // progress where it was. Counting follows the report here, so the first of 4 nodes reports 0.
    if (total > 0)
        setProgress ((double) counter / (double) total);

    ++counter;

    const auto content = node.getProperty ("Content").toString();

    if (content.isNotEmpty())
    {
        std::unique_ptr<MarkdownRenderer> renderer;
        juce::Array<MarkdownLink> imageLinks;

        // The renderer is a message-thread object: it is made, parsed, asked and deleted under
        // the lock. When the walk is stopped the lock is not waited for, and the message thread
        // deletes it (its elements may own components).
        auto deleteRenderer = [&] {
            // Also used after a stop, where the lock may not be gained. The renderer is then
            // handed to the message thread, and the walk returns without waiting for the deletion.
            const WalkLock lock (*this);

            if (lock.gained())
            {
                renderer.reset();
                return;
            }

            // Released to a raw pointer because the posted callback must be copyable, which a
            // lambda holding a unique_ptr is not. If posting fails nobody else would delete it, so
            // it is deleted here.
            auto* r = renderer.release();

            if (! juce::MessageManager::callAsync ([r] { delete r; }))
                delete r;
        };

        {
            const WalkLock lock (*this);

            // No renderer exists yet, so a plain return is enough; the exits further down have to
            // go through deleteRenderer.
            if (! lock.gained())
                return;

            renderer = std::make_unique<MarkdownRenderer> (juce::String());
            renderer->setStyleData (styleData);
            renderer->setDatabaseHolder (&holder);

            // Each page's renderer gets clones with itself as parent; the crawler's own providers
            // stay as they are for the next page.
            for (auto* p : imageProviders)
                renderer->setImageProvider (p->clone (renderer.get()));

            renderer->setNewText (content);
            imageLinks = renderer->collectImageLinks();
        }

        const auto root = holder.getDatabaseRootDirectory();

        for (const auto& imageLink : imageLinks)
        {
            if (MarkdownDataBase::currentThreadShouldStop())
                return deleteRenderer();

            // Made again on the database root, so that the key and the file come from the same
            // base for each page. The auxText is handed over separately.
            const auto remade = MarkdownLink (root, imageLink.toString (MarkdownLink::FullText)).withAuxText (imageLink.auxText);
            const auto key = remade.toString (MarkdownLink::UrlAndAnchor);

            // The key is entered before the lookup, so a picture that cannot be found is not tried
            // again for later pages. If ten pages show one picture, the first link looks it up and
            // the other nine stop here.
            if (! imageKeys.insert (key.toStdString()).second)
                continue;

            juce::Image image;

            {
                const WalkLock lock (*this);

                if (! lock.gained())
                    return deleteRenderer();

                image = renderer->findImage (remade, width);
            }

            if (! image.isValid())
                continue;

            logMessage ("Writing image " + imageLink.toString (MarkdownLink::UrlAndAnchor));

            juce::ValueTree child (DocumentationCache::imageType);
            child.setProperty ("URL", key, nullptr);

            const auto type = remade.getType();

            // These types are stored as PNG of the picture just drawn, SVG as source bytes. Any
            // other type, or a failed encoding, leaves a node with an address but no "Data".
            if (type == MarkdownLink::WebLink || type == MarkdownLink::IconPath || type == MarkdownLink::BitmapImage)
            {
                juce::MemoryOutputStream png;

                if (juce::PNGImageFormat().writeImageToStream (image, png))
                    child.setProperty ("Data", png.getMemoryBlock(), nullptr);
            }
            else if (type == MarkdownLink::SvgImage)
            {
                // The file's own bytes, read as the SVG reader would: a regular file inside the
                // root, at most as large as that reader accepts.
                // Without the file, the bytes the stored "images.dat" holds (storedSvgs).
                juce::MemoryBlock bytes;

                if (SafeFiles::readBytes (remade.getImageFile(), bytes, MarkdownParser::maxSvgBytes).wasOk() && ! bytes.isEmpty())
                    child.setProperty ("Data", bytes, nullptr);
                else if (const auto stored = storedSvgs.find (key.toStdString()); stored != storedSvgs.end())
                    child.setProperty ("Data", stored->second, nullptr);
            }

            imageTree.appendChild (child, nullptr);
        }

        deleteRenderer();
    }

    // Children come after the renderer was given up, so the recursion does not pile up one
    // renderer per level.
    for (const auto& child : node)
        addImagesFromContent (child, width);
}

// --- cache files -------------------------------------------------------------------------------

void DatabaseCrawler::loadDataFiles (const juce::File& folder)
{
    // A tree that is already valid is kept, and a missing file is passed over silently; only a
    // file that exists and is refused leaves a message.
    auto load = [&] (juce::ValueTree& tree, const char* name, const juce::Identifier& type) {
        if (tree.isValid())
            return;

        const auto file = folder.getChildFile (name);

        if (! file.exists())
            return;

        const auto result = DocumentationCache::readTree (file, type, tree);

        if (result.failed())
            logMessage ("ERROR: " + file.getFullPathName() + " : " + result.getErrorMessage());
    };

    load (contentTree, DocumentationCache::contentFileName, DocumentationCache::contentRootType);
    load (imageTree, DocumentationCache::imagesFileName, DocumentationCache::imagesRootType);

    // Added even when no file was loaded; lookups then find nothing. The Resolver and Provider
    // read the process-wide trees, not this crawler's own, so resetting imageTree later does not
    // take their pictures away.
    addLinkResolver (new Resolver (folder));
    addImageProvider (new Provider (folder, nullptr));
}

juce::Result DatabaseCrawler::writeDataFiles (const juce::File& folder) const
{
    return DocumentationCache::writeFiles (contentTree, imageTree, folder);
}

// --- the web site ------------------------------------------------------------------------------

bool DatabaseCrawler::confinedToExport (const juce::File& file, const juce::String& url)
{
    // Names come from the downloaded cache: a file outside the export folder is never written.
    if (file != juce::File() && SafeFiles::isInside (file, rootFolder))
        return true;

    logMessage ("ERROR: " + url + " : refused, its file would lie outside " + rootFolder.getFullPathName());
    return false;
}

void DatabaseCrawler::createJavascriptDatabase (const juce::File& exportFolder)
{
    juce::var toc, search;

    {
        const WalkLock lock (*this);

        if (! lock.gained())
            return;

        // Only building the two values needs the database and so the lock; formatting and disk
        // access follow after it is released.
        const auto& db = holder.getDatabase();
        toc = db.getRootItem().createJSONObject();
        search = db.createSearchIndex();
    }

    // Writes one value as JSON between prefix and suffix. A failure is logged and ends this file
    // only, so a table of contents that fails does not keep the search entries from being written.
    auto write = [&] (const juce::String& name, const juce::var& value, const juce::String& prefix, const juce::String& suffix) {
        const auto file = exportFolder.getChildFile ("template/scripts").getChildFile (name);
        juce::String json;
        const auto formatted = BoundedJson::write (value, json, false, 15);

        if (formatted.failed())
        {
            logMessage ("ERROR: " + file.getFullPathName() + " : " + formatted.getErrorMessage());
            return;
        }

        // The order matters: the inside check comes first, so no directory is created for a path
        // outside the export folder.
        const auto written = SafeFiles::isInside (file, exportFolder)
                             && (file.getParentDirectory().isDirectory() || file.getParentDirectory().createDirectory())
                             && replaceFileWithText (file, prefix + json + suffix);

        if (! written)
            logMessage ("ERROR: " + file.getFullPathName() + " : could not be written");
    };

    // The prefix and suffix turn the JSON into a script statement: an object {...} becomes "var
    // rootDb = {...};" and a line end. The search entries stay plain JSON.
    write ("toc.json", toc, "var rootDb = ", ";\n");
    write ("search.json", search, {}, {});
}

void DatabaseCrawler::createHtmlFiles (const juce::File& exportFolder)
{
    // Set before any page is visited: both the links' files and the confinement check are based on
    // it.
    rootFolder = exportFolder;

    {
        const WalkLock lock (*this);

        if (! lock.gained())
            return;

        total = holder.getDatabase().getFlatList().size();
    }

    counter = 0;
    logMessage ("Create HTML files");

    // Read once for all pages. A missing template gives an empty text, so pages are then written
    // without that part; the reader is given a limit of 4 * 1024 * 1024 = 4194304 bytes.
    auto readTemplate = [&] (const char* name) {
        juce::String text;
        const auto file = exportFolder.getChildFile ("template").getChildFile (name);

        if (file.exists())
            SafeFiles::readText (file, text, (juce::int64) 4 * 1024 * 1024);

        return text;
    };

    const auto headerText = readTemplate ("header.html");
    const auto footerText = readTemplate ("footer.html");

    for (const auto& child : contentTree)
        createHtmlFile (child, headerText, footerText);
}

void DatabaseCrawler::createHtmlFile (const juce::ValueTree& node, const juce::String& headerText, const juce::String& footerText)
{
    if (MarkdownDataBase::currentThreadShouldStop())
        return;

    if (progress != nullptr && total > 0)
        setProgress ((double) counter / (double) total);

    ++counter;

    // The item of this node alone: its children are visited as nodes of their own.
    juce::ValueTree single (node.getType());
    single.copyPropertiesFrom (node, nullptr);
    MarkdownDataBase::Item item;
    item.loadFromValueTree (single);

    // Returns before the loop over the children, so nothing below such an entry gets a file
    // either.
    if (item.url.getType() == MarkdownLink::EmptyLink || item.url.toString (MarkdownLink::AnchorText).isNotEmpty())
        return;

    // Based on the export folder instead of the documentation's root, so that toFile leads to the
    // place in the site. The stored type is put in before the file is derived.
    auto link = MarkdownLink (rootFolder, item.url.toString (MarkdownLink::FullText)).withAuxText (item.url.auxText);
    const int storedType = node.getProperty ("LinkType");

    if (MarkdownLink::isKnownType (storedType))
        link.type = (MarkdownLink::Type) storedType;

    const auto file = link.toFile (MarkdownLink::HtmlFile);

    if (confinedToExport (file, node.getProperty ("URL").toString()))
    {
        Markdown2HtmlConverter converter (node.getProperty ("Content").toString(), &holder);
        converter.setCurrentLink (item.url);

        // What was read before the error is still exported.
        if (converter.getParseResult().failed())
            logMessage ("ERROR: " + file.getFullPathName() + " : " + converter.getParseResult().getErrorMessage());

        try
        {
            // The converter gets its own clones. Each cloned Resolver counts as a user of the
            // shared tree, but the crawler's own one holds the count above zero, so the cache file
            // is not read again for each page.
            for (auto* r : linkResolvers)
                converter.setLinkResolver (r->clone (&converter));

            converter.prepareLinksForHtmlExport();
        }
        catch (const juce::String& error)
        {
            logMessage ("ERROR: " + file.getFullPathName() + " : " + error);
        }

        converter.header = headerText;
        converter.footer = footerText;

        if (! converter.writeToFile (file))
            logMessage ("ERROR: " + file.getFullPathName() + " : could not be written");
    }

    // Reached also when the page itself was refused or could not be written, so one bad page does
    // not drop those below it.
    for (const auto& child : node)
        createHtmlFile (child, headerText, footerText);
}

void DatabaseCrawler::writeImagesToSubDirectory (const juce::File& exportFolder)
{
    // Icons are drawn in the text colour: dark on the site's light pages.
    styleData = createExportStyle();

    // The SVG bytes must be saved before imageTree is dropped, and the tree must be dropped before
    // createImageTree, which does nothing on a valid one. Swapping these steps would lose the
    // bytes or keep the old colours.
    storedSvgs.clear();

    // A documentation served from its cache (the product's: its root is the cache folder) has no
    // SVG files; a documentation with a folder of its own takes them from there alone.
    const auto servedFromCache = holder.getDatabaseRootDirectory() == holder.getCachedDocFolder();

    for (const auto& stored : servedFromCache ? imageTree : juce::ValueTree())
    {
        const auto url = stored.getProperty ("URL").toString();

        // The bytes are copied into the map, so they outlive the old tree. With two nodes of one
        // address the first is kept, as in the shared index.
        if (auto* data = getData (stored); data != nullptr && ! data->isEmpty())
            if (MarkdownLink (exportFolder, url).getType() == MarkdownLink::SvgImage)
                storedSvgs.emplace (url.toStdString(), *data);
    }

    imageTree = {};
    createImageTree();
    storedSvgs.clear();

    // Needed by confinedToExport in the loop below.
    rootFolder = exportFolder;
    const auto numImages = imageTree.getNumChildren();
    int index = 0;

    for (const auto& child : imageTree)
    {
        if (MarkdownDataBase::currentThreadShouldStop())
            return;

        // Reported before counting: with 4 pictures the values are 0, 0.25, 0.5 and 0.75. The 1.0
        // comes after the loop, so a stopped export does not report it.
        if (numImages > 0)
            setProgress ((double) index / (double) numImages);

        ++index;

        const auto url = child.getProperty ("URL").toString();
        const MarkdownLink link (exportFolder, url);
        const auto file = link.getImageFile();

        if (! confinedToExport (file, url))
            continue;

        auto* data = getData (child);

        if (link.getType() == MarkdownLink::SvgImage)
        {
            // Without bytes, a file already at that place is removed, so no older picture stays
            // behind under this address. The confinement check above covers this deletion too.
            if (data == nullptr || data->isEmpty())
                file.deleteFile();
            else if (! replaceFileWithBytes (file, *data))
                logMessage ("ERROR: " + file.getFullPathName() + " : could not be written");

            continue;
        }

        // The stored bytes are decoded and encoded anew instead of being copied, so data that does
        // not decode is logged and not written.
        const auto image = data != nullptr ? decodeDocumentationPicture (*data) : juce::Image();

        if (! image.isValid())
        {
            logMessage ("ERROR: " + file.getFullPathName() + " : no picture to write");
            continue;
        }

        logMessage ("Writing image file " + file.getFullPathName());

        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (image, png) || ! replaceFileWithBytes (file, png.getMemoryBlock()))
            logMessage ("ERROR: " + file.getFullPathName() + " : could not be written");
    }

    setProgress (1.0);
}

// --- entry points ------------------------------------------------------------------------------

void DatabaseCrawler::createHtmlFilesInHtmlFolder (const juce::File& exportFolder, MarkdownDatabaseHolder& holder,
                                                   Logger* logger, std::atomic<double>* progress)
{
    DatabaseCrawler crawler (holder);
    crawler.setLogger (logger);
    crawler.setProgressCounter (progress);
    // Must come before createHtmlFiles, which walks the content tree loaded here. Without a cache
    // file there are no pages, but the two script files are still written, since they come from
    // the holder's database.
    crawler.loadDataFiles (holder.getCachedDocFolder());
    crawler.createJavascriptDatabase (exportFolder);
    crawler.createHtmlFiles (exportFolder);
}

void DatabaseCrawler::createImagesInHtmlFolder (const juce::File& exportFolder, MarkdownDatabaseHolder& holder,
                                                Logger* logger, std::atomic<double>* progress)
{
    DatabaseCrawler crawler (holder);
    crawler.setLogger (logger);
    crawler.setProgressCounter (progress);
    // The pictures are found through the page texts, so the content tree is needed here as well;
    // without it no picture is written.
    crawler.loadDataFiles (holder.getCachedDocFolder());
    crawler.writeImagesToSubDirectory (exportFolder);
}
} // namespace ovra
