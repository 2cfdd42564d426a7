#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

namespace ovra
{
/** Lowers a counter by one, never below 0 (file-handle and voice counts). Any thread. */
inline void decrementNotBelowZero (std::atomic<int>& counter) noexcept
{
    int current = counter.load();
    while (! counter.compare_exchange_weak (current, juce::jmax (0, current - 1)))
    {
    }
}

/** What the streaming sounds need of the sample pool: the audio formats through which a sound
    that is not inside a monolith reads its file (JUCE's basic formats, then the codec's), and
    the count of open sample files. The sample pool of a pool collection derives from it.

    The formats are used by the message and the loading thread (making readers keeps no state in
    them); the counter is atomic. */
class StreamingSamplerSoundPool
{
public:
    StreamingSamplerSoundPool();
    virtual ~StreamingSamplerSoundPool();

    virtual void increaseNumOpenFileHandles();
    /** Never goes below 0. */
    virtual void decreaseNumOpenFileHandles();

    int getNumOpenFileHandles() const noexcept { return numOpenFileHandles.load(); }

    juce::AudioFormatManager& getAudioFormatManager() noexcept { return afm; }

    /** A sound's file was refused when it was opened (AudioFileCheck): the sample pool writes
        the file and the reason to the console. Loading or message thread. */
    virtual void reportRefusedFile (const juce::String& file, const juce::String& reason);

private:
    juce::AudioFormatManager afm;
    std::atomic<int> numOpenFileHandles { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingSamplerSoundPool)
};
} // namespace ovra
