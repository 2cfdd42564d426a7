#pragma once

// A process-wide limit on the size of files written, for tests of writes that fail half-way as on
// a full disk. Tests run as root, so read-only folders would not stop a write.
#include <csignal>
#include <sys/resource.h>

namespace ovra::test
{
/** Files may grow to maxBytes only while it lives (a longer write fails instead of raising
    SIGXFSZ); the old limit and signal handler come back after. Keep its scope to the write. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes)
    {
        active = getrlimit (RLIMIT_FSIZE, &previous) == 0;
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        if (active)
        {
            rlimit limited = previous;
            limited.rlim_cur = maxBytes;
            active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }
    }

    ~ScopedFileSizeLimit()
    {
        if (active)
            setrlimit (RLIMIT_FSIZE, &previous);

        std::signal (SIGXFSZ, previousHandler);
    }

    /** False when the limit could not be set (the test should fail then). */
    bool isActive() const noexcept { return active; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool active = false;

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;
};
} // namespace ovra::test
