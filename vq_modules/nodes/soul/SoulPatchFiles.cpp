/*
 * Serves a patch's files to the loader library as reference-counted objects, each handed out with
 * one reference for the receiver. A file object settles its source in the constructor, from
 * embedded pool data or from disk; size and read calls then share that one stream under a lock.
 * Navigation starts from a disk file's parent folder, whose child lookups produce further file or
 * folder objects, and the controller and pool file type travel along each step.
 */
#include "vq_modules/nodes/soul/SoulPatchFiles.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "pools/PoolBase.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/SafeFiles.h"

#include <limits>

namespace soul::patch
{
String* StringImpl::create (const juce::String& text)
{
    auto* s = new StringImpl (text);
    // The count starts at 0, so this reference is the caller's; the caller's matching release
    // deletes the text.
    s->addRef();
    return s;
}
} // namespace soul::patch

namespace vennet
{
namespace
{
/** A new object handed to the library with one reference. */
template <class Object>
soul::patch::VirtualFile* handOver (Object* o)
{
    o->addRef();
    return o;
}

/** The collection whose embedded data serves a reference: the expansion it names, else the
    current expansion, else the project's. */
ovra::PoolCollection* collectionFor (ovra::MainController* mc, const juce::String& text)
{
    if (mc == nullptr)
        return nullptr;

    if (mc->hasExpansionHandler())
    {
        auto& handler = mc->getExpansionHandler();
        ovra::Expansion* e = nullptr;

        if (text.startsWith (ovra::PoolReference::expansionWildcardStart))
            e = handler.getExpansionForWildcardReference (text);

        // Reached for a text without the wildcard start and also when the wildcard lookup found no
        // expansion.
        if (e == nullptr)
            e = handler.getCurrentExpansion();

        // An expansion without a collection of its own falls through to the project's.
        if (e != nullptr)
            if (auto* own = static_cast<ovra::PoolFileHandler*> (e)->getPoolCollection())
                return own;
    }

    return mc->getMainFileHandler().getPoolCollection();
}
} // namespace

VirtualOvraFile::VirtualOvraFile (ovra::MainController* mc, const ovra::PoolReference& r)
    : ControlledObject (mc), reference (r)
{
    if (reference.getMode() == ovra::PoolReference::Embedded)
    {
        if (auto* collection = collectionFor (mc, reference.getReferenceString()))
            if (auto* provider = collection->getDataProvider (reference.getFileType()))
                stream.reset (provider->createInputStream (reference));

        // Set even when no stream was found, so the name still comes from the reference text and
        // the absolute path stays empty.
        embedded = true;
    }
    else if (reference.getMode() != ovra::PoolReference::Invalid && ovra::SafeFiles::isRegularFile (reference.getFile()))
    {
        auto fileStream = std::make_unique<juce::FileInputStream> (reference.getFile());

        // A stream that failed to open is dropped, which leaves hasStream() false as for a missing
        // file.
        if (fileStream->openedOk())
            stream = std::move (fileStream);
    }
}

VirtualOvraFile::~VirtualOvraFile() = default;

juce::String VirtualOvraFile::getNameText() const
{
    if (embedded)
    {
        const auto& text = reference.getReferenceString();
        // "{PROJECT_FOLDER}soul/patch.soulpatch" gives "soul/patch.soulpatch"; a text without "}"
        // gives an empty name.
        return text.containsChar ('}') ? text.fromFirstOccurrenceOf ("}", false, false) : juce::String();
    }

    return reference.getFile().getFileName();
}

soul::patch::String* VirtualOvraFile::getName()
{
    return soul::patch::StringImpl::create (getNameText());
}

soul::patch::String* VirtualOvraFile::getAbsolutePath()
{
    return soul::patch::StringImpl::create (embedded ? juce::String() : reference.getFile().getFullPathName());
}

soul::patch::VirtualFile* VirtualOvraFile::getParent()
{
    // The cast yields null for a missing stream too. The pointer is set only during construction,
    // so testing it needs no lock.
    if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (stream.get()))
        return handOver (new VirtualFolder (getMainController(), fileStream->getFile().getParentDirectory(), reference.getFileType()));

    return nullptr;
}

std::int64_t VirtualOvraFile::getSize()
{
    const juce::ScopedLock sl (streamLock);
    return stream != nullptr ? (std::int64_t) stream->getTotalLength() : -1;
}

std::int64_t VirtualOvraFile::read (std::uint64_t startPosition, void* buffer, std::uint64_t numBytes)
{
    // Held across both seek and read: the position belongs to the shared stream, and another
    // thread's seek in between would return the wrong bytes.
    const juce::ScopedLock sl (streamLock);

    if (stream == nullptr)
        return 0;

    // A larger unsigned position would turn negative in the cast, so it counts as unreachable.
    if (startPosition > (std::uint64_t) std::numeric_limits<juce::int64>::max() || ! stream->setPosition ((juce::int64) startPosition))
        return -1;

    if (buffer == nullptr || numBytes == 0)
        return 0;

    // JUCE reads take an int count. A request for 3,000,000,000 bytes is cut to 2,147,483,647, so
    // the caller must go by the returned count.
    const auto n = (int) juce::jmin (numBytes, (std::uint64_t) std::numeric_limits<int>::max());
    return (std::int64_t) stream->read (buffer, n);
}

// ---------------------------------------------------------------------------------------------

VirtualFolder::VirtualFolder (ovra::MainController* mc, const juce::File& f, int type)
    : ControlledObject (mc), folder (f), fileType (type)
{
}

VirtualFolder::~VirtualFolder() = default;

soul::patch::String* VirtualFolder::getName()
{
    return soul::patch::StringImpl::create (folder.getFullPathName());
}

soul::patch::String* VirtualFolder::getAbsolutePath()
{
    return soul::patch::StringImpl::create (folder.getFullPathName());
}

soul::patch::VirtualFile* VirtualFolder::getParent()
{
    // JUCE returns a root directory as its own parent, so walking upwards never ends in null.
    return handOver (new VirtualFolder (getMainController(), folder.getParentDirectory(), fileType));
}

soul::patch::VirtualFile* VirtualFolder::getChildFile (const char* subPath)
{
    if (subPath == nullptr || *subPath == 0)
        return nullptr;

    // The library names files relative to the patch; what it names must stay inside this folder
    // once "..", absolute parts and links are resolved.
    const auto child = folder.getChildFile (juce::String::fromUTF8 (subPath).replaceCharacter ('\\', '/'));

    // Tested before the disk is asked what the child is: from /a/soul, "../x.wav" resolves to
    // /a/x.wav and gives null.
    if (! ovra::SafeFiles::isInside (child, folder))
        return nullptr;

    if (child.isDirectory())
        return handOver (new VirtualFolder (getMainController(), child, fileType));

    return handOver (new VirtualOvraFile (getMainController(), ovra::PoolReference (getMainController(), child.getFullPathName(), fileType)));
}
} // namespace vennet
