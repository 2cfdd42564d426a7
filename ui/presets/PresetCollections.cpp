/*
 * Packs a folder of user presets into one compressed tree and unpacks such a tree back into preset
 * files. Both exports start with collectPresets, which stores each file's path relative to the
 * root; the tree then becomes tagged clipboard text or an archive. Both imports pass their bytes
 * through readCompressedCollection, which inflates, checks and parses them, and end in
 * importCollection, which decides for each child whether and where to write it. An invalid tree is
 * the common sign for a cancelled or failed step, so callers test isValid() before going on.
 * Nothing is kept between calls.
 */
#include "ui/presets/PresetCollections.h"

#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "pools/ValueTreeConverters.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
namespace PresetCollectionKeys
{
const juce::Identifier collection ("PresetCollection");
const juce::Identifier filePath ("FilePath");

using Limits = BoundedTreeReader::Limits;

/** The Adler-32 check value of bytes, as a zlib stream ends with it. */
juce::uint32 adler32 (const juce::uint8* data, size_t numBytes)
{
    // After reduction both sums are below 65521 and so fit in 16 bits, which lets the return line
    // pack them into one 32-bit value.
    constexpr juce::uint32 modulus = 65521;
    // Starting a at 1 makes the result depend on the length too: no bytes give 1, and one zero
    // byte gives a = 1, b = 1, thus 0x00010001.
    juce::uint32 a = 1, b = 0;

    while (numBytes > 0)
    {
        // 5552 bytes is the most that can be summed before the 32-bit sums must be reduced.
        const auto n = juce::jmin (numBytes, (size_t) 5552);

        for (size_t i = 0; i < n; ++i)
        {
            // The order matters, as b sums the values a has after each byte. The bytes 1, 2 give a
            // = 2, b = 2, then a = 4, b = 6, and the result 0x00060004.
            a += data[i];
            b += a;
        }

        a %= modulus;
        b %= modulus;
        data += n;
        numBytes -= n;
    }

    return (b << 16) | a;
}

/** A zlib stream inflated within the bounded reader's limits, refused unless it ends with the
    check value of what it gave: a stream cut short gives part of its data without an error. */
juce::Result inflate (const void* data, size_t numBytes, juce::MemoryBlock& out)
{
    if (auto inflated = BoundedTreeReader::inflate (data, numBytes, out); inflated.failed())
        return inflated;

    // A zlib stream has a two-byte header and a four-byte check value. The test also keeps the
    // reads from end[-4] to end[-1] inside the buffer.
    if (numBytes < 6)
        return juce::Result::fail ("the compressed data is too short to hold its check value");

    const auto* end = static_cast<const juce::uint8*> (data) + numBytes;
    // The check value is stored with its highest byte first: 00 06 00 04 reads as 0x00060004. The
    // casts come before the shifts because a byte of 128 or more, promoted to int, would be
    // shifted into the sign bit.
    const auto stated = ((juce::uint32) end[-4] << 24) | ((juce::uint32) end[-3] << 16) | ((juce::uint32) end[-2] << 8) | (juce::uint32) end[-1];

    if (stated != adler32 (static_cast<const juce::uint8*> (out.getData()), out.getSize()))
        return juce::Result::fail ("the compressed data is cut short or damaged");

    return juce::Result::ok();
}

bool hasTags (const juce::String& text)
{
    // The tags must be the very first and last characters, in this exact case; even a line break
    // after the end tag makes this false.
    return text.startsWith (PresetCollections::startTag) && text.endsWith (PresetCollections::endTag);
}

/** The body's byte count (before the ".") must be plain digits within the bound before
    MemoryBlock::fromBase64Encoding allocates that many bytes. */
bool hasSaneByteCount (const juce::String& body)
{
    // JUCE writes base64 blocks as a decimal byte count, a dot and the encoded data, so a body
    // without a dot can't be one.
    const int dot = body.indexOfChar ('.');

    if (dot < 0)
        return false;

    const auto count = body.substring (0, dot).trim();
    // The length limit comes before the conversion: ten digits are at most 9999999999, which a
    // 64-bit integer holds, while a longer run could overflow and slip under the bound. The digit
    // test rules out a minus sign, and the test for empty text is needed because containsOnly
    // accepts an empty string.
    return count.isNotEmpty() && count.length() <= 10 && count.containsOnly ("0123456789")
           && count.getLargeIntValue() <= (juce::int64) Limits::maxCompressedBytes;
}

/** Where a collection's presets go: the category folder when it exists, else the root. */
bool isCategoryImport (const juce::File& category)
{
    // Export and import both ask this, so an empty or deleted category makes either of them work
    // on the whole root.
    return category != juce::File() && category.isDirectory();
}
} // namespace PresetCollectionKeys

bool PresetCollections::isAcceptedFilePath (const juce::String& filePath)
{
    // Both separators must be one before the split below, or "Bass\..\Deep.kvx" would count as a
    // single part and hide its "..".
    const auto path = filePath.replaceCharacter ('\\', '/');

    // The extension is compared with its case, so "Deep.KVX" is refused.
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || ! path.endsWith (UserPresetFiles::extension))
        return false;

    // Each folder name is tested as well as the file name: "Bass/../Deep.kvx" gives "Bass", ".."
    // and "Deep.kvx", and the second part refuses the path.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        if (! UserPresetFiles::isSafeFileName (part))
            return false;

    return true;
}

juce::ValueTree PresetCollections::readCompressedCollection (const void* data, size_t numBytes, juce::Result& result)
{
    juce::MemoryBlock raw;
    // Parsing starts only after the check value has matched, so a damaged stream is reported as
    // such and not as a malformed tree. In either case result holds the reason of the step that
    // failed.
    result = PresetCollectionKeys::inflate (data, numBytes, raw);

    if (result.failed())
        return {};

    return BoundedTreeReader::readBinary (raw.getData(), raw.getSize(), result);
}

juce::ValueTree PresetCollections::readClipboardText (const juce::String& text, juce::Result& result)
{
    if (! PresetCollectionKeys::hasTags (text))
    {
        result = juce::Result::fail ("the text does not begin with " + juce::String (startTag) + " and end with " + juce::String (endTag));
        return {};
    }

    // Takes what lies between the first start tag and the last end tag:
    // "[START_PRESETS]12.abc[END_PRESETS]" gives "12.abc".
    const auto body = text.fromFirstOccurrenceOf (startTag, false, false).upToLastOccurrenceOf (endTag, false, false);
    juce::MemoryBlock compressed;

    // The reader skips every character outside its table, line breaks and blanks among them.
    if (! PresetCollectionKeys::hasSaneByteCount (body) || ! compressed.fromBase64Encoding (body))
    {
        result = juce::Result::fail ("the text between the tags is not base64 data");
        return {};
    }

    return readCompressedCollection (compressed.getData(), compressed.getSize(), result);
}

juce::Array<juce::File> PresetCollections::getPresetFiles (const juce::File& folder)
{
    // Only files are listed, so the filter of preset lists (without its expansion test) is the
    // whole rule.
    auto files = SafeFiles::findChildFiles (folder, juce::File::findFiles, true, "*");
    // The list is filtered in place, so files holds just the accepted presets afterwards.
    PresetMetadata::cleanFileList (nullptr, files);
    return files;
}

juce::ValueTree PresetCollections::collectPresets (const juce::File& root, const juce::File& category)
{
    const bool inCategory = PresetCollectionKeys::isCategoryImport (category);
    const auto question = inCategory ? "Export all presets from the Category " + category.getRelativePathFrom (root) + "?"
                                     : juce::String ("Export All Presets?");

    // Asked before any file is read; a refusal returns an invalid tree, on which both exports stop
    // without a message.
    if (! showYesNoWindow ("Export Presets", question, 2))
        return {};

    juce::ValueTree collection (PresetCollectionKeys::collection);

    for (const auto& file : getPresetFiles (inCategory ? category : root))
    {
        auto result = juce::Result::ok();
        auto preset = UserPresetFiles::readPresetFile (file, result);

        // One unreadable preset ends the whole export, so a collection is complete or not made at
        // all.
        if (! preset.isValid())
        {
            showMessageWindow ("Error", "The preset " + file.getFullPathName() + " could not be found", 0);
            return {};
        }

        // The path is relative to the root even when one category is exported, so "Bass/Deep.kvx"
        // keeps its folder and can later be restored below any root. Forward slashes make the
        // stored path the same on every platform.
        preset.setProperty (PresetCollectionKeys::filePath, file.getRelativePathFrom (root).replaceCharacter ('\\', '/'), nullptr);
        collection.appendChild (preset, nullptr);
    }

    // A folder without presets still gives a valid tree, just without children, and is exported
    // with a count of 0.
    return collection;
}

void PresetCollections::importCollection (const juce::File& root, const juce::File& category, const juce::ValueTree& collection)
{
    const bool inCategory = PresetCollectionKeys::isCategoryImport (category);
    const auto question = inCategory ? "Import all presets from the collection into " + category.getRelativePathFrom (root) + "?"
                                     : juce::String ("Import All Presets from the collection?");

    if (! showYesNoWindow ("Import Presets", question, 2))
        return;

    if (! collection.isValid())
        return;

    const bool replace = showYesNoWindow ("Replace existing presets", "Do you want to replace existing presets? Press Cancel to keep the old ones.", 2);
    // The bound for the containment test below: a category import must stay in the category, not
    // merely somewhere in the root.
    const auto destination = inCategory ? category : root;
    int numImported = 0, numNotUpdated = 0;

    // Each child raises exactly one of the two counters, so together they equal the number of
    // children. A refused child doesn't stop the others.
    for (const auto& child : collection)
    {
        // A child without the property gives an empty string, which isAcceptedFilePath refuses.
        const auto filePath = child[PresetCollectionKeys::filePath].toString();

        // Only a relative ".kvx" path whose every part is a plain name, and only where it stays
        // inside the destination once links are resolved.
        if (! isAcceptedFilePath (filePath))
        {
            ++numNotUpdated;
            continue;
        }

        auto target = root.getChildFile (filePath.replaceCharacter ('\\', '/'));

        // A category import keeps just the file name: "Strings/Warm/Pad.kvx" goes to "Pad.kvx" in
        // the category. Presets with the same name from different folders therefore meet at one
        // target, where the replace answer decides whether the later one is written.
        if (inCategory)
            target = category.getChildFile (target.getFileName());

        // Tested after the target is final, so the category variant is covered too. A folder that
        // bears the preset's name can't be replaced by a file and is counted as not updated.
        if (! SafeFiles::isInside (target, destination) || target.isDirectory())
        {
            ++numNotUpdated;
            continue;
        }

        if (! replace && target.existsAsFile())
        {
            ++numNotUpdated;
            continue;
        }

        // A ValueTree refers to shared data, so removing the property from child itself would
        // change the caller's collection. The path serves transport only and doesn't belong in the
        // preset file.
        auto preset = child.createCopy();
        preset.removeProperty (PresetCollectionKeys::filePath, nullptr);
        const auto document = UserPresetFiles::createDocument (preset);

        // A node type or property name that is no XML name would write a file nobody can read.
        auto parsed = juce::Result::ok();

        // The order of the tests matters: the document is proved readable before a folder is
        // created or an existing file replaced, so a refused preset leaves the disk as it was.
        if (document.isEmpty() || BoundedTreeReader::parseXml (document, parsed) == nullptr
            || ! target.getParentDirectory().createDirectory() || UserPresetFiles::replaceFileWithText (target, document).failed())
        {
            ++numNotUpdated;
            continue;
        }

        ++numImported;
    }

    auto message = juce::String (numImported) + " presets were imported from the collection";

    if (numNotUpdated > 0)
        message << "\n" << numNotUpdated << " presets were not updated.";

    showMessageWindow ("Successful", message, 0);
}

void PresetCollections::importFromClipboard (const juce::File& root, const juce::File& category)
{
    const auto text = juce::SystemClipboard::getTextFromClipboard();

    // readClipboardText tests the tags too; testing them here first lets the user be told apart
    // text that is no collection and a collection that is damaged.
    if (! PresetCollectionKeys::hasTags (text))
    {
        showMessageWindow ("No preset data found in clipboard", "Make sure you've copied everything including the [START_PRESETS] and [END_PRESETS] tags", 3);
        return;
    }

    auto result = juce::Result::ok();
    const auto collection = readClipboardText (text, result);

    if (! collection.isValid())
    {
        showMessageWindow ("Preset Data is corrupt", "The preset data can't be parsed from the clipboard data. Aborting...", 3);
        return;
    }

    importCollection (root, category, collection);
}

void PresetCollections::importFromArchive (const juce::File& root, const juce::File& category)
{
    const auto file = chooseFileWindow ("Select Preset Collection to load", {}, "*.vkd", false);

    if (file == juce::File())
        return;

    // An unreadable or refused archive gives an invalid tree, which the import stops at silently.
    juce::MemoryBlock data;
    // The size limit applies while reading, before anything is inflated.
    auto result = SafeFiles::readBytes (file, data, (juce::int64) BoundedTreeReader::Limits::maxCompressedBytes);
    const auto collection = result.wasOk() ? readCompressedCollection (data.getData(), data.getSize(), result) : juce::ValueTree();

    importCollection (root, category, collection);
}

void PresetCollections::exportToClipboard (const juce::File& root, const juce::File& category)
{
    const auto collection = collectPresets (root, category);

    if (! collection.isValid())
        return;

    // Nothing may stand outside the tags, since hasTags expects them at the very ends when the
    // text is read back.
    juce::SystemClipboard::copyTextToClipboard (startTag + ValueTreeConverters::convertValueTreeToBase64 (collection) + endTag);
    showMessageWindow ("Success", juce::String (collection.getNumChildren()) + " presets were compressed and stored to the clipboard", 0);
}

void PresetCollections::exportToArchive (const juce::File& root, const juce::File& category)
{
    // The presets are collected before the destination is asked for, so an unreadable one shows up
    // before the user picks a file.
    const auto collection = collectPresets (root, category);

    if (! collection.isValid())
        return;

    const auto chosen = chooseFileWindow ("Select Preset Archive Destination", {}, "*.vkd", true);

    if (chosen == juce::File())
        return;

    // The chosen extension is replaced, not added to: "Mine.zip" becomes "Mine.vkd". The messages
    // below name this final path.
    const auto archive = chosen.withFileExtension (archiveExtension);

    if (const auto written = writeGzipCompressedFile (collection, archive); written.failed())
    {
        showMessageWindow ("Error", "The preset archive " + archive.getFullPathName() + " could not be written: " + written.getErrorMessage(), 3);
        return;
    }

    showMessageWindow ("Success", juce::String (collection.getNumChildren()) + " presets were compressed and stored to " + archive.getFullPathName(), 0);
}

juce::Result writeGzipCompressedFile (const juce::ValueTree& tree, const juce::File& file)
{
    if (file.isDirectory())
        return juce::Result::fail (file.getFullPathName() + " is a folder");

    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("the folder " + file.getParentDirectory().getFullPathName() + " can't be created");

    juce::MemoryOutputStream binary;
    tree.writeToStream (binary);

    // Written beside the target and moved into place: a failed write keeps the old archive.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        // This scope closes the file before the move at the end; an open file can't be moved on
        // Windows.
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return juce::Result::fail ("the file " + temp.getFile().getFullPathName() + " can't be created");

        {
            // The compressor is destroyed before out is flushed and checked, so the end of the
            // stream with its check value has been passed on by then. Without that ending,
            // inflate() would refuse the archive.
            juce::GZIPCompressorOutputStream zip (out, 9);
            zip.write (binary.getData(), binary.getDataSize());
            zip.flush();
        }

        out.flush();

        // out buffers its data, so a full disk may show up only at the flush above; testing
        // earlier could miss it and let a cut file replace the old archive.
        if (out.getStatus().failed())
            return juce::Result::fail ("the archive can't be written: " + out.getStatus().getErrorMessage());
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("the archive can't be moved into place");

    return juce::Result::ok();
}
} // namespace ovra
