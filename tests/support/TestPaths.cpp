/*
 * Resolves the folders a test run reads and writes, and swaps home-related environment variables
 * for the life of a scope. The fixed folders come from macros set at build time, the output folder
 * from the environment. The scoped types build on one another: a temporary folder is made first,
 * then the variables point into it, and on destruction they are restored before the folder is
 * deleted.
 */
#include "tests/support/TestPaths.h"

#include "frontend/files/FrontendHandler.h"

#include <atomic>
#include <unistd.h>

#include <cstdlib>

namespace ovra::test
{
juce::File sourceDir() { return juce::File (OVRA_TEST_SOURCE_DIR); }
juce::File binaryDir() { return juce::File (OVRA_TEST_BINARY_DIR); }
juce::File vst3Bundle() { return juce::File (OVRA_TEST_VST3_BUNDLE); }
juce::File samplerTestBundle() { return juce::File (OVRA_TEST_SAMPLER_BUNDLE); }
juce::File interfaceTestBundle() { return juce::File (OVRA_TEST_INTERFACE_BUNDLE); }

juce::File outputDir()
{
    // A relative folder in the variable counts from the working folder, as a shell would read it.
    const auto* named = std::getenv ("OVRA_TEST_OUTPUT_DIR");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // With /work as the working folder, "out" gives /work/out, while an absolute "/tmp/out" is
    // taken as it is; an empty value counts as unset.
    return named != nullptr && *named != 0 ? cwd.getChildFile (juce::String::fromUTF8 (named)) : cwd;
}

namespace
{
// Test programs run side by side: a name picked as "not existing yet" could be picked by two
// processes at once, so the process id goes into it.
juce::File makeUniqueTempDir()
{
    static std::atomic<int> counter { 0 };
    // Process 4711 gets t4711_0, then t4711_1; if such a folder is left over,
    // getNonexistentChildFile picks another name.
    const auto stem = "t" + juce::String ((int) getpid()) + "_" + juce::String (counter++);
    const auto parent = outputDir().getChildFile ("test-tmp");
    parent.createDirectory();
    return parent.getNonexistentChildFile (stem, {}, false);
}
} // namespace

ScopedTempDir::ScopedTempDir() : dir (makeUniqueTempDir())
{
    dir.createDirectory();
}

ScopedTempDir::~ScopedTempDir() { dir.deleteRecursively(); }

namespace
{
std::optional<std::string> getEnv (const char* name)
{
    // Copied, because a later setenv may invalidate getenv's pointer; nullopt keeps unset apart
    // from empty.
    if (auto* v = std::getenv (name))
        return std::string (v);
    return std::nullopt;
}

void restoreEnv (const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv (name, value->c_str(), 1);
    else
        unsetenv (name);
}
} // namespace

ScopedHome::ScopedHome() : oldHome (getEnv ("HOME")), oldConfig (getEnv ("XDG_CONFIG_HOME"))
{
    setenv ("HOME", temp.dir.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
}

ScopedHome::~ScopedHome()
{
    restoreEnv ("HOME", oldHome);
    restoreEnv ("XDG_CONFIG_HOME", oldConfig);
}

ScopedDataHome::ScopedDataHome() : oldDataHome (getEnv ("XDG_DATA_HOME"))
{
    // The base constructor has already made the temporary home, so data() lies inside it.
    setenv ("XDG_DATA_HOME", data().getFullPathName().toRawUTF8(), 1);
}

ScopedDataHome::~ScopedDataHome() { restoreEnv ("XDG_DATA_HOME", oldDataHome); }

juce::File ScopedHome::appData() const { return temp.dir.getChildFile (".config/Quenthal/Orvenilde3"); }
juce::File ScopedHome::defaultSamples() const { return temp.dir.getChildFile ("Documents/Quenthal/Orvenilde3/Samples"); }
bool linkTheProductSamples()
{
    const auto folder = binaryDir().getChildFile ("productsamples/monoliths");
    // The file check comes first, so a build without monoliths leaves the sample location
    // untouched.
    return folder.getChildFile ("Piano.pfv1").existsAsFile() && FrontendHandler::setSampleLocation (folder);
}
} // namespace ovra::test
