/*
 * Cuts and pads host blocks so that the engine sees only lengths that are multiples of 8.
 * processBlock takes one of two paths by host type: the carry path renders at once and keeps the
 * surplus of a padded last block for the next call, while the ring path collects input until a
 * whole internal block is there. Both put host events into pendingMidi through queueEvents and
 * render through renderEngineBlock, which takes out the events due in that block. The ring path
 * gives silence until prepareToPlay has created the rings.
 */
#include "frontend/host/HostBlockAdapter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra
{
namespace
{
int roundUpToStep (int n) noexcept
{
    // Holds for n of 0 or more: 13 gives (13 + 7) / 8 * 8 = 16, and 16 stays 16.
    return (n + HostBlockAdapter::engineStep - 1) / HostBlockAdapter::engineStep * HostBlockAdapter::engineStep;
}

int roundDownToStep (int n) noexcept
{
    return n / HostBlockAdapter::engineStep * HostBlockAdapter::engineStep;
}
} // namespace

int HostBlockAdapter::hostTypeForExecutable (const juce::String& fileName)
{
    return fileName.startsWith ("FL") || fileName.contains ("ilbridge.") ? ringBufferHostType : 0;
}

int HostBlockAdapter::detectHostType()
{
    // The library's host detection knows this host only on Windows and macOS; the rule by file
    // name holds on every platform.
    if (juce::PluginHostType().isFruityLoops())
        return ringBufferHostType;

    // Only the file name is tested, so a parent folder beginning with "FL" does not select the
    // ring scheme.
    return hostTypeForExecutable (juce::File (juce::PluginHostType::getHostPath()).getFileName());
}

HostBlockAdapter::HostBlockAdapter (Engine& e, int type) : engine (e), hostType (type)
{
    renderMidi.ensureSize (midiReserveBytes);
    pendingMidi.ensureSize (midiReserveBytes);
    pendingScratch.ensureSize (midiReserveBytes);
}

// ---------------------------------------------------------------------------------------------
void HostBlockAdapter::RingBuffer::create (int newCapacity)
{
    capacity = newCapacity;
    available = 0;
    audioReadPos = audioWritePos = midiReadPos = midiWritePos = 0;
    audio.setSize (numCarriedChannels, capacity);
    audio.clear();
    midi.clear();
    midi.ensureSize (ringMidiReserveBytes);
    midiScratch.clear();
    midiScratch.ensureSize (ringMidiReserveBytes);
}

void HostBlockAdapter::RingBuffer::clearMidiRange (int start, int numSamples) noexcept
{
    if (midi.isEmpty())
        return;

    // Keeps the events before and after the range: a length of 0 copies nothing and -1 means up to
    // the end. Swapping then exchanges the two storages, so both buffers need the ring's reserve.
    midiScratch.clear();
    midiScratch.addEvents (midi, 0, start, 0);
    midiScratch.addEvents (midi, start + numSamples, -1, 0);
    midi.swapWith (midiScratch);
}

bool HostBlockAdapter::RingBuffer::write (const juce::AudioSampleBuffer& source, int sourceStart, int n) noexcept
{
    if (capacity <= 0)
        return false;

    // Only the last `capacity` samples of an oversized write can survive; never copy past the circle.
    const int skipped = juce::jmax (0, n - capacity);
    const int toCopy = n - skipped;
    // With a capacity of 24, a write position of 20 and n = 8, 4 samples go to 20..23 and 4 to
    // 0..3, and the position becomes 4.
    int pos = (audioWritePos + skipped) % capacity;
    const int first = juce::jmin (toCopy, capacity - pos);
    const int numChannels = juce::jmin (source.getNumChannels(), audio.getNumChannels());

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        if (ch < numChannels)
        {
            audio.copyFrom (ch, pos, source, ch, sourceStart + skipped, first);
            if (toCopy > first)
                audio.copyFrom (ch, 0, source, ch, sourceStart + skipped + first, toCopy - first);
        }
        else
        {
            // Channels the source lacks are silenced, or audio from an earlier lap would be read
            // again.
            audio.clear (ch, pos, first);
            if (toCopy > first)
                audio.clear (ch, 0, toCopy - first);
        }
    }

    pos += toCopy;
    // The position may rest at exactly `capacity`; the modulo at the next call turns that into 0.
    audioWritePos = pos > capacity ? pos - capacity : pos;
    available += n;
    return available <= capacity;
}

bool HostBlockAdapter::RingBuffer::read (juce::AudioSampleBuffer& dest, int destStart, int n) noexcept
{
    available -= n;

    if (capacity <= 0)
    {
        dest.clear (destStart, n);
        return false;
    }

    const int toCopy = juce::jmin (n, capacity);
    int pos = audioReadPos % capacity;
    const int first = juce::jmin (toCopy, capacity - pos);

    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        if (ch < audio.getNumChannels())
        {
            dest.copyFrom (ch, destStart, audio, ch, pos, first);
            if (toCopy > first)
                dest.copyFrom (ch, destStart + first, audio, ch, 0, toCopy - first);
            if (n > toCopy)
                dest.clear (ch, destStart + toCopy, n - toCopy);
        }
        else
        {
            dest.clear (ch, destStart, n);
        }
    }

    pos += toCopy;
    audioReadPos = pos > capacity ? pos - capacity : pos;
    return available >= 0;
}

void HostBlockAdapter::RingBuffer::skipAhead (int n) noexcept
{
    available += n;
    audioWritePos = (audioWritePos + n) % capacity;
    midiWritePos = (midiWritePos + n) % capacity;
}

void HostBlockAdapter::RingBuffer::writeMidi (const juce::MidiBuffer& source, int sourceStart, int n) noexcept
{
    if (capacity <= 0 || n <= 0)
        return;

    const int w = midiWritePos % capacity;

    if (source.isEmpty())
    {
        // The position must move even without events, to stay in step with the audio.
        midiWritePos = (w + n) % capacity;
        return;
    }

    const int first = juce::jmin (n, capacity - w);
    clearMidiRange (w, first);
    // The offset moves sourceStart to w. With a capacity of 24, w = 20 and n = 8 from source
    // position 0, an event at 2 lands at 22, and one at 5 lands at 1 through the second part.
    midi.addEvents (source, sourceStart, first, w - sourceStart);

    if (n > first)
    {
        const int rest = juce::jmin (n - first, capacity);
        clearMidiRange (0, rest);
        midi.addEvents (source, sourceStart + first, rest, -(sourceStart + first));
        midiWritePos = rest % capacity;
    }
    else
    {
        midiWritePos = (w + first) % capacity;
    }
}

void HostBlockAdapter::RingBuffer::readMidi (juce::MidiBuffer& dest, int n) noexcept
{
    if (capacity <= 0 || n <= 0)
        return;

    const int r = midiReadPos % capacity;
    const int first = juce::jmin (n, capacity - r);
    dest.addEvents (midi, r, first, -r);
    clearMidiRange (r, first);

    if (n > first)
    {
        const int rest = juce::jmin (n - first, capacity);
        // Events after the wrap follow the `first` samples already taken: with r = 20 and a
        // capacity of 24, position 1 becomes 5.
        dest.addEvents (midi, 0, rest, first);
        clearMidiRange (0, rest);
        midiReadPos = rest % capacity;
    }
    else
    {
        midiReadPos = (r + first) % capacity;
    }
}

// ---------------------------------------------------------------------------------------------
void HostBlockAdapter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (hostType != ringBufferHostType)
    {
        // Hosts may send longer or shorter blocks than they announce; the carry scheme never hands
        // the engine more than one full engine block, so that is what it is prepared for.
        engine.prepareEngine (sampleRate, maxEngineBlock);
        return;
    }

    // The rings only grow. An equal or smaller announcement keeps them, their contents and the
    // reported latency.
    if (samplesPerBlock > largestHostBlock)
    {
        largestHostBlock = samplesPerBlock;
        // The engine renders in steps of 8, so the fixed block is rounded down to one (at least one step).
        internalBlockSize = juce::jmax (engineStep, roundDownToStep (juce::jmin (samplesPerBlock, maxRingInternalBlock)));
        // A host block of 300 gives an internal block of 256 and a capacity of 900; a host block
        // of 4 gives 8 and 24.
        const int capacity = hostBlocksPerRing * juce::jmax (samplesPerBlock, internalBlockSize);
        inputRing.create (capacity);
        outputRing.create (capacity);
        // The output starts one internal block of silence ahead, which processRingChunk needs so
        // that its read never runs short.
        outputRing.skipAhead (internalBlockSize);
        renderBuffer.setSize (numCarriedChannels, internalBlockSize);
        renderBuffer.clear();

        if (reportedLatency != internalBlockSize)
        {
            reportedLatency = internalBlockSize;
            engine.setLatencySamples (internalBlockSize);
        }
    }

    if (internalBlockSize <= 0 || engine.isEnginePreparedWith (sampleRate, internalBlockSize))
        return;

    engine.prepareEngine (sampleRate, internalBlockSize);
}

void HostBlockAdapter::queueEvents (const juce::MidiBuffer& source, int sourceStart, int numSamples, int shift) noexcept
{
    for (const auto meta : source)
    {
        const int pos = meta.samplePosition - sourceStart;

        if (pos < 0 || pos >= numSamples)
            continue;

        // An event on samples already rendered goes to the start of the next block.
        pendingMidi.addEvent (meta.data, meta.numBytes, roundUpToStep (juce::jmax (0, pos + shift)));
    }
}

void HostBlockAdapter::renderEngineBlock (juce::AudioSampleBuffer& block, int realSamples) noexcept
{
    const int length = block.getNumSamples();

    renderMidi.clear();

    if (! pendingMidi.isEmpty())
    {
        pendingScratch.clear();

        for (const auto meta : pendingMidi)
        {
            // Later events are rebased to the next block: position 520 in a block of 512 waits as
            // 8.
            if (meta.samplePosition < length)
                renderMidi.addEvent (meta.data, meta.numBytes, meta.samplePosition);
            else
                pendingScratch.addEvent (meta.data, meta.numBytes, meta.samplePosition - length);
        }

        pendingMidi.swapWith (pendingScratch);
    }

    const bool padded = realSamples < length;

    // The limit is set for this one block and taken back after it, so that full blocks place their
    // events without it.
    if (padded)
        engine.setEventPositionLimit (realSamples);

    engine.processEngineBlock (block, renderMidi);

    if (padded)
        engine.setEventPositionLimit (0);
}

void HostBlockAdapter::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept
{
    const int n = buffer.getNumSamples();

    if (hostType == ringBufferHostType)
    {
        // Without this return the loop below would never advance, since largestHostBlock is still
        // 0 before the rings exist.
        if (inputRing.capacity <= 0)
        {
            buffer.clear();
            midi.clear();
            return;
        }

        // A host that exceeds its announced block size is served in pieces the rings can hold.
        for (int offset = 0; offset < n; offset += largestHostBlock)
            processRingChunk (buffer, midi, offset, juce::jmin (largestHostBlock, n - offset));

        midi.clear();
        return;
    }

    processCarried (buffer, midi);
}

void HostBlockAdapter::processRingChunk (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi, int offset, int n) noexcept
{
    inputRing.write (buffer, offset, n);
    inputRing.writeMidi (midi, offset, n);
    buffer.clear (offset, n);

    // After each chunk the samples in both rings add up to internalBlockSize. With 256 and a first
    // chunk of 300, one block is rendered, 44 samples stay in the input ring, and the output ring
    // holds 256 + 256 - 300 = 212.
    while (inputRing.available >= internalBlockSize)
    {
        renderMidi.clear();
        inputRing.read (renderBuffer, 0, internalBlockSize);
        inputRing.readMidi (renderMidi, internalBlockSize);
        // Passing through the queue puts the events on the 8-sample grid; one at 253 of 256 moves
        // to 256 and waits for the next block.
        queueEvents (renderMidi, 0, internalBlockSize, 0);
        renderEngineBlock (renderBuffer, internalBlockSize);
        outputRing.write (renderBuffer, 0, internalBlockSize);
    }

    outputRing.read (buffer, offset, n);
}

int HostBlockAdapter::giveCarried (juce::AudioSampleBuffer& buffer, int n) noexcept
{
    const int given = juce::jmin (n, carriedCount);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        if (ch < numCarriedChannels)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (ch), carried[ch], given);
        else
            buffer.clear (ch, 0, given);
    }

    // A host block shorter than the carry leaves a remainder, which moves to the front: with 5
    // carried and 2 given, samples 2..4 become 0..2.
    for (int ch = 0; ch < numCarriedChannels; ++ch)
        for (int i = given; i < carriedCount; ++i)
            carried[ch][i - given] = carried[ch][i];

    carriedCount -= given;
    return given;
}

void HostBlockAdapter::processCarried (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept
{
    const int n = buffer.getNumSamples();
    const int hostChannels = buffer.getNumChannels();

    // Host sample 0 lies k samples before the next engine block, which starts after the carried ones.
    queueEvents (midi, 0, n, -carriedCount);
    midi.clear();

    // Must follow queueEvents, which needs the carried count before this call lowers it.
    int offset = giveCarried (buffer, n);

    while (offset < n)
    {
        const int rest = n - offset;
        // A rest of 700 renders 512 in place; the remaining 188 round up to 192, which no longer
        // fits and takes the padded path.
        const int length = juce::jmin (maxEngineBlock, roundUpToStep (rest));

        if (length <= rest)
        {
            // A whole engine block inside the host buffer renders in place.
            juce::AudioSampleBuffer piece (buffer.getArrayOfWritePointers(), hostChannels, offset, length);
            renderEngineBlock (piece, length);
            offset += length;
            continue;
        }

        // The end of the host block: rendered padded to the step, the surplus carried into the next block.
        float* channels[numCarriedChannels] = { carryRender[0], carryRender[1] };
        juce::AudioSampleBuffer temp (channels, numCarriedChannels, length);

        for (int ch = 0; ch < numCarriedChannels; ++ch)
        {
            // The padding, and a second channel the host lacks, must reach the engine as silence.
            temp.clear (ch, 0, length);

            if (ch < hostChannels)
                temp.copyFrom (ch, 0, buffer, ch, offset, rest);
        }

        renderEngineBlock (temp, rest);

        for (int ch = 0; ch < hostChannels; ++ch)
        {
            if (ch < numCarriedChannels)
                buffer.copyFrom (ch, offset, temp, ch, 0, rest);
            else
                buffer.clear (ch, offset, rest);
        }

        // At most 7, so it fits `carried`. The old carry is used up here, because giveCarried
        // leaves samples behind only when it has filled the whole host block.
        carriedCount = length - rest;

        for (int ch = 0; ch < numCarriedChannels; ++ch)
            for (int i = 0; i < carriedCount; ++i)
                carried[ch][i] = carryRender[ch][rest + i];

        offset = n;
    }
}
} // namespace ovra
