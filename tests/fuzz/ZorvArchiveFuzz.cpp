// Sample archives (part 1 of a downloaded archive) extracted into a scratch folder: whatever the
// input, extraction must not crash and must write nothing outside its target folder and leave no
// temporary file behind.
#include "codec/zorv/ZorvArchiver.h"

#include <cstdint>
#include <cstdlib>

namespace
{
struct IdleThread : juce::Thread
{
    IdleThread() : juce::Thread ("Archive fuzz") {}
    void run() override {}
};

const juce::File& scratch()
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getNonexistentChildFile ("ovra-archive-fuzz-" + juce::String (juce::Time::currentTimeMillis()), "", false);
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& folder = scratch();
    folder.deleteRecursively();
    folder.createDirectory();

    const auto part1 = folder.getChildFile ("Input.zt1");
    part1.replaceWithData (data, size);
    const auto target = folder.getChildFile ("out");

    IdleThread thread;
    zorv::ZorvArchiver archiver (thread);
    double progress = 0, partProgress = 0, totalProgress = 0;
    zorv::ZorvArchiver::ExtractOptions options;
    options.overwriteMode = zorv::ZorvArchiver::ForceOverwrite;
    options.archiveFile = part1;
    options.targetDirectory = target;
    options.progress = &progress;
    options.partProgress = &partProgress;
    options.totalProgress = &totalProgress;
    archiver.extractArchive (options);

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (f != part1 && f != target)
            std::abort(); // something was written outside the target folder

    for (const auto& f : target.findChildFiles (juce::File::findFiles, true, "*"))
        if (f.getFileName().startsWith ("Tmp"))
            std::abort(); // a temporary file was left behind

    folder.deleteRecursively();
    return 0;
}
