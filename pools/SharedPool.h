#pragma once

#include "pools/FlatHashIndex.h"
#include "pools/PoolBase.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace juce
{
class AudioFormatManager;
}

namespace ovra
{
template <class T>
class SharedPoolBase;

/** One loaded file of a pool: its reference, its data and the per-type additional data (a
    juce::DynamicObject, void until loaded). Its reference count is the number of strong holders:
    strong handles, the pool's strong list and the shared cache.

    Nothing else may hold an entry strongly, and the counted base is private so that nothing can:
    the pool's weak list tells a live entry from a gone one through a JUCE weak reference, which is
    not thread-safe, and only a handle's release ends an entry under the pool's list lock (and
    tells the pool's listeners). A bare reference let go on another thread (a thumbnail's loading
    thread) would end the entry there while the pool reads its weak reference, and leave a dead
    item in the list with no Removed message. Code that must keep an entry alive in an object of
    its own holds a strong handle in it. */
template <class T>
class PoolEntry : private juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PoolEntry>;

    explicit PoolEntry (const PoolReference& r) : ref (r) {}

    using juce::ReferenceCountedObject::getReferenceCount;

    PoolReference ref;
    T data {};
    juce::var additionalData;

private:
    friend class juce::ReferenceCountedObjectPtr<PoolEntry>;
    friend class juce::ReferenceCountedArray<PoolEntry>;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolEntry)
};

/** A strong or weak handle to a pool entry. A strong handle keeps the entry alive; when the last
    strong handle outside the pool's own lists goes, the pool drops the entry. A strong handle may
    be dropped on any thread that ends before its pool (a loading thread, a display's thumbnail
    thread), never on the audio thread: the release takes the pool's list lock and, as the last
    holder, frees the entry's data under it. The empty handle is a strong handle with no entry. */
template <class T>
class PoolItemHandle
{
public:
    using Entry = PoolEntry<T>;

    PoolItemHandle() = default;

    PoolItemHandle (SharedPoolBase<T>* p, Entry* entry, bool shouldBeStrong) : strong (shouldBeStrong), pool (p)
    {
        if (strong)
            strongPointer = entry;
        else
            weakPointer = entry;
    }

    PoolItemHandle (const PoolItemHandle& other)
        : strong (other.strong), pool (other.pool), strongPointer (other.strongPointer), weakPointer (other.weakPointer)
    {
    }

    /** Moving hands the entry over without releasing it. */
    PoolItemHandle (PoolItemHandle&& other) noexcept
        : strong (other.strong), pool (std::move (other.pool)), strongPointer (std::move (other.strongPointer)),
          weakPointer (std::move (other.weakPointer))
    {
        other.strong = true;
    }

    PoolItemHandle& operator= (PoolItemHandle&& other)
    {
        if (this == &other)
            return *this;

        release();
        pool = std::move (other.pool);
        weakPointer = std::move (other.weakPointer);
        strongPointer = std::move (other.strongPointer);
        strong = other.strong;
        other.strong = true;
        return *this;
    }

    PoolItemHandle& operator= (const PoolItemHandle& other)
    {
        if (this == &other)
            return *this;

        release();
        pool = other.pool;
        weakPointer = other.weakPointer;
        strongPointer = other.strongPointer;
        strong = other.strong;
        return *this;
    }

    ~PoolItemHandle()
    {
        weakPointer = nullptr;

        if (strong)
            release();

        strongPointer = nullptr;
        pool = nullptr;
    }

    /** The entry, or null (an empty handle, or a weak handle whose entry has gone). */
    Entry* get() const noexcept { return strong ? strongPointer.get() : weakPointer.get(); }

    PoolReference getReference() const
    {
        auto* e = get();
        return e != nullptr ? e->ref : PoolReference();
    }

    T* getData() const noexcept
    {
        auto* e = get();
        return e != nullptr ? &e->data : nullptr;
    }

    juce::var getAdditionalData() const
    {
        auto* e = get();
        return e != nullptr ? e->additionalData : juce::var();
    }

    bool isStrong() const noexcept { return strong; }
    explicit operator bool() const noexcept { return get() != nullptr; }

    /** Hands a strong handle of a live entry with a valid reference back to its pool, which drops
        the entry when nothing else holds it. Otherwise nothing happens. */
    void release()
    {
        auto* p = pool.get();
        auto* e = get();

        if (p != nullptr && e != nullptr && strong && e->ref.isValid())
            p->releaseIfUnused (*this);
    }

    /** Releases and empties the handle. */
    void clear()
    {
        *this = PoolItemHandle();
    }

private:
    friend class SharedPoolBase<T>;

    bool strong = true;
    juce::WeakReference<SharedPoolBase<T>> pool;
    typename Entry::Ptr strongPointer;
    juce::WeakReference<Entry> weakPointer;
};

/** The pool of one data type: audio buffers, images, sample maps (value trees), MIDI files and
    texts. It loads every file once per reference and hands out shared handles, keeps entries in
    its weak list (which defines its indices) and the strongly kept ones in its strong list, or in
    the process-wide cache of its type when it uses that.

    The lists and their index are guarded by one recursive list lock: the message thread looks up
    and loads (a missing sample found in the pool) while a loading thread releases the handles of a
    sample map it replaces. Files are read outside the lock, and the synchronous "Reloaded"
    notification is sent outside it, since its listeners take locks of their own. The shared cache
    has its own lock, since pools of several plug-in instances share it. */
template <class T>
class SharedPoolBase : public PoolBase
{
public:
    using Entry = PoolEntry<T>;
    using Handle = PoolItemHandle<T>;

    enum LoadMode
    {
        FindOrLoadWeak = 0,
        FindOrLoadStrong,
        ReloadWeak,
        ReloadStrong,
        LoadNewWeak,
        LoadNewStrong,
        FindOnly,
        LoadUnlisted,
        FindOrLoadWeakAlias,
        FindOrLoadStrongAlias,
        numLoadModes
    };

    SharedPoolBase (MainController* mc, PoolFileHandler* parentHandler);
    ~SharedPoolBase() override;

    int getNumLoadedFiles() const override
    {
        const juce::ScopedLock sl (listLock);
        return weakList.size();
    }
    PoolReference getReference (int index) const override;
    void clearData() override;
    juce::var getAdditionalData (const PoolReference& r) const override;
    juce::StringArray getTableRowTexts (int index) const override;
    void writeItemData (juce::OutputStream& output, const PoolReference& r) override;
    juce::var getAdditionalDataAt (int index) const override;
    void writeItemDataAt (juce::OutputStream& output, int index) override;
    juce::Identifier getFileTypeName() const override;

    /** The first index whose live entry has the reference's hash, or -1. */
    int indexOf (const PoolReference& r) const;
    Handle getWeakHandle (const PoolReference& r) const;

    /** Called when a strong handle is released: the handle lets go of its entry; the entry's item
        leaves the weak list (Removed) unless another strong holder keeps it (Changed). */
    void releaseIfUnused (Handle& handle);

    /** The loaded references in index order, then the embedded ones not loaded. */
    juce::Array<PoolReference> getListOfAllReferences() const;
    /** The reference texts of the weak list (empty for an entry that has gone). */
    juce::StringArray getReferenceStrings() const;
    /** "Size: <count> (<megabytes> MB)". */
    juce::String getStatisticsText() const;
    bool allFilesLoaded() const noexcept { return allLoaded; }

    /** Loads or finds a reference (see LoadMode); a strong handle to the entry, or the empty handle
        (logging "<reference> wasn't found." when the file cannot be opened). The text pool treats
        every mode as FindOrLoadStrong. Modes outside 0 ... 9 count as FindOrLoadWeak. */
    Handle loadFromReference (const PoolReference& r, int mode);

    /** Replaces the pool's lists by every file of its kind in the handler's folder (kept strongly,
        never in the shared cache); one Added message at the end. A file the pool refuses is not
        listed (its refusal is logged as for any load): it would only be a row of nothing. */
    void loadAllFilesFromProjectFolder();

    /** Loads every item of the embedded pool data, kept strongly; one Added message at the end. */
    void loadAllEmbeddedFiles();

    /** The kind of file this pool holds (a `PoolFileHandler::SubDirectories` value). */
    static int getPoolFileType() noexcept;

    /** The number of entries in the process-wide cache of this type. */
    static int getNumCachedEntries();

    /** The audio pool's readers (JUCE's basic formats and the lossless codec), made on the first
        audio load (the codec's format is large, and plug-in construction should stay short);
        null for the other pools. */
    juce::AudioFormatManager* getFormatManager();

    /** The data size that the tables and statistics show (bytes for audio and images, samples for
        sample maps, characters for text, the MIDI length measure for MIDI files). */
    static juce::int64 getDataSize (const T& data);

private:
    struct SharedCache
    {
        juce::CriticalSection lock;
        juce::ReferenceCountedArray<Entry> entries;
        std::unordered_map<juce::int64, Entry*> byHash; // the entry of each hash in entries
    };

    typename Entry::Ptr findInSharedCache (juce::int64 hash) const;
    /** Adds the entry to the shared cache, or answers the entry of its hash already there. */
    Entry* addToSharedCache (Entry* e);
    /** Reads a stream into an entry; a damaged file is logged to the console, leaves the type's
        placeholder ("Missing" for images) and sets *refused. False without a stream. */
    bool readIntoEntry (Entry& e, juce::InputStream* stream, bool* refused = nullptr, int embeddedPosition = -1);
    /** Loads the embedded item at that position of the index, kept strongly, unless its
        reference is listed or cached already; makes no handle for a caller. */
    void loadEmbeddedItem (int position);
    void clearLists();
    /** Adds a weak handle to the entry at the end of the weak list and to the hash index. */
    void appendToWeakList (Entry* e);

    /** Adds a loaded entry to the weak list (and to the strong list when kept strongly) and
        answers a strong handle to it. When answerListed is set and an entry of its hash was listed
        meanwhile by another thread, that one is answered and the new one dropped. */
    Handle listLoadedEntry (Entry* e, bool keepStrong, bool answerListed);

    /** A strong handle to the live listed entry of the reference, or the empty handle. It is made
        under the list lock, so that a release on another thread cannot free the entry between
        the lookup and the handle. */
    Handle findListed (const PoolReference& r);

    bool allLoaded = false;
    bool listRefusedFiles = true; // off while every file of the folder is loaded
    mutable juce::CriticalSection listLock;
    juce::SharedResourcePointer<SharedCache> sharedCache;
    juce::Array<Handle> weakList, strongList;

    /** The weak-list index of each entry by its hash, so that a lookup does not walk the pool;
        kept exact as the weak list grows and loses items. */
    FlatHashIndex indexByHash;
    std::once_flag formatManagerMade; // files are read on several threads at once
    std::unique_ptr<juce::AudioFormatManager> formatManager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SharedPoolBase)
    JUCE_DECLARE_NON_COPYABLE (SharedPoolBase)
};

using AudioSampleBufferPool = SharedPoolBase<juce::AudioBuffer<float>>;
using ImagePool = SharedPoolBase<juce::Image>;
using SampleMapPool = SharedPoolBase<juce::ValueTree>;
using MidiFilePool = SharedPoolBase<SharedMidiFile>;
using TextFilePool = SharedPoolBase<SharedText>;

extern template class SharedPoolBase<juce::AudioBuffer<float>>;
extern template class SharedPoolBase<juce::Image>;
extern template class SharedPoolBase<juce::ValueTree>;
extern template class SharedPoolBase<SharedMidiFile>;
extern template class SharedPoolBase<SharedText>;
} // namespace ovra
