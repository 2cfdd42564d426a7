#pragma once

// A fresh, empty HOME for one benchmark run, so the plug-in's folders (and the pools that look in
// them) start empty; the folder goes and the previous HOME comes back when the run ends.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ovra::bench
{
struct ScopedBenchHome
{
    ScopedBenchHome()
    {
        if (const auto* old = std::getenv ("HOME"))
            previous = old;

        folder.getFile().createDirectory();
        setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedBenchHome()
    {
        folder.getFile().deleteRecursively();

        if (previous)
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");
    }

    juce::File getFile() const { return folder.getFile(); }

    const juce::TemporaryFile folder;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedBenchHome)
};
} // namespace ovra::bench
