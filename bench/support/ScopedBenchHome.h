#pragma once

// A fresh, empty HOME (with its XDG configuration folder inside it) for one benchmark run, so the
// plug-in's folders (and the pools that look in them) start empty; the folder goes and the previous
// HOME and XDG_CONFIG_HOME come back when the run ends.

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
        if (const auto* old = std::getenv ("XDG_CONFIG_HOME"))
            previousConfig = old;

        folder.getFile().createDirectory();
        setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getFile().getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedBenchHome()
    {
        folder.getFile().deleteRecursively();

        restore ("HOME", previous);
        restore ("XDG_CONFIG_HOME", previousConfig);
    }

    juce::File getFile() const { return folder.getFile(); }

    const juce::TemporaryFile folder;
    std::optional<std::string> previous, previousConfig;

private:
    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    JUCE_DECLARE_NON_COPYABLE (ScopedBenchHome)
};
} // namespace ovra::bench
