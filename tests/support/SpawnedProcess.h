#pragma once

// A program started by a test as a child process.
//
// juce::ChildProcess forks and then, in the child, builds the argument list on the heap before it
// calls exec. Under AddressSanitizer an allocation after fork in a process with other threads can
// wait for ever on an allocator lock another thread held at the fork: the child spins at 100% and
// outlives the test. posix_spawn starts the program without running our code in the child.
// Whatever happens to the test, the child is killed and reaped when this object goes.

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ovra::test
{
class SpawnedProcess
{
public:
    SpawnedProcess() = default;
    ~SpawnedProcess() { kill(); }

    /** Starts command[0] (a path, or a name looked up in $PATH) with the other items as its
        arguments; with captureOutput, its stdout and stderr go to one pipe that readAllOutput
        empties. */
    bool start (const juce::StringArray& command, bool captureOutput = true)
    {
        if (pid > 0 || command.isEmpty())
            return false;

        std::vector<std::string> texts;
        for (const auto& c : command)
            texts.push_back (c.toStdString());

        std::vector<char*> argv;
        for (auto& t : texts)
            argv.push_back (t.data());
        argv.push_back (nullptr);

        int fds[2] = { -1, -1 };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);

        if (captureOutput)
        {
            if (pipe2 (fds, O_CLOEXEC) != 0)
                return false;

            posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
            posix_spawn_file_actions_adddup2 (&actions, fds[1], 2);
        }

        const int r = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (captureOutput)
        {
            ::close (fds[1]);
            output = fds[0];
        }

        if (r != 0)
        {
            pid = -1;
            closeOutput();
            return false;
        }

        return true;
    }

    /** Everything the child writes until it closes its output or the time is up. */
    juce::String readAllOutput (int timeoutMs)
    {
        juce::MemoryOutputStream text;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        char buffer[65536];

        while (output >= 0)
        {
            const auto left = (int) (deadline - juce::Time::getMillisecondCounterHiRes());

            if (left <= 0)
                break;

            pollfd p { output, POLLIN, 0 };

            if (poll (&p, 1, left) <= 0)
                continue;

            const auto n = ::read (output, buffer, sizeof (buffer));

            if (n <= 0)
            {
                closeOutput();
                break;
            }

            text.write (buffer, (size_t) n);
        }

        return text.toString();
    }

    /** True once the child has ended (within the time); it is reaped then. */
    bool waitForExit (int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (isRunning())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    bool isRunning()
    {
        if (pid <= 0)
            return false;

        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
            return false;
        }

        return true;
    }

    /** The exit status once ended: -1 when it was killed by a signal or has not ended. */
    int getExitCode() const noexcept { return exitCode; }
    int getSignal() const noexcept { return signal; }

    /** Kills the child if it still runs and waits for it. */
    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            int status = 0;
            waitpid (pid, &status, 0);
            pid = -1;
        }

        closeOutput();
    }

private:
    void closeOutput()
    {
        if (output >= 0)
            ::close (output);

        output = -1;
    }

    pid_t pid = -1;
    int output = -1;
    int exitCode = -1, signal = 0;

    JUCE_DECLARE_NON_COPYABLE (SpawnedProcess)
};

/** Runs a program to its end (killed after timeoutMs): its exit code (-1 for a signal or the
    time-out) and its output. */
inline int runToEnd (const juce::StringArray& command, juce::String& output, int timeoutMs)
{
    SpawnedProcess p;

    if (! p.start (command))
        return -1;

    output = p.readAllOutput (timeoutMs);

    if (! p.waitForExit (5000))
    {
        p.kill();
        return -1;
    }

    return p.getExitCode();
}
} // namespace ovra::test
