/*
 * Loads and keeps pooled audio files, images, sample maps, MIDI files and texts with one template,
 * choosing the type-specific step at compile time in sharedPoolDetail. A load by reference asks
 * the process-wide cache, then this pool's weak list, and only then opens a stream, which
 * readIntoEntry decodes into a new entry. The weak list names what the pool knows, the strong list
 * keeps entries alive, and indexByHash mirrors the weak list position by position; listLock guards
 * them. The bulk loaders fill the strong list from the project folder or from the embedded data.
 * Releasing handles goes through releaseIfUnused, which removes an entry once its last strong
 * holder is gone.
 */
#include "pools/SharedPool.h"

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zstd/ZCompressor.h"
#include "pools/PoolFileHandler.h"
#include "pools/MissingImage.h"
#include "pools/PoolLoaders.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/OutsideText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <type_traits>

namespace ovra
{
namespace sharedPoolDetail
{
/** The size of the placeholder that stands for a refused image. */
constexpr int missingImageWidth = 256, missingImageHeight = 128;

template <class T>
constexpr int fileTypeOf() noexcept
{
    // The final branch takes whatever type is not named above it. Of the types instantiated at the
    // end of the file only SharedText gets there, but a newly added type would land there too,
    // without a compile error.
    if constexpr (std::is_same_v<T, juce::AudioBuffer<float>>)
        return PoolFileHandler::AudioFiles;
    else if constexpr (std::is_same_v<T, juce::Image>)
        return PoolFileHandler::Images;
    else if constexpr (std::is_same_v<T, juce::ValueTree>)
        return PoolFileHandler::SampleMaps;
    else if constexpr (std::is_same_v<T, SharedMidiFile>)
        return PoolFileHandler::MidiFiles;
    else
        return PoolFileHandler::AdditionalSourceCode;
}

// Counts 4 bytes per float sample: two channels of 44100 samples give 352800. The cast stands on
// the first factor so that the whole product is computed in 64 bits; a long file would overflow an
// int.
juce::int64 sizeOfData (const juce::AudioBuffer<float>& b) { return (juce::int64) b.getNumChannels() * b.getNumSamples() * 4; }
// Counts 4 bytes per pixel whatever the image's pixel format is, so a 100 x 50 image gives 20000.
juce::int64 sizeOfData (const juce::Image& i) { return (juce::int64) i.getWidth() * i.getHeight() * 4; }
// The number of direct children, not a byte count; deeper levels are not counted.
juce::int64 sizeOfData (const juce::ValueTree& v) { return v.getNumChildren(); }
juce::int64 sizeOfData (const SharedText& t) { return t.getFile().length(); }

/** The latest last-event time of the tracks, in quarters x 4 (96 ticks a quarter when the time
    format is not positive). */
juce::int64 sizeOfData (const SharedMidiFile& m)
{
    const auto& file = m.getFile();
    double last = 0.0;

    // The last event of a track stands for its end, which relies on the events being in time
    // order. Empty tracks are skipped, so a file without events gives 0.
    for (int i = 0; i < file.getNumTracks(); ++i)
        if (auto* track = file.getTrack (i); track != nullptr && track->getNumEvents() > 0)
            last = juce::jmax (last, track->getEventPointer (track->getNumEvents() - 1)->message.getTimeStamp());

    // A positive time format is ticks per quarter; a negative one means SMPTE frames, for which 96
    // is used, as it is for 0. With 960 ticks a quarter and a last event at tick 1920 the result
    // is 1920 x 4 / 960 = 8.
    const auto format = (int) file.getTimeFormat();
    const auto ticksPerQuarter = format > 0 ? format : 96;
    return (juce::int64) (last * 4.0 / ticksPerQuarter);
}

/** A sample map from a file stream (an XML document) or any other stream (a binary tree, read
    through the bounded reader). */
juce::ValueTree readSampleMapFromStream (juce::InputStream& stream)
{
    // The stream's class decides the format. A file stream only serves to name its file, which is
    // read again as text, so the stream's own position does not matter.
    if (auto* fileStream = dynamic_cast<juce::FileInputStream*> (&stream))
    {
        // A sample-map file comes from outside like any preset: the bounded reader refuses
        // nesting and counts that would overflow JUCE's recursive parser.
        juce::Result read = juce::Result::ok();
        return BoundedTreeReader::readXml (OutsideText::fromFile (fileStream->getFile()), read);
    }

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);
    juce::ValueTree tree;
    zstd::readValueTreeFromMemory (bytes, tree);
    return tree;
}

template <class T>
juce::Result readPlainStream (SharedPoolBase<T>& pool, PoolEntry<T>& e, std::unique_ptr<juce::InputStream> stream)
{
    if constexpr (std::is_same_v<T, juce::AudioBuffer<float>>)
    {
        // The loader owns the stream from here on and deletes it in every case, hence the release.
        const auto loaded = loadAudioFileWithMetadata (*pool.getFormatManager(), stream.release(), e.ref.getHashCode(), e.data, &e.additionalData);

        // A failed audio load is reported to the console here and the function still ends in ok,
        // so readIntoEntry does not count it as refused. The entry keeps the buffer it had, which
        // is empty for a new entry. Images, in contrast, pass their failure up and end in
        // applyRefusal.
        if (loaded.failed())
            if (auto* mc = pool.getMainController())
                mc->writeToConsole ("The audio file " + e.ref.getReferenceString() + " was not loaded: " + loaded.getErrorMessage());
    }
    else if constexpr (std::is_same_v<T, juce::Image>)
    {
        return loadImageFromStream (stream.release(), e.ref.getHashCode(), e.data, &e.additionalData);
    }
    else if constexpr (std::is_same_v<T, juce::ValueTree>)
    {
        e.data = readSampleMapFromStream (*stream);
        setSampleMapMetadata (e.data, e.additionalData);
    }
    else if constexpr (std::is_same_v<T, SharedMidiFile>)
    {
        e.data.getFile().clear();
        e.data.getFile().readFrom (*stream);
        getOrCreateMetadataObject (e.additionalData)->setProperty ("ID", e.data.getId());
    }
    else
    {
        // The text is replaced inside the shared object, so copies of the handle taken before a
        // reload see the new content. The MIDI branch works the same way.
        e.data.getFile() = OutsideText::fromStream (*stream);
        e.additionalData = juce::var (new juce::DynamicObject());
    }

    return juce::Result::ok();
}

// Only audio and images can report a refusal; the other readers give no result that is looked at,
// so their chunks count as read. The chunk comes in as a raw pointer because readIntoEntry has
// given up its ownership just before the call.
template <class T>
juce::Result readEmbeddedChunk (const PoolBase::DataProvider::Compressor& c, juce::MemoryInputStream* chunk, T& target)
{
    if constexpr (std::is_same_v<T, juce::AudioBuffer<float>>)
        return c.readAudio (chunk, target);
    else if constexpr (std::is_same_v<T, juce::Image>)
        return c.readImage (chunk, target);
    else if constexpr (std::is_same_v<T, juce::ValueTree>)
        c.readValueTree (chunk, target);
    else if constexpr (std::is_same_v<T, SharedMidiFile>)
        c.readMidiFile (chunk, target);
    else
        c.readText (chunk, target);

    return juce::Result::ok();
}

/** What a refused file leaves in its entry: the "Missing" placeholder for an image that has none
    yet (a reload keeps the image it had); other types keep what they held. */
template <class T>
void applyRefusal (PoolEntry<T>& e)
{
    if constexpr (std::is_same_v<T, juce::Image>)
    {
        // The test keeps a good image alive through a failed reload. Only an entry without any
        // image gets the placeholder.
        if (! e.data.isValid())
        {
            e.data = createMissingImage (missingImageWidth, missingImageHeight);
            // The image loader writes no metadata when it fails, so the size texts are made here
            // from the placeholder: 256 x 128, and 128 x 64 for the non-retina size.
            setImageMetadata (e.data, &e.additionalData);
        }
    }
    else
    {
        juce::ignoreUnused (e);
    }
}

template <class T>
void writeChunk (const PoolBase::DataProvider::Compressor& c, juce::OutputStream& out, const T& data, const juce::File& file)
{
    if constexpr (std::is_same_v<T, juce::AudioBuffer<float>>)
        c.writeAudio (out, data, file);
    else if constexpr (std::is_same_v<T, juce::Image>)
        c.writeImage (out, data, file);
    else if constexpr (std::is_same_v<T, juce::ValueTree>)
        c.writeValueTree (out, data, file);
    else if constexpr (std::is_same_v<T, SharedMidiFile>)
        c.writeMidiFile (out, data, file);
    else
        c.writeText (out, data, file);
}
} // namespace sharedPoolDetail

template <class T>
SharedPoolBase<T>::SharedPoolBase (MainController* mc, PoolFileHandler* parentHandler) : PoolBase (mc, parentHandler)
{
}

template <class T>
juce::AudioFormatManager* SharedPoolBase<T>::getFormatManager()
{
    // For types other than audio nothing is ever created and the answer is null.
    if constexpr (std::is_same_v<T, juce::AudioBuffer<float>>)
    {
        // Several threads may load their first audio file at the same time; call_once lets one of
        // them build the manager while the others wait for it to be complete.
        std::call_once (formatManagerMade, [this]
        {
            formatManager = std::make_unique<juce::AudioFormatManager>();
            formatManager->registerBasicFormats();
            // The manager takes ownership of the format object. The false keeps it from becoming
            // the default format.
            formatManager->registerFormat (new zorv::OvraLosslessAudioFormat(), false);
        });
    }

    return formatManager.get();
}

template <class T>
SharedPoolBase<T>::~SharedPoolBase()
{
    {
        // The inner block ends the delayer before the pending notifications are cancelled, so
        // whatever its end still queues is cancelled as well.
        const ScopedNotificationDelayer held (*this, Removed);
        clearLists();
        allLoaded = false;
    }

    cancelPendingNotifications();
    masterReference.clear();
}

template <class T>
int SharedPoolBase<T>::getPoolFileType() noexcept
{
    return sharedPoolDetail::fileTypeOf<T>();
}

template <class T>
juce::int64 SharedPoolBase<T>::getDataSize (const T& data)
{
    return sharedPoolDetail::sizeOfData (data);
}

template <class T>
PoolReference SharedPoolBase<T>::getReference (int index) const
{
    const juce::ScopedLock sl (listLock);

    // The range is checked under the same lock as the access, because another thread may shorten
    // the list between the two. An index outside the list gives the empty reference.
    if (index < 0 || index >= weakList.size())
        return {};

    return weakList.getReference (index).getReference();
}

template <class T>
void SharedPoolBase<T>::clearLists()
{
    // Both lists are moved out before any handle goes: releasing a strong handle would otherwise
    // remove its weak item one by one (each removal shifting the rest and making the index stale,
    // quadratic for a large pool). With the weak list gone first the releases find nothing.
    // The handles are released outside the lock: a release takes it again, and the entries' data
    // may be large to free.
    juce::Array<Handle> weak, strong;

    {
        const juce::ScopedLock sl (listLock);
        weak = std::move (weakList);
        weakList.clear();
        indexByHash.clear();
        strong = std::move (strongList);
        strongList.clear();
    }

    strong.clear();
    weak.clear();
}

template <class T>
void SharedPoolBase<T>::clearData()
{
    const ScopedNotificationDelayer held (*this, Removed);
    clearLists();
    allLoaded = false;
}

template <class T>
juce::var SharedPoolBase<T>::getAdditionalData (const PoolReference& r) const
{
    // An unlisted reference gives a negative index, which getAdditionalDataAt answers with a void
    // var.
    return getAdditionalDataAt (indexOf (r));
}

template <class T>
juce::StringArray SharedPoolBase<T>::getTableRowTexts (int index) const
{
    const juce::ScopedLock sl (listLock);

    if (index < 0 || index >= weakList.size())
        return {};

    // A weak item can outlive its entry, so get() may be null at a valid position. The entry is
    // read while the lock is held.
    auto* e = weakList.getReference (index).get();

    if (e == nullptr)
        return {};

    juce::StringArray texts;
    texts.add (e->ref.getReferenceString());
    texts.add (juce::String ((double) getDataSize (e->data) / 1024.0, 1) + " kB");
    texts.add (juce::String (e->getReferenceCount()));
    return texts;
}

template <class T>
void SharedPoolBase<T>::writeItemData (juce::OutputStream& output, const PoolReference& r)
{
    writeItemDataAt (output, indexOf (r));
}

template <class T>
juce::var SharedPoolBase<T>::getAdditionalDataAt (int index) const
{
    const juce::ScopedLock sl (listLock);
    return juce::isPositiveAndBelow (index, weakList.size()) ? weakList.getReference (index).getAdditionalData() : juce::var();
}

template <class T>
void SharedPoolBase<T>::writeItemDataAt (juce::OutputStream& output, int index)
{
    const juce::ScopedLock sl (listLock);
    if (! juce::isPositiveAndBelow (index, weakList.size()))
        return;

    // Nothing is written for a dead item or a bad index. The file passed along is empty for an
    // embedded reference, which has no file of its own.
    if (auto* e = weakList.getReference (index).get())
        sharedPoolDetail::writeChunk (getDataProvider()->getCompressor(), output, e->data, e->ref.getFile());
}

template <class T>
juce::Identifier SharedPoolBase<T>::getFileTypeName() const
{
    return PoolFileHandler::getIdentifier (getPoolFileType());
}

template <class T>
int SharedPoolBase<T>::indexOf (const PoolReference& r) const
{
    // The index follows every change of the weak list, so an indexed position holds an entry of
    // that hash; only whether the entry still lives needs a look.
    const juce::ScopedLock sl (listLock);
    // A hash may stand at several positions, because the LoadNew modes append without looking. The
    // predicate accepts only a position whose entry still lives.
    return indexByHash.find (r.getHashCode(), [this] (int i) { return weakList.getReference (i).get() != nullptr; });
}

template <class T>
void SharedPoolBase<T>::appendToWeakList (Entry* e)
{
    const juce::ScopedLock sl (listLock);
    // The two adds belong together: position i of the weak list and position i of the index must
    // describe the same entry. A removal has to take the same position from both, as
    // releaseIfUnused does.
    weakList.add (Handle (this, e, false));
    indexByHash.add (e->ref.getHashCode());
}

template <class T>
typename SharedPoolBase<T>::Handle SharedPoolBase<T>::getWeakHandle (const PoolReference& r) const
{
    const juce::ScopedLock sl (listLock);
    const auto index = indexOf (r);

    if (index < 0)
        return {};

    // The false makes the handle a weak one, which does not keep the entry alive. The lock spans
    // the look-up and the access, so the index cannot shift in between.
    return Handle (const_cast<SharedPoolBase*> (this), weakList.getReference (index).get(), false);
}

template <class T>
void SharedPoolBase<T>::releaseIfUnused (Handle& handle)
{
    const juce::ScopedLock sl (listLock);
    // The reference is copied first, since dropping the strong pointer below may delete the entry.
    // The position is also looked up beforehand, because indexOf finds living entries only.
    const auto r = handle.getReference();
    const auto i = indexOf (r);

    if (i < 0)
        return;

    handle.strongPointer = nullptr;
    handle.strong = false;

    // The weak item tells whether that was the last strong holder. With two strong handles on one
    // entry, releasing the first sends Changed; releasing the second kills the entry, takes it out
    // of list and index and sends Removed. Holding the lock from look-up to removal keeps the
    // position valid.
    if (weakList.getReference (i).get() != nullptr)
    {
        sendPoolChangeMessage (Changed, juce::sendNotificationAsync, r);
    }
    else
    {
        weakList.remove (i);
        indexByHash.remove (i);
        sendPoolChangeMessage (Removed, juce::sendNotificationAsync, r);
    }
}

template <class T>
juce::Array<PoolReference> SharedPoolBase<T>::getListOfAllReferences() const
{
    juce::Array<PoolReference> refs;

    {
        const juce::ScopedLock sl (listLock);

        for (const auto& h : weakList)
            refs.add (h.getReference());
    }

    // Embedded items that were never loaded are added after the listed ones. References compare by
    // hash, so an item that is both listed and embedded appears once.
    for (const auto& embedded : getDataProvider()->getEmbeddedReferences())
        if (! refs.contains (embedded))
            refs.add (embedded);

    return refs;
}

template <class T>
juce::StringArray SharedPoolBase<T>::getReferenceStrings() const
{
    juce::StringArray texts;
    const juce::ScopedLock sl (listLock);

    for (const auto& h : weakList)
        texts.add (h.getReference().getReferenceString());

    return texts;
}

template <class T>
juce::String SharedPoolBase<T>::getStatisticsText() const
{
    juce::int64 bytes = 0;
    const juce::ScopedLock sl (listLock);

    for (const auto& h : weakList)
        if (auto* e = h.get())
            bytes += getDataSize (e->data);

    // The count includes weak items whose entry has died, while the bytes come from living entries
    // only. Three items with 3145728 bytes together read "Size: 3 (3.00 MB)".
    return "Size: " + juce::String (weakList.size()) + " (" + juce::String ((double) bytes / 1024.0 / 1024.0, 2) + " MB)";
}

template <class T>
typename PoolEntry<T>::Ptr SharedPoolBase<T>::findInSharedCache (juce::int64 hash) const
{
    // The answer is a counted pointer, so the entry stays alive for the caller after the lock is
    // gone.
    const juce::ScopedLock sl (sharedCache->lock);
    const auto found = sharedCache->byHash.find (hash);
    return found != sharedCache->byHash.end() ? found->second : nullptr;
}

template <class T>
typename SharedPoolBase<T>::Entry* SharedPoolBase<T>::addToSharedCache (Entry* e)
{
    const juce::ScopedLock sl (sharedCache->lock);
    // The first entry stored for a hash wins. If another thread was faster, emplace adds nothing
    // and the earlier entry is answered; loadFromReference notices this by comparing pointers.
    const auto [position, added] = sharedCache->byHash.emplace (e->ref.getHashCode(), e);

    if (added)
        sharedCache->entries.add (e);

    return position->second;
}

template <class T>
typename SharedPoolBase<T>::Handle SharedPoolBase<T>::listLoadedEntry (Entry* e, bool keepStrong, bool answerListed)
{
    // Look-up and append happen under one lock, so two threads that read the same reference cannot
    // both list it when answerListed is set. The lock is re-entrant, which lets findListed and
    // appendToWeakList take it again.
    const juce::ScopedLock sl (listLock);

    if (answerListed)
        if (auto existing = findListed (e->ref))
            return existing;

    appendToWeakList (e);

    // This extra handle is what keeps the entry alive after the callers have dropped theirs, until
    // the lists are cleared.
    if (keepStrong)
        strongList.add (Handle (this, e, true));

    return Handle (this, e, true);
}

template <class T>
typename SharedPoolBase<T>::Handle SharedPoolBase<T>::findListed (const PoolReference& r)
{
    const juce::ScopedLock sl (listLock);
    const auto index = indexOf (r);
    return index >= 0 ? Handle (this, weakList.getReference (index).get(), true) : Handle();
}

template <class T>
int SharedPoolBase<T>::getNumCachedEntries()
{
    // The shared pointer joins the existing cache of this type or makes an empty one for the
    // duration of the call, so no pool is needed to ask.
    juce::SharedResourcePointer<SharedCache> cache;
    const juce::ScopedLock sl (cache->lock);
    return cache->entries.size();
}

// The return value says whether there was a stream that could be read, not whether its content was
// accepted; that goes into *refused. On a false return *refused is left untouched, so callers set
// it beforehand.
template <class T>
bool SharedPoolBase<T>::readIntoEntry (Entry& e, juce::InputStream* stream, bool* refused, int embeddedPosition)
{
    // Ownership is taken at once, so each early return below deletes the stream.
    std::unique_ptr<juce::InputStream> owned (stream);

    if (owned == nullptr)
        return false;

    auto result = juce::Result::ok();

    if (e.ref.isEmbedded())
    {
        auto* provider = getDataProvider();
        auto* chunk = dynamic_cast<juce::MemoryInputStream*> (owned.get());

        if (chunk == nullptr)
            return false;

        owned.release();
        result = sharedPoolDetail::readEmbeddedChunk (provider->getCompressor(), chunk, e.data);

        // A reload writes into the object the entry's holders already see.
        const auto stored = embeddedPosition >= 0 ? provider->getAdditionalDataAt (embeddedPosition) : provider->getAdditionalData (e.ref);

        // Properties are merged into the existing object by name: stored values overwrite, and
        // properties the stored data lacks stay as they were. Without an object on both sides the
        // stored var replaces the old one.
        if (auto* target = e.additionalData.getDynamicObject(); target != nullptr && stored.getDynamicObject() != nullptr)
        {
            for (const auto& p : stored.getDynamicObject()->getProperties())
                target->setProperty (p.name, p.value);
        }
        else
        {
            e.additionalData = stored;
        }
    }
    else
    {
        result = sharedPoolDetail::readPlainStream (*this, e, std::move (owned));
    }

    // This comes after the stored metadata was applied, so a placeholder's size texts replace
    // those stored for the real image.
    if (result.failed())
    {
        logRefused (e.ref, result.getErrorMessage());
        sharedPoolDetail::applyRefusal (e);
    }

    if (refused != nullptr)
        *refused = result.failed();

    return true;
}

template <class T>
typename SharedPoolBase<T>::Handle SharedPoolBase<T>::loadFromReference (const PoolReference& original, int mode)
{
    // Whatever mode was asked for, a text is handled as FindOrLoadStrong.
    if constexpr (std::is_same_v<T, SharedText>)
        mode = FindOrLoadStrong;

    // A mode out of range falls back to the weak default, and the two aliases are folded into
    // their plain modes, so the comparisons below need not name them.
    if (mode < 0 || mode >= numLoadModes)
        mode = FindOrLoadWeak;
    else if (mode == FindOrLoadWeakAlias)
        mode = FindOrLoadWeak;
    else if (mode == FindOrLoadStrongAlias)
        mode = FindOrLoadStrong;

    auto* provider = getDataProvider();
    auto r = original;

    // A file reference whose hash the provider knows is swapped for the embedded one, so the
    // packed item is used even when the file exists on disk.
    if (r.isEmbedded() || provider->isEmbeddedHashCode (r.getHashCode()))
        r = provider->createEmbeddedReference (r);

    if (useSharedCache)
        if (auto cached = findInSharedCache (r.getHashCode()))
            return Handle (this, cached.get(), true);

    // The LoadNew modes and LoadUnlisted are left out on purpose of the look-up: they make a fresh
    // entry even when the reference is already listed.
    const bool looksUp = mode == FindOrLoadWeak || mode == FindOrLoadStrong || mode == ReloadWeak || mode == ReloadStrong
                         || mode == FindOnly;

    if (looksUp)
    {
        if (auto found = findListed (r))
        {
            if (mode == ReloadWeak || mode == ReloadStrong)
            {
                // The stream is opened before the entry is touched, so a file that has vanished
                // leaves the old data in place and the caller gets an empty handle.
                auto* stream = r.createInputStream();

                if (stream == nullptr)
                {
                    logNotFound (r);
                    return {};
                }

                // Reading into the listed entry itself makes the new content visible to each
                // holder of a handle; a new entry would leave them with the old one.
                readIntoEntry (*found.get(), stream);
                sendPoolChangeMessage (Reloaded, juce::sendNotificationSync, r);
                return found;
            }

            sendPoolChangeMessage (Changed, juce::sendNotificationAsync, r);
            return found;
        }

        if (mode == FindOnly)
            return {};
    }

    // The file is read outside the list lock; another thread may list the same reference
    // meanwhile, and a looking-up load then answers that entry.
    typename Entry::Ptr entry (new Entry (r));
    Handle listed;

    if (r.isEmbedded())
    {
        auto* chunk = provider->createInputStream (r);

        if (chunk == nullptr)
            return {};

        bool refused = false;
        readIntoEntry (*entry, chunk, &refused);

        // Embedded items are listed strongly even in the weak modes.
        if (mode != LoadUnlisted)
        {
            // A refused file's placeholder stays out of the process-wide cache: it would outlive
            // this pool and stand for the file in every instance.
            if (useSharedCache && ! refused)
                listed = Handle (this, addToSharedCache (entry.get()), true);
            else
                listed = listLoadedEntry (entry.get(), true, looksUp);
        }
    }
    else
    {
        auto* stream = r.createInputStream();

        if (stream == nullptr)
        {
            logNotFound (r);
            return {};
        }

        bool refused = false;
        readIntoEntry (*entry, stream, &refused);

        // Only the project-folder load switches listRefusedFiles off. In a single load a refused
        // image stays listed with its placeholder.
        if (refused && ! listRefusedFiles)
            return {};

        if (useSharedCache && mode != FindOrLoadStrong && ! refused)
            listed = Handle (this, addToSharedCache (entry.get()), true);
        else
            listed = listLoadedEntry (entry.get(), mode == FindOrLoadStrong || mode == ReloadStrong || mode == LoadNewStrong, looksUp);
    }

    // A different entry in the handle means another thread stored the same reference first. The
    // entry read here is then dropped, and since nothing new appeared the message is Changed.
    if (listed && listed.get() != entry.get())
    {
        sendPoolChangeMessage (Changed, juce::sendNotificationAsync, r);
        return listed;
    }

    // An entry that was not listed is held by this handle alone and goes when the caller releases
    // it.
    if (! listed)
        listed = Handle (this, entry.get(), true);

    // Returned by moving: a copy released here would send Changed over the Added message.
    sendPoolChangeMessage (Added, juce::sendNotificationAsync, {});
    return listed;
}

template <class T>
void SharedPoolBase<T>::loadAllFilesFromProjectFolder()
{
    clearLists();

    const ScopedNotificationDelayer held (*this, Added);
    const auto files = getFileHandler() != nullptr ? getFileHandler()->getFileList (getPoolFileType()) : juce::Array<juce::File>();
    const auto savedCacheFlag = useSharedCache;
    // With the cache on, an entry found there would be answered without being listed in this pool.
    // Switched off, the files that load end up in the pool's own strong list. The flag is put back
    // by hand at the end.
    useSharedCache = false;
    const juce::ScopedValueSetter<bool> refusedStayOut (listRefusedFiles, false);

    for (const auto& f : files)
        loadFromReference (PoolReference (getMainController(), f.getFullPathName(), getPoolFileType()), FindOrLoadStrong);

    allLoaded = true;
    useSharedCache = savedCacheFlag;
}

template <class T>
void SharedPoolBase<T>::loadAllEmbeddedFiles()
{
    allLoaded = true;
    const ScopedNotificationDelayer held (*this, Added);
    const auto numItems = getDataProvider()->getNumEmbeddedItems();

    {
        const juce::ScopedLock sl (listLock);
        weakList.ensureStorageAllocated (weakList.size() + numItems);
        strongList.ensureStorageAllocated (strongList.size() + numItems);
    }

    // By position, not by reference: a load by reference looks its item up by name twice (chunk
    // and stored data) and releases the handle it answers, which costs a look-up more; at tens of
    // thousands of items each of those misses the caches.
    for (int i = 0; i < numItems; ++i)
        loadEmbeddedItem (i);
}

template <class T>
void SharedPoolBase<T>::loadEmbeddedItem (int position)
{
    auto* provider = getDataProvider();
    const auto r = provider->getEmbeddedReferenceAt (position);

    // Unlike a load by reference this gives no handle, and an item without a name is passed over
    // silently.
    if (r.getReferenceString().isEmpty())
        return;

    if (useSharedCache && findInSharedCache (r.getHashCode()) != nullptr)
        return;

    // An id the index holds twice loads its first item, as a load by reference does.
    if (indexOf (r) >= 0)
        return;

    auto* chunk = provider->createInputStreamAt (position);

    if (chunk == nullptr)
        return;

    typename Entry::Ptr entry (new Entry (r));
    bool refused = false;
    // The position goes along so that the stored metadata is also fetched by position.
    readIntoEntry (*entry, chunk, &refused, position);

    // An accepted item goes to the process-wide cache alone and is not listed in this pool; a
    // refused one falls through to the pool's own lists.
    if (useSharedCache && ! refused)
    {
        addToSharedCache (entry.get());
        return;
    }

    const juce::ScopedLock sl (listLock);

    // Asked a second time because the chunk was read without the lock, and another thread may have
    // listed the reference meanwhile.
    if (indexOf (r) >= 0)
        return;

    appendToWeakList (entry.get());
    // Without this strong handle the entry would die with the local pointer and leave a dead item
    // in the weak list.
    strongList.add (Handle (this, entry.get(), true));
}

// The member bodies live in this source file, so other units can link only against the types named
// here. A new type needs a line here as well as its own sizeOfData overload and its branches in
// the compile-time choices above.
template class SharedPoolBase<juce::AudioBuffer<float>>;
template class SharedPoolBase<juce::Image>;
template class SharedPoolBase<juce::ValueTree>;
template class SharedPoolBase<SharedMidiFile>;
template class SharedPoolBase<SharedText>;
} // namespace ovra
