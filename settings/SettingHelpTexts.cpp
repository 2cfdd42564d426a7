// The fixed help text of every setting key: OvraSettings::Data::getHelpText.
//
// The texts name no product, vendor or tool maker: they describe what a setting does for any
// host, compiler or audio driver. Platform names appear only where a setting is about a platform.

#include "settings/OvraSettingsData.h"

#include "settings/OvraSettings.h"

#include <utility>
#include <vector>

namespace ovra::OvraSettings
{
namespace
{
/** A key and its lines. Each line is a block of its own (a paragraph, a comment, a heading):
    the pages' dialect joins the lines of one paragraph without a blank, so the text puts an empty
    line after each, except between the lines of a listing and between rows of one list or one
    table. A line that ends in "\n" of its own gets no second one. */
using HelpEntry = std::pair<juce::Identifier, juce::StringArray>;

/** Whether two neighbouring lines belong to one list or one table. */
bool sameBlock (const juce::String& line, const juce::String& next)
{
    // The blank after the dash belongs to the test, so a line that merely opens with a negative
    // number is no list row. Both lines must be of the same kind: the last row of a table and the
    // "> " line after it are two blocks. Quoted lines are not covered, so two neighbouring "> "
    // lines get an empty line between them and stay separate quotes.
    return (line.startsWith ("- ") && next.startsWith ("- ")) || (line.startsWith ("|") && next.startsWith ("|"));
}

// Builds the lines shared by the four extra-definition keys; only the platform's name in the first
// sentence differs. A change here reaches all four texts at once.
juce::StringArray extraDefinitions (const juce::String& platform)
{
    // The commas decide what counts as a line: pieces joined by a plus sign, or literals standing
    // side by side without a comma, form one entry, so the sentences around the platform's name
    // are a single paragraph. The result has six entries. In getHelpText the opening fence starts
    // a listing, which keeps the two definitions directly below each other. The last entry still
    // counts as the closing fence although it carries a newline of its own, because only its
    // beginning is tested.
    return { "Adds preprocessor definitions to the builds on " + platform
                 + ". Use it to tailor the framework's compile options to this project.",
             "#### Examples",
             "```javascript",
             "ENABLE_ALL_PEAK_METERS=0",
             "NUM_POLYPHONIC_VOICES=100",
             "```\n" };
}

// The two arguments are not interchangeable: "embedded" is the subject of the first sentence and
// brings its own article, "what" is the bare plural that follows "with many". The audio key reads
// "the audio files (impulse responses and loops) and the images will be embedded" at the top and
// "with many audio files" at the end.
juce::StringArray embeddedFiles (const juce::String& what, const juce::String& embedded)
{
    // Each backslash of the Windows path is doubled for the compiler; the text itself holds single
    // ones. The folder names Company and Product are literal words here, not replaced by the
    // project's own values.
    return { "If this is enabled, " + embedded + " will be embedded into the plug-in.",
             "If it is disabled, the resource files in the application-data folder are used instead, and your "
             "installer has to copy them to this location:",
             "> Windows: `%APPDATA%\\Company\\Product\\`",
             "> macOS: `~/Library/Application Support/Company/Product/`",
             "Embedding is the normal choice, but with many " + what
                 + " (more than 50 MB) the compiler fails with an out-of-heap-space error." };
}

// The table is built on the first call and lives until the program ends. Inside a function its
// identifiers and strings are made when someone first asks for them, so they do not depend on the
// order in which the globals of different source files are set up. The language also guarantees
// that only one thread builds it.
const std::vector<HelpEntry>& helpTable()
{
    // An entry's key must be spelled exactly like the setting's key, capitals included, or the
    // text is not found and the row gets no help button. The order of the entries has no effect on
    // the result as long as no key occurs twice; of two entries with the same key the earlier
    // would win. The lines of a listing must stand between two fence entries. Other lines need no
    // spacing of their own, as getHelpText adds it.
    static const std::vector<HelpEntry> table {
        // ProjectSettings
        { "Name", { "The name of the project. It is also the name of the plug-in binaries." } },
        { "Version",
          { "The version number of the project, best in the semantic-version form `1.0.0`.",
            "It is used to keep user presets backward compatible.",
            "> Some hosts object to different plug-in binaries that carry the same version number, so "
            "raise it with every build you hand out." } },
        { "BundleIdentifier",
          { "The identifier by which the operating system knows the app. It must be a reverse domain:",
            "> `com.your-company.product`" } },
        { "PluginCode",
          { "The code that identifies the plug-ins. It has four characters, the first of them upper case:",
            "> `Abcd`" } },
        { "EmbedAudioFiles", embeddedFiles ("audio files", "the audio files (impulse responses and loops) and the images") },
        { "EmbedImageFiles", embeddedFiles ("images", "the image files") },
        { "SupportFullDynamicsZORV",
          { "If this is enabled, the end user can extract the sample monoliths with the full 24-bit dynamic range.",
            "The codec itself works with 16 bits; this option normalises the audio in chunks of 1024 samples to "
            "recreate higher bit depths. The compression ratio is lower, but the quantisation noise that heavily "
            "compressed material (for example drums) can lift from -96 dB into hearing range is gone.",
            "> The sample archive must be created with the option **Support Full Dynamics** set to true." } },
        { "AdditionalDspLibraries", { "The class names of the custom DSP module classes that are embedded statically." } },
        { "WindowsStaticLibFolder",
          { "The absolute path of the folder of a static library to link on Windows. Relative paths do not "
            "work well with the linker." } },
        { "OSXStaticLibs", { "The path of the `.a` library file to link on macOS." } },
        { "ExtraDefinitionsWindows", extraDefinitions ("Windows") },
        { "ExtraDefinitionsLinux", extraDefinitions ("Linux") },
        { "ExtraDefinitionsOSX", extraDefinitions ("macOS") },
        { "ExtraDefinitionsIOS", extraDefinitions ("iOS") },
        { "AppGroupID",
          { "A mobile app needs an App Group added to the developer ID of the project; its name goes here.",
            "App Group IDs are reverse domains that begin with group:",
            "> `group.company.product`" } },
        { "ExpansionType",
          { "Selects the kind of expansions the project uses:\n",
            "- **Disabled**: no expansions (the default)",
            "- **FilesOnly**: file-based expansions, each holding a small project folder",
            "- **Custom**: custom expansions made by a class of the project",
            "> Custom expansions need the project's own implementation of `ExpansionHandler::createCustomExpansion()`." } },
        { "LinkExpansionsToProject",
          { "The exported plug-in looks for expansions in its application-data folder. This option redirects "
            "that folder to the expansion folder of the project, so that the expansions made while developing "
            "are visible in the plug-in; without it the list stays empty unless you copy the folder by hand.",
            "> It works only on the development machine and has nothing to do with handing out expansions. The "
            "setting belongs to the machine and must be set again on another one." } },
        { "RedirectSampleFolder",
          { "The samples can live in another place, for example to save space on one drive.",
            "> A link file in the samples folder (`LinkWindows` or `LinkOSX`) holds the link to the real folder." } },
        { "AAXCategoryFX",
          { "The effect category of one host format, under which an exported effect plug-in is listed:",
            "| ID | Description |",
            "| ------ | ---- |",
            "| `AAX_ePlugInCategory_EQ` | Equalization |",
            "| `AAX_ePlugInCategory_Dynamics` | Compressor, expander, limiter |",
            "| `AAX_ePlugInCategory_PitchShift` | Pitch processing |",
            "| `AAX_ePlugInCategory_Reverb` | Reverberation and room simulation |",
            "| `AAX_ePlugInCategory_Delay` | Delay and echo |",
            "| `AAX_ePlugInCategory_Modulation` | Phasing, flanging, chorus |",
            "| `AAX_ePlugInCategory_Harmonic` | Distortion, saturation and harmonic enhancement |",
            "| `AAX_ePlugInCategory_NoiseReduction` | Noise reduction |",
            "| `AAX_ePlugInCategory_Dither` | Dither and noise shaping |",
            "| `AAX_ePlugInCategory_SoundField` | Pan, up- and down-mix and surround |",
            "| `AAX_EPlugInCategory_Effect` | Special effects |",
            "> This has no effect for instruments." } },
        { "SupportMonoFX",
          { "The effect plug-in also works on mono tracks.", "> This has no effect for instruments." } },
        { "EnableMidiInputFX",
          { "The effect plug-in processes incoming MIDI, in hosts that support effects with MIDI input." } },
        { "VST3Support",
          { "Exported plug-ins use the VST 3 SDK instead of the VST 2.x SDK. This is experimental.",
            "> The maker of the format stopped supporting the VST 2.4 SDK in October 2018, so without a VST 2 "
            "licence agreement you have to use the VST 3 SDK." } },
        { "UseRawFrontend",
          { "The project uses neither the preset structure nor the scripted interface; it uses the framework as "
            "a code library. You have to write a custom class in the `AdditionalSourceCode` subfolder." } },

        // UserSettings
        { "Company",
          { "The name of your company. It becomes part of the path of the application-data folder, so it should "
            "hold no unusual characters." } },
        { "CompanyCode",
          { "The unique code of your company. It has four characters, the first of them upper case:", "> `Abcd`" } },
        { "TeamDevelopmentID",
          { "The developer ID of your platform developer account, used to code-sign the app or plug-in after it "
            "is compiled." } },

        // CompilerSettings
        { "VisualStudioVersion",
          { "The installed compiler version. Use the newest one: the oldest is dropped regularly." } },
        { "OvraPath",
          { "The path to the source code of the framework: the root of its repository, whose immediate children "
            "are the module folders (`vq_core`, `vq_modules` and the others). It is used to compile exported "
            "plug-ins and holds the SDKs they need (audio driver and plug-in format SDKs and others).",
            "> It must be exactly the source code from which the running framework was built." } },
        { "CustomNodePath",
          { "The folder where additional nodes are stored. Using it needs a build of the framework with the flag "
            "`VQ_ENABLE_CUSTOM_NODES`." } },
        { "UseIPP",
          { "If this is enabled, the FFT routines of a free performance-primitives library speed up the "
            "convolution reverb.",
            "> It is nearly mandatory when the project uses the convolution reverb, and useful in a few other places." } },
        { "LegacyCPUSupport",
          { "Every SSE instruction is replaced by plain code, for a build that runs on old processors." } },
        { "RebuildPoolFiles",
          { "The pool files of sample maps, audio files and images are deleted and built again at every export.",
            "Turning it off speeds up compiling, but then you have to delete the pool files by hand whenever the "
            "data they refer to changes, or stale cached ones are used." } },
        { "Support32BitMacOS",
          { "If this is enabled (the default), macOS builds are universal binaries of 32 and 64 bits. Recent "
            "system and build-tool versions deprecate 32-bit builds; disabling it builds 64 bits only.",
            "> Disable it when the build stops with the error that the i386 architecture is deprecated." } },

        // ScriptingSettings
        { "CodeFontSize",
          { "The font size of the script editor. On newer macOS versions some sizes are not displayed, which can "
            "make a script invisible." } },
        { "EnableCallstack",
          { "A stack trace shows the chain of calls that led to an error or a breakpoint.",
            "#### Example:",
            "```javascript",
            "Interface: Breakpoint 1 was hit ",
            ":  someFunction() - Line 5, column 18",
            ":  onNoteOn() - Line 3, column 2",
            "```\n",
            "The breakpoint was in `someFunction`, which was called from the `onNoteOn` callback. Double-click a "
            "line in the console to jump to that place." } },
        { "CompileTimeout",
          { "The time limit for compiling a script, in **seconds**. A compile that takes longer is aborted with an "
            "error message.",
            "This keeps the program from hanging on an endless loop such as:\n",
            "```javascript",
            "while(true)",
            " x++;",
            "```\n" } },
        { "GlobalScriptPath",
          { "A folder for global script files: additional API functions or generic definitions of interface "
            "components.",
            "It lies in the application-data folder by default, but you can move it, for example under source "
            "control. Scripts include files from it through the `{GLOBAL_SCRIPT_FOLDER}` wildcard:",
            "```javascript",
            "// Includes 'File.js'",
            "include(\"{GLOBAL_SCRIPT_FOLDER}File.js\");",
            "```\n" } },
        { "EnableDebugMode",
          { "Switches on the debug logger, which writes a log file of performance issues and system "
            "specifications, the same as in exported plug-ins." } },

        // OtherSettings
        { "GlobalSamplePath",
          { "A global sample path to which every sample location can be redirected (for example a dedicated drive "
            "or a synchronised folder). Each sample folder to redirect then gets a redirection file that uses the "
            "wildcard `{GLOBAL_SAMPLE_FOLDER}`." } },
        { "EnableAutosave",
          { "The autosave keeps up to 5 archive files (`AutosaveXXX.wtz`) in the archive folder of the project, "
            "a rescue after a crash." } },
        { "AutosaveInterval", { "The interval of the autosave in minutes, a number from `1` to `30`." } },
        { "AudioThreadGuardEnabled",
          { "Watches for illegal calls (allocations and the like) on the audio thread, for use while scripts are "
            "developed." } },

        // DocSettings
        { "DocRepository",
          { "The folder of the documentation repository (`ovra_documentation`), for those who contribute to the "
            "documentation. Otherwise the cached copy downloaded from the documentation server is used." } },
        { "RefreshOnStartup",
          { "If this is enabled, the latest documentation is downloaded from the server at start (an internet "
            "connection is needed): two files with a compressed copy of it, `Content.dat` and `Images.dat`." } },

        // AudioSettings and MidiSettings
        { "BufferSize", { "The buffer size in samples used for rendering. Powers of two work best." } },
        { "Device", { "The sound card used for the output." } },
        { "Driver",
          { "The driver type, one of the platform's audio driver kinds. The platform's low-latency kind is the "
            "usual choice." } },
        { "Output", { "The output channel, for interfaces with several outputs." } },
        { "Samplerate",
          { "The sample rate used for rendering. It must match the rate of the audio interface, or artefacts follow." } },
        { "MidiChannels",
          { "The list of MIDI channels that are processed: all of them by default, but some can be filtered out." } },
        { "MidiInput",
          { "The list of MIDI input devices. It updates when a device is connected; otherwise a restart helps." } },
    };

    // Handing out a reference avoids copying the whole table for each lookup, and the static
    // storage keeps it valid after the return.
    return table;
}
} // namespace

// Turns the entry of a key into one Markdown text. The settings window asks with a row's name
// stripped of its blanks, so a display name may add blanks to the key but change nothing else: a
// replaced letter or a different capital would find no entry. The window asks for each row it
// shows, and again whenever the search text changes, so the text is put together anew each time.
juce::String Data::getHelpText (const juce::Identifier& key)
{
    // Identifiers are pooled strings, so a comparison looks at two pointers and not at characters;
    // a plain walk is enough for a table of this size. The bindings are references and copy
    // neither key nor lines.
    for (const auto& [id, lines] : helpTable())
    {
        // The first match leaves the function through the return below, so entries after it are
        // not looked at.
        if (id != key)
            continue;

        // One newline is enough here, since a Markdown heading ends with its line. An entry of a
        // single line, such as "Name", becomes two lines of text: the heading and its paragraph.
        juce::String text ("### " + getDisplayName (key.toString()) + "\n");
        bool inListing = false;

        // Counted by index, because the spacing after a line depends on the line that follows it.
        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            // Each line gets one newline here, whatever follows; an empty line takes a second one.
            // A line that brings its own newline has both already, so a closing fence written that
            // way is followed by exactly one empty line.
            text << line << "\n";

            // The test matches a fence with a language name as well as a bare one, so one flip
            // serves both ends of a listing. It stands after the writing but before the spacing is
            // decided: the opening fence already counts as inside and gets no empty line, the
            // closing one counts as outside and may get one. Fences must come in pairs; an odd one
            // would leave the flag on and take the empty lines from everything after it.
            if (line.startsWith ("```"))
                inListing = ! inListing;

            // The last line has no neighbour to be kept apart from. Testing this first also keeps
            // the index i + 1 below within the array.
            const bool last = i + 1 == lines.size();

            // Traced for "ExpansionType": the first line ends in its own newline and gets nothing
            // more. "Disabled" and "FilesOnly" are each followed by another list row and stay
            // tight. "Custom" is followed by a "> " line, so an empty line closes the list. The
            // quote is the last line and gets none.
            if (! last && ! inListing && ! line.endsWithChar ('\n') && ! sameBlock (line, lines[i + 1]))
                text << "\n";
        }

        return text;
    }

    // A key without an entry is a normal case: the caller tests for an empty text and leaves the
    // row without a help button.
    return {};
}
} // namespace ovra::OvraSettings
