#pragma once

// What the stand-in loader library of the SOUL node tests counts and records, read by the tests
// through its export "soulStandInStats" while the node has the library loaded.
//
// The stand-in reads its patch from the manifest file the node hands it, one "key: value" line
// each:
//   inputs: 1, 1        channel counts of the input buses (none when the line is missing or empty)
//   outputs: 2          channel counts of the output buses
//   parameter: gain 0 4 0.5 [hidden]   id, minimum, maximum, step, and an optional "hidden" text
//   playable: no        the players report that they cannot play
//   player: none        compiling gives no player
//   render: 1           every render answers this result
// A player multiplies its input by "gain" (1 without such a parameter); one of two outputs fed
// by one input writes that input to both; one without inputs writes "gain" to every output.

#include "vq_modules/nodes/soul/SoulPatchInterfaces.h"

#include <atomic>

struct SoulStandInStats
{
    static constexpr int maxEvents = 512;

    std::atomic<int> bundles { 0 };
    std::atomic<int> playersCompiled { 0 };
    std::atomic<int> playersAlive { 0 };
    std::atomic<int> renders { 0 };
    std::atomic<int> resets { 0 };
    std::atomic<int> cacheItemsRead { 0 };

    /** The MIDI records of every rendered block, in order, with the block's number. */
    std::atomic<int> numEvents { 0 };
    soul::patch::MIDIMessage events[maxEvents] {};
    int eventBlocks[maxEvents] {};

    /** Called by every player compile (on the compiling thread) when set. */
    std::atomic<void (*)()> onCompile { nullptr };
};

using SoulStandInStatsFunction = SoulStandInStats* (*)();
