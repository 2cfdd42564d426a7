#pragma once

#include "nodegraph/containers/DetachedPrepare.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vennet
{
/** The block buffers that the bypass crossfades of one network share, one per nesting level of
    the nodes that crossfade. A node needs its buffer only while its fade runs, and the nodes that
    fade at the same time on one rendering thread are a node and some of its descendants, each on
    a deeper level; so a network of 10,000 nodes holds a few buffers, not 10,000.

    Owned by its network and held by the nodes that use it (so a node that outlives its network
    never reaches a freed buffer). Threads: reserve runs while the network is prepared (under the
    network lock, never while it renders; for a node not yet listed, DetachedPrepare, it takes
    that lock only to grow a buffer); acquire and release run on the rendering thread under the
    same lock. Nothing here allocates outside reserve. */
class CrossfadeScratch : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CrossfadeScratch>;

    /** Grows the buffer of `level` to at least numChannels x numSamples. A buffer in use is left
        as it is (a prepare from inside a fade); its fade then finds it too small and jumps. */
    void reserve (int level, int numChannels, int numSamples)
    {
        if (level < 0 || numChannels < 0 || numSamples <= 0)
            return;

        // Only editing threads change the levels, one at a time: reading them needs no lock.
        if (auto* networkLock = DetachedPrepare::getNetworkLock())
        {
            if (holds (level, numChannels, numSamples))
                return;

            const juce::ScopedLock sl (*networkLock);
            grow (level, numChannels, numSamples);
            return;
        }

        grow (level, numChannels, numSamples);
    }

private:
    bool holds (int level, int numChannels, int numSamples) const noexcept
    {
        if (level >= levels.size())
            return false;

        const auto& b = levels.getUnchecked (level)->buffer;
        return b.getNumChannels() >= numChannels && b.getNumSamples() >= numSamples;
    }

    void grow (int level, int numChannels, int numSamples)
    {
        while (levels.size() <= level)
            levels.add (new Level());

        auto& l = *levels.getUnchecked (level);

        if (l.inUse)
            return;

        if (l.buffer.getNumChannels() < numChannels || l.buffer.getNumSamples() < numSamples)
            l.buffer.setSize (juce::jmax (numChannels, l.buffer.getNumChannels()), juce::jmax (numSamples, l.buffer.getNumSamples()));
    }

public:
    /** The buffer of `level` for one fade, when it is free and holds numChannels x numSamples;
        null otherwise. Give it back with release. Rendering thread. */
    juce::AudioBuffer<float>* acquire (int level, int numChannels, int numSamples) noexcept
    {
        if (! juce::isPositiveAndBelow (level, levels.size()))
            return nullptr;

        auto& l = *levels.getUnchecked (level);

        if (l.inUse || l.buffer.getNumChannels() < numChannels || l.buffer.getNumSamples() < numSamples)
            return nullptr;

        l.inUse = true;
        return &l.buffer;
    }

    void release (int level) noexcept
    {
        if (juce::isPositiveAndBelow (level, levels.size()))
            levels.getUnchecked (level)->inUse = false;
    }

    /** Floats held by every level together (tests). */
    size_t getNumFloats() const noexcept
    {
        size_t n = 0;

        for (auto* l : levels)
            n += (size_t) l->buffer.getNumChannels() * (size_t) l->buffer.getNumSamples();

        return n;
    }

private:
    struct Level
    {
        juce::AudioBuffer<float> buffer;
        bool inUse = false;
    };

    juce::OwnedArray<Level> levels;
};

/** The nesting level a node's crossfade uses: how many containers hold it. */
template <class Node>
int getCrossfadeLevel (const Node& node) noexcept
{
    int level = 0;

    for (auto* p = node.getAdoptingParent(); p != nullptr; p = p->getAdoptingParent())
        ++level;

    return level;
}
} // namespace vennet
