// The audio thumbnail of a 10-minute stereo file (16-bit WAV at 44.1 kHz on disk) beside
// juce::AudioThumbnail on the same file: from handing over the reader until the outlines are
// ready. Both work on threads of their own, so each side's figure is the CPU time of the whole
// process over the job (the waiting thread sleeps), the median of alternating rounds.
//
// Memory: the heap each keeps once its outlines are ready (malloc's bytes in use, from before the
// thumbnail is made; the median of the rounds). Ours keeps block peaks (about two per pixel) and
// builds its outlines from them when it paints, as juce::AudioThumbnail does from its levels;
// neither keeps the decoded file. Goals: within twice juce::AudioThumbnail's time and
// memory. (The peak resident memory of either stays flat after the first round: both decode in
// small blocks into memory the process already holds.)
#include "bench/support/PeerConfiguration.h"

#include "ui/widgets/OvraAudioThumbnail.h"

#include <benchmark/benchmark.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <ctime>

#include <malloc.h>

namespace
{
constexpr int width = 1000;
constexpr double sampleRate = 44100.0;
constexpr int numSamples = (int) (600 * sampleRate);

/** Heap bytes in use now. */
double heapBytes()
{
    return (double) mallinfo2().uordblks;
}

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
        std::vector<double> ourKept, peerKept;

        const auto medians = ovra::bench::alternate (
            [&]
            {
                const double heap0 = heapBytes();
                ovra::OvraAudioThumbnail t;
                t.setSize (width, 200);
                const double t0 = processSeconds();
                t.setReader (formats.createReaderFor (file));
                t.handleAsyncUpdate();

                while (t.getNumResults() == 0)
                    juce::Thread::sleep (1);

                const double seconds = processSeconds() - t0;
                ourKept.push_back (heapBytes() - heap0);
                const auto outline = t.getLeftPath();
                juce::Path::Iterator it (outline);
                ourPoints = 0;
                while (it.next())
                    ++ourPoints;
                return seconds;
            },
            [&]
            {
                const double heap0 = heapBytes();
                juce::AudioThumbnailCache cache (1);
                juce::AudioThumbnail peer (stride / 2, formats, cache);
                const double t0 = processSeconds();
                peer.setSource (new juce::FileInputSource (file));

                while (! peer.isFullyLoaded())
                    juce::Thread::sleep (1);

                const double seconds = processSeconds() - t0;
                peerKept.push_back (heapBytes() - heap0);
                cache.clear();
                return seconds;
            });

        const double ourBytes = ovra::bench::median (ourKept), peerBytes = ovra::bench::median (peerKept);

        const double timeRatio = medians.ours / juce::jmax (medians.peer, 1.0e-9);
        const double memoryRatio = ourBytes / juce::jmax (peerBytes, 1.0);
        std::printf ("RATIO thumbnail of 10 minutes stereo | ours %8.1f ms | juce::AudioThumbnail %8.1f ms | time ratio %5.2f | our left outline %d points\n",
                     medians.ours * 1000.0, medians.peer * 1000.0, timeRatio, ourPoints);
        std::printf ("RATIO thumbnail memory kept | ours %9.0f bytes | juce::AudioThumbnail %9.0f bytes | memory ratio %5.2f\n", ourBytes,
                     peerBytes, memoryRatio);
        std::fflush (stdout);

        if (timeRatio > 2.0)
            ovra::bench::missGoal ("ui_bench", "the thumbnail takes " + juce::String (timeRatio, 2) + " times juce::AudioThumbnail's time (goal: 2)");

        if (memoryRatio > 2.0)
            ovra::bench::missGoal ("ui_bench", "the thumbnail keeps " + juce::String (memoryRatio, 2) + " times juce::AudioThumbnail's memory (goal: 2)");
        state.SetIterationTime (medians.ours);
    }
}
} // namespace

BENCHMARK (BM_ThumbnailOfTenMinutesStereo)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
