#pragma once

#include <juce_core/juce_core.h>

namespace zstd
{
template <class Unused = void>
class DictionaryProviderBase;

/** Supplies the bytes of one zstd dictionary to a compressor.

    A compressor constructs its provider once, asks it for the dictionary bytes and drops it again,
    so a provider holds no state. Any thread may use its own provider object.
*/
template <>
class DictionaryProviderBase<void>
{
public:
    virtual ~DictionaryProviderBase() = default;

    /** A fresh copy of the dictionary bytes. */
    virtual juce::MemoryBlock createDictionaryData() = 0;
};

template <class Unused = void>
class NoDictionaryProvider;

/** Stands for compression without a dictionary: a compressor over it never asks it for data. */
template <>
class NoDictionaryProvider<void> : public DictionaryProviderBase<void>
{
public:
    juce::MemoryBlock createDictionaryData() override { return {}; }
};
} // namespace zstd
