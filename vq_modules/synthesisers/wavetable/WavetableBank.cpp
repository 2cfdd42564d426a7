/*
 * Finds bank files, picks one by number and turns its contents into playable sounds. A file passes
 * the size limit and the bounded reader before its tree is handed on, and each child of that tree
 * then succeeds or fails by itself. Failures travel as text in the result, next to whatever sounds
 * did load.
 */
#include "vq_modules/synthesisers/wavetable/WavetableBank.h"

#include "vq_core/notification/text/BoundedTreeReader.h"

#include <algorithm>

namespace ovra
{

juce::Array<juce::File> WavetableBank::findBankFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, true, filePattern);
    // Bank numbers are positions in this list, so the order must not depend on how the file system
    // enumerates the folder.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
    return files;
}

juce::File WavetableBank::selectBankFile (const juce::File& folder, int index)
{
    if (index < 1)
        return {};

    // The folder is scanned again on each call, so adding or removing a file can shift the numbers
    // of the banks sorted after it.
    const auto files = findBankFiles (folder);

    if (index > files.size() || ! files[index - 1].existsAsFile())
        return {};

    return files[index - 1];
}

WavetableBank::LoadResult WavetableBank::loadFile (const juce::File& file)
{
    LoadResult unreadable;
    const auto name = file.getFileName();

    if (file.getSize() > maximumFileSize)
    {
        unreadable.problems.add ("Wavetable bank " + name + " is larger than " + juce::String (maximumFileSize >> 20) + " MB");
        return unreadable;
    }

    juce::MemoryBlock bytes;
    // Starts out as failed, so a file that cannot be loaded at all takes the same exit as one the
    // reader rejects.
    auto read = juce::Result::fail ("");
    juce::ValueTree tree;

    if (file.loadFileAsData (bytes))
        tree = BoundedTreeReader::readBinary (bytes.getData(), bytes.getSize(), read);

    if (read.failed())
    {
        unreadable.problems.add ("Wavetable bank " + name + " is not readable");
        return unreadable;
    }

    return loadTree (tree, name);
}

WavetableBank::LoadResult WavetableBank::loadTree (const juce::ValueTree& root, const juce::String& sourceName)
{
    LoadResult result;

    if (root.getNumChildren() == 0)
        result.problems.add ("Wavetable bank " + sourceName + " holds no sounds");

    for (int i = 0; i < root.getNumChildren(); ++i)
    {
        juce::String whyNot;

        if (auto sound = WavetableData::fromTree (root.getChild (i), whyNot))
            result.sounds.push_back (std::move (sound));
        else
            result.problems.add ("Wavetable bank " + sourceName + ": sound " + juce::String (i + 1) + " skipped: " + whyNot);
    }

    return result;
}

} // namespace ovra
