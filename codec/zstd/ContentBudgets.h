#pragma once

#include "vq_core/notification/text/BoundedTreeReader.h"

#include <cstddef>

namespace zstd
{
/** The most bytes one expansion may produce, per kind of data. Every frame the engine expands
    comes from a file, a preset, a host chunk or a download, and a frame of a few kilobytes can
    declare gigabytes: the declared content size is held against the budget before any memory is
    taken, and a stream that declares none stops at it. */
namespace Budgets
{
/** A tree is refused above this by the bounded tree reader anyway: expanding more only to refuse it
    would take the memory the budget is there to keep. */
inline constexpr size_t tree = ovra::BoundedTreeReader::Limits::maxBytes;

inline constexpr size_t cacheFile = tree;     ///< documentation "content.dat" and "images.dat"
inline constexpr size_t preset = tree;        ///< processor-tree presets, the factory user presets
inline constexpr size_t embeddedBlock = tree; ///< the embedded external-files tree
inline constexpr size_t sampleMap = tree;     ///< one sample map of the sample-map pool
inline constexpr size_t poolIndex = (size_t) 256 * 1024 * 1024; ///< the index of a pool data file
inline constexpr size_t midiSequence = (size_t) 16 * 1024 * 1024; ///< a MIDI file in a player's state
inline constexpr size_t animation = (size_t) 16 * 1024 * 1024;    ///< base-64 animation data
inline constexpr size_t stream = tree;        ///< ZstdInputStream unless its owner states another

/** What a compressor allows when its owner names no kind. */
inline constexpr size_t standard = tree;
} // namespace Budgets
} // namespace zstd
