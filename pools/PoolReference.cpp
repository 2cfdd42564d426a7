#include "pools/PoolReference.h"

#include "pools/ExpansionFolders.h"
#include "pools/PoolBase.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace
{
const juce::Identifier referenceHashCodeId ("HashCode");
const juce::Identifier referenceModeId ("Mode");
const juce::Identifier referenceTextId ("Reference");
const juce::Identifier referenceTypeId ("Type");
const juce::Identifier referenceFileId ("File");

/** A first character that is not "{" and a leading slash of either kind or a drive letter. */
bool looksLikeAbsolutePath (const juce::String& text)
{
    if (text.startsWithChar ('{'))
        return false;

    return text.startsWithChar ('/') || text.startsWithChar ('\\') || (text.length() > 1 && text[1] == ':');
}

/** The folder joined with a relative text, or an empty File when the result leaves the folder
    ("..", an absolute part) or there is no folder. */
juce::File childInsideFolder (const juce::File& folder, const juce::String& relative)
{
    if (folder == juce::File())
        return {};

    const auto child = folder.getChildFile (relative.replaceCharacter ('\\', '/'));
    return child.isAChildOf (folder) ? child : juce::File();
}

/** "{EXP::<name>}" and the path inside the kind's folder for a file of an expansion, else "".
    Only the handler's own expansions are asked: no expansion folder is made for the lookup. */
juce::String expansionReferenceFor (MainController* mc, const juce::File& f, int kind)
{
    auto* expansions = ExpansionFolders::of (mc);

    if (expansions == nullptr || f == juce::File())
        return {};

    juce::String wildcard;
    auto* e = expansions->getExpansionFilesOwning (f, wildcard);

    if (e == nullptr)
        return {};

    const auto folder = e->getSubDirectory (kind);

    if (folder == juce::File() || ! f.isAChildOf (folder))
        return {};

    return wildcard + f.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}
} // namespace

PoolReference::PoolReference (MainController* mc, const juce::String& referenceText, int type) : fileType (type)
{
    parse (mc, referenceText);
    hashCode = hashText (reference);
}

PoolReference::PoolReference (PoolBase* owner, const juce::String& referenceText, int type)
    : reference (referenceText), mode (Embedded), hashCode (hashText (referenceText)), ownerPool (owner), fileType (type)
{
}

PoolReference::PoolReference (const juce::var& v)
{
    auto* object = v.getDynamicObject();

    if (object == nullptr)
        return;

    const auto storedMode = (int) object->getProperty (referenceModeId);

    reference = object->getProperty (referenceTextId).toString();
    mode = (storedMode >= Invalid && storedMode < numModes) ? (Mode) storedMode : Invalid;
    fileType = (int) object->getProperty (referenceTypeId);

    const auto path = object->getProperty (referenceFileId).toString();
    file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // The pools trust the hash alone; it always belongs to the text that is shown.
    hashCode = hashText (reference);
}

juce::var PoolReference::toVar() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty (referenceHashCodeId, hashCode);
    object->setProperty (referenceModeId, (int) mode);
    object->setProperty (referenceTextId, reference);
    object->setProperty (referenceTypeId, fileType);
    object->setProperty (referenceFileId, mode == Embedded ? juce::String() : file.getFullPathName());
    return juce::var (object);
}

bool PoolReference::isValid() const
{
    switch (mode)
    {
        case AbsoluteFile: return file.existsAsFile();
        case ExpansionFile:
        case ProjectFile:
        case Embedded:     return true;
        case Invalid:
        case numModes:
        default:           return false;
    }
}

juce::InputStream* PoolReference::createInputStream() const
{
    switch (mode)
    {
        case AbsoluteFile:
        case ExpansionFile:
        case ProjectFile:
        {
            // A FIFO or a device would block the reader for ever.
            if (! SafeFiles::isRegularFile (file))
                return nullptr;

            auto stream = std::make_unique<juce::FileInputStream> (file);
            return stream->openedOk() ? stream.release() : nullptr;
        }
        case Embedded:
            return ownerPool != nullptr ? ownerPool->getDataProvider()->createInputStream (*this) : nullptr;
        case Invalid:
        case numModes:
        default:
            return nullptr;
    }
}

void PoolReference::setInvalid()
{
    mode = Invalid;
    reference = {};
    file = juce::File();
}

bool PoolReference::isBareName (const juce::String& text, int type)
{
    return text.isNotEmpty() && ! text.startsWithChar ('{') && ! looksLikeAbsolutePath (text) && type != PoolFileHandler::SampleMaps;
}

void PoolReference::parse (MainController* mc, juce::String text)
{
    auto* handler = mc != nullptr ? &mc->getMainFileHandler() : nullptr;

    if (text.isEmpty() || isBareName (text, fileType))
        return setInvalid();

    if (fileType == PoolFileHandler::AudioFiles && text.startsWith (audioFilesWildcard))
    {
        const auto folder = handler != nullptr ? handler->getSubDirectory (PoolFileHandler::AudioFiles) : juce::File();
        file = childInsideFolder (folder, text.fromFirstOccurrenceOf (audioFilesWildcard, false, false));

        if (file == juce::File())
            return setInvalid();

        mode = AbsoluteFile;
        reference = text;
        return;
    }

    if (text.startsWith (expansionWildcardStart))
    {
        // The expansion the reference names, and the path after the first "}" in its kind's folder.
        auto* expansions = ExpansionFolders::of (mc);
        auto* e = expansions != nullptr ? expansions->getExpansionFilesForReference (text) : nullptr;
        file = e != nullptr ? childInsideFolder (e->getSubDirectory (fileType), text.fromFirstOccurrenceOf ("}", false, false)) : juce::File();

        if (file == juce::File())
            return setInvalid();

        mode = ExpansionFile;
        reference = text;
        return;
    }

    if (looksLikeAbsolutePath (text))
    {
        // Paths stored on Windows use "\"; a drive path names no file on this system.
        const auto path = text.replaceCharacter ('\\', '/');
        file = path.startsWithChar ('/') ? juce::File (path) : juce::File();

        // A file of a loaded expansion is named through the expansion.
        if (const auto inExpansion = expansionReferenceFor (mc, file, fileType); inExpansion.isNotEmpty())
        {
            mode = ExpansionFile;
            reference = inExpansion;
            return;
        }

        mode = AbsoluteFile;
        reference = text;
        return;
    }

    if (text.startsWith (projectFolderWildcard) || fileType == PoolFileHandler::SampleMaps)
    {
        reference = text;

        if (fileType == PoolFileHandler::Samples)
        {
            const auto folder = handler != nullptr ? handler->getSubDirectory (PoolFileHandler::Samples) : juce::File();
            file = childInsideFolder (folder, text.replaceCharacter ('\\', '/').replace (projectFolderWildcard, ""));

            if (file == juce::File())
                return setInvalid();

            mode = ProjectFile;
            return;
        }

        mode = Embedded;
        file = juce::File();
        return;
    }

    // A wildcard that names no rule.
    setInvalid();
}
} // namespace ovra
