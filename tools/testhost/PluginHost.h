#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovra::testhost
{

/** Loads a built VST 3 bundle through JUCE's own VST 3 hosting and drives it like a host would:
    prepare, feed MIDI, render audio, get and set its state. Needs no display.
    Message thread only (the thread that created the JUCE initialiser). */
class PluginHost
{
public:
    /** Loads the first plug-in in the bundle. Returns null and fills error on failure. */
    static std::unique_ptr<PluginHost> load (const juce::File& bundle, double sampleRate, int blockSize,
                                             juce::String& error);

    ~PluginHost();

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** Prepares the plug-in again, as a host does when its sample rate or block size changes. */
    void prepare (double sampleRate, int blockSize);

    /** The latency the plug-in reports, in samples. */
    int getLatencySamples() const noexcept { return instance->getLatencySamples(); }

    /** Ends every note (all notes off on every channel) and renders at least seconds of silence, so
        that the next render starts from a quiet instrument. The silence ends on a multiple of 8
        samples since loading, the engine's step, so the next render starts on a step as the first
        one did (the plug-in renders up to 7 samples ahead and keeps them across preparations). */
    void settle (double seconds = 1.0);

    /** From now on the host reports a transport to the plug-in (at loading it reports none).
        Rolling, it plays from the top of the song and moves on with every rendered sample; stopped,
        it stands at the top. A host rolls its transport from the start of an export. */
    void setTransportRolling (bool rolling);

    /** Renders numSamples in blocks of the prepared size; events carry sample positions from the
        start of the render. */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& events, int numSamples);

    /** Same, with the block sizes cycling through the given list (for hosts with odd blocks). */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& events, int numSamples,
                                     const std::vector<int>& blockSizes);

    /** The host's state of the plug-in, as a host saves it in its project: JUCE's VST 3 hosting
        keeps the component's and the controller's states in its own XML block. */
    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

    /** The plug-in's own chunk (what its getStateInformation writes), taken out of the component
        state. Empty when the host state holds none. */
    juce::MemoryBlock getPluginState();

    /** Hands bytes to the plug-in as its own chunk, through the host state and IComponent::setState
        as a host restores a project: the bytes are framed the way JUCE's VST 3 client frames the
        chunk it writes, so that the client hands exactly these bytes to setStateInformation. */
    void setPluginState (const juce::MemoryBlock& chunk);

    /** Creates the plug-in's editor in a window of its own on the X display ($DISPLAY; tests run
        under Xvfb), runs the message loop until the window shows more than one colour (at most
        timeoutMs), reads its pixels from the server and deletes the editor again. An invalid
        image and the reason when there is no editor or no display; a flat image when the editor
        never painted. With runForMs above 0 the loop first runs that long whatever the window
        shows, so that what the plug-in builds later (on its own message thread's next turns, or
        by its timers) is in the picture. */
    juce::Image captureEditor (int timeoutMs, juce::String& error, int runForMs = 0);

    /** Opens the editor as captureEditor does and keeps it open while a host goes on with its
        own work: the picture once it has painted (first), then `meanwhile` runs (the loop stands
        still), then the loop runs until `done` says yes of the current picture or timeoutMs
        pass, and that picture is the second. The editor is deleted at the end. Invalid pictures
        and the reason when there is no editor or no display. */
    std::pair<juce::Image, juce::Image> captureEditorAcross (const std::function<void()>& meanwhile,
                                                            const std::function<bool (const juce::Image&)>& done,
                                                            int timeoutMs, juce::String& error);

    /** Opens the editor as captureEditor does, waits until it has painted, then plays a script
        of a person's mouse and keys on it through the X server (XInput) and records what the
        plug-in tells the host meanwhile: one line per gesture begin ("begin <index>"), value
        change ("change <index> <value>") and gesture end ("end <index>"), in order. The script
        is a list of steps separated by ";": "press X,Y", "move X,Y", "release X,Y" (points in the
        editor, from its top left corner), "key NAME" (an X key name), "wait MS" and "render N"
        (the host renders N samples without events meanwhile, as a playing host does; with
        audioDuring they are appended there). Empty with a reason when there is no editor, no
        display or no test extension, or a step is not understood. With pictureAfter, the
        window's pixels once the steps are done go there. */
    juce::StringArray recordGestures (const juce::String& script, juce::String& error, juce::Image* pictureAfter = nullptr,
                                      juce::AudioBuffer<float>* audioDuring = nullptr);

    /** The size the host gives the editor's window from now on, as a host whose window the user
        made that size: the plug-in is asked through its size check, so it may answer with
        another size. 0 x 0 (the default) leaves the window at the size the plug-in asks for. */
    void setEditorWindowSize (int width, int height) noexcept { editorWindowSize = { width, height }; }

    /** A host state (as getState gives it) that carries chunk as the plug-in's own state, framed as
        setPluginState frames it; the rest is taken from hostState. What a host writes into a
        project or preset file. */
    static juce::MemoryBlock withPluginChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk);

    /** JUCE's VST 3 hosting passes at most this many events to the plug-in in one block and drops
        the rest (MidiEventList::toEventList in juce_VST3Common.h, after Steinberg's host checker). */
    static constexpr int maxEventsPerBlock = 2048;

    /** Events of the rendered blocks that the hosting layer did not pass on (beyond
        maxEventsPerBlock in a block), since loading. */
    int getNumUndeliveredEvents() const noexcept { return numUndeliveredEvents; }

    /** Parses a block-size list: one size ("441") or a comma-separated pattern ("1,4096,3"), every
        size from 1 to 65536. Returns an empty list for anything else. */
    static std::vector<int> parseBlockSizes (const juce::String& text);

    /** Reads a MIDI file into events at sample positions; lengthInSamples is the last event's time. */
    static bool readMidiFile (const juce::File& file, double sampleRate, juce::MidiBuffer& events,
                              int& lengthInSamples, juce::String& error);

    /** Writes 24-bit WAV. */
    static bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

    static float peak (const juce::AudioBuffer<float>& audio);
    static float rms (const juce::AudioBuffer<float>& audio);

private:
    /** The plug-in's editor on the desktop as a bare window, or null with the reason in error. */
    std::unique_ptr<juce::AudioProcessorEditor> openEditorWindow (juce::String& error);

    PluginHost() = default;
    void activate (double sampleRate, int blockSize);

    /** The transport setTransportRolling reports: 120 bpm in 4/4 from sample 0. */
    struct Transport : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;

        bool rolling = false;
        juce::int64 position = 0;
        double sampleRate = 44100.0;
    };

    Transport transport;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    double sampleRate = 44100.0;
    int blockSize = 512;
    juce::int64 samplesSinceLoad = 0;
    int numUndeliveredEvents = 0;
    juce::Point<int> editorWindowSize;
};

} // namespace ovra::testhost
