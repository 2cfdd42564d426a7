// Without libFuzzer, a fuzz target is built with this main: it feeds every file of the corpus
// folders named on the command line to LLVMFuzzerTestOneInput and reports the slowest input.
// A crash, a sanitizer report or an abort in the target fails the run, as it fails a fuzzer.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char* argv[])
{
    int numInputs = 0;
    double slowest = 0.0;
    juce::String slowestName;

    for (int a = 1; a < argc; ++a)
    {
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[a]));
        auto files = folder.findChildFiles (juce::File::findFiles, true);
        files.sort();

        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;

            if (! file.loadFileAsData (bytes))
            {
                std::cerr << "cannot read " << file.getFullPathName() << "\n";
                return 1;
            }

            const auto start = juce::Time::getMillisecondCounterHiRes();
            LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
            const auto ms = juce::Time::getMillisecondCounterHiRes() - start;

            std::cout << file.getFileName() << ": " << juce::String (ms, 1) << " ms\n";
            ++numInputs;

            if (ms > slowest)
            {
                slowest = ms;
                slowestName = file.getFileName();
            }
        }
    }

    if (numInputs == 0)
    {
        std::cerr << "no corpus files\n";
        return 1;
    }

    std::cout << numInputs << " inputs replayed; slowest " << slowestName << " (" << juce::String (slowest, 1) << " ms)\n";
    return 0;
}
