/*
 * Hosts a single VST 3 plug-in for tests: load() creates and activates the instance, and every
 * other operation of the host works on it. Audio goes through render(), which cuts a request into
 * blocks, hands each its share of the MIDI events and advances the sample counter and the
 * transport that settle() and the play head rely on. The editor functions open a real window and
 * run JUCE's message loop on the calling thread between captures or input steps, so they need an
 * initialised message manager. State travels either as JUCE's whole hosting state or as the
 * plug-in's own chunk, which is unwrapped from that state and wrapped again.
 */
#include "tools/testhost/PluginHost.h"
#include "tools/testhost/WindowCapture.h"
#include "tools/testhost/XInput.h"
#include <cmath>

namespace ovra::testhost
{

// Null with a message in error when the bundle is missing, holds no VST 3 plug-in or cannot be
// instantiated. On success the instance is already prepared and can render. If the bundle holds
// several plug-ins, the first one found is taken.
std::unique_ptr<PluginHost> PluginHost::load (const juce::File& bundle, double sr, int block, juce::String& error)
{
    std::unique_ptr<PluginHost> host (new PluginHost());
    host->sampleRate = sr;
    host->blockSize = block;

    // The format manager takes ownership of the format; the raw pointer is kept only to scan the
    // bundle with it.
    auto* vst3 = new juce::VST3PluginFormat();
    host->formats.addFormat (vst3);

    if (! bundle.exists())
    {
        error = "No plug-in bundle at " + bundle.getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;
    vst3->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "No VST 3 plug-in found in " + bundle.getFullPathName();
        return {};
    }

    // Copied, because the array owns its descriptions and deletes them when this function returns.
    host->description = *found.getFirst();
    host->instance = host->formats.createPluginInstance (host->description, sr, block, error);

    if (host->instance == nullptr)
        return {};

    // Buses are switched on before activation because their layout must not change once the
    // plug-in is prepared. render() sizes its buffers by the resulting channel totals.
    host->instance->enableAllBuses();
    host->activate (sr, block);
    return host;
}

// The caller owns the editor and must delete it before the plug-in instance goes. Null with a
// message in error when the plug-in has none.
std::unique_ptr<juce::AudioProcessorEditor> PluginHost::openEditorWindow (juce::String& error)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "The plug-in made no editor.";
        return {};
    }

    // A bare window: under Xvfb no window manager frames it.
    editor->setTopLeftPosition (20, 20);
    // Creates the native window; without it getPeer() would be null where the callers ask for the
    // window handle.
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Resized once it stands on the desktop: only then does JUCE's hosting pass the size on to
    // the plug-in's view (its size check, then the new size).
    if (editorWindowSize.x > 0 && editorWindowSize.y > 0)
        editor->setSize (editorWindowSize.x, editorWindowSize.y);

    return editor;
}

// Takes the picture in three stages: the loop runs for runForMs, then captures repeat until one is
// not a single flat colour or timeoutMs is over, then a last capture follows a short pause. A
// plug-in that stays flat therefore still yields its picture, and the caller has to test for that.
juce::Image PluginHost::captureEditor (int timeoutMs, juce::String& error, int runForMs)
{
    auto editor = openEditorWindow (error);

    if (editor == nullptr)
        return {};

    juce::Image image;
    const auto window = (juce::uint64) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();

    // A fixed time first: the loop runs in steps, so that timers and posted messages come in turn.
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, runForMs);
         juce::Time::getMillisecondCounter() < end;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Counted from the end of the fixed run, so runForMs does not use up the timeout. The do loop
    // captures at least once, even with a timeout of 0.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // The plug-in draws on its own message thread into a window the host embeds; the host's loop
    // must run for the embedding, and both take their time.
    do
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        image = WindowCapture::capture (window, error);
    } while (WindowCapture::isOneFlatColour (image) && juce::Time::getMillisecondCounter() < deadline);

    // Let a paint that has begun finish.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    // A failed last capture leaves the earlier picture in place.
    if (auto later = WindowCapture::capture (window, error); later.isValid())
        image = later;

    // Deleted while its window still stands: the embedded plug-in window goes first.
    editor.reset();
    return image;
}

// Pictures of one open editor before and after an action. The second is the first capture that
// done() accepts, or simply the last one when the time runs out, so the caller must check it
// again. Without a done function the loop uses up the whole timeout.
std::pair<juce::Image, juce::Image> PluginHost::captureEditorAcross (const std::function<void()>& meanwhile,
                                                                    const std::function<bool (const juce::Image&)>& done,
                                                                    int timeoutMs, juce::String& error)
{
    auto editor = openEditorWindow (error);

    if (editor == nullptr)
        return {};

    const auto window = (juce::uint64) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    juce::Image first;
    for (const auto deadline = juce::Time::getMillisecondCounter() + 10000u;
         WindowCapture::isOneFlatColour (first) && juce::Time::getMillisecondCounter() < deadline;)
    {
        pump (50);
        first = WindowCapture::capture (window, error);
    }

    // What the editor builds on its next turns (and a fade that has begun) is in the picture.
    pump (500);
    if (auto later = WindowCapture::capture (window, error); later.isValid())
        first = later;

    // Runs on this thread with the editor open; the host's message loop stands still until it
    // returns.
    if (meanwhile)
        meanwhile();

    juce::Image second;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    do
    {
        pump (100);
        second = WindowCapture::capture (window, error);
    } while (! (second.isValid() && done && done (second)) && juce::Time::getMillisecondCounter() < deadline);

    editor.reset();
    return { first, second };
}

// Plays the script's steps in order and returns the plug-in's parameter reports as lines. Besides
// the mouse, key and wait steps there is "render N", which processes N samples with the editor
// open and appends them to audioDuring if given. A step that cannot be read ends the script with
// an error and no lines, though the steps before it have already acted on the plug-in.
juce::StringArray PluginHost::recordGestures (const juce::String& script, juce::String& error, juce::Image* pictureAfter,
                                              juce::AudioBuffer<float>* audioDuring)
{
    if (! XInput::isAvailable())
    {
        error = "The display offers no test extension (XTEST) to move the mouse with.";
        return {};
    }

    /** The host's ear: the plug-in reports on its own message thread. */
    struct Recorder : public juce::AudioProcessorListener
    {
        void add (const juce::String& line)
        {
            // Reports arrive on another thread while this one counts the lines below, so both
            // sides take the lock.
            const juce::ScopedLock sl (lock);
            lines.add (line);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            add ("change " + juce::String (index) + " " + juce::String (value, 6));
        }

        // The listener interface demands this method; changes that concern no single parameter
        // leave no line in the log.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end " + juce::String (index)); }

        juce::CriticalSection lock;
        juce::StringArray lines;
    };

    auto editor = openEditorWindow (error);

    if (editor == nullptr)
        return {};

    auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
    const auto window = (juce::uint64) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();

    // Painted means built: its controls are where the script put them.
    juce::Image image;
    for (const auto deadline = juce::Time::getMillisecondCounter() + 10000u;
         WindowCapture::isOneFlatColour (image) && juce::Time::getMillisecondCounter() < deadline;)
    {
        pump (50);
        image = WindowCapture::capture (window, error);
    }

    pump (500);
    // Drops messages the captures may have left while the window was still coming up. Callers read
    // a message together with an empty list as a failure.
    error = {};
    // Read once, so the points of the script hold only while the window stays where it is.
    const auto origin = XInput::screenOrigin (window);

    Recorder recorder;
    // Added after the editor has painted, so what the plug-in reports while opening stays out of
    // the log.
    instance->addListener (&recorder);

    // Turns a point in the editor into one on the screen: with the origin at 20,20, "12,34"
    // becomes 32,54. Negative numbers are allowed and lie left of or above the editor.
    auto pointOf = [&origin] (const juce::String& text, bool& ok)
    {
        const auto xy = juce::StringArray::fromTokens (text, ",", "");
        ok = xy.size() == 2 && xy[0].trim().containsOnly ("-0123456789") && xy[1].trim().containsOnly ("-0123456789");
        return origin + juce::Point<int> (xy[0].trim().getIntValue(), xy[1].trim().getIntValue());
    };

    for (auto step : juce::StringArray::fromTokens (script, ";", ""))
    {
        step = step.trim();

        // A semicolon at the end of the script leaves an empty step, which is no error.
        if (step.isEmpty())
            continue;

        const auto verb = step.upToFirstOccurrenceOf (" ", false, false);
        const auto argument = step.fromFirstOccurrenceOf (" ", false, false).trim();
        bool ok = true;

        if (verb == "press" || verb == "move" || verb == "release")
        {
            const auto p = pointOf (argument, ok);

            if (ok)
            {
                XInput::moveTo (p);
                // Gives the plug-in time to see the pointer arrive before the button changes, so
                // that the press lands on the control under the new position.
                pump (40);

                if (verb != "move")
                    XInput::setButtonDown (verb == "press");
            }
        }
        else if (verb == "key")
        {
            ok = XInput::pressKey (argument);
        }
        else if (verb == "wait")
        {
            // containsOnly() is true for an empty string, hence the second test. "render" below
            // needs it too.
            ok = argument.containsOnly ("0123456789") && argument.isNotEmpty();

            if (ok)
                pump (argument.getIntValue());
        }
        else if (verb == "render")
        {
            ok = argument.containsOnly ("0123456789") && argument.isNotEmpty();

            if (ok)
            {
                // Processed without MIDI in blocks of the prepared size, on this thread, so the
                // message loop pauses meanwhile.
                const auto audio = render ({}, argument.getIntValue());

                if (audioDuring != nullptr)
                {
                    const int start = audioDuring->getNumSamples();
                    // Grows the buffer and keeps what it holds: after two steps "render 512" the
                    // second starts at 512 and the buffer is 1024 samples long.
                    audioDuring->setSize (audio.getNumChannels(), start + audio.getNumSamples(), true, true);

                    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                        audioDuring->copyFrom (ch, start, audio, ch, 0, audio.getNumSamples());
                }
            }
        }
        else
        {
            ok = false;
        }

        if (! ok)
        {
            // The recorder lives on this function's stack, so it must be unregistered before each
            // return or the plug-in would report to a dead object.
            instance->removeListener (&recorder);
            error = "The gesture step \"" + step + "\" is not understood.";
            return {};
        }

        pump (60);
    }

    // What the steps set off reaches the host, however far the plug-in's thread lags on a busy
    // machine: the loop runs until a second passes without a new report (at most ten).
    auto numLines = [&recorder] { const juce::ScopedLock sl (recorder.lock); return recorder.lines.size(); };

    // last starts at -1, which no count equals, so the first turn is never quiet. The soonest end
    // is after five turns, 1.25 s; the latest after 40 turns of 250 ms.
    for (int quiet = 0, last = -1, turns = 0; quiet < 4 && turns < 40; ++turns)
    {
        pump (250);
        const int now = numLines();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }

    instance->removeListener (&recorder);

    // Taken while the window still exists, and after the reports have settled, so it shows the
    // result of the whole script.
    if (pictureAfter != nullptr)
        *pictureAfter = WindowCapture::capture (window, error);

    editor.reset();

    const juce::ScopedLock sl (recorder.lock);
    return recorder.lines;
}

// Changes rate and block size of a loaded plug-in. Resources are released first because activate()
// goes straight into preparing.
void PluginHost::prepare (double sr, int block)
{
    instance->releaseResources();
    activate (sr, block);
}

// Also records the rate and block size that settle() and the render() without a size list use. The
// plug-in ends up prepared, since the release happens only between the two passes.
void PluginHost::activate (double sr, int block)
{
    sampleRate = sr;
    blockSize = block;

    // JUCE's VST 3 hosting reads the latency before the plug-in is activated (which is when it
    // prepares and sets its latency) and hears of a change only through an asynchronous restart on
    // a message loop this host does not run. Activating twice reads the value the plug-in set.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass > 0)
            instance->releaseResources();

        instance->setRateAndBufferSizeDetails (sr, block);
        instance->prepareToPlay (sr, block);
    }
}

// Ends held notes on all 16 channels and renders at least the given time, discarding the audio, so
// that the next rendering starts after the old sound had time to fade.
void PluginHost::settle (double seconds)
{
    juce::MidiBuffer allOff;
    for (int channel = 1; channel <= 16; ++channel)
        allOff.addEvent (juce::MidiMessage::allNotesOff (channel), 0);

    int n = juce::jmax (1, (int) (seconds * sampleRate));
    // Stretches the length until the samples rendered since loading are a multiple of 8. With 100
    // rendered and n at 441, the sum 541 leaves 5, so 3 are added and the total becomes 544. The
    // outer % 8 adds nothing when the sum already fits.
    n += (int) ((8 - (samplesSinceLoad + n) % 8) % 8);
    render (allOff, n);
}

// All or nothing: "1,4096,3" gives three sizes in that order, while "441,,3" or "0" gives an empty
// list, as does empty text.
std::vector<int> PluginHost::parseBlockSizes (const juce::String& text)
{
    std::vector<int> sizes;

    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
    {
        const auto trimmed = item.trim();
        // Six digits at most keep getIntValue() far from overflowing; the range test below then
        // sets the real limit.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 6)
            return {};

        const int n = trimmed.getIntValue();
        if (n < 1 || n > 65536)
            return {};

        sizes.push_back (n);
    }

    return sizes;
}

PluginHost::~PluginHost()
{
    // The instance is null when load() gave up early and its half-built host is destroyed.
    if (instance != nullptr)
        instance->releaseResources();
}

// A fixed 120 BPM in 4/4 makes two quarter notes a second and a bar of two seconds. Position
// 220500 at 44100 Hz is 5 s: quarter note 10, in the bar that began at floor (2.5) * 4 = 8.
juce::Optional<juce::AudioPlayHead::PositionInfo> PluginHost::Transport::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (rolling);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setPpqPosition ((double) position / sampleRate * 2.0);
    info.setPpqPositionOfLastBarStart (std::floor ((double) position / sampleRate / 2.0) * 4.0);
    return info;
}

// Each call rewinds the song to its start, also when it stops the transport. The sample rate is
// copied here, so call this after prepare() for the position in seconds to match the new rate.
void PluginHost::setTransportRolling (bool rolling)
{
    transport.rolling = rolling;
    transport.position = 0;
    transport.sampleRate = sampleRate;
    // The plug-in keeps only a pointer to the play head, so the transport has to outlive its use
    // by the instance.
    instance->setPlayHead (&transport);
}

juce::AudioBuffer<float> PluginHost::render (const juce::MidiBuffer& events, int numSamples)
{
    return render (events, numSamples, { blockSize });
}

// Uses the sizes in turn and cuts the last block to fit: {1, 4096, 3} over 5000 samples gives
// blocks of 1, 4096, 3, 1 and 899. Each size must be at least 1, or the loop would not advance,
// and no larger than the plug-in was prepared for. Event positions count from the start of this
// call, not from loading.
juce::AudioBuffer<float> PluginHost::render (const juce::MidiBuffer& events, int numSamples,
                                             const std::vector<int>& blockSizes)
{
    jassert (! blockSizes.empty());
    // processBlock() reads its input from and writes its output to the same buffer, so it needs
    // the larger of the two channel counts.
    const int numChannels = juce::jmax (instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels());
    juce::AudioBuffer<float> out (juce::jmax (1, instance->getTotalNumOutputChannels()), numSamples);
    out.clear();

    const int maxBlock = *std::max_element (blockSizes.begin(), blockSizes.end());
    juce::AudioBuffer<float> block (numChannels, maxBlock);
    juce::MidiBuffer blockMidi;

    size_t sizeIndex = 0;
    for (int pos = 0; pos < numSamples;)
    {
        const int n = juce::jmin (blockSizes[sizeIndex++ % blockSizes.size()], numSamples - pos);
        // The last argument keeps the memory allocated for maxBlock, so changing sizes does not
        // allocate anew for each block.
        block.setSize (numChannels, n, false, false, true);
        // The plug-in's input is silence; without this the previous block's output would be fed
        // back in.
        block.clear();
        blockMidi.clear();

        // Each event falls into exactly one block and is moved to that block's time: sample 1000
        // in a block starting at 512 arrives at 488. Events at or beyond numSamples are not
        // played.
        for (const auto meta : events)
            if (meta.samplePosition >= pos && meta.samplePosition < pos + n)
                blockMidi.addEvent (meta.getMessage(), meta.samplePosition - pos);

        // Counted before processBlock(), which may replace the buffer's contents with the
        // plug-in's own MIDI output.
        numUndeliveredEvents += juce::jmax (0, blockMidi.getNumEvents() - maxEventsPerBlock);
        instance->processBlock (block, blockMidi);

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);

        pos += n;
        samplesSinceLoad += n;

        // Advanced only after the block, so that during processBlock() the play head reports the
        // block's first sample.
        if (transport.rolling)
            transport.position += n;
    }

    return out;
}

juce::MemoryBlock PluginHost::getState()
{
    juce::MemoryBlock mb;
    instance->getStateInformation (mb);
    return mb;
}

void PluginHost::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), (int) state.getSize());
}

namespace
{
// JUCE's VST 3 client ends the component state with a private section: an 8-byte zero, the
// client's own tree, that tree's size as 8 bytes and this identifier. It cuts the section off
// before it hands the rest to the plug-in.
const char* const clientSectionMagic = "JUCEPrivateData";
const char* const componentStateTag = "IComponent";
} // namespace

// Undoes the hosting's wrapping: the state is XML, the component's part in it is Base64, and the
// decoded bytes end in the client's section. Returns an empty block when the component's part is
// missing or cannot be decoded.
juce::MemoryBlock PluginHost::getPluginState()
{
    const auto state = getState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* component = xml != nullptr ? xml->getChildByName (componentStateTag) : nullptr;

    juce::MemoryBlock stream;
    if (component == nullptr || ! stream.fromBase64Encoding (component->getAllSubText()))
        return {};

    const auto magicSize = std::strlen (clientSectionMagic);
    const auto* bytes = static_cast<const char*> (stream.getData());
    auto size = stream.getSize();

    // The 16 bytes are the leading zero and the size field. A chunk of 100 bytes with a tree of 40
    // makes a stream of 100 + 8 + 40 + 8 + 15 = 171 bytes; taking off 15 + 16 + 40 leaves the 100.
    // A stream without the identifier is returned whole.
    if (size >= magicSize + 16 && std::memcmp (bytes + size - magicSize, clientSectionMagic, magicSize) == 0)
    {
        juce::uint64 sectionSize = 0;
        // Copied byte by byte because the field may lie at an unaligned address; it is stored in
        // little-endian order.
        std::memcpy (&sectionSize, bytes + size - magicSize - 8, 8);
        sectionSize = juce::ByteOrder::swapIfBigEndian (sectionSize);

        // A size larger than the stream has room for would wrap the unsigned subtraction below, so
        // such a state yields an empty block.
        if (sectionSize > size - magicSize - 16)
            return {};

        size -= magicSize + 16 + (size_t) sectionSize;
    }

    return { bytes, size };
}

// The current state is read first because only the component's part is to be replaced.
void PluginHost::setPluginState (const juce::MemoryBlock& chunk)
{
    setState (withPluginChunk (getState(), chunk));
}

// The counterpart of getPluginState(), which gives back the same chunk from the result. It needs
// no instance, just a state to build on.
juce::MemoryBlock PluginHost::withPluginChunk (const juce::MemoryBlock& current, const juce::MemoryBlock& chunk)
{
    juce::MemoryOutputStream stream;
    stream.write (chunk.getData(), chunk.getSize());
    stream.writeInt64 (0); // the section's leading zero; the client's tree stays empty
    stream.writeInt64 (0); // the tree's size
    stream.write (clientSectionMagic, std::strlen (clientSectionMagic));

    // The controller's part of the current state stays as it is.
    auto xml = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int) current.getSize());
    // A current state that is no readable XML is replaced by a fresh root element, which then has
    // no controller part.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement> ("VST3PluginState");

    // The old element must go first, or the lookup by name could find it instead of the new one.
    if (auto* old = xml->getChildByName (componentStateTag))
        xml->removeChildElement (old, true);

    xml->prependChildElement (new juce::XmlElement (componentStateTag));
    xml->getChildByName (componentStateTag)->addTextElement (stream.getMemoryBlock().toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

// Adds the events of all tracks to the buffer without clearing it, timed in samples at sr. The
// length runs one past the last event: an event at 2.0 s and 44100 Hz sits at 88200 and makes the
// length 88201. A file with meta events only gives 0.
bool PluginHost::readMidiFile (const juce::File& file, double sr, juce::MidiBuffer& events,
                               int& lengthInSamples, juce::String& error)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    if (! in.openedOk() || ! midi.readFrom (in))
    {
        error = "Cannot read MIDI file " + file.getFullPathName();
        return false;
    }

    // Applies the file's tempo changes to every track, so it has to run before the time stamps are
    // read; afterwards the tempo events are no longer needed.
    midi.convertTimestampTicksToSeconds();
    lengthInSamples = 0;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        for (const auto* e : *midi.getTrack (t))
        {
            // Tempo, names and track ends are not for the plug-in. Skipping them also means that
            // an end-of-track mark after the last note does not lengthen the rendering.
            if (e->message.isMetaEvent())
                continue;

            const int pos = (int) std::llround (e->message.getTimeStamp() * sr);
            events.addEvent (e->message, pos);
            lengthInSamples = juce::jmax (lengthInSamples, pos + 1);
        }
    }

    return true;
}

// Writes to a neighbouring ".part" file and moves it into place at the end, so a failed write
// leaves an existing WAV as it was.
bool PluginHost::writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sr)
{
    file.getParentDirectory().createDirectory();
    auto temp = file.getSiblingFile (file.getFileName() + ".part");
    // JUCE's file output stream appends to a file that exists, so a leftover from an interrupted
    // run has to go first.
    temp.deleteFile();

    {
        std::unique_ptr<juce::OutputStream> stream (temp.createOutputStream().release());
        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        // On failure the writer does not take the stream, which is why the unique_ptr holds on to
        // it until the writer is known to exist.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sr, (unsigned int) audio.getNumChannels(), 24, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }

    // Moved only after the scope above has closed: destroying the writer completes the WAV header
    // and closes the file.
    return temp.moveFileTo (file);
}

// The largest absolute sample value of all channels, 1.0 being full scale; 0 for a buffer without
// channels.
float PluginHost::peak (const juce::AudioBuffer<float>& audio)
{
    float p = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        p = juce::jmax (p, audio.getMagnitude (ch, 0, audio.getNumSamples()));
    return p;
}

// Averages the squares of the channel levels, not the levels themselves, so each channel counts by
// its power: 0.3 and 0.4 give sqrt ((0.09 + 0.16) / 2), about 0.354. A buffer without channels
// gives 0 and avoids the division by zero.
float PluginHost::rms (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float r = audio.getRMSLevel (ch, 0, audio.getNumSamples());
        sum += (double) r * r;
    }
    return audio.getNumChannels() > 0 ? (float) std::sqrt (sum / audio.getNumChannels()) : 0.0f;
}

} // namespace ovra::testhost
