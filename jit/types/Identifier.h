#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace tumo
{
namespace jit
{

/** A name of the language (a variable, function, type, member or namespace), interned in the
    compiler's own table, so that two identifiers of the same text share one record and compare
    by address, as juce::Identifier's do.

    It is not a juce::Identifier, whose global string pool keeps its texts in one sorted array:
    the first compile of n new names cost O(n^2) moves there, every look-up was a binary search
    over every text ever pooled, the pool never gave a text back, and its strings, made in the
    middle of a compile and kept after it, broke up the heap that the next compile's nodes came
    from. Here a look-up is a hash probe, the records live in blocks of their own, and a record
    no identifier holds is given back when the table next grows (see NameTable).

    Any thread may make, copy and drop identifiers; the record's count is atomic. A
    juce::Identifier (or a text) converts implicitly, so callers can name a function with either;
    toJuce makes the juce form where a value tree or a var needs it. */
class Identifier
{
public:
    /** The record of one text: its count of identifiers, then the text, null-terminated. */
    struct Record
    {
        std::atomic<int32_t> references;
        uint32_t length;
        uint64_t hash;
        struct NameBlock* block;
        char text[1];
    };

    /** The null identifier (empty text, not valid). */
    Identifier() noexcept = default;

    /** An empty text gives the null identifier. */
    Identifier (const char* text);
    Identifier (const juce::String& text);
    Identifier (juce::String::CharPointerType start, juce::String::CharPointerType end);
    Identifier (const juce::Identifier& other);

    /** The identifier of the text of length bytes at start (UTF-8, no terminator needed). */
    static Identifier fromBytes (const char* start, size_t length);

    Identifier (const Identifier& other) noexcept : record (other.record) { retain(); }
    Identifier (Identifier&& other) noexcept : record (other.record) { other.record = nullptr; }

    Identifier& operator= (const Identifier& other) noexcept
    {
        if (record != other.record)
        {
            other.retain();
            release();
            record = other.record;
        }

        return *this;
    }

    Identifier& operator= (Identifier&& other) noexcept
    {
        if (this != &other)
        {
            release();
            record = other.record;
            other.record = nullptr;
        }

        return *this;
    }

    ~Identifier() { release(); }

    bool operator== (const Identifier& other) const noexcept { return record == other.record; }
    bool operator!= (const Identifier& other) const noexcept { return record != other.record; }
    bool operator== (juce::StringRef other) const noexcept { return getCharPointer().compare (other.text) == 0; }
    bool operator!= (juce::StringRef other) const noexcept { return ! operator== (other); }
    bool operator== (const char* other) const noexcept { return operator== (juce::StringRef (other)); }
    bool operator!= (const char* other) const noexcept { return ! operator== (other); }
    bool operator== (const juce::String& other) const noexcept { return operator== (juce::StringRef (other)); }
    bool operator!= (const juce::String& other) const noexcept { return ! operator== (other); }
    bool operator== (const juce::Identifier& other) const noexcept { return operator== (juce::StringRef (other.toString())); }
    bool operator!= (const juce::Identifier& other) const noexcept { return ! operator== (other); }

    /** The text's order, as juce::Identifier's operator< gives it. */
    bool operator< (const Identifier& other) const noexcept { return getCharPointer().compare (other.getCharPointer()) < 0; }

    /** A new string of the text (the identifier keeps no juce::String, so this allocates). */
    juce::String toString() const { return juce::String (getCharPointer()); }

    juce::Identifier toJuce() const { return isValid() ? juce::Identifier (toString()) : juce::Identifier(); }

    /** The text, null-terminated; stays valid as long as an identifier of it lives. Its address
        tells identifiers apart, as the record's does. */
    juce::String::CharPointerType getCharPointer() const noexcept { return juce::String::CharPointerType (getText()); }
    const char* getText() const noexcept { return record != nullptr ? record->text : emptyText; }
    size_t getNumBytes() const noexcept { return record != nullptr ? record->length : 0; }

    operator juce::StringRef() const noexcept { return juce::StringRef (getText()); }

    bool isValid() const noexcept { return record != nullptr; }
    bool isNull() const noexcept { return record == nullptr; }

private:
    explicit Identifier (Record* r) noexcept : record (r) {}

    void retain() const noexcept
    {
        if (record != nullptr)
            record->references.fetch_add (1, std::memory_order_relaxed);
    }

    void release() noexcept
    {
        // The table gives a record back only while it holds its lock and finds the count 0, and
        // only a look-up under that lock can raise a count from 0: dropping needs no lock.
        if (record != nullptr)
            record->references.fetch_sub (1, std::memory_order_acq_rel);
    }

    static const char emptyText[1];
    Record* record = nullptr;

    friend class NameTable;
};

/** The process's table of identifier records: an open-addressing hash table under one lock, the
    records carved from 64 KB blocks. When the table would grow it first gives back the records
    no identifier holds (a block goes back to the heap once none of its records is held), so it
    holds about the names in use, not every name ever compiled. */
class NameTable
{
public:
    /** The record of that text, counted once for the caller; null for an empty text. */
    static Identifier::Record* intern (const char* text, size_t length);

    /** The texts recorded, held or not yet given back. */
    static size_t getNumRecords();

    /** The bytes of the blocks that hold records. */
    static size_t getNumBlockBytes();
};

} // namespace jit
} // namespace tumo
