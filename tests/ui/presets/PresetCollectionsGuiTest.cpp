// Preset collections through the real clipboard (under Xvfb) and real archive files, every question
// answered through the modal seam: export and import of a three-level root, a category import that
// flattens, declining to replace, the clipboard text's exact tags, the archive's extension and its
// write failure, and hostile collections (paths that leave the destination, a zlib bomb, a tree
// nested 100,000 deep, a cut archive) that write nothing outside and leave no temporary file.
#include "tests/support/TestPaths.h"

#include "frontend/presets/UserPresetFiles.h"
#include "ui/presets/PresetCollections.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <deque>

namespace presetCollectionsTest
{
using namespace ovra;
using ovra::test::ScopedTempDir;
using Collections = PresetCollections;

/** Answers the questions in order (then with the default) and records everything shown. */
struct Dialogs : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        log.add ("M:" + title + "|" + text + "|" + juce::String (type));
    }

    bool askYesNo (const juce::String& title, const juce::String& text, int type) override
    {
        log.add ("Q:" + title + "|" + text + "|" + juce::String (type));

        if (answers.empty())
            return true;

        const bool a = answers.front();
        answers.pop_front();
        return a;
    }

    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::File chooseFile (const juce::String& title, const juce::File& initial, const juce::String& wildcard, bool forSaving) override
    {
        log.add ("F:" + title + "|" + initial.getFullPathName() + "|" + wildcard + "|" + (forSaving ? "save" : "open"));
        return chosen;
    }

    /** The log since the last take, one entry per line. */
    juce::String take()
    {
        const auto text = log.joinIntoString ("\n");
        log.clear();
        return text;
    }

    std::deque<bool> answers;
    juce::File chosen;
    juce::StringArray log;
};

juce::String presetDocument (const juce::String& name)
{
    juce::ValueTree p ("Preset");
    p.setProperty ("Version", "3.0.0", nullptr);
    p.setProperty ("Tags", "Pad;A&B", nullptr);
    juce::ValueTree content ("Content");
    content.setProperty ("Processor", "Interface", nullptr);
    juce::ValueTree control ("Control");
    control.setProperty ("id", name, nullptr);
    control.setProperty ("value", 0.25, nullptr);
    content.appendChild (control, nullptr);
    p.appendChild (content, nullptr);
    return UserPresetFiles::createDocument (p);
}

juce::File write (const juce::File& f, const juce::String& text)
{
    EXPECT_TRUE (f.getParentDirectory().createDirectory());
    EXPECT_TRUE (f.replaceWithText (text, false, false, nullptr));
    return f;
}

/** Every file below a folder as relative path -> content (hidden ones too), sorted. */
juce::StringPairArray snapshot (const juce::File& folder)
{
    juce::StringPairArray files;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        files.set (f.getRelativePathFrom (folder), f.loadFileAsString());
    return files;
}

juce::StringArray pathsOf (const juce::File& folder)
{
    auto keys = snapshot (folder).getAllKeys();
    keys.sort (false);
    return keys;
}

/** The three-level root: two banks, three presets, and files that are no presets. */
struct Root
{
    Root()
    {
        for (const auto* path : { "Bank1/Cat1/One.kvx", "Bank1/Cat2/Two.kvx", "Bank2/Cat1/Three.kvx" })
            write (root.getChildFile (path), presetDocument (path));

        write (root.getChildFile ("Bank1/Cat1/Upper.KVX"), presetDocument ("upper"));
        write (root.getChildFile ("Bank1/Cat1/.Hidden.kvx"), presetDocument ("hidden"));
        write (root.getChildFile ("Bank1/Cat1/readme.txt"), "not a preset");
    }

    ScopedTempDir dir;
    juce::File root = dir.dir.getChildFile ("Quenthal Presets");
};

struct Fixture
{
    Fixture() { juce::SystemClipboard::copyTextToClipboard ("before"); }

    juce::String clipboard() const { return juce::SystemClipboard::getTextFromClipboard(); }

    Root source;
    ScopedTempDir other;
    Dialogs dialogs;
    ModalDialogs::ScopedHandler scoped { dialogs };
};

const juce::StringArray threePresets { "Bank1/Cat1/One.kvx", "Bank1/Cat2/Two.kvx", "Bank2/Cat1/Three.kvx" };

TEST (PresetCollections, AnExportedRootImportsIntoAnEmptyRootAsTheSameFiles)
{
    Fixture f;
    Collections::exportToClipboard (f.source.root, {});
    EXPECT_EQ (f.dialogs.take(), "Q:Export Presets|Export All Presets?|2\n"
                                 "M:Success|3 presets were compressed and stored to the clipboard|0");

    const auto text = f.clipboard();
    ASSERT_TRUE (text.startsWith ("[START_PRESETS]") && text.endsWith ("[END_PRESETS]")) << text;
    EXPECT_FALSE (text.containsAnyOf (" \t\r\n")) << "no blanks or line breaks";

    auto result = juce::Result::ok();
    const auto collection = Collections::readClipboardText (text, result);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (collection.getType().toString(), "PresetCollection");
    ASSERT_EQ (collection.getNumChildren(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (collection.getChild (i)["FilePath"].toString(), threePresets[i]);

    const auto target = f.other.dir.getChildFile ("Empty Root");
    Collections::importFromClipboard (target, target.getChildFile ("Missing/Category"));
    EXPECT_EQ (f.dialogs.take(), "Q:Import Presets|Import All Presets from the collection?|2\n"
                                 "Q:Replace existing presets|Do you want to replace existing presets? Press Cancel to keep the old ones.|2\n"
                                 "M:Successful|3 presets were imported from the collection|0");

    // The same files, byte for byte, and no "FilePath" in them; the non-presets stayed behind.
    EXPECT_EQ (pathsOf (target), threePresets);
    for (const auto& path : threePresets)
    {
        const auto imported = target.getChildFile (path).loadFileAsString();
        EXPECT_EQ (imported, f.source.root.getChildFile (path).loadFileAsString()) << path;
        EXPECT_FALSE (imported.contains ("FilePath")) << path;
    }

    // Again, keeping the old ones: every preset not updated, no byte changed.
    write (target.getChildFile ("Bank1/Cat1/One.kvx"), "edited by the user");
    const auto before = snapshot (target);
    f.dialogs.answers = { true, false };
    Collections::importFromClipboard (target, {});
    EXPECT_TRUE (f.dialogs.take().endsWith ("M:Successful|0 presets were imported from the collection\n3 presets were not updated.|0"));
    EXPECT_EQ (snapshot (target), before);

    // "NO" to the first question: nothing asked further, nothing written.
    f.dialogs.answers = { false };
    Collections::importFromClipboard (f.other.dir.getChildFile ("Declined"), {});
    EXPECT_EQ (f.dialogs.take(), "Q:Import Presets|Import All Presets from the collection?|2");
    EXPECT_FALSE (f.other.dir.getChildFile ("Declined").exists());
}

TEST (PresetCollections, ACategoryImportFlattensAndACategoryExportCountsItsOwn)
{
    Fixture f;
    Collections::exportToClipboard (f.source.root, {});
    f.dialogs.take();

    const auto target = f.other.dir.getChildFile ("Root");
    const auto category = target.getChildFile ("Other/Cat");
    ASSERT_TRUE (category.createDirectory());
    Collections::importFromClipboard (target, category);
    EXPECT_TRUE (f.dialogs.take().startsWith ("Q:Import Presets|Import all presets from the collection into Other" + juce::File::getSeparatorString() + "Cat?|2"));
    EXPECT_EQ (pathsOf (target), juce::StringArray ({ "Other/Cat/One.kvx", "Other/Cat/Three.kvx", "Other/Cat/Two.kvx" }));

    // A category export is relative to the root; an empty category gives the count 0.
    Collections::exportToClipboard (f.source.root, f.source.root.getChildFile ("Bank1/Cat2"));
    EXPECT_EQ (f.dialogs.take(), "Q:Export Presets|Export all presets from the Category Bank1" + juce::File::getSeparatorString() + "Cat2?|2\n"
                                 "M:Success|1 presets were compressed and stored to the clipboard|0");
    auto result = juce::Result::ok();
    EXPECT_EQ (Collections::readClipboardText (f.clipboard(), result).getChild (0)["FilePath"].toString(), "Bank1/Cat2/Two.kvx");

    const auto empty = f.source.root.getChildFile ("Bank3/Empty");
    ASSERT_TRUE (empty.createDirectory());
    Collections::exportToClipboard (f.source.root, empty);
    EXPECT_TRUE (f.dialogs.take().endsWith ("M:Success|0 presets were compressed and stored to the clipboard|0"));
    const auto emptyTree = Collections::readClipboardText (f.clipboard(), result);
    EXPECT_TRUE (emptyTree.isValid()) << result.getErrorMessage();
    EXPECT_EQ (emptyTree.getNumChildren(), 0);

    // "NO" to the export question: the clipboard stays.
    juce::SystemClipboard::copyTextToClipboard ("kept");
    f.dialogs.answers = { false };
    Collections::exportToClipboard (f.source.root, {});
    EXPECT_EQ (f.clipboard(), "kept");
}

TEST (PresetCollections, TheClipboardTextNeedsItsExactTagsButSkipsBlanksInside)
{
    Fixture f;
    Collections::exportToClipboard (f.source.root, {});
    f.dialogs.take();
    const auto text = f.clipboard();
    const auto body = text.fromFirstOccurrenceOf ("[START_PRESETS]", false, false).upToLastOccurrenceOf ("[END_PRESETS]", false, false);
    const auto dot = body.indexOfChar ('.');

    juce::String spaced = body.substring (0, dot + 1);
    for (int i = dot + 1; i < body.length(); i += 7)
        spaced << body.substring (i, i + 7) << (i % 2 == 0 ? " " : "\r\n");

    const auto noData = "M:No preset data found in clipboard|Make sure you've copied everything including the [START_PRESETS] and [END_PRESETS] tags|3";
    const auto corrupt = "M:Preset Data is corrupt|The preset data can't be parsed from the clipboard data. Aborting...|3";

    struct Case
    {
        const char* name;
        juce::String clipboard;
        juce::String shown;
        int numWritten;
    };

    const Case cases[] = {
        { "a trailing line break", text + "\n", noData, 0 },
        { "a leading blank", " " + text, noData, 0 },
        { "no end tag", "[START_PRESETS]" + body, noData, 0 },
        { "empty", "", noData, 0 },
        { "no data between the tags", "[START_PRESETS][END_PRESETS]", corrupt, 0 },
        { "no dot", "[START_PRESETS]abcdef[END_PRESETS]", corrupt, 0 },
        { "a byte count of 10^12", "[START_PRESETS]999999999999.abcd[END_PRESETS]", corrupt, 0 },
        { "data that is no zlib stream", "[START_PRESETS]" + juce::MemoryBlock ("not compressed at all", 21).toBase64Encoding() + "[END_PRESETS]", corrupt, 0 },
        { "blanks and line breaks inside", "[START_PRESETS]" + spaced + "[END_PRESETS]", "", 3 },
    };

    for (const auto& c : cases)
    {
        ScopedTempDir target;
        juce::SystemClipboard::copyTextToClipboard (c.clipboard);
        Collections::importFromClipboard (target.dir, {});
        const auto shown = f.dialogs.take();

        if (c.shown.isNotEmpty())
            EXPECT_EQ (shown, c.shown) << c.name;
        else
            EXPECT_TRUE (shown.endsWith ("M:Successful|3 presets were imported from the collection|0")) << c.name << ": " << shown;

        EXPECT_EQ (snapshot (target.dir).size(), c.numWritten) << c.name;
    }
}

TEST (PresetCollections, ArchivesAreTheCompressedStreamWithTheirOwnExtension)
{
    Fixture f;
    const auto chosen = f.other.dir.getChildFile ("out/x.zip");
    f.dialogs.chosen = chosen;
    Collections::exportToArchive (f.source.root, {});
    const auto archive = f.other.dir.getChildFile ("out/x.vkd");
    EXPECT_EQ (f.dialogs.take(), "Q:Export Presets|Export All Presets?|2\n"
                                 "F:Select Preset Archive Destination||*.vkd|save\n"
                                 "M:Success|3 presets were compressed and stored to " + archive.getFullPathName() + "|0");
    EXPECT_FALSE (chosen.exists());
    ASSERT_TRUE (archive.existsAsFile());
    EXPECT_EQ (archive.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file";

    // The archive is exactly the stream whose base64 the clipboard carries.
    Collections::exportToClipboard (f.source.root, {});
    f.dialogs.take();
    juce::MemoryBlock fromClipboard, fromFile;
    ASSERT_TRUE (fromClipboard.fromBase64Encoding (f.clipboard().fromFirstOccurrenceOf ("[START_PRESETS]", false, false).upToLastOccurrenceOf ("[END_PRESETS]", false, false)));
    ASSERT_TRUE (archive.loadFileAsData (fromFile));
    EXPECT_TRUE (fromFile == fromClipboard);
    ASSERT_GT (fromFile.getSize(), 2u);
    EXPECT_EQ ((int) (juce::uint8) fromFile[0], 0x78) << "a zlib header";

    // Imported from the archive; a cancelled choice stops there.
    const auto target = f.other.dir.getChildFile ("Imported");
    f.dialogs.chosen = archive;
    Collections::importFromArchive (target, {});
    EXPECT_TRUE (f.dialogs.take().startsWith ("F:Select Preset Collection to load||*.vkd|open\nQ:Import Presets|"));
    EXPECT_EQ (pathsOf (target), threePresets);

    f.dialogs.chosen = juce::File();
    Collections::importFromArchive (f.other.dir.getChildFile ("Cancelled"), {});
    Collections::exportToArchive (f.source.root, {});
    EXPECT_EQ (f.dialogs.take(), "F:Select Preset Collection to load||*.vkd|open\n"
                                 "Q:Export Presets|Export All Presets?|2\n"
                                 "F:Select Preset Archive Destination||*.vkd|save");
    EXPECT_FALSE (f.other.dir.getChildFile ("Cancelled").exists());

    // A destination that cannot be written: an error that names it, and the old archive kept.
    const auto oldBytes = archive.loadFileAsString();
    write (f.other.dir.getChildFile ("blocked"), "a file, not a folder");
    f.dialogs.chosen = f.other.dir.getChildFile ("blocked/y.vkd");
    Collections::exportToArchive (f.source.root, {});
    const auto shown = f.dialogs.take();
    EXPECT_TRUE (shown.contains ("M:Error|The preset archive " + f.dialogs.chosen.getFullPathName() + " could not be written")) << shown;
    EXPECT_FALSE (shown.contains ("Success")) << shown;

    ASSERT_TRUE (archive.setReadOnly (true));
    ASSERT_TRUE (archive.getParentDirectory().setReadOnly (true));
    f.dialogs.chosen = archive;
    Collections::exportToArchive (f.source.root, {});
    ASSERT_TRUE (archive.getParentDirectory().setReadOnly (false));

    // Root may write into a read-only folder; then the archive is simply written again.
    if (! f.dialogs.log.joinIntoString ("\n").contains ("M:Success"))
    {
        EXPECT_TRUE (f.dialogs.take().contains ("M:Error|The preset archive " + archive.getFullPathName()));
    }
    EXPECT_EQ (archive.loadFileAsString(), oldBytes);
    EXPECT_EQ (archive.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file";
}

TEST (PresetCollections, AnExportStopsAtAPresetThatDoesNotRead)
{
    Fixture f;
    const auto broken = write (f.source.root.getChildFile ("Bank2/Cat1/Broken.kvx"), "<Preset");
    Collections::exportToClipboard (f.source.root, {});
    EXPECT_EQ (f.dialogs.take(), "Q:Export Presets|Export All Presets?|2\n"
                                 "M:Error|The preset " + broken.getFullPathName() + " could not be found|0");
    EXPECT_EQ (f.clipboard(), "before");

    f.dialogs.chosen = f.other.dir.getChildFile ("x.vkd");
    Collections::exportToArchive (f.source.root, {});
    EXPECT_FALSE (f.dialogs.take().contains ("F:")) << "no destination asked";
    EXPECT_FALSE (f.dialogs.chosen.exists());
}

//==============================================================================

juce::MemoryBlock compress (const void* data, size_t size)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip (out, 9);
        zip.write (data, size);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock compressedTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream binary;
    tree.writeToStream (binary);
    return compress (binary.getData(), binary.getDataSize());
}

/** A zlib stream (one block of fixed Huffman codes: a literal 0, then matches of 258 bytes at
    distance 1) that inflates to more than `bytes` zeros, with the right check value. */
juce::MemoryBlock zlibBomb (juce::uint64 bytes)
{
    juce::MemoryOutputStream out;
    out.writeByte ((char) 0x78);
    out.writeByte ((char) 0xda);

    juce::uint32 bitBuffer = 0;
    int numBits = 0;
    auto bits = [&] (juce::uint32 value, int n) { // least significant bit first
        bitBuffer |= value << numBits;
        numBits += n;
        while (numBits >= 8)
        {
            out.writeByte ((char) (bitBuffer & 0xff));
            bitBuffer >>= 8;
            numBits -= 8;
        }
    };
    auto code = [&] (juce::uint32 value, int n) { // Huffman codes go most significant bit first
        juce::uint32 reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed |= ((value >> i) & 1u) << (n - 1 - i);
        bits (reversed, n);
    };

    bits (1, 1); // the last block
    bits (1, 2); // fixed codes
    code (0x30, 8); // literal 0
    const auto matches = bytes / 258 + 1;
    for (juce::uint64 i = 0; i < matches; ++i)
    {
        code (0xc5, 8); // length 258
        code (0, 5);    // distance 1
    }
    code (0, 7); // end of block
    if (numBits > 0)
        bits (0, 8 - numBits);

    const auto total = 1 + matches * 258;
    const auto adler = (juce::uint32) (((total % 65521) << 16) | 1);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.writeByte ((char) ((adler >> shift) & 0xff));
    return out.getMemoryBlock();
}

/** JUCE's binary form of a tree nested `depth` levels deep, written without recursion. */
juce::MemoryBlock deepTreeBinary (int depth)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < depth; ++i)
    {
        out.writeString ("a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (i < depth - 1 ? 1 : 0);
    }
    return out.getMemoryBlock();
}

juce::String clipboardTextOf (const juce::MemoryBlock& compressed)
{
    return "[START_PRESETS]" + compressed.toBase64Encoding() + "[END_PRESETS]";
}

TEST (PresetCollections, HostileCollectionsWriteNothingOutsideAndLeaveNoTemporaryFile)
{
    Fixture f;
    const auto outside = f.other.dir.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    const auto root = f.other.dir.getChildFile ("deep/er/Root");
    ASSERT_TRUE (root.getChildFile ("Bank").createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Link"), true));

    juce::ValueTree collection ("PresetCollection");
    auto add = [&collection] (const juce::var& filePath) {
        juce::ValueTree p ("Preset");
        p.setProperty ("Version", "3.0.0", nullptr);
        if (! filePath.isVoid())
            p.setProperty ("FilePath", filePath, nullptr);
        collection.appendChild (p, nullptr);
    };

    for (const auto& path : { juce::var ("../../x.kvx"), juce::var (outside.getChildFile ("abs.kvx").getFullPathName()), juce::var ("a/b.so"),
                              juce::var ("Bank/../../y.kvx"), juce::var ("Bank\\..\\..\\z.kvx"), juce::var ("Link/Cat/w.kvx"), juce::var ("~/home.kvx"),
                              juce::var ("Bank/Cat/.kvx/../v.kvx"), juce::var (""), juce::var(), juce::var ("Bank/Cat/Fine.kvx"), juce::var ("Bank\\Cat\\Win.kvx") })
        add (path);

    // A node type that is no XML name would write a file nobody can read.
    juce::ValueTree odd ("not a name");
    odd.setProperty ("FilePath", "Bank/Cat/Odd.kvx", nullptr);
    collection.appendChild (odd, nullptr);

    juce::SystemClipboard::copyTextToClipboard (clipboardTextOf (compressedTree (collection)));
    Collections::importFromClipboard (root, {});
    EXPECT_TRUE (f.dialogs.take().endsWith ("M:Successful|2 presets were imported from the collection\n11 presets were not updated.|0"));
    EXPECT_EQ (pathsOf (root), juce::StringArray ({ "Bank/Cat/Fine.kvx", "Bank/Cat/Win.kvx" }));
    EXPECT_EQ (snapshot (outside).size(), 0);
    EXPECT_EQ (pathsOf (f.other.dir), juce::StringArray ({ "deep/er/Root/Bank/Cat/Fine.kvx", "deep/er/Root/Bank/Cat/Win.kvx" }));

    // Into a category the same paths are refused as well; the one through the link only named a
    // file, which lands in the category like every other.
    const auto category = root.getChildFile ("Bank/Cat");
    f.dialogs.answers = { true, true };
    Collections::importFromClipboard (root, category);
    EXPECT_TRUE (f.dialogs.take().endsWith ("M:Successful|3 presets were imported from the collection\n10 presets were not updated.|0"));
    EXPECT_EQ (pathsOf (f.other.dir), juce::StringArray ({ "deep/er/Root/Bank/Cat/Fine.kvx", "deep/er/Root/Bank/Cat/Win.kvx", "deep/er/Root/Bank/Cat/w.kvx" }));

    // Data that is refused before it becomes a tree: the clipboard says it is corrupt, an
    // archive imports nothing after the first question.
    auto archiveCut = compressedTree (collection);
    archiveCut.setSize (archiveCut.getSize() / 2);
    const auto deep = deepTreeBinary (100000);

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };

    const Case cases[] = {
        { "a zlib bomb of more than 1 GB", zlibBomb ((juce::uint64) 1 << 30) },
        { "a tree 100,000 deep", compress (deep.getData(), deep.getSize()) },
        { "a cut archive", archiveCut },
        { "no zlib stream", juce::MemoryBlock ("plain", 5) },
        { "nothing", juce::MemoryBlock() },
    };

    const auto target = f.other.dir.getChildFile ("target");
    ASSERT_TRUE (target.createDirectory());

    for (const auto& c : cases)
    {
        auto result = juce::Result::ok();
        EXPECT_FALSE (Collections::readCompressedCollection (c.data.getData(), c.data.getSize(), result).isValid()) << c.name;
        EXPECT_TRUE (result.failed()) << c.name;

        juce::SystemClipboard::copyTextToClipboard (clipboardTextOf (c.data));
        Collections::importFromClipboard (target, {});
        EXPECT_EQ (f.dialogs.take(), "M:Preset Data is corrupt|The preset data can't be parsed from the clipboard data. Aborting...|3") << c.name;

        const auto archive = write (f.other.dir.getChildFile ("in.vkd"), {});
        ASSERT_TRUE (archive.replaceWithData (c.data.getData(), c.data.getSize()));
        f.dialogs.chosen = archive;
        Collections::importFromArchive (target, {});
        EXPECT_EQ (f.dialogs.take(), "F:Select Preset Collection to load||*.vkd|open\nQ:Import Presets|Import All Presets from the collection?|2") << c.name;
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << c.name;
    }

    // The bomb really is one: JUCE's own reader inflates it past the bound.
    const auto bomb = cases[0].data;
    juce::MemoryInputStream source (bomb.getData(), bomb.getSize(), false);
    juce::GZIPDecompressorInputStream unzipper (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::HeapBlock<char> buffer (1 << 20);
    juce::int64 inflated = 0;
    for (int n; inflated <= (juce::int64) 80 << 20 && (n = unzipper.read (buffer, 1 << 20)) > 0;)
        inflated += n;
    EXPECT_GT (inflated, (juce::int64) 80 << 20);
    EXPECT_LT (bomb.getSize(), (size_t) 8 << 20);

    EXPECT_EQ (snapshot (outside).size(), 0);
}

TEST (PresetCollections, AcceptedFilePathsAreRelativePresetPathsOfPlainNames)
{
    for (const auto* path : { "Bank/Cat/P.kvx", "P.kvx", "Bank\\Cat\\P.kvx", "B a n k/C-at/P (1).kvx" })
        EXPECT_TRUE (Collections::isAcceptedFilePath (path)) << path;

    for (const auto* path : { "", "/abs/P.kvx", "~/P.kvx", "../P.kvx", "Bank/../P.kvx", "Bank/./P.kvx", "Bank//P.kvx", "Bank/P.KVX",
                              "Bank/P.kvx.so", "Bank/P\x01.kvx", "Bank/P.kvx/" })
        EXPECT_FALSE (Collections::isAcceptedFilePath (path)) << path;
}
} // namespace presetCollectionsTest
