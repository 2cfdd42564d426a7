// The audio thumbnail of a 10-minute stereo file (16-bit WAV at 44.1 kHz on disk) beside
// juce::AudioThumbnail on the same file: from handing over the reader until the outlines are
// ready. Both work on threads of their own, so each side's figure is the CPU time of the whole
// process over the job (the waiting thread sleeps), the median of alternating rounds.
//
// The two do not keep the same: ours keeps the decoded audio (two float channels, 212 MB here), so
// that a resize rebuilds without reading the file again, and pays for the fresh memory it
// touches; juce::AudioThumbnail keeps only its levels.
#include "bench/support/PeerConfiguration.h"

#include "ui/widgets/OvraAudioThumbnail.h"

#include <benchmark/benchmark.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <ctime>

namespace
{
constexpr int width = 1000;
constexpr double sampleRate = 44100.0;
constexpr int numSamples = (int) (600 * sampleRate);

double processSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

juce::File writeTenMinutes()
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra-thumbnail-bench.wav");

    if (file.getSize() > 0)
        return file;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 16, {}, 0));

    if (writer == nullptr)
        ovra::bench::failLoudly ("ui_bench", "cannot write " + file.getFullPathName());

    juce::AudioBuffer<float> block (2, 44100);
    juce::Random r (7);

    for (int pos = 0; pos < numSamples; pos += block.getNumSamples())
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto t = (double) (pos + i) / sampleRate;
            const auto envelope = (float) (0.5 + 0.5 * std::sin (t * 0.3));
            block.setSample (0, i, envelope * (0.6f * (float) std::sin (t * 440.0 * 6.283) + 0.2f * (r.nextFloat() - 0.5f)));
            block.setSample (1, i, envelope * (0.5f * (float) std::sin (t * 220.0 * 6.283) + 0.2f * (r.nextFloat() - 0.5f)));
        }

        writer->writeFromAudioSampleBuffer (block, 0, juce::jmin (block.getNumSamples(), numSamples - pos));
    }

    return file;
}

void BM_ThumbnailOfTenMinutesStereo (benchmark::State& state)
{
    const auto file = writeTenMinutes();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const int stride = ovra::OvraAudioThumbnail::getStride (numSamples, (float) width);
    ovra::bench::printPeerConfiguration ("juce::AudioThumbnail", juce::String (stride / 2) + " samples per thumbnail sample, no cache reuse",
                                         "that is the resolution of our outline (one point per two pixels per direction, 1000 pixels); "
                                         "its cache is emptied every round so that it decodes the file as we do");

    for (auto _ : state)
    {
        int ourPoints = 0;

        const auto medians = ovra::bench::alternate (
            [&]
            {
                ovra::OvraAudioThumbnail t;
                t.setSize (width, 200);
                const double t0 = processSeconds();
                t.setReader (formats.createReaderFor (file));
                t.handleAsyncUpdate();

                while (t.getNumResults() == 0)
                    juce::Thread::sleep (1);

                const double seconds = processSeconds() - t0;
                const auto outline = t.getLeftPath();
                juce::Path::Iterator it (outline);
                ourPoints = 0;
                while (it.next())
                    ++ourPoints;
                return seconds;
            },
            [&]
            {
                juce::AudioThumbnailCache cache (1);
                juce::AudioThumbnail peer (stride / 2, formats, cache);
                const double t0 = processSeconds();
                peer.setSource (new juce::FileInputSource (file));

                while (! peer.isFullyLoaded())
                    juce::Thread::sleep (1);

                const double seconds = processSeconds() - t0;
                cache.clear();
                return seconds;
            });

        std::printf ("RATIO thumbnail of 10 minutes stereo | ours %8.1f ms | juce::AudioThumbnail %8.1f ms | time ratio %5.2f | our left outline %d points\n",
                     medians.ours * 1000.0, medians.peer * 1000.0, medians.ours / juce::jmax (medians.peer, 1.0e-9), ourPoints);
        std::fflush (stdout);
        state.SetIterationTime (medians.ours);
    }
}
} // namespace

BENCHMARK (BM_ThumbnailOfTenMinutesStereo)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
