#pragma once

// A peer that is a command-line program: a child process whose program is missing still starts
// (the fork succeeds) and only fails as it runs, which would read as the peer failing the job.

#include "bench/support/PeerComparison.h"

#include <unistd.h>

namespace ovra::bench
{
/** Ends the program, naming the peer and its package, when the command is on no PATH folder. */
inline void requireCommand (const char* program, const juce::String& command, const juce::String& package)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
    {
        const auto f = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (command) : juce::File();

        if (f.existsAsFile() && f.hasReadAccess() && access (f.getFullPathName().toRawUTF8(), X_OK) == 0)
            return;
    }

    failLoudly (program, "the peer " + command + " is missing (install Debian's " + package + " with apt-get)");
}
} // namespace ovra::bench
