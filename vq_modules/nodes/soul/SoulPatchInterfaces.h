#pragma once

// The interfaces through which the SOUL node and the patch loader library talk: reference-counted
// objects with virtual tables, handed across the library boundary in both directions, and the
// plain records they exchange. Plain C++ without JUCE, so that a loader library can be built
// against this header alone. The functions of each interface stay in the order of their table
// (after add reference, release and the destructor); the records keep their stated sizes and
// field offsets, since both sides read them by layout.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace soul::patch
{
/** Every object that crosses the boundary: add a reference, release one (the object deletes
    itself when the last goes). Any thread. */
class RefCountedBase
{
public:
    virtual int addRef() noexcept = 0;
    virtual int release() noexcept = 0;

protected:
    virtual ~RefCountedBase() = default;
};

/** An owning handle of one reference. */
template <class Type>
class RefCountingPtr
{
public:
    RefCountingPtr() noexcept = default;

    /** Adds a reference to the object (null: empty). */
    explicit RefCountingPtr (Type* o) noexcept : object (o)
    {
        if (object != nullptr)
            object->addRef();
    }

    RefCountingPtr (const RefCountingPtr& other) noexcept : RefCountingPtr (other.object) {}
    RefCountingPtr (RefCountingPtr&& other) noexcept : object (other.object) { other.object = nullptr; }

    RefCountingPtr& operator= (const RefCountingPtr& other) noexcept
    {
        RefCountingPtr (other).swap (*this);
        return *this;
    }

    RefCountingPtr& operator= (RefCountingPtr&& other) noexcept
    {
        RefCountingPtr (std::move (other)).swap (*this);
        return *this;
    }

    ~RefCountingPtr() { reset(); }

    /** Takes over the one reference the caller was given (a function that returns a new object
        for the caller), without adding another. */
    static RefCountingPtr adopt (Type* o) noexcept
    {
        RefCountingPtr p;
        p.object = o;
        return p;
    }

    void reset() noexcept
    {
        if (auto* o = std::exchange (object, nullptr))
            o->release();
    }

    void swap (RefCountingPtr& other) noexcept { std::swap (object, other.object); }

    Type* get() const noexcept { return object; }
    Type* operator->() const noexcept { return object; }
    Type& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }
    bool operator== (std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator!= (std::nullptr_t) const noexcept { return object != nullptr; }

private:
    Type* object = nullptr;
};

/** The reference count of an implementation: starts at 0, deletes the object when a release
    brings it back to 0. */
template <class Interface>
class RefCountHelper : public Interface
{
public:
    int addRef() noexcept override { return refCount.fetch_add (1) + 1; }

    int release() noexcept override
    {
        const int remaining = refCount.fetch_sub (1) - 1;

        if (remaining == 0)
            delete this;

        return remaining;
    }

private:
    std::atomic<int> refCount { 0 };
};

/** A text: UTF-8, zero-terminated, owned by the object. */
class String : public RefCountedBase
{
public:
    virtual const char* getCharPointer() const = 0;
};

/** A file or folder the library reads. Texts and files it returns are new objects with one
    reference for the caller; none is null. */
class VirtualFile : public RefCountedBase
{
public:
    virtual String* getName() = 0;
    virtual String* getAbsolutePath() = 0;
    virtual VirtualFile* getParent() = 0;
    virtual VirtualFile* getChildFile (const char* subPath) = 0;
    virtual std::int64_t getSize() = 0;
    virtual std::int64_t getLastModificationTime() = 0;
    /** The number of bytes read into the buffer (at most numBytes); -1 when the position cannot
        be reached. */
    virtual std::int64_t read (std::uint64_t startPosition, void* buffer, std::uint64_t numBytes) = 0;
};

/** Compiled code the library keeps between runs, by key. */
class CompilerCache : public RefCountedBase
{
public:
    virtual void storeItemInCache (const char* key, const void* data, std::uint64_t size) = 0;
    /** The item's size; the bytes only when the destination holds them all. */
    virtual std::uint64_t readItemFromCache (const char* key, void* destination, std::uint64_t destinationSize) = 0;
};

/** Debug output of a running patch. */
class DebugMessageHandler : public RefCountedBase
{
public:
    virtual void handleDebugMessage (std::uint64_t frameIndex, const char* message) = 0;
};

/** A list handed out by the library: first element and one past the last. */
template <class Type>
struct Span
{
    Type* start = nullptr;
    Type* end = nullptr;

    Type* begin() const noexcept { return start; }
    std::size_t size() const noexcept { return start == nullptr ? 0 : (std::size_t) (end - start); }
};

#pragma pack(push, 1)
/** One message of a compile (33 bytes): the text first, the error flag last. */
struct CompilationMessage
{
    String* fullMessage;
    String* fileName;
    String* description;
    std::uint32_t line;
    std::uint32_t column;
    bool isError;
};

/** One incoming short MIDI message (7 bytes): its frame in the block, then its three bytes. */
struct MIDIMessage
{
    std::uint32_t frameIndex;
    std::uint8_t byte0, byte1, byte2;
};
#pragma pack(pop)

#pragma pack(push, 4)
/** An input or output bus (12 bytes). */
struct Bus
{
    String* name;
    std::uint32_t numChannels;
};
#pragma pack(pop)

static_assert (sizeof (CompilationMessage) == 33, "the compile-message record is 33 bytes");
static_assert (sizeof (MIDIMessage) == 7, "the MIDI record is 7 bytes");
static_assert (sizeof (Bus) == 12, "the bus record is 12 bytes");

/** What a player is built for; the node hands it by address. */
struct PlayerConfiguration
{
    double sampleRate = 0.0;
    std::int32_t maxFramesPerBlock = 0;
};

/** One parameter of a player. Its fields keep their offsets: ID at byte 16, minimum, maximum
    and step at bytes 32, 36 and 40. Texts it returns are new objects with one reference for the
    caller; ID and name belong to the parameter. */
class Parameter : public RefCountedBase
{
public:
    virtual float getValue() const = 0;
    virtual void setValue (float newValue) = 0;
    /** The text of a named property ("hidden", ...), or null when the parameter has none. */
    virtual String* getProperty (const char* propertyName) const = 0;

    String* name = nullptr;
    String* ID = nullptr;
    String* unit = nullptr;
    float minValue = 0.0f, maxValue = 1.0f, step = 0.0f, initialValue = 0.0f;
};

/** One block to render in place: channel pointers, the block's incoming MIDI, then the counts. */
struct RenderContext
{
    const float* const* inputChannels = nullptr;
    float* const* outputChannels = nullptr;
    const MIDIMessage* incomingMIDI = nullptr;
    MIDIMessage* outgoingMIDI = nullptr;
    std::uint32_t numFrames = 0;
    std::uint32_t numInputChannels = 0;
    std::uint32_t numOutputChannels = 0;
    std::uint32_t numMIDIMessagesIn = 0;
};

/** A compiled patch, ready to render for one configuration. */
class PatchPlayer : public RefCountedBase
{
public:
    enum RenderResult : int
    {
        ok = 0,
        noProgramLoaded = 1,
        wrongNumberOfChannels = 2
    };

    virtual Span<CompilationMessage> getCompileMessages() const = 0;
    virtual bool isPlayable() const = 0;
    virtual bool needsRebuilding (const PlayerConfiguration& newConfiguration) = 0;
    virtual Span<Bus> getInputBuses() const = 0;
    virtual Span<Bus> getOutputBuses() const = 0;
    virtual Span<Parameter* const> getParameters() const = 0;
    virtual void reset() = 0;
    virtual RenderResult render (RenderContext& context) = 0;
};

/** A loaded patch, from which players are compiled. */
class PatchInstance : public RefCountedBase
{
public:
    /** A new player for the configuration (one reference for the caller), or null. The two
        pointers after the cache are passed as null. */
    virtual PatchPlayer* compileNewPlayer (const PlayerConfiguration& configuration, CompilerCache* cache,
                                           void* sourcePreprocessor, void* externalDataProvider,
                                           DebugMessageHandler* debugHandler) = 0;
};

/** The loader library's exports, looked up by name. */
constexpr const char* libraryVersionFunctionName = "getSOULPatchLibraryVersion";
constexpr const char* createPatchFunctionName = "createSOULPatchBundle";
constexpr int requiredLibraryVersion = 4101;

using LibraryVersionFunction = int (*)();
/** The manifest file and a second argument passed as null; a patch instance without a reference
    of the caller's (the caller adds one), or null. */
using CreatePatchFunction = PatchInstance* (*) (VirtualFile* manifest, void* reserved);
} // namespace soul::patch
