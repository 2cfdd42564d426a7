#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace stk
{
/** One section of calls into the synthesis toolkit. The toolkit keeps one sample rate for the
    whole process, reads it while it makes objects, in setters, in note-ons and in some ticks, and
    keeps one process-wide list of objects to tell about rate changes, which making and destroying
    objects change and every rate change walks; its warning stream and the C random generator its
    noise sources use are shared as well. The toolkit leaves no lock-free way to use it from two
    threads, so every call section of every node (making or destroying one object, one setter,
    one reset, one note event, one block or frame of ticks) runs inside one of these: a
    process-wide compare-and-swap spin lock (20 busy tries, then a yield between tries), held for
    that section only.

    Inside the section, makeCurrent puts the calling node's rate into the toolkit; the end of the
    section puts back the rate it found, so between sections the toolkit's rate is what it was
    before (the default 44100 Hz unless something outside the nodes changed it). A nested
    section on the same thread does not lock again.

    Any thread, the audio thread too: it never allocates; it spins while another thread is inside
    a section. */
class RateScope
{
public:
    RateScope() noexcept;
    ~RateScope();

    /** Makes the rate the toolkit's rate for the rest of the section (only a positive finite rate
        that differs from the present one; a change tells the toolkit's listening objects). */
    void makeCurrent (double sampleRate) noexcept;

    /** The toolkit's rate, read inside a section. */
    static double getLibraryRate() noexcept;

    /** Waiting figures since the last resetStatistics (benchmarks and tests): the longest wait for
        the lock in microseconds, and how many sections found it taken. */
    static double getWorstWaitMicroseconds() noexcept;
    static juce::int64 getNumContendedSections() noexcept;
    static void resetStatistics() noexcept;

private:
    double rateFound = 0.0;
    bool changedRate = false;
    bool owner = false;

    JUCE_DECLARE_NON_COPYABLE (RateScope)
};
} // namespace stk
