#pragma once

namespace ovra
{

/** One cycle of a sine in 2048 floats (entry i = sin (i pi / 1024)), created once for the whole
    process and shared by every user. acquire when constructed, release when destroyed (any
    thread, under a spin lock); the table is read without a lock while it is held.
*/
class SharedSineTable
{
public:
    static constexpr int tableSize = 2048;

    /** Registers a user and returns the table (building it for the first user). Allocates. */
    static const float* acquire();

    /** Unregisters a user; the last one frees the table. */
    static void release() noexcept;

    static int getNumUsers() noexcept;

    SharedSineTable() = delete;
};

} // namespace ovra
