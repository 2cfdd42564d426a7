/*
 * Manages one expansion folder: its info file, its content subfolders and references to the files
 * in them. initialise reads the info file into a tree, completes and rewrites it, creates the
 * subfolders and then loads sample maps and MIDI files into the pools. The cached values in Data
 * are bound to that same tree, so a change made through either shows in the other and reaches the
 * disk when the destructor writes the file. Before initialise, getInfoTree and getName return
 * empty results.
 */
#include "expansions/Expansion.h"

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "frontend/files/FrontendHandler.h"
#include "pools/PoolCollection.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
const juce::Identifier Expansion::infoTreeType ("ExpansionInfo");
// These double as attribute names in the info file: after a rename, the value in an existing file
// would no longer be found and the default would take its place.
const juce::Identifier Expansion::nameId ("Name");
const juce::Identifier Expansion::projectNameId ("ProjectName");
const juce::Identifier Expansion::projectVersionId ("ProjectVersion");
const juce::Identifier Expansion::tagsId ("Tags");

//==============================================================================
Expansion::Data::Data (const juce::File& rootFolder, juce::ValueTree infoTree) : v (infoTree)
{
    const juce::Identifier vendorId ("Vendor");
    const auto defaultName = getDefaultName (rootFolder);

    // The default passed here only answers reads while the property is absent; it is not written
    // into the tree, which is why the loop below adds it.
    name.referTo (v, nameId, nullptr, defaultName);
    projectName.referTo (v, projectNameId, nullptr, FrontendHandler::productName);
    vendor.referTo (v, vendorId, nullptr, FrontendHandler::companyName);
    version.referTo (v, projectVersionId, nullptr, FrontendHandler::productVersion);
    tags.referTo (v, tagsId, nullptr, juce::String());

    // The file's own attributes come first; the missing ones follow in this order.
    const std::pair<juce::Identifier, juce::String> defaults[] = {
        { nameId, defaultName },
        { vendorId, FrontendHandler::companyName },
        { projectNameId, FrontendHandler::productName },
        { projectVersionId, FrontendHandler::productVersion },
        { tagsId, juce::String() },
    };

    // A file that holds only Name keeps it and gains the other four. An attribute that is present
    // but empty counts as set and is left alone.
    for (const auto& [id, value] : defaults)
        if (! v.hasProperty (id))
            v.setProperty (id, value, nullptr);
}

Expansion::Data::~Data() = default;

juce::String Expansion::Data::getDefaultName (const juce::File& rootFolder)
{
    const auto fileName = rootFolder.getFileName();
    // Cuts at the last dot, so "My.Pack.1" becomes "My.Pack". A leading dot is not a cut point:
    // ".pack" stays whole instead of becoming empty.
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

//==============================================================================
Expansion::Expansion (MainController* mc, const juce::File& rootFolder) : FileHandlerBase (mc), root (rootFolder)
{
    formatManager.registerBasicFormats();
    // The manager takes ownership of the format; false means it does not become the default one.
    formatManager.registerFormat (new zorv::OvraLosslessAudioFormat(), false);
}

Expansion::~Expansion()
{
    // Saves changes made to the tree since initialise, while data and root still exist. Clearing
    // the master reference then turns weak references to this object null before its members go.
    writeInfoFile();
    masterReference.clear();
}

juce::Array<int> Expansion::getSubDirectoryIds() const
{
    // initialise creates folders for the same seven kinds from a list of its own, so a new kind
    // has to go into both.
    return { AdditionalSourceCode, Images, AudioFiles, SampleMaps, MidiFiles, Samples, UserPresets };
}

juce::Result Expansion::initialise()
{
    // Holders of the old cached texts must not keep them: the new data replaces the old.
    data = std::make_unique<Data> (root, readInfoTree (root));
    // Written at once so that a new or incomplete info file receives the defaults Data has just
    // added.
    writeInfoFile();

    for (auto kind : { Samples, AdditionalSourceCode, AudioFiles, Images, SampleMaps, MidiFiles, UserPresets })
        ensureSubDirectory (kind);

    checkSubDirectories();

    // Comes after the folders are ensured, since the pools load from them. Without a pool
    // collection the loading is skipped and the result is still ok.
    if (auto* pools = getPoolCollection())
    {
        pools->getSampleMapPool().loadAllFilesFromProjectFolder();
        pools->getMidiFilePool().loadAllFilesFromProjectFolder();
    }

    return juce::Result::ok();
}

juce::ValueTree Expansion::getInfoTree() const
{
    return data != nullptr ? data->v : juce::ValueTree();
}

juce::String Expansion::getName() const
{
    return data != nullptr ? data->name.get() : juce::String();
}

juce::String Expansion::getWildcard() const
{
    // Built from the current name on each call, so a changed Name also changes the wildcard.
    return juce::String (PoolReference::expansionWildcardStart) + getName() + "}";
}

PoolReference Expansion::makeReference (const juce::String& relativePath, int fileKind) const
{
    // Only joins paths; whether the file exists is not checked here.
    const auto file = getSubDirectory (fileKind).getChildFile (relativePath);
    return PoolReference (const_cast<Expansion*> (this)->getMainController(), file.getFullPathName(), fileKind);
}

juce::ValueTree Expansion::readInfoTree (const juce::File& rootFolder)
{
    const auto file = getInfoFile (rootFolder);

    if (file.existsAsFile())
    {
        // The file comes from outside: the bounded reader refuses what could exhaust the parser.
        juce::String text;
        auto result = SafeFiles::readText (file, text);

        if (auto xml = result.wasOk() ? BoundedTreeReader::parseXml (text, result) : nullptr)
            return juce::ValueTree::fromXml (*xml);
    }

    // A missing, refused or malformed file ends here, with an empty tree that Data then fills with
    // defaults.
    return juce::ValueTree (infoTreeType);
}

void Expansion::writeInfoFile() const
{
    // Covers the destructor of an expansion that was never initialised, and a root folder that has
    // since been removed, which is not created again.
    if (! root.isDirectory() || data == nullptr)
        return;

    const auto xml = data->v.createXml();

    if (xml == nullptr)
        return;

    const auto text = xml->toString(); // UTF-8 header, CR LF line ends

    // Through a temporary file, so a failed write keeps the old info file.
    juce::TemporaryFile temp (getInfoFile (root));

    // The two false flags select UTF-8 without a byte order mark, and the null line ending keeps
    // the text's own line ends.
    if (temp.getFile().replaceWithText (text, false, false, nullptr))
        temp.overwriteTargetFileWithTemporary();
}

void Expansion::ensureSubDirectory (int fileKind) const
{
    const auto folder = root.getChildFile (getIdentifier (fileKind));

    if (! folder.isDirectory())
        folder.createDirectory();
}

juce::String Expansion::typeName (int type)
{
    switch (type)
    {
        case FileBased:    return "FileBased";
        case Intermediate: return "Intermediate";
        default:           return {};
    }
}

juce::File Expansion::getInfoFile (const juce::File& rootFolder, int type)
{
    juce::ignoreUnused (type); // every type built here keeps its info beside its content
    return rootFolder.getChildFile (infoFileName);
}

juce::File Expansion::getGlobalSampleFolder() const
{
    auto* mc = const_cast<Expansion*> (this)->getMainController();
    // Asks the main file handler, not this expansion, for its samples folder; without a main
    // controller the result is an empty File.
    return mc != nullptr ? mc->getMainFileHandler().getSubDirectory (Samples) : juce::File();
}
} // namespace ovra
