// ovra-host: loads a VST 3 bundle headless, plays a MIDI file through it and writes a WAV.
// `ovra-host --help` lists the options.
#include "tools/testhost/PluginHost.h"
#include "tools/testhost/WindowCapture.h"

#include <iostream>

namespace
{
// Goes to stdout for --help, and to stderr when --plugin is missing. The defaults named here are
// plain text: the values that count are the fallbacks main() passes to argValue(), so change both
// together.
const char* const usage =
    "usage: ovra-host --plugin <bundle> [options]\n"
    "Loads a VST 3 bundle without a display, plays a MIDI file through it and writes a WAV.\n"
    "\n"
    "  --plugin <bundle>      the VST 3 bundle to load (required)\n"
    "  --midi <file>          MIDI file to play (default: none, silence)\n"
    "  --out <wav>            24-bit WAV file to write (default: none)\n"
    "  --tail <seconds>       rendered after the last MIDI event (default: 1.0)\n"
    "  --mode <mode>          \"realtime\", or \"offline\" as a host's export renders (the plug-in is\n"
    "                         told it does not run in real time: its samples stream without waits)\n"
    "                         (default: realtime)\n"
    "  --length <seconds>     render exactly this long instead of the file and its tail (default: off)\n"
    "  --sr <rate>            sample rate in Hz (default: 44100)\n"
    "  --block <sizes>        block size, or a comma-separated pattern of sizes played in turn,\n"
    "                         each 1 to 65536; the plug-in is prepared for the largest (default: 512)\n"
    "  --save-state <file>    write the plug-in's state after rendering (default: none)\n"
    "  --load-state <file>    restore the plug-in's state before rendering (default: none)\n"
    "  --editor-png <file>    open the plug-in's editor on the X display (DISPLAY; scripts/xvfb-test\n"
    "                         gives a virtual one), wait for it to paint and write it as PNG\n"
    "  --editor-wait <secs>   with --editor-png: let the editor's message loop run this long before\n"
    "                         the picture is taken, whatever it shows by then (default: 0)\n"
    "  --gestures <script>    open the plug-in's editor on the X display and play a person's mouse and\n"
    "                         keys on it: steps separated by \";\": \"press X,Y\", \"move X,Y\", \"release X,Y\"\n"
    "                         (points in the editor), \"key NAME\" (an X key name), \"wait MS\"\n"
    "  --gesture-log <file>   with --gestures: write what the plug-in told the host meanwhile, a line\n"
    "                         per gesture begin, value change and gesture end (\"begin 0\", \"change 0\n"
    "                         0.5\", \"end 0\")\n"
    "  --help                 show this text\n"
    "\n"
    "Prints the plug-in's name, its latency, the rendered length, peak and RMS; warns on stderr when\n"
    "the written file clips (a peak at or above full scale).\n";

// checkArguments() accepts exactly these names, so an option that main() reads but that is not
// listed here is refused as unknown. --help and -h are not listed because they take no value and
// main() handles them before the check.
const juce::StringArray optionsWithValues { "--plugin", "--midi", "--out",        "--tail",      "--length",
                                            "--sr",     "--block", "--save-state", "--load-state",
                                            "--editor-png", "--editor-wait", "--gestures", "--gesture-log", "--mode" };

// The argument after the first occurrence of name, else the fallback. Given twice, the first one
// counts: "--sr 48000 --sr 96000" yields 48000.
juce::String argValue (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
{
    const int i = args.indexOf (name);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : fallback;
}

// juce::File expects an absolute path, so a relative one is resolved against the directory the
// tool was started in.
juce::File fileArg (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** A positive number, or a message on stderr and false. */
bool positiveNumber (const juce::String& name, const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    result = trimmed.getDoubleValue();

    // getDoubleValue() stops at the first character it cannot use, so "48k" would pass as 48
    // without the character check. Writing the range test as ! (result > 0.0) also refuses a NaN,
    // and isfinite refuses a number that overflows to infinity. Zero is refused too, so "--tail 0"
    // is an error.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.eE+-") || ! (result > 0.0) || ! std::isfinite (result))
    {
        std::cerr << "error: " << name << " needs a positive number, not \"" << text << "\"\n";
        return false;
    }

    return true;
}

/** Every argument is a known option followed by its value. */
bool checkArguments (const juce::StringArray& args)
{
    for (int i = 0; i < args.size(); ++i)
    {
        if (! optionsWithValues.contains (args[i]))
        {
            std::cerr << "error: unknown option \"" << args[i] << "\" (see --help)\n";
            return false;
        }

        if (i + 1 >= args.size())
        {
            std::cerr << "error: " << args[i] << " needs a value\n";
            return false;
        }

        // Steps over the value; the loop's own increment then reaches the next option. Values are
        // not looked at here: "--tail -1" passes this check and is turned down later by
        // positiveNumber().
        ++i;
    }

    return true;
}
} // namespace

// Exit status 2 means the arguments were wrong, found before anything is loaded; 1 means loading,
// reading, capturing or writing failed; 0 means help was shown or the run completed, warnings
// included. The order of the run matters: the restored state comes first, then the editor picture,
// the gestures, the rendering and last the saved state, so each step sees what the earlier ones
// did to the same plug-in instance.
int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    if (! checkArguments (args))
        return 2;

    const auto pluginPath = argValue (args, "--plugin");
    if (pluginPath.isEmpty())
    {
        std::cerr << usage;
        return 2;
    }

    const auto mode = argValue (args, "--mode", "realtime");
    if (mode != "realtime" && mode != "offline")
    {
        std::cerr << "error: --mode is \"realtime\" or \"offline\", not \"" << mode << "\"\n";
        return 2;
    }

    // length stays 0.0 unless --length is given, and that zero later means "use the file and its
    // tail". positiveNumber() refuses zero, so a user's value cannot be mistaken for it.
    double sr = 0.0, tail = 0.0, length = 0.0;
    if (! positiveNumber ("--sr", argValue (args, "--sr", "44100"), sr)
        || ! positiveNumber ("--tail", argValue (args, "--tail", "1.0"), tail)
        || (args.contains ("--length") && ! positiveNumber ("--length", argValue (args, "--length"), length)))
        return 2;

    const auto blockText = argValue (args, "--block", "512");
    const auto blockSizes = ovra::testhost::PluginHost::parseBlockSizes (blockText);
    // One bad item empties the whole list, so an empty result is the only sign of an error.
    if (blockSizes.empty())
    {
        std::cerr << "error: --block needs sizes from 1 to 65536 (\"441\" or \"1,4096,3\"), not \"" << blockText << "\"\n";
        return 2;
    }

    // The plug-in must not be handed a block larger than it was prepared for, so the pattern
    // "1,4096,3" prepares it for 4096.
    const int preparedBlock = *std::max_element (blockSizes.begin(), blockSizes.end());

    double editorWait = 0.0;
    // positiveNumber() prints its own message, so the body adds one only when --editor-png is
    // absent. The || keeps the number from being checked in that case, which leaves one message
    // for either mistake.
    if (args.contains ("--editor-wait")
        && (! args.contains ("--editor-png") || ! positiveNumber ("--editor-wait", argValue (args, "--editor-wait"), editorWait)))
    {
        if (! args.contains ("--editor-png"))
            std::cerr << "error: --editor-wait needs --editor-png\n";

        return 2;
    }

    // True when exactly one of the two is present.
    if (args.contains ("--gestures") != args.contains ("--gesture-log"))
    {
        std::cerr << "error: --gestures and --gesture-log go together\n";
        return 2;
    }

    // Only the two editor options need a display, so a plain render skips this. It stands ahead of
    // the JUCE initialiser below so that whatever it sets up is there when JUCE starts.
    if (args.contains ("--editor-png") || args.contains ("--gestures"))
        ovra::testhost::WindowCapture::prepareDisplay();

    // Declared before the host so that it is destroyed after it: the plug-in and its editor go
    // while JUCE's message manager still exists.
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::String error;
    auto host = ovra::testhost::PluginHost::load (fileArg (pluginPath), sr, preparedBlock, error);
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
        // Done before the editor opens and before any audio, so the picture, the gestures and the
        // rendering all start from the restored state.
        host->setState (mb);
    }

    if (const auto editorPng = argValue (args, "--editor-png"); editorPng.isNotEmpty())
    {
        // The limit of ten minutes also keeps the conversion to int in range. With --editor-wait
        // 2.5 the loop first runs for 2500 ms, then captureEditor() has up to 12500 ms more to
        // find a picture that is not flat.
        const int waitMs = (int) juce::jmin (600000.0, editorWait * 1000.0);
        const auto image = host->captureEditor (10000 + waitMs, error, waitMs);

        if (! image.isValid())
        {
            std::cerr << "error: no picture of the editor: " << error << "\n";
            return 1;
        }

        if (! ovra::testhost::WindowCapture::writePng (image, fileArg (editorPng)))
        {
            std::cerr << "error: cannot write " << editorPng << "\n";
            return 1;
        }

        std::cout << "editor " << image.getWidth() << " x " << image.getHeight() << ", wrote "
                  << fileArg (editorPng).getFullPathName() << "\n";

        // Only a warning: the PNG is already written and the run goes on.
        if (ovra::testhost::WindowCapture::isOneFlatColour (image))
            std::cerr << "warning: the editor shows one flat colour: it did not paint\n";
    }

    if (const auto script = argValue (args, "--gestures"); script.isNotEmpty())
    {
        const auto lines = host->recordGestures (script, error);

        // No reports and no error is a valid outcome, for instance when the script clicks on an
        // empty area. The log then holds a single line break.
        if (error.isNotEmpty() && lines.isEmpty())
        {
            std::cerr << "error: no gestures played: " << error << "\n";
            return 1;
        }

        const auto log = fileArg (argValue (args, "--gesture-log"));

        if (! log.replaceWithText (lines.joinIntoString ("\n") + "\n"))
        {
            std::cerr << "error: cannot write " << log.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "gestures: " << lines.size() << " reports from the plug-in, wrote " << log.getFullPathName() << "\n";
    }

    juce::MidiBuffer events;
    int midiLength = 0;
    const auto midiPath = argValue (args, "--midi");
    // Without --midi the buffer stays empty and midiLength stays 0, so the tail alone is rendered.
    if (midiPath.isNotEmpty()
        && ! ovra::testhost::PluginHost::readMidiFile (fileArg (midiPath), sr, events, midiLength, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    // At 44100 Hz, a MIDI length of 88200 samples and a tail of 1.0 s give 132300 samples, while
    // --length 2.5 gives 110250 whatever the file holds. A tiny --length still renders one sample.
    const int total = length > 0.0 ? juce::jmax (1, (int) std::llround (length * sr)) : midiLength + (int) (tail * sr);
    // Set after the state, the editor and the gestures, so it takes effect for the rendering below
    // and not for "render" steps of a gesture script.
    if (mode == "offline")
        host->getInstance().setNonRealtime (true);
    auto audio = host->render (events, total, blockSizes);

    std::cout << "latency " << host->getLatencySamples() << " samples\n";

    // The count covers all rendering since the plug-in was loaded, gesture steps included. Smaller
    // blocks hold fewer events each, unless the events fall on the same sample.
    if (host->getNumUndeliveredEvents() > 0)
        std::cerr << "warning: " << host->getNumUndeliveredEvents() << " MIDI events were not delivered: the VST 3 "
                  << "hosting passes at most " << ovra::testhost::PluginHost::maxEventsPerBlock << " events a block\n";

    const auto outPath = argValue (args, "--out");
    if (outPath.isNotEmpty())
    {
        if (! ovra::testhost::PluginHost::writeWav (fileArg (outPath), audio, sr))
        {
            std::cerr << "error: cannot write " << outPath << "\n";
            return 1;
        }
        std::cout << "wrote " << fileArg (outPath).getFullPathName() << "\n";

        const float peak = ovra::testhost::PluginHost::peak (audio);
        // The 24-bit file holds nothing beyond full scale, so louder samples cannot be stored as
        // rendered. The exit status stays 0.
        if (peak >= 1.0f)
            std::cerr << "warning: clipping: the peak " << juce::String (peak, 6) << " is at or above full scale\n";
    }

    // sr is a double, so the division keeps its fraction: 132300 samples at 44100 Hz print as
    // 3.000 s.
    std::cout << "length " << juce::String (total / sr, 3) << " s (" << total << " samples), peak "
              << juce::String (ovra::testhost::PluginHost::peak (audio), 6) << ", rms "
              << juce::String (ovra::testhost::PluginHost::rms (audio), 6) << "\n";

    const auto saveState = argValue (args, "--save-state");
    if (saveState.isNotEmpty())
    {
        // Read after the rendering, so it includes what the gestures and the MIDI events changed
        // in the plug-in.
        const auto mb = host->getState();
        if (! fileArg (saveState).replaceWithData (mb.getData(), mb.getSize()))
        {
            std::cerr << "error: cannot write state " << saveState << "\n";
            return 1;
        }
    }

    return 0;
}
