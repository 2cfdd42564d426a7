// Packs the editable product folder into the seven embedded data blocks and writes them as one C++
// source of byte arrays, compiled into the plug-in. Run by the build whenever a product file changes:
//
//   ovra-product-packer <product folder> <output .cpp>
//
// Blocks, by number: 0 audio-file pool, 1 image pool, 2 sample-map pool, 3 MIDI-file pool (each an
// 8-byte little-endian index length, the index "PoolData" as a zstd frame without dictionary, then
// the payload), 4 factory user presets (tree of folders and preset files, user-preset dictionary),
// 6 external files (script dictionary), 8 the processor tree (preset dictionary).
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"

#include <iostream>

namespace
{
struct PackError
{
    juce::String text;
};

juce::ValueTree readXmlTree (const juce::File& file)
{
    if (! file.existsAsFile())
        throw PackError { "missing " + file.getFullPathName() };

    juce::XmlDocument doc (file);
    auto xml = doc.getDocumentElement();

    if (xml == nullptr)
        throw PackError { file.getFullPathName() + ": " + doc.getLastParseError() };

    return juce::ValueTree::fromXml (*xml);
}

template <class Provider>
juce::MemoryBlock compressTree (const juce::ValueTree& tree, const juce::String& what)
{
    zstd::ZCompressor<Provider> compressor;
    juce::MemoryBlock frame;
    const auto result = compressor.compress (tree, frame);

    if (result.failed())
        throw PackError { what + ": " + result.getErrorMessage() };

    return frame;
}

/** A pool's data block. The sample-map pool's file lists the maps themselves ("samplemap" trees,
    each named by its "ID"): each becomes an item whose chunk is the map compressed with the
    sample-map dictionary, with the details the pool shows of a map (the form the pools write).
    The other pools ship empty: their payload formats (audio, images, MIDI) are not packed here. */
juce::MemoryBlock packPool (const juce::File& indexFile, bool sampleMaps)
{
    const auto file = readXmlTree (indexFile);

    if (! file.hasType ("PoolData"))
        throw PackError { indexFile.getFullPathName() + ": the pool index must be a \"PoolData\" tree" };

    if (! sampleMaps && file.getNumChildren() > 0)
        throw PackError { indexFile.getFullPathName() + ": pool items are not packed yet, keep the pool empty" };

    juce::ValueTree index ("PoolData");
    juce::MemoryOutputStream payload;

    for (const auto& map : file)
    {
        const auto id = map["ID"].toString();

        if (! map.hasType ("samplemap") || id.isEmpty() || index.getChildWithProperty ("ID", id).isValid())
            throw PackError { indexFile.getFullPathName() + ": each entry must be a \"samplemap\" with an \"ID\" of its own" };

        const auto chunk = compressTree<ovra::SampleMapDictionaryProvider> (map, indexFile.getFileName() + " " + id);

        juce::ValueTree item ("Item");
        item.setProperty ("ID", id, nullptr);
        item.setProperty ("Round Robin Groups", map["RRGroupAmount"], nullptr);
        item.setProperty ("Sample Mode", (int) map["SaveMode"] == 2 ? "Monolith" : "Single files", nullptr);
        item.setProperty ("Mic Positions", map["MicPositions"], nullptr);
        item.setProperty ("Samples", map.getNumChildren(), nullptr);
        item.setProperty ("HashCode", id.hashCode64(), nullptr);
        item.setProperty ("ChunkStart", (juce::int64) payload.getDataSize(), nullptr);
        payload.write (chunk.getData(), chunk.getSize());
        item.setProperty ("ChunkEnd", (juce::int64) payload.getDataSize(), nullptr);
        index.appendChild (item, nullptr);
    }

    const auto frame = compressTree<zstd::NoDictionaryProvider<void>> (index, indexFile.getFileName());

    juce::MemoryOutputStream out;
    out.writeInt64 ((juce::int64) frame.getSize()); // little-endian
    out.write (frame.getData(), frame.getSize());
    out.write (payload.getData(), payload.getDataSize());
    return out.getMemoryBlock();
}

/** One level of the user-preset folder: sub-folders first (sorted), then the "*.kvx" files. */
void addPresetFolder (juce::ValueTree& parent, const juce::File& folder, int depth)
{
    static const juce::Identifier folderTypes[] = { "Bank", "Category" };

    auto dirs = folder.findChildFiles (juce::File::findDirectories, false);
    dirs.sort();

    for (const auto& dir : dirs)
    {
        if (dir.getFileName().startsWithChar ('.'))
            continue;

        if (depth >= 2)
            throw PackError { dir.getFullPathName() + ": user presets go at most two folders deep (bank, category)" };

        juce::ValueTree node (folderTypes[depth]);
        node.setProperty ("FileName", dir.getFileName(), nullptr);
        node.setProperty ("isDirectory", true, nullptr);
        addPresetFolder (node, dir, depth + 1);
        parent.appendChild (node, nullptr);
    }

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.kvx");
    files.sort();

    for (const auto& file : files)
    {
        if (file.getFileName().startsWithChar ('.'))
            continue;

        const auto preset = readXmlTree (file);

        if (! preset.hasType ("Preset"))
            throw PackError { file.getFullPathName() + ": a user preset must be a \"Preset\" tree" };

        juce::ValueTree node ("PresetFile");
        node.setProperty ("FileName", file.getFileNameWithoutExtension(), nullptr);
        node.setProperty ("isDirectory", false, nullptr);
        node.appendChild (preset, nullptr);
        parent.appendChild (node, nullptr);
    }
}

void writeArray (juce::MemoryOutputStream& out, int type, const juce::MemoryBlock& block)
{
    out << "alignas (8) extern const unsigned char productBlock" << type << "[] = {";

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    for (size_t i = 0; i < block.getSize(); ++i)
    {
        if (i % 24 == 0)
            out << "\n    ";
        out << (int) bytes[i] << ",";
    }

    out << "\n};\nextern const std::size_t productBlock" << type << "Size = " << (juce::int64) block.getSize() << ";\n\n";
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: ovra-product-packer <product folder> <output .cpp>\n";
        return 2;
    }

    const juce::File product (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    try
    {
        juce::MemoryBlock blocks[9];

        const char* poolFiles[] = { "AudioResources.xml", "ImageResources.xml", "SampleMapResources.xml", "MidiFilesResources.xml" };
        for (int type = 0; type < 4; ++type)
            blocks[type] = packPool (product.getChildFile ("pools").getChildFile (poolFiles[type]), type == 2);

        juce::ValueTree presets ("QuenthalPresets");
        const auto presetFolder = product.getChildFile ("UserPresets");
        if (presetFolder.isDirectory())
            addPresetFolder (presets, presetFolder, 0);
        blocks[4] = compressTree<ovra::UserPresetDictionaryProvider> (presets, "user presets");

        blocks[6] = compressTree<ovra::JavascriptDictionaryProvider> (readXmlTree (product.getChildFile ("ExternalFiles.xml")),
                                                                     "external files");

        const auto root = readXmlTree (product.getChildFile ("Orvenilde3.xml"));
        if (! root.hasType ("Processor") || root["Type"].toString() != "SynthChain")
            throw PackError { "Orvenilde3.xml: the root must be a \"Processor\" of type \"SynthChain\"" };
        blocks[8] = compressTree<ovra::PresetDictionaryProvider> (root, "processor tree");

        juce::MemoryOutputStream out;
        out << "// Generated from the product folder by ovra-product-packer. Do not edit.\n"
               "#include <cstddef>\n\nnamespace ovra::embedded\n{\n";
        for (int type : { 0, 1, 2, 3, 4, 6, 8 })
            writeArray (out, type, blocks[type]);
        out << "} // namespace ovra::embedded\n";

        // Only a changed product rewrites the source, so an unchanged one recompiles nothing.
        if (output.existsAsFile() && output.loadFileAsString() == out.toString())
            return 0;

        if (! output.getParentDirectory().createDirectory() || ! output.replaceWithText (out.toString()))
            throw PackError { "cannot write " + output.getFullPathName() };
    }
    catch (const PackError& e)
    {
        std::cerr << "ovra-product-packer: " << e.text << "\n";
        return 1;
    }
    catch (const juce::String& e)
    {
        std::cerr << "ovra-product-packer: " << e << "\n";
        return 1;
    }

    return 0;
}
