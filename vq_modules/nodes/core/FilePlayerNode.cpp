#include "vq_modules/nodes/core/FilePlayerNode.h"

#include <cmath>

namespace vennet::core
{
file_player::~file_player()
{
    removeListener (this);

    AudioFile::Ptr last;
    const juce::SpinLock::ScopedLockType sl (positionTargetLock);
    std::swap (last, positionTarget);
}

void file_player::initialise (NodeBase* node)
{
    AudioFileNodeBase::initialise (node);

    // Told at once of the bound file, then of every new binding.
    addListener (this);
}

void file_player::audioFileChanged (AudioFile* f)
{
    AudioFile::Ptr next (f);

    {
        const juce::SpinLock::ScopedLockType sl (positionTargetLock);
        std::swap (next, positionTarget);
    }

    // The file left behind is released here, outside the lock, never by the audio thread.
}

void file_player::prepare (PrepareSpecs specs)
{
    const auto b = getCurrentBuffer();
    const double fileRate = b != nullptr ? b->sampleRate : 44100.0;
    const double delta = fileRate / specs.sampleRate;

    // A rate that is no positive finite number (of the file or the host) keeps the speed.
    if (std::isfinite (delta) && delta > 0.0)
        uptimeDelta = delta;
}

bool file_player::getSource (const Buffer* b, Source& s) noexcept
{
    if (b == nullptr || b->isEmpty)
        return false;

    // An empty range plays like no file (there is nothing to take a position modulo).
    s.length = b->ranged.getNumSamples();
    s.numChannels = juce::jmin (b->ranged.getNumChannels(), AudioFile::maxChannels);

    if (s.length <= 0 || s.numChannels <= 0)
        return false;

    for (int c = 0; c < s.numChannels; ++c)
        s.channels[c] = b->ranged.getReadPointer (c);

    return true;
}

float file_player::read (const float* samples, int length, double p) noexcept
{
    const int i = (int) p;
    const auto frac = (float) (p - (double) i);
    const int next = i + 1 < length ? i + 1 : 0;
    return (1.0f - frac) * samples[i] + frac * samples[next];
}

double file_player::advance (double p, int length) const noexcept
{
    p += uptimeDelta;

    // Kept inside the range, so the integer part always is an index of it.
    if (p >= (double) length)
        p = std::fmod (p, (double) length);

    return p;
}

void file_player::publish (int length) noexcept
{
    const double position = uptime / (double) length;
    publishedPosition.store (position, std::memory_order_relaxed);

    if (positionTargetLock.tryEnter())
    {
        if (positionTarget != nullptr)
            positionTarget->setPlaybackPosition (position);

        positionTargetLock.exit();
    }
}

void file_player::process (ProcessBlockData& d) noexcept
{
    // A buffer read last is never used when the lock is busy: such a block passes.
    const Buffer* none = nullptr;
    const ScopedBufferRead r (*this, none);
    Source s;

    if (! getSource (r.get(), s))
        return;

    // A range made shorter since the last block: the position is taken inside it.
    const double start = uptime < (double) s.length ? uptime : std::fmod (uptime, (double) s.length);
    double p = start;

    for (int c = 0; c < d.numChannels; ++c)
    {
        const float* src = s.channels[c % s.numChannels];
        float* out = d.data[c];
        p = start;

        for (int j = 0; j < d.numSamples; ++j)
        {
            out[j] += read (src, s.length, p);
            p = advance (p, s.length);
        }
    }

    // Without channels the position still moves on by the block.
    if (d.numChannels == 0)
        for (int j = 0; j < d.numSamples; ++j)
            p = advance (p, s.length);

    uptime = p;

    publish (s.length);
}

void file_player::processFrame (float* frame, int numChannels) noexcept
{
    const Buffer* none = nullptr;
    const ScopedBufferRead r (*this, none);
    Source s;

    if (! getSource (r.get(), s))
        return;

    const double p = uptime < (double) s.length ? uptime : std::fmod (uptime, (double) s.length);

    for (int c = 0; c < numChannels; ++c)
        frame[c] += read (s.channels[c % s.numChannels], s.length, p);

    uptime = advance (p, s.length);
    publish (s.length);
}
} // namespace vennet::core
