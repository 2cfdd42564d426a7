/*
 * Builds documentation trees from small folders in the temp directory and compares titles, links,
 * weights, colours and order with values worked out by hand. DocFolder writes the pages and runs a
 * database over them, so a test writes its files first and calls build() last, then reads the tree
 * through references into db.rootItem. A second group skips the disk: makeTree() assembles a tree
 * in code, which is stored, loaded, cached, copied or turned into JSON and checked field by field
 * with expectSameTree(). The last tests put questions to a tree: text search, link lookup, search
 * index and discussion links.
 */
#include "codec/zstd/ZCompressor.h"
#include "docs/markdown/MarkdownDataBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace MarkdownDataBaseTest
{
using ovra::MarkdownDataBase;
using ovra::MarkdownLink;
using Item = MarkdownDataBase::Item;

/** A temporary documentation root that files are written into. */
struct DocFolder
{
    // The folder lives exactly as long as the fixture, so files a test leaves behind, a FIFO
    // included, go with it even when an ASSERT ends the test early.
    DocFolder() { root.createDirectory(); }
    ~DocFolder() { root.deleteRecursively(); }

    // Missing parent folders are made on the way, so tests can write "g/own/q.md" without
    // preparing "g/own". Writing the same path again replaces the text.
    juce::File write (const juce::String& path, const juce::String& text) const
    {
        auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }

    /** One generator for the folder (under the root), built from the sources. */
    MarkdownDataBase& build (const juce::String& folder, juce::Colour colour = {})
    {
        // Clearing comes first so that build() starts from an empty database. The root is set
        // before the build because the item URLs are relative to it: the folder "getting-started"
        // under the root gets "/getting-started".
        db.clear();
        db.setRoot (root);
        db.addItemGenerator (new MarkdownDataBase::DirectoryItemGenerator (root.getChildFile (folder), colour));
        // With false the tree comes from the generator added above; CacheFileReplacesTheGenerators
        // passes true to have it read from content.dat.
        db.buildDataBase (false);
        return db;
    }

    // The random 64-bit suffix keeps fixtures apart, both those in one loop and those of test runs
    // going on at the same time.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("ovra-db-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    MarkdownDataBase db;
};

// The header lines must end with a newline of their own, as the closing "---" is appended
// directly: "keywords: P\n" gives "---\nkeywords: P\n---\n".
juce::String page (const juce::String& headerLines, const juce::String& body = {})
{
    return "---\n" + headerLines + "---\n" + body;
}

// Lists the direct children only, in tree order. An item without a title stays in as an empty
// string, so positions in the list match indices into item.children.
juce::StringArray titles (const Item& item)
{
    juce::StringArray result;

    for (const auto& c : item.children)
        result.add (c.tocString);

    return result;
}

// ------------------------------------------------------------------------------------ from folders

TEST (MarkdownDataBase, FolderReadmeGivesTheTitleAndItsHeadlinesComeFirst)
{
    DocFolder docs;
    // "keywords" supplies the folder's title and "summary" its description. The headlines below
    // the header become child items of the folder itself, not of a page called Readme.
    docs.write ("getting-started/Readme.md", page ("keywords: Getting Started\nsummary: How to begin\n",
                                                   "## First steps\nSome text.\n\n### Detail\nMore.\n\n## Next steps\nEnd.\n"));
    docs.write ("getting-started/install.md", page ("keywords: Install\nsummary: Setting up\n", "Text.\n"));
    // Two spellings that are separate files where the file system is case-sensitive. Neither may
    // turn up as a page, and neither gives the folder "more" a title.
    docs.write ("getting-started/more/README.MD", page ("keywords: Hidden\n"));
    docs.write ("getting-started/more/ReadMe.md", page ("keywords: Hidden too\n"));
    docs.write ("getting-started/more/notes.md", page ("keywords: Notes\n"));
    docs.write ("getting-started/picture.png", "not a page");

    auto& db = docs.build ("getting-started");
    ASSERT_EQ (db.rootItem.children.size(), 1u);
    const auto& folder = db.rootItem.children[0];

    EXPECT_EQ (folder.tocString, "Getting Started");
    EXPECT_EQ (folder.description, "How to begin");
    EXPECT_EQ (folder.url.toString (MarkdownLink::UrlAndAnchor), "/getting-started");
    EXPECT_EQ (titles (folder), juce::StringArray ({ "First steps", "", "Next steps", "", "Install" }))
        << "the headline repeating the title is left out, a third-level one has no title, then pages and folders "
           "by title (the folder without a readme has none)";

    // Anchors are the headline text in lower case with hyphens for spaces. The third-level
    // headline has its anchor although its title is empty, so it can still be linked to.
    const juce::StringArray anchors { "#first-steps", "#detail", "#next-steps" };

    for (int i = 0; i < 3; ++i)
    {
        // Headlines have index 0 like pages that set none, so their place ahead of the pages does
        // not come from the index. The parent check compares addresses, which is why folder must
        // be a reference into the tree and not a copy.
        const auto& h = folder.children[(size_t) i];
        EXPECT_EQ (h.index, 0);
        EXPECT_EQ (h.url.toString (MarkdownLink::UrlAndAnchor), "/getting-started" + anchors[i]);
        EXPECT_EQ (h.parent, &folder);
    }

    // Children 0 to 2 are the headlines. The untitled folder "more" is 3, since an empty title
    // sorts before "Install", which is 4.
    const auto& install = folder.children[4];
    EXPECT_EQ (install.url.toString (MarkdownLink::UrlAndAnchor), "/getting-started/install");
    EXPECT_EQ (install.url.getType(), MarkdownLink::PageLink);

    const auto& more = folder.children[3];
    EXPECT_EQ (titles (more), juce::StringArray ({ "Notes" })) << "no readme of any letter case becomes a page";
    EXPECT_EQ (folder.parent, nullptr) << "items directly under the root have no parent";
}

TEST (MarkdownDataBase, DeepFoldersAreCutWithAConsoleLineAndOnlyRegularFilesArePages)
{
    // Takes the place of the current logger while in scope and puts the previous one back, so
    // lines logged by the build can be counted. It has to exist before build() is called.
    struct Console : juce::Logger
    {
        Console() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        ~Console() override { juce::Logger::setCurrentLogger (previous); }
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::Logger* previous;
        juce::StringArray lines;
    };

    DocFolder docs;
    docs.write ("guide/real.md", page ("keywords: Real\n", "# Real\n"));

    // A FIFO named like a page: reading it would block the build; it is no page at all.
    const auto fifo = docs.root.getChildFile ("guide/pipe.md");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // 260 folders inside each other, a page at the bottom: the cached tree of all of them would
    // be deeper than the bounded tree reader accepts.
    auto folder = docs.root.getChildFile ("guide");

    for (int i = 0; i < 260; ++i)
        folder = folder.getChildFile ("d" + juce::String (i));

    // The loop above only composes the path d0/d1/.../d259; this one call creates all the levels
    // that do not exist yet.
    ASSERT_TRUE (folder.createDirectory().wasOk());
    folder.getChildFile ("bottom.md").replaceWithText ("# Bottom\n");

    Console console;
    auto& db = docs.build ("guide");

    // One line for the whole cut: the levels below the limit are not reported one by one.
    EXPECT_EQ (console.lines.size(), 1) << console.lines.joinIntoString ("\n");
    EXPECT_TRUE (console.lines[0].contains ("nested deeper than " + juce::String (MarkdownDataBase::DirectoryItemGenerator::maxFolderDepth)));

    int deepest = 0;
    bool realListed = false;
    // A std::function rather than auto, because the lambda calls itself by name for the children.
    std::function<void (const Item&, int)> walk = [&] (const Item& item, int depth) {
        deepest = juce::jmax (deepest, depth);
        realListed = realListed || item.tocString == "Real";
        EXPECT_FALSE (item.url.toString (MarkdownLink::UrlOnly).endsWith ("pipe")) << "the FIFO is listed";

        for (const auto& c : item.children)
            walk (c, depth + 1);
    };
    walk (db.rootItem, 0);
    // The walk counts the database's root item as 0 and "guide" as 1, so the bound lies above the
    // folder limit instead of being equal to it.
    EXPECT_LE (deepest, MarkdownDataBase::DirectoryItemGenerator::maxFolderDepth + 2);

    // The tree that is left is one the cache's reader takes back.
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;
    // Only success is asked for here; whether the fields survive is checked in
    // StoredTreeKeepsEveryFieldAndRecomputesDefaultWeights.
    ASSERT_TRUE (compressor.compress (db.rootItem.createValueTree(), frame).wasOk());
    juce::ValueTree back;
    EXPECT_TRUE (compressor.expand (frame, back).wasOk());
    // The cut removes the deep branch alone: the page next to it is still in the tree.
    EXPECT_TRUE (realListed);
}

TEST (MarkdownDataBase, HeaderWeightsOfTheStartFolder)
{
    struct Case
    {
        // A trailing "!" fixes the weight, a sign adds to the default, and a bare number changes
        // nothing. The folder's default is 90, ten below the root's 100, so "+5" gives 95, "-20"
        // gives 70 and "50" leaves 90. The twenty-digit value is held at 1000000 instead of
        // overflowing.
        const char* weight;
        int folderWeight;
    };

    for (const auto& c : { Case { "10!", 10 }, Case { "+5", 95 }, Case { "-20", 70 }, Case { "50", 90 },
                           Case { "99999999999999999999!", 1000000 } })
    {
        DocFolder docs;
        docs.write ("guide/Readme.md", page ("keywords: Guide\nweight: " + juce::String (c.weight) + "\n"));
        docs.write ("guide/page.md", page ("keywords: Page\n"));

        auto& db = docs.build ("guide");
        ASSERT_EQ (db.rootItem.children.size(), 1u);
        const auto& folder = db.rootItem.children[0];
        EXPECT_EQ (folder.getWeight(), c.folderWeight) << c.weight;
        ASSERT_EQ (folder.children.size(), 1u);
        // The page has no weight of its own and gets ten less than its folder's final weight: 0
        // under "10!", 85 under "+5", 999990 under the capped one.
        EXPECT_EQ (folder.children[0].getWeight(), c.folderWeight - 10) << c.weight;
    }
}

TEST (MarkdownDataBase, SiblingsSortByIndexThenNaturalTitle)
{
    DocFolder docs;
    // File names run against the expected order, so sorting by name would fail: "First" is in
    // b.md. Pages with an index come before those without. "alpha 9" before "alpha 10" needs
    // numbers compared as numbers, and "Beta" after "alpha" needs case ignored, as a capital B
    // precedes a small a in ASCII.
    docs.write ("g/a.md", page ("keywords: Second\nindex: 2\n"));
    docs.write ("g/b.md", page ("keywords: First\nindex: 1\n"));
    docs.write ("g/c.md", page ("keywords: Beta\n"));
    docs.write ("g/d.md", page ("keywords: alpha 10\n"));
    docs.write ("g/e.md", page ("keywords: alpha 9\n"));

    auto& db = docs.build ("g");
    ASSERT_EQ (db.rootItem.children.size(), 1u);
    EXPECT_EQ (titles (db.rootItem.children[0]), juce::StringArray ({ "First", "Second", "alpha 9", "alpha 10", "Beta" }));
}

TEST (MarkdownDataBase, FolderColourNeedsItsAlphaAndReachesUncolouredDescendants)
{
    struct Case
    {
        const char* colour;
        juce::uint32 expected;
    };

    // Six digits carry no alpha and leave the colour at 0, the unset value; eight digits are read
    // as alpha, red, green, blue.
    for (const auto& c : { Case { "#112233", 0 }, Case { "#FF112233", 0xff112233 } })
    {
        DocFolder docs;
        docs.write ("g/Readme.md", page ("keywords: G\ncolour: " + juce::String (c.colour) + "\n", "## Part\n"));
        docs.write ("g/page.md", page ("keywords: Page\n", "## Headline\n"));
        docs.write ("g/sub/p.md", page ("keywords: P\n"));
        docs.write ("g/own/Readme.md", page ("keywords: Own\ncolour: #FF00FF00\n"));
        docs.write ("g/own/q.md", page ("keywords: Q\n"));

        auto& db = docs.build ("g"); // the generator's colour is unset
        const auto& g = db.rootItem.children[0];
        EXPECT_EQ (g.colour.getARGB(), c.expected) << c.colour;

        int seen = 0;

        for (const auto& child : g.children)
        {
            // A folder with its own colour keeps it and passes it to its pages, so everything from
            // "Own" downwards is green in both cases.
            const auto expected = child.tocString == "Own" ? 0xff00ff00 : c.expected;
            child.callRecursive ([&] (const Item& i) {
                EXPECT_EQ (i.colour.getARGB(), expected) << c.colour << " " << i.url.toString (MarkdownLink::FullText);
                ++seen;
                // Returning false keeps the recursion going; true would end it and leave items
                // unchecked.
                return false;
            });
        }

        // Guards against a walk that visits too little to prove anything. The seven are the
        // headline Part, Page with its Headline, the folder sub with P, and Own with Q.
        EXPECT_EQ (seen, 7);
    }
}

// ------------------------------------------------------------------------------------ tree forms

/** A small tree by hand: every stored field set somewhere, an absolute weight in the middle. */
Item makeTree()
{
    // Children are held by value, so each item is completed, its own children included, before it
    // is added to its parent. Changing a local afterwards would not change the tree.
    Item root;
    root.url = MarkdownLink::createWithoutRoot ("/");

    Item a;
    a.tocString = "A";
    a.url = MarkdownLink::createWithoutRoot ("/a");
    // A link made without a root stays unresolved, as there is no folder to look in, so the type
    // is set by hand.
    a.url.type = MarkdownLink::FolderLink;
    a.keywords = { "A", "first" };
    a.description = "The first";
    a.isAlwaysOpen = true;
    // Zero alpha and a leading zero in the red digits: in hex the number is just 12ab34, which is
    // what the stored form is checked against.
    a.colour = juce::Colour (0x0012ab34u);
    a.icon = "/images/icon_a";
    a.index = 3;
    a.absoluteWeight = 50;

    Item a1;
    a1.tocString = "A one";
    a1.url = MarkdownLink::createWithoutRoot ("/a/one#part");
    a1.url.type = MarkdownLink::PageLink;
    a1.deltaWeight = -7;
    a.addChild (a1);

    Item b;
    b.tocString = "B";
    b.url = MarkdownLink::createWithoutRoot ("/b");
    b.url.type = MarkdownLink::PageLink;
    b.deltaWeight = 5;
    b.colour = juce::Colour (0xff000001u);

    Item b1;
    b1.url = MarkdownLink::createWithoutRoot ("/b/x"); // unresolved: takes the parent's type
    b.addChild (b1);

    root.addChild (a);
    root.addChild (b);
    return root;
}

// Compares two trees recursively. The path of child indices goes into the failure trace, so
// "/0/0/" means the first child of the first child. isDatabaseRoot covers the one exception to the
// parent rule, items directly under a database's root having none; it is not passed on, so deeper
// levels expect a real parent.
void expectSameTree (const Item& expected, const Item& actual, const juce::String& where = "/", bool isDatabaseRoot = false)
{
    SCOPED_TRACE (where.toStdString());
    EXPECT_EQ (actual.tocString, expected.tocString);
    EXPECT_EQ (actual.url.toString (MarkdownLink::FullText), expected.url.toString (MarkdownLink::FullText));
    EXPECT_EQ (actual.url.getType(), expected.url.getType());
    EXPECT_EQ (actual.keywords, expected.keywords);
    EXPECT_EQ (actual.description, expected.description);
    EXPECT_EQ (actual.isAlwaysOpen, expected.isAlwaysOpen);
    EXPECT_EQ (actual.colour, expected.colour);
    EXPECT_EQ (actual.icon, expected.icon);
    EXPECT_EQ (actual.index, expected.index);
    EXPECT_EQ (actual.deltaWeight, expected.deltaWeight);
    EXPECT_EQ (actual.absoluteWeight, expected.absoluteWeight);
    EXPECT_EQ (actual.getWeight(), expected.getWeight());
    // Has to be an ASSERT: it leaves this call before the loop could index past the end of the
    // shorter list.
    ASSERT_EQ (actual.children.size(), expected.children.size());

    for (size_t i = 0; i < actual.children.size(); ++i)
    {
        EXPECT_EQ (actual.children[i].parent, isDatabaseRoot ? nullptr : &actual);
        expectSameTree (expected.children[i], actual.children[i], where + juce::String ((int) i) + "/");
    }
}

TEST (MarkdownDataBase, StoredTreeKeepsEveryFieldAndRecomputesDefaultWeights)
{
    const auto tree = makeTree();
    EXPECT_EQ (tree.children[1].children[0].url.getType(), MarkdownLink::PageLink);

    const auto stored = tree.createValueTree();
    EXPECT_EQ (stored.getChild (0).getProperty ("Colour").toString(), "12ab34") << "lower case, no leading zeros";
    // A colour that was not set is stored as "0", not left out or empty.
    EXPECT_EQ (stored.getProperty ("Colour").toString(), "0");

    Item loaded;
    // The title and the extra child must be gone after loading: loadFromValueTree() replaces what
    // an item held and does not merge.
    loaded.tocString = "stale";
    loaded.addChild (Item());
    loaded.loadFromValueTree (stored);
    expectSameTree (tree, loaded);

    // Defaults computed from the top: 100, then 10 less per level unless a weight is fixed.
    EXPECT_EQ (loaded.defaultWeight, 100);
    EXPECT_EQ (loaded.children[0].getWeight(), 50);
    EXPECT_EQ (loaded.children[0].children[0].getWeight(), 40 - 7);
    EXPECT_EQ (loaded.children[1].getWeight(), 95);
    // Defaults count down from the parent's final weight, not from its default: B is 90 + 5 = 95,
    // so its child gets 85 and not 80.
    EXPECT_EQ (loaded.children[1].children[0].getWeight(), 85);

    // Values from outside held where they enter.
    auto hostile = stored.createCopy();
    // These go into a copy because ValueTree objects share their data, and setting them on stored
    // itself would change it too. The unknown link type falls back to unresolved and 1e300 is held
    // at 1000000. NaN compares false with everything, so a range check alone would not catch it;
    // it ends as -1. The child of a foreign type is skipped.
    hostile.setProperty ("LinkType", 77, nullptr);
    hostile.setProperty ("Index", 1e300, nullptr);
    hostile.setProperty ("AbsoluteWeight", std::numeric_limits<double>::quiet_NaN(), nullptr);
    hostile.appendChild (juce::ValueTree ("NotAnItem"), nullptr);
    loaded.loadFromValueTree (hostile);
    EXPECT_EQ (loaded.url.getType(), MarkdownLink::UnresolvedLink);
    EXPECT_EQ (loaded.index, 1000000);
    EXPECT_EQ (loaded.absoluteWeight, -1);
    EXPECT_EQ (loaded.children.size(), 2u);
}

TEST (MarkdownDataBase, CacheFileReplacesTheGenerators)
{
    // Stands in for the sources. If the build asked it for an item although a readable cache
    // exists, the test fails right there.
    struct Refusing : MarkdownDataBase::ItemGeneratorBase
    {
        Refusing() : ItemGeneratorBase ({}, {}) {}
        Item createRootItem (MarkdownDataBase&) override
        {
            ADD_FAILURE() << "the cache holds the tree";
            return {};
        }
    };

    DocFolder docs;
    const auto tree = makeTree();
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    // The database is told only the root folder, so content.dat has to lie directly in it.
    auto file = docs.root.getChildFile ("content.dat");
    ASSERT_TRUE (compressor.compress (tree.createValueTree(), file).wasOk());

    MarkdownDataBase db;
    db.setRoot (docs.root);
    db.addItemGenerator (new Refusing());
    db.buildDataBase (true);
    EXPECT_TRUE (db.wasLoadedFromCache());
    expectSameTree (tree, db.rootItem, "/", true);

    // The flat list includes the root and untitled items: root, A, "A one", B and B's nameless
    // child, which puts B at position 3.
    EXPECT_EQ (db.getFlatList().size(), 5);
    EXPECT_EQ (db.getFlatList()[3].tocString, "B") << "pre-order";
}

TEST (MarkdownDataBase, JsonFormAndCopies)
{
    const auto tree = makeTree();
    const auto json = tree.children[0].createJSONObject();
    auto* object = json.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& props = object->getProperties();
    // Exactly four properties in a fixed order; keywords, description, icon, index and weight stay
    // out of the JSON form.
    ASSERT_EQ (props.size(), 4);
    EXPECT_EQ (props.getName (0).toString(), "URL");
    EXPECT_EQ (props.getName (1).toString(), "Title");
    EXPECT_EQ (props.getName (2).toString(), "Colour");
    EXPECT_EQ (props.getName (3).toString(), "Children");
    // Unlike the stored form this has a "#", upper-case digits and no alpha.
    EXPECT_EQ (json["Colour"].toString(), "#12AB34");
    EXPECT_EQ (json["Title"].toString(), "A");
    ASSERT_TRUE (json["Children"].isArray());
    ASSERT_EQ (json["Children"].size(), 1);
    const auto leaf = json["Children"][0];
    // An item without children still has an empty array, so a reader can loop over "Children"
    // without first checking that it exists.
    ASSERT_TRUE (leaf["Children"].isArray());
    EXPECT_EQ (leaf["Children"].size(), 0);

    // Copies: children point at the copy, the copy has no parent, an assignee keeps its own.
    Item copy (tree.children[0]);
    EXPECT_EQ (copy.parent, nullptr);
    ASSERT_EQ (copy.children.size(), 1u);
    EXPECT_EQ (copy.children[0].parent, &copy);

    auto holder = makeTree();
    auto& target = holder.children[1];
    target = tree.children[0];
    // The target goes on sitting in holder's child list, so only its content may change. Taking
    // over the source's parent would leave it pointing into the other tree.
    EXPECT_EQ (target.parent, &holder);
    EXPECT_EQ (target.children[0].parent, &target);
    EXPECT_EQ (target.children[0].tocString, "A one");

    // Assigned from its own descendant, an item takes that subtree whole.
    auto own = makeTree();
    // The source lives inside the children that the assignment replaces. Copying field by field
    // would destroy it halfway, so it has to be taken out whole before the old children go.
    own = own.children[0];
    EXPECT_EQ (own.tocString, "A");
    ASSERT_EQ (own.children.size(), 1u);
    EXPECT_EQ (own.children[0].tocString, "A one");
    EXPECT_EQ (own.children[0].parent, &own);
}

// ------------------------------------------------------------------------------------ queries

TEST (MarkdownDataBase, MatchesSearch)
{
    Item item;
    item.tocString = "Sample Map (Editor)";
    item.keywords = { "Zones" };
    item.description = "Edits the zones of a sampler";

    struct Case
    {
        const char* text;
        bool matches;
    };

    // Case, spaces and brackets do not count, so "SAMPLEMAP" finds "Sample Map (Editor)". Title,
    // keywords and description are all searched, and part of a word is enough. Text made up only
    // of markup characters matches like empty text.
    for (const auto& c : { Case { "", true }, Case { "[Sample Map (Editor)]", true }, Case { "SAMPLEMAP", true },
                           Case { "zone", true }, Case { "of a sampler", true }, Case { "/\\*`", true },
                           Case { "reverb", false } })
        EXPECT_EQ (item.matchesSearch (c.text), c.matches) << c.text;

    Item empty;
    EXPECT_TRUE (empty.matchesSearch (""));
    EXPECT_FALSE (empty.matchesSearch ("x"));
}

TEST (MarkdownDataBase, LinksSearchIndexAndDiscussionLinks)
{
    DocFolder docs;
    docs.write ("guide/Readme.md", page ("keywords: Guide\n", "## Intro\n"));
    docs.write ("guide/child.md", page ("keywords: Child\n"));
    auto& db = docs.build ("guide");

    const auto found = db.getLink ("/guide/child");
    EXPECT_EQ (found.getType(), MarkdownLink::PageLink);
    EXPECT_EQ (found.getRoot(), docs.root);

    // An unknown page and an unknown anchor on a known page are treated alike: the link comes back
    // with its text intact but no root, which is how a caller can tell it was not found.
    for (const auto* text : { "/nowhere/page", "/guide/child#missing" })
    {
        const auto unknown = db.getLink (text);
        EXPECT_EQ (unknown.toString (MarkdownLink::FullText), MarkdownLink::createWithoutRoot (text).toString (MarkdownLink::FullText));
        EXPECT_EQ (unknown.getRoot(), juce::File());
    }

    // A web address gets its type without having an item in the tree.
    EXPECT_EQ (db.getLink ("https://example.org/x").getType(), MarkdownLink::WebLink);

    // The search index of a tree made by hand (no root folder: the links stay unresolved).
    MarkdownDataBase hand;
    Item parentItem;
    parentItem.tocString = "Parent";
    parentItem.url = MarkdownLink::createWithoutRoot ("/guide");
    Item child;
    child.tocString = "Child";
    child.url = MarkdownLink::createWithoutRoot ("/guide/child");
    child.colour = juce::Colour (0xff102030u);
    parentItem.addChild (child);

    Item api;
    api.tocString = "Synth";
    api.url = MarkdownLink::createWithoutRoot ("/scripting/scripting-api/synth");
    Item method;
    method.tocString = "play";
    method.url = MarkdownLink::createWithoutRoot ("/scripting/scripting-api/synth#play");
    api.addChild (method);
    Item untitled;
    untitled.url = MarkdownLink::createWithoutRoot ("/scripting/scripting-api/synth#x");
    api.addChild (untitled);

    hand.rootItem.addChild (parentItem);
    hand.rootItem.addChild (api);

    const auto index = hand.createSearchIndex();
    ASSERT_TRUE (index.isArray());
    // The five items yield two entries: the top-level Parent and Synth are not listed themselves,
    // and the untitled item has no name to search for.
    ASSERT_EQ (index.size(), 2);
    EXPECT_EQ (index[0]["key"].toString(), "Parent: Child");
    EXPECT_EQ (index[0]["url"].toString(), child.url.toString (MarkdownLink::HtmlPath));
    // Two levels below the root: 100 - 10 - 10.
    EXPECT_EQ ((int) index[0]["weight"], 80);
    EXPECT_EQ (index[0]["color"].toString(), "#102030");
    // Under the scripting API the key is written as a call, class and method joined by a dot,
    // instead of the "Parent: Child" form.
    EXPECT_EQ (index[1]["key"].toString(), "Synth.play()");

    EXPECT_EQ (hand.getDiscussionLink (child.url).getType(), MarkdownLink::EmptyLink);
    const auto forum = MarkdownLink::createWithoutRoot ("https://example.org/forum/1");
    // Each entry pairs a page's link with its discussion; the lookup compares the first and
    // returns the second, or an empty link when none fits.
    hand.discussionLinks.add ({ child.url, forum });
    EXPECT_EQ (hand.getDiscussionLink (child.url), forum);
}
} // namespace MarkdownDataBaseTest
