#pragma once

#include "pools/PoolReference.h"
#include "pools/SharedFileReference.h"
#include "vq_core/data/ControlledObject.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace juce
{
class Image;
}

namespace ovra
{
class PoolFileHandler;

/** The kind-independent part of a pool: its listeners and their notification, and the embedded
    pool data behind it (`DataProvider`). `SharedPoolBase<T>` (pools/SharedPool.h) is the pool of
    one data type.

    Loading, releasing and clearing run on the message thread or a loading thread, one at a time
    per pool. The listener list has its own lock; asynchronous notifications arrive on the message
    thread, synchronous ones on the calling thread. */
class PoolBase : public ControlledObject
{
public:
    enum EventType
    {
        Added = 0,
        Removed,
        Changed,
        Reloaded,
        numEventTypes
    };

    /** Told of a pool's changes. Added and Removed carry no reference; Changed and Reloaded the
        reference of the entry. Weakly referenced: a listener that goes is skipped. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void entryAdded() {}
        virtual void entryRemoved() {}
        virtual void entryChanged (PoolReference) {}
        virtual void entryReloaded (PoolReference) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Holds a pool's asynchronous messages back while it lives, then sends one asynchronous
        message of its type with the empty reference. */
    class ScopedNotificationDelayer
    {
    public:
        ScopedNotificationDelayer (PoolBase& p, EventType typeToSend);
        ~ScopedNotificationDelayer();

    private:
        PoolBase& pool;
        const EventType type;
        const bool wasHeld;

        JUCE_DECLARE_NON_COPYABLE (ScopedNotificationDelayer)
    };

    class DataProvider;

    PoolBase (MainController* mc, PoolFileHandler* parentHandler);
    ~PoolBase() override;

    virtual int getNumLoadedFiles() const = 0;
    /** The empty reference for an index out of range or an entry that has gone. */
    virtual PoolReference getReference (int index) const = 0;
    virtual void clearData() = 0;
    virtual juce::var getAdditionalData (const PoolReference& r) const = 0;
    /** The reference text, the size ("12.3 kB") and the reference count of a live entry. */
    virtual juce::StringArray getTableRowTexts (int index) const = 0;
    /** Appends one chunk of a live entry through the data provider's codec. */
    virtual void writeItemData (juce::OutputStream& output, const PoolReference& r) = 0;
    /** The additional data of the entry at an index (void when it has gone). */
    virtual juce::var getAdditionalDataAt (int index) const = 0;
    /** Appends the chunk of the entry at an index, with the full path of its file. */
    virtual void writeItemDataAt (juce::OutputStream& output, int index) = 0;
    /** The folder name of the pool's file type ("Images/"). */
    virtual juce::Identifier getFileTypeName() const = 0;

    /** Each listener at most once, under the listener lock. */
    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Asynchronous messages are dropped while notifications are held; they coalesce until the
        message thread delivers them, and the last one wins. Any other notification type calls the
        listeners at once on this thread. */
    void sendPoolChangeMessage (EventType type, juce::NotificationType notification, const PoolReference& r);

    DataProvider* getDataProvider() noexcept { return dataProvider.get(); }
    const DataProvider* getDataProvider() const noexcept { return dataProvider.get(); }

    PoolFileHandler* getFileHandler() const noexcept { return parentFileHandler; }

    /** Entries go into the process-wide cache of their type instead of the pool's own lists. */
    void setUseSharedCache (bool shouldUse) noexcept { useSharedCache = shouldUse; }
    bool isUsingSharedCache() const noexcept { return useSharedCache; }

    /** The file type the data provider gives the embedded references it lists (12, none). */
    int getEmbeddedFileType() const noexcept { return embeddedFileType; }

protected:
    /** Called by the derived destructor: no message may reach a listener from a pool that goes. */
    void cancelPendingNotifications();

    /** Logs "<reference> wasn't found." to the main controller's debug logger and, for a file, why on its
        console (missing, a folder, a dangling link, no regular file). */
    void logNotFound (const PoolReference& r) const;

    /** Writes "<reference> was refused: <reason>" to the main controller's console: a file that
        opened but is damaged. */
    void logRefused (const PoolReference& r, const juce::String& reason) const;

    bool useSharedCache = false;

private:
    struct Notifier : public juce::AsyncUpdater
    {
        explicit Notifier (PoolBase& p) : pool (p) {}
        void handleAsyncUpdate() override { pool.callListeners(); }
        PoolBase& pool;
    };

    void callListeners();

    const int embeddedFileType = PoolReference::noFileType;
    PoolFileHandler* const parentFileHandler;
    Notifier notifier { *this };
    std::atomic<bool> notificationsHeld { false };

    juce::CriticalSection eventLock;
    EventType lastEventType = Added;
    PoolReference lastEventReference;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    std::unique_ptr<DataProvider> dataProvider;

    JUCE_DECLARE_NON_COPYABLE (PoolBase)
};

/** The embedded pool data of one pool: a stream holding a zstd-compressed index ("PoolData", one
    "Item" per file with its additional data, "ID", "HashCode", "ChunkStart", "ChunkEnd") after a
    signed 64-bit little-endian length, then every item's chunk. Restoring reads only the index;
    an item's chunk is copied out when it is asked for. It also writes a pool in this form.

    Restore and write run while the pools are set up or on a tool's thread; item reads are
    serialised by the provider's own lock. */
class PoolBase::DataProvider
{
public:
    /** The per-type codec of one chunk. Every read operation takes ownership of its stream. */
    class Compressor
    {
    public:
        Compressor();
        virtual ~Compressor();

        virtual void writeText (juce::OutputStream& output, const SharedText& text, const juce::File& file) const;
        virtual void writeMidiFile (juce::OutputStream& output, const SharedMidiFile& midi, const juce::File& file) const;
        /** 24-bit FLAC at quality 9; the sample rate field says 44100 (the real one is "SampleRate"). */
        virtual void writeAudio (juce::OutputStream& output, const juce::AudioBuffer<float>& buffer, const juce::File& file) const;
        /** The file's own bytes when they decode as an image and are fewer than the PNG's. */
        virtual void writeImage (juce::OutputStream& output, const juce::Image& image, const juce::File& file) const;
        virtual void writeValueTree (juce::OutputStream& output, const juce::ValueTree& tree, const juce::File& file) const;

        virtual void readText (juce::MemoryInputStream* input, SharedText& text) const;
        virtual void readMidiFile (juce::MemoryInputStream* input, SharedMidiFile& midi) const;
        /** Leaves the buffer unchanged, and fails with the reason, unless the chunk is FLAC that
            decodes in full to the frame count in its header and matches its MD5 signature. */
        virtual juce::Result readAudio (juce::MemoryInputStream* input, juce::AudioBuffer<float>& buffer) const;
        /** Leaves the image unchanged, and fails with the reason, unless the chunk decodes in full
            through the checked image reader. */
        virtual juce::Result readImage (juce::MemoryInputStream* input, juce::Image& image) const;
        virtual void readValueTree (juce::MemoryInputStream* input, juce::ValueTree& tree) const;

    private:
        /** The sample-map compressor of the writing side, prepared once per codec (preparing the
            dictionary costs far more than compressing one map). */
        struct SampleMapWriter;
        std::unique_ptr<SampleMapWriter> sampleMapWriter;

        JUCE_DECLARE_NON_COPYABLE (Compressor)
    };

    explicit DataProvider (PoolBase* ownerPool);
    virtual ~DataProvider();

    /** Clears the pool, takes the stream and reads its index. A damaged or truncated index, a
        length beyond the stream or an item whose chunk starts above its end fails with a message
        and leaves no embedded items. A null stream or a length of 0 restores nothing. */
    virtual juce::Result restorePool (juce::InputStream* input);

    /** A stream over a copy of the chunk of the first item whose "ID" is the reference text (fewer
        bytes when the chunk runs past the end); null without index, item or input, or when the
        chunk starts at or beyond the end. */
    virtual juce::MemoryInputStream* createInputStream (const PoolReference& r);

    /** Writes every loaded entry of the pool; deletes the stream before it returns. "Aborted"
        when the calling thread is asked to exit. progress (may be null) goes 0, 1/n ... (n-1)/n. */
    virtual juce::Result writePoolData (juce::OutputStream* output, double* progress);

    /** writePoolData into a temporary file beside target that replaces target only when the
        whole pool was written: a failed or aborted write leaves an existing file as it was. */
    juce::Result writePoolFile (const juce::File& target, double* progress);

    /** The stored properties of an item, without "ID" and "HashCode"; void when there is none. */
    juce::var getAdditionalData (const PoolReference& r) const;

    /** Mode Embedded, the same text and type, owned by this provider's pool. */
    PoolReference createEmbeddedReference (const PoolReference& r) const;

    /** One embedded reference per index item, in index order. */
    juce::Array<PoolReference> getEmbeddedReferences() const;

    /** The items of the index by position, as a load of every item goes through them: the
        reference, the chunk and the stored properties of item i, read where the index holds them
        instead of being looked up by name (a look-up per item that misses the caches once the
        index outgrows them). Out of range: an invalid reference, null, void. */
    int getNumEmbeddedItems() const { return index.getNumChildren(); }
    PoolReference getEmbeddedReferenceAt (int position) const;
    juce::MemoryInputStream* createInputStreamAt (int position);
    juce::var getAdditionalDataAt (int position) const;

    const Compressor& getCompressor() const noexcept { return *compressor; }
    const juce::Array<juce::int64>& getEmbeddedHashCodes() const noexcept { return hashCodes; }
    bool isEmbeddedHashCode (juce::int64 hash) const noexcept { return hashSet.find (hash) != hashSet.end(); }

    /** The index tree (invalid until one was restored or written). */
    const juce::ValueTree& getIndex() const noexcept { return index; }

    /** The byte length of the embedded data as the last restore read it; 0 when none was read
        or it was refused. */
    juce::int64 getEmbeddedDataLength() const
    {
        const juce::ScopedLock sl (readLock);
        return totalLength;
    }

private:
    juce::ValueTree findItem (const juce::String& id) const;
    juce::MemoryInputStream* createChunkStream (const juce::ValueTree& item);
    static juce::var additionalDataOf (const juce::ValueTree& item);
    /** The lookups of ids and hash codes, after the index or the hash list changed. */
    void rebuildLookups();

    juce::ValueTree index;
    juce::int64 payloadOffset = -1;
    PoolBase* const pool;
    std::unique_ptr<juce::InputStream> input;
    juce::Array<juce::int64> hashCodes;
    juce::int64 totalLength = 0;
    std::unique_ptr<Compressor> compressor;
    juce::CriticalSection readLock;
    std::unordered_map<juce::String, int> itemsById; // the first item of each id
    std::unordered_set<juce::int64> hashSet;

    JUCE_DECLARE_NON_COPYABLE (DataProvider)
};

/** A pool data stream of sample maps (reference text and tree, in this order), each item with the
    sample-map additional data: what the product packer and tests build sample-map pools from. */
/** A pool data stream whose items hold the given bytes as they are (reference text and chunk, in
    this order), without additional data: what the tools and tests build pools of raw files from. */
juce::MemoryBlock createPoolData (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& chunks);

juce::MemoryBlock createSampleMapPoolData (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps);
} // namespace ovra
