#pragma once

namespace ovra
{

/** The five process-wide waveform pictures of 512 floats (values 0 .. 1) that the LFO and the wave
    synthesiser read and show: sine (1 at the start, 0 at mid-cycle), triangle, rising saw, square
    (1 in the first half) and a random step curve of 16 levels.

    fillSharedRandomTable fills them once per process (any thread; later calls return at once and
    a concurrent caller waits for the first). The getters may be read from any thread afterwards. */
struct SharedWaveformTables
{
    static constexpr int tableSize = 512;

    /** Entries per level of the random table. */
    static constexpr int randomStepLength = 32;

    static const float* getSineTable() noexcept;
    static const float* getTriangleTable() noexcept;
    static const float* getSawTable() noexcept;
    static const float* getSquareTable() noexcept;
    static const float* getRandomTable() noexcept;

    SharedWaveformTables() = delete;
};

/** Fills the shared tables if they are not filled yet. Called by the constructors of their users. */
void fillSharedRandomTable();

} // namespace ovra
