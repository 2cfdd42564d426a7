// ovra-host: loads a VST 3 bundle headless, plays a MIDI file through it and writes a WAV.
//   ovra-host --plugin <bundle> [--midi <file>] [--out <wav>] [--tail <seconds>] [--sr <rate>]
//             [--block <samples>] [--save-state <file>] [--load-state <file>]
#include "tools/testhost/PluginHost.h"

#include <iostream>

namespace
{
juce::String argValue (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
{
    const int i = args.indexOf (name);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : fallback;
}

juce::File fileArg (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto pluginPath = argValue (args, "--plugin");
    if (pluginPath.isEmpty())
    {
        std::cerr << "usage: ovra-host --plugin <bundle> [--midi <file>] [--out <wav>] [--tail <s>] [--sr <rate>] "
                     "[--block <n>] [--save-state <file>] [--load-state <file>]\n";
        return 2;
    }

    const double sr = argValue (args, "--sr", "44100").getDoubleValue();
    const int block = argValue (args, "--block", "512").getIntValue();
    const double tail = argValue (args, "--tail", "1.0").getDoubleValue();

    juce::String error;
    auto host = ovra::testhost::PluginHost::load (fileArg (pluginPath), sr, block, error);
    if (host == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    std::cout << "loaded " << host->getDescription().name << " (" << host->getDescription().manufacturerName
              << ", " << host->getDescription().version << ")\n";

    const auto loadState = argValue (args, "--load-state");
    if (loadState.isNotEmpty())
    {
        juce::MemoryBlock mb;
        if (! fileArg (loadState).loadFileAsData (mb))
        {
            std::cerr << "error: cannot read state " << loadState << "\n";
            return 1;
        }
        host->setState (mb);
    }

    juce::MidiBuffer events;
    int length = 0;
    const auto midiPath = argValue (args, "--midi");
    if (midiPath.isNotEmpty() && ! ovra::testhost::PluginHost::readMidiFile (fileArg (midiPath), sr, events, length, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    const int total = length + (int) (tail * sr);
    auto audio = host->render (events, total);

    const auto outPath = argValue (args, "--out");
    if (outPath.isNotEmpty())
    {
        if (! ovra::testhost::PluginHost::writeWav (fileArg (outPath), audio, sr))
        {
            std::cerr << "error: cannot write " << outPath << "\n";
            return 1;
        }
        std::cout << "wrote " << fileArg (outPath).getFullPathName() << "\n";
    }

    std::cout << "length " << juce::String (total / sr, 3) << " s (" << total << " samples), peak "
              << juce::String (ovra::testhost::PluginHost::peak (audio), 6) << ", rms "
              << juce::String (ovra::testhost::PluginHost::rms (audio), 6) << "\n";

    const auto saveState = argValue (args, "--save-state");
    if (saveState.isNotEmpty())
    {
        const auto mb = host->getState();
        if (! fileArg (saveState).replaceWithData (mb.getData(), mb.getSize()))
        {
            std::cerr << "error: cannot write state " << saveState << "\n";
            return 1;
        }
    }

    return 0;
}
