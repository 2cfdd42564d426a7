// The metadata of user-preset files on small files: the text scans of "Tags" and
// "RequiredExpansions" (attribute starts, character references), notes, the writers, the list
// cleaner, the favourites key and the favourites database "db.json" with the files it must keep.
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "vq_core/notification/text/BoundedJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace presetMetadataTest
{
using namespace ovra;
using ovra::test::ScopedHome;
using ovra::test::ScopedTempDir;

// Checks preset metadata through real files in temporary folders: each test writes small presets,
// calls the PresetMetadata functions and compares return values or the bytes left on disk. The
// helpers write a file, build a preset's text and read raw bytes; a fixture adds a controller with
// one loaded expansion for the availability tests. The favourites tests follow a fixed cycle of
// load, change in memory, save and load again, in which the loaded database also carries the flag
// that decides whether the save may replace the file.
juce::File write (const juce::File& f, const juce::String& text)
{
    EXPECT_TRUE (f.getParentDirectory().createDirectory());
    EXPECT_TRUE (f.replaceWithText (text, false, false, nullptr));
    return f;
}

// The attributes go in unescaped right behind the version, so a caller starts them with a blank
// and writes character references itself.
juce::String preset (const juce::String& rootAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Preset Version=\"3.0.0\"" + rootAttributes + ">\r\n  <Content Processor=\"Interface\"/>\r\n</Preset>\r\n";
}

// Compares files without any text decoding, so a changed line end or encoding counts as a
// difference. A file that cannot be opened gives an empty block.
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// The reader works on the text and not on a parsed document, which is why an unclosed element
// still yields its tags and a nested element's attribute can be the one found.
TEST (PresetMetadata, TagsAreScannedFromAttributeStartsAndUnescaped)
{
    ScopedTempDir dir;

    struct Case
    {
        const char* name;
        juce::String text;
        juce::StringArray tags;
    };

    // A semicolon that ends a valid reference does not split: "A&amp;B;" gives the one tag "A&B"
    // before the next separator. In a failed reference it does split, so "&bogus;&#0;" gives
    // "&bogus" and "&#0". Zero, the surrogate D800 and 99999999, which lies above the last code
    // point 10FFFF, are no characters and stay as written. Separators are counted strictly: ";;"
    // makes three empty tags.
    const Case cases[] = {
        { "no Tags", preset (""), {} },
        { "empty Tags", preset (" Tags=\"\""), {} },
        { "two separators", preset (" Tags=\";;\""), { "", "", "" } },
        { "trailing separator", preset (" Tags=\"Pad;Warm;\""), { "Pad", "Warm", "" } },
        { "MyTags before Tags", preset (" MyTags=\"Wrong\" Tags=\"Right\""), { "Right" } },
        { "only MyTags", preset (" MyTags=\"Wrong\""), {} },
        { "a line break before the name", "<Preset\r\nTags=\"Pad\"/>", { "Pad" } },
        { "references", preset (" Tags=\"A&amp;B;&lt;x&gt;;&quot;q&apos;;&#233;t&#xE9;\""), { "A&B", "<x>", "\"q'", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")) } },
        { "not references", preset (" Tags=\"a & b;&bogus;&#0;&#xD800;&#99999999;\""), { "a & b", "&bogus", "&#0", "&#xD800", "&#99999999", "" } },
        { "a nested element's before the root's", "<Preset><Content Tags=\"Inner\"/></Preset>", { "Inner" } },
        { "a broken file still scans", "<Preset Tags=\"Pad;Warm\"", { "Pad", "Warm" } },
        { "no closing quote", "<Preset Tags=\"Pad", { "Pad" } },
    };

    // Every case overwrites the same p.kvx, so a result remembered by path would fail the next
    // case.
    for (const auto& c : cases)
        EXPECT_EQ (PresetMetadata::readTags (write (dir.dir.getChildFile ("p.kvx"), c.text)), c.tags) << c.name;

    // A missing file, a folder and an empty File all give an empty list rather than an error.
    EXPECT_TRUE (PresetMetadata::readTags (dir.dir.getChildFile ("missing.kvx")).isEmpty());
    EXPECT_TRUE (PresetMetadata::readTags (dir.dir).isEmpty()) << "a folder";
    EXPECT_TRUE (PresetMetadata::readTags ({}).isEmpty());
}

TEST (PresetMetadata, WritingTagsAndNotesKeepsTheRestAndEscapesOnce)
{
    ScopedTempDir dir;
    const auto f = write (dir.dir.getChildFile ("Bank/Cat/A.kvx"), preset (" Tags=\"Old\""));

    PresetMetadata::writeTags (f, { "A&B" });
    // The reference bytes are taken after the first write, so the later comparison measures the
    // writer against its own output and not against the hand-written text.
    const auto written = bytesOf (f);
    const auto text = f.loadFileAsString();
    EXPECT_TRUE (text.contains ("Tags=\"A&amp;B\"")) << text;
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<Content Processor=\"Interface\"/>")) << "the preset state stays";
    EXPECT_EQ (PresetMetadata::readTags (f), juce::StringArray ({ "A&B" }));

    // Toggled on and off twice, as the tag list does: the file comes back byte for byte.
    for (int i = 0; i < 2; ++i)
    {
        // Each pass reads back what the last one wrote. If the writer escaped twice, "A&amp;B"
        // would grow to "A&amp;amp;B" and the second pass would no longer find "A&B".
        auto tags = PresetMetadata::readTags (f);
        tags.add ("Pad");
        PresetMetadata::writeTags (f, tags);
        tags = PresetMetadata::readTags (f);
        EXPECT_EQ (tags, juce::StringArray ({ "A&B", "Pad" }));
        tags.removeString ("Pad");
        PresetMetadata::writeTags (f, tags);
    }

    EXPECT_EQ (bytesOf (f), written);

    PresetMetadata::writeTags (f, {});
    EXPECT_TRUE (f.loadFileAsString().contains ("Tags=\"\"")) << "an empty list keeps the attribute";

    // Holds a line break and the characters with a meaning in XML, so the text returns unchanged
    // only when writer and reader agree on escaping.
    const juce::String notes = "Line one\nA & <B> \"quoted\"";
    PresetMetadata::writeNotes (f, notes);
    EXPECT_EQ (PresetMetadata::readNotes (f), notes);
    // Writing the notes must leave the emptied tag list as it was.
    EXPECT_TRUE (PresetMetadata::readTags (f).isEmpty());

    // A broken file: no notes, and neither writer touches it; no temporary file is left.
    const auto broken = write (dir.dir.getChildFile ("Bank/Cat/Broken.kvx"), "<Preset Notes=\"Kept\" Tags=\"T\"");
    // The root element is never closed. The tag scan accepts such text, but notes need a document
    // that parses, and both writers have to give up before they change a byte.
    const auto before = bytesOf (broken);
    EXPECT_EQ (PresetMetadata::readNotes (broken), juce::String());
    PresetMetadata::writeNotes (broken, "new");
    PresetMetadata::writeTags (broken, { "new" });
    EXPECT_EQ (bytesOf (broken), before);
    // The two files are A.kvx and Broken.kvx. The count is repeated with hidden files included,
    // since a leftover temporary file could be hidden.
    EXPECT_EQ (broken.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (broken.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 2) << "no hidden temporary file";

    // Neither a missing file nor a folder is created or written.
    PresetMetadata::writeNotes (dir.dir.getChildFile ("missing.kvx"), "x");
    EXPECT_FALSE (dir.dir.getChildFile ("missing.kvx").exists());
    EXPECT_EQ (PresetMetadata::readNotes (dir.dir), juce::String());
}

/** A main controller with one loaded expansion "Strings". */
struct ControllerWithExpansion
{
    // The order counts: the expansion's folder must exist and the create function must be set
    // before createNewExpansions looks for folders. An empty expansion_info.xml is enough, and the
    // name "Strings" comes from the folder.
    ControllerWithExpansion()
    {
        EXPECT_TRUE (home.appData().getChildFile ("KVXLibrary/Strings/expansion_info.xml").create());
        auto& handler = mc.getExpansionHandler();
        handler.setExpansionsEnabled (true);
        handler.setCreateFunction ([this] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
        EXPECT_TRUE (handler.createNewExpansions());
        EXPECT_EQ (handler.getNumExpansions(), 1);
        EXPECT_EQ (handler.getExpansion (0)->getName(), "Strings");
    }

    // Members are built from top to bottom and destroyed in reverse, so the scoped home is in
    // place before the controller starts and is still there when it goes.
    ScopedHome home;
    test::AudioTestController mc;
};

TEST (PresetMetadata, RequiredExpansionsCountEachLoadedNameOnce)
{
    ControllerWithExpansion c;
    const auto folder = c.home.temp.dir.getChildFile ("required");

    struct Case
    {
        const char* name;
        juce::String attributes;
        bool available;
    };

    // Names are compared exactly and each loaded expansion can satisfy one entry.
    // "Strings;Strings;" asks for two and finds one, so the preset is unavailable. " Strings;"
    // keeps its blank and matches nothing, while entries made of white space alone are dropped
    // before counting. "&#105;" is the letter i, so the escaped name matches after decoding.
    const Case cases[] = {
        { "no requirement", "", true },
        { "empty", " RequiredExpansions=\"\"", true },
        { "the loaded one", " RequiredExpansions=\"Strings;\"", true },
        { "named twice", " RequiredExpansions=\"Strings;Strings;\"", false },
        { "a leading blank", " RequiredExpansions=\" Strings;\"", false },
        { "blank names are none", " RequiredExpansions=\"Strings; ;\t;\"", true },
        { "another one", " RequiredExpansions=\"Keys;\"", false },
        { "a look-alike attribute", " MyRequiredExpansions=\"Keys;\"", true },
        { "an escaped name", " RequiredExpansions=\"Str&#105;ngs;\"", true },
    };

    // Each case gets its own file, numbered by its index, because the loop at the end reads the
    // same files again.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto f = write (folder.getChildFile ("p" + juce::String ((int) i) + ".kvx"), preset (cases[i].attributes));
        EXPECT_EQ (PresetMetadata::isPresetAvailable (c.mc, f), cases[i].available) << cases[i].name;
    }

    // What cannot be read states no requirement, so it counts as available.
    EXPECT_TRUE (PresetMetadata::isPresetAvailable (c.mc, folder)) << "a folder";
    EXPECT_TRUE (PresetMetadata::isPresetAvailable (c.mc, folder.getChildFile ("missing.kvx")));

    // With expansions switched off the requirement is ignored, even for the preset that asks for
    // "Keys".
    c.mc.getExpansionHandler().setExpansionsEnabled (false);

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_TRUE (PresetMetadata::isPresetAvailable (c.mc, folder.getChildFile ("p" + juce::String ((int) i) + ".kvx"))) << "disabled: " << cases[i].name;
}

TEST (PresetMetadata, TheListCleanerKeepsFoldersAndOrder)
{
    ControllerWithExpansion c;
    const auto root = c.home.temp.dir.getChildFile ("clean");
    ASSERT_TRUE (root.getChildFile (".hiddenFolder").createDirectory());
    ASSERT_TRUE (root.getChildFile ("Folder.kvx").createDirectory());
    write (root.getChildFile ("b.kvx"), preset (""));
    write (root.getChildFile (".hidden.kvx"), preset (""));
    write (root.getChildFile ("C.KVX"), preset (""));
    write (root.getChildFile ("d.xml"), preset (""));
    write (root.getChildFile ("a.kvx"), preset (""));
    write (root.getChildFile ("needsKeys.kvx"), preset (" RequiredExpansions=\"Keys;\""));
    write (root.getChildFile ("needsStrings.kvx"), preset (" RequiredExpansions=\"Strings;\""));

    // The list is deliberately unsorted and mixes kept and dropped entries, so a cleaner that
    // sorted or rebuilt it would give another order. "missing.kvx" is listed but was never
    // created.
    const juce::Array<juce::File> listed {
        root.getChildFile ("b.kvx"),         root.getChildFile (".hiddenFolder"), root.getChildFile (".hidden.kvx"),
        root.getChildFile ("C.KVX"),         root.getChildFile ("missing.kvx"),   root.getChildFile ("d.xml"),
        root.getChildFile ("needsKeys.kvx"), root.getChildFile ("Folder.kvx"),    root.getChildFile ("a.kvx"),
        root.getChildFile ("needsStrings.kvx"),
    };

    auto names = [] (const juce::Array<juce::File>& files) {
        juce::StringArray n;
        for (const auto& f : files)
            n.add (f.getFileName());
        return n;
    };

    // The cleaner changes the array it is given, so each run starts from its own copy.
    auto withoutController = listed;
    PresetMetadata::cleanFileList (nullptr, withoutController);
    // Hidden files, the upper-case extension, the missing file and the .xml file go. Folders stay
    // whatever their name. Without a controller no requirement can be checked, so needsKeys.kvx
    // stays too.
    EXPECT_EQ (names (withoutController), juce::StringArray ({ "b.kvx", ".hiddenFolder", "needsKeys.kvx", "Folder.kvx", "a.kvx", "needsStrings.kvx" }));

    auto withController = listed;
    PresetMetadata::cleanFileList (&c.mc, withController);
    // The one difference from the run above is needsKeys.kvx, whose expansion is not loaded.
    EXPECT_EQ (names (withController), juce::StringArray ({ "b.kvx", ".hiddenFolder", "Folder.kvx", "a.kvx", "needsStrings.kvx" }));
}

// The key is made from the path alone, so none of these files has to exist.
TEST (PresetMetadata, DatabaseKeysFollowTheThreeLevelLayout)
{
    const juce::File root ("/presets/Quenthal Presets");

    struct Case
    {
        const char* path;
        const char* key; // "" for none
    };

    // Bank, category and name are joined by underscores. In the name, blanks, tabs and the
    // characters "!", "+" and "&" vanish, so three spellings share "Pads_Warm_SoftChoir"; the
    // apostrophe in a bank turns into an underscore. A second dot, a parenthesis, a non-ASCII
    // letter or an extension other than lower-case .kvx gives no key at all. An empty name is
    // still a valid key, "Pads_Warm_".
    const Case cases[] = {
        { "Pads/Warm/Soft Choir.kvx", "Pads_Warm_SoftChoir" },
        { "Pads/Warm/SoftChoir.kvx", "Pads_Warm_SoftChoir" },
        { "Pads/Warm/Soft \t Choir!+&.kvx", "Pads_Warm_SoftChoir" },
        { "Pa'ds/Warm/Soft_Choir.kvx", "Pa_ds_Warm_Soft_Choir" },
        { "Keys/Hard/x-1:#@$%.kvx", "Keys_Hard_x-1:#@$%" },
        { "Pads/Warm/Soft.Choir.kvx", "" },
        { "Pads/Warm/Soft (2).kvx", "" },
        { "Pads/Warm/Soft.KVX", "" },
        { "Pads/Warm/Soft.xml", "" },
        { "Pads/Warm/.kvx", "Pads_Warm_" },
        { "Pads/Warm/Gr\xc3\xbcn.kvx", "" },
    };

    for (const auto& c : cases)
    {
        // The paths are UTF-8 bytes, and the case with "\xc3\xbc" needs the explicit pointer type
        // to become one character.
        const auto key = PresetMetadata::getDatabaseKey (root.getChildFile (juce::String (juce::CharPointer_UTF8 (c.path))));
        EXPECT_EQ (key.toString(), juce::String (c.key)) << c.path;
        EXPECT_EQ (key.isValid(), juce::String (c.key).isNotEmpty()) << c.path;
    }
}

TEST (PresetMetadata, FavouritesAreKeptPerKeyAndClearedAsFalse)
{
    ScopedTempDir dir;
    const auto root = dir.dir.getChildFile ("Quenthal Presets");
    const auto soft = write (root.getChildFile ("Pads/Warm/Soft Choir.kvx"), preset (""));
    const auto same = write (root.getChildFile ("Pads/Warm/SoftChoir.kvx"), preset (""));
    const auto capital = write (root.getChildFile ("Pads/Warm/Loud.KVX"), preset (""));
    const auto dotted = write (root.getChildFile ("Pads/Warm/Soft.Choir.kvx"), preset (""));

    // Without a db.json the load still gives an object to write into, and the save is free to
    // create the file.
    auto db = PresetMetadata::loadFavoriteDatabase (root);
    ASSERT_NE (db.data.getDynamicObject(), nullptr);
    EXPECT_FALSE (db.fileIsKept) << "no file yet";

    PresetMetadata::setFavorite (db.data, soft, true);
    EXPECT_TRUE (PresetMetadata::isFavorite (db.data, soft));
    EXPECT_TRUE (PresetMetadata::isFavorite (db.data, same)) << "one key, one flag";

    // Setting a flag on a preset without a key is silently dropped. Both files exist, so it is
    // their names that rule them out.
    for (const auto& f : { capital, dotted })
    {
        PresetMetadata::setFavorite (db.data, f, true);
        EXPECT_FALSE (PresetMetadata::isFavorite (db.data, f)) << f.getFileName() << " has no key";
    }

    // The database is shared by reference: a copy of the var sees the change.
    const auto copy = db.data;
    // Cleared through the copy and through the other spelling, then read through the original:
    // both lead to the same object and the same entry.
    PresetMetadata::setFavorite (copy, same, false);
    EXPECT_FALSE (PresetMetadata::isFavorite (db.data, soft));
    EXPECT_FALSE (PresetMetadata::isFavorite (db.data, root.getChildFile ("Pads/Warm/Gone.kvx")));
    PresetMetadata::setFavorite ({}, soft, true); // no object: nothing, no crash
    const juce::var array (juce::Array<juce::var> { 1, 2 });
    PresetMetadata::setFavorite (array, soft, true);
    EXPECT_FALSE (PresetMetadata::isFavorite (array, soft)) << "an array holds no favourites";

    ASSERT_TRUE (PresetMetadata::saveFavoriteDatabase (db, root).wasOk());
    const auto text = root.getChildFile ("db.json").loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n")) << text;
    // Once every CR LF pair is removed, a line feed that is left must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "only CR LF line ends";
    const auto stored = BoundedJson::parse (text);
    ASSERT_TRUE (stored.isObject()) << text;
    // Two spellings were set and two files had no key, which leaves one entry.
    EXPECT_EQ (stored.getDynamicObject()->getProperties().size(), 1);
    ASSERT_TRUE (stored["Pads_Warm_SoftChoir"].isObject());
    EXPECT_TRUE (stored["Pads_Warm_SoftChoir"]["Favorite"].isBool());
    EXPECT_FALSE ((bool) stored["Pads_Warm_SoftChoir"]["Favorite"]) << "a cleared favourite is stored as false";

    // Loaded again: the flag, and the entry's other properties and unknown top-level values,
    // come back; a value that is no object under a key is replaced by one.
    write (root.getChildFile ("db.json"),
           "{ \"Version\": 3, \"Pads_Warm_SoftChoir\": { \"Favorite\": true, \"Colour\": \"red\" }, \"Pads_Warm_Other\": 5 }");
    db = PresetMetadata::loadFavoriteDatabase (root);
    EXPECT_TRUE (PresetMetadata::isFavorite (db.data, soft));
    PresetMetadata::setFavorite (db.data, soft, false);
    // The stored value under this key is the number 5, which cannot hold a flag, so it has to give
    // way to an object.
    PresetMetadata::setFavorite (db.data, write (root.getChildFile ("Pads/Warm/Other.kvx"), preset ("")), true);
    ASSERT_TRUE (PresetMetadata::saveFavoriteDatabase (db, root).wasOk());

    const auto again = BoundedJson::parse (root.getChildFile ("db.json").loadFileAsString());
    // Values the favourites code does not use itself have to survive the whole cycle of load,
    // change and save.
    EXPECT_EQ ((int) again["Version"], 3);
    EXPECT_EQ (again["Pads_Warm_SoftChoir"]["Colour"].toString(), "red");
    EXPECT_FALSE ((bool) again["Pads_Warm_SoftChoir"]["Favorite"]);
    EXPECT_TRUE ((bool) again["Pads_Warm_Other"]["Favorite"]);
}

TEST (PresetMetadata, ADatabaseThatIsNoObjectIsReplacedOneThatCannotBeReadIsKept)
{
    ScopedTempDir dir;
    const auto root = dir.dir.getChildFile ("Quenthal Presets");
    const auto file = root.getChildFile ("db.json");
    const auto presetFile = write (root.getChildFile ("Pads/Warm/Soft Choir.kvx"), preset (""));

    // Read but no object: an empty database that the save writes over the file.
    for (const auto* text : { "[ { \"Favorite\": true } ]", "{ \"broken\": ", "42", "" })
    {
        // The previous round's save left "{}" in the file, so each text is written afresh.
        write (file, text);
        auto db = PresetMetadata::loadFavoriteDatabase (root);
        EXPECT_FALSE (db.fileIsKept) << text;
        ASSERT_NE (db.data.getDynamicObject(), nullptr) << text;
        EXPECT_EQ (db.data.getDynamicObject()->getProperties().size(), 0) << text;
        ASSERT_TRUE (PresetMetadata::saveFavoriteDatabase (db, root).wasOk()) << text;
        // White space is stripped because the check is about the content, an empty object, and not
        // its layout.
        EXPECT_EQ (file.loadFileAsString().removeCharacters (" \r\n"), "{}") << text;
    }

    // There but not readable within the bounds: the favourites in it are kept, byte for byte.
    juce::String deep;
    // Builds valid JSON nested 10,000 levels deep, so it is the depth and not a syntax error that
    // stops the reader. Broken syntax would count as no object and be overwritten.
    for (int i = 0; i < 10000; ++i)
        deep << "{\"a\":";
    deep << "1" << juce::String::repeatedString ("}", 10000);

    struct Case
    {
        const char* name;
        std::function<void()> make;
    };

    // The files are made inside the loop and not here, because all cases use the same path and
    // would overwrite each other.
    const Case cases[] = {
        { "20 MB", [&] { write (file, "{\"x\":\"" + juce::String::repeatedString ("y", 20 * 1024 * 1024) + "\"}"); } },
        { "10,000 deep", [&] { write (file, deep); } },
        { "mode 000", [&] {
              write (file, "{ \"Pads_Warm_SoftChoir\": { \"Favorite\": true } }");
              ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
          } },
    };

    for (const auto& c : cases)
    {
        c.make();

        // A process that may read every file (root) reads a mode-000 file as well: nothing to keep.
        if (juce::String (c.name) == "mode 000" && ::access (file.getFullPathName().toRawUTF8(), R_OK) == 0)
        {
            ::chmod (file.getFullPathName().toRawUTF8(), 0644);
            continue;
        }

        // Reads the reference bytes with the file opened up for a moment, then puts the case's
        // mode back. Without the first chmod the mode 000 case would compare two empty blocks, and
        // without the second the load would succeed.
        const auto before = [&] {
            ::chmod (file.getFullPathName().toRawUTF8(), 0644);
            auto b = bytesOf (file);
            ::chmod (file.getFullPathName().toRawUTF8(), juce::String (c.name) == "mode 000" ? 0 : 0644);
            return b;
        }();

        auto db = PresetMetadata::loadFavoriteDatabase (root);
        EXPECT_TRUE (db.fileIsKept) << c.name;
        ASSERT_NE (db.data.getDynamicObject(), nullptr) << c.name;
        // Marking a favourite still works in memory; it is the save that has to refuse, as writing
        // this nearly empty object would lose what the file holds.
        PresetMetadata::setFavorite (db.data, presetFile, true);
        EXPECT_TRUE (PresetMetadata::saveFavoriteDatabase (db, root).failed()) << c.name;

        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
        EXPECT_TRUE (bytesOf (file) == before) << c.name;
        // The count does not descend into folders, so the preset under Pads is left out and
        // db.json is the one file expected.
        EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << c.name << ": no temporary file";
    }

    // Not a regular file: kept as well.
    ASSERT_TRUE (file.deleteFile());
    // Opening a FIFO for reading normally blocks until a writer appears, so the load has to notice
    // the file type first or this test would hang.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
    auto db = PresetMetadata::loadFavoriteDatabase (root);
    EXPECT_TRUE (db.fileIsKept);
    EXPECT_TRUE (PresetMetadata::saveFavoriteDatabase (db, root).failed());
    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The type is checked because a save that moved a new file into place would leave a regular
    // file here.
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}
} // namespace presetMetadataTest
