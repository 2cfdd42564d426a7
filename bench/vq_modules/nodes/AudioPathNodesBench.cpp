// The cost of the envelope follower, fixed delay, file player and reverb nodes: a script
// effect's network holding one of them, rendered through the network's audio entry on stereo
// blocks of 512 samples at 44.1 kHz, beside the same DSP written by hand (the follower loop in
// double precision, a ring-buffer delay of 100 ms, a looper reading a stereo file by linear
// interpolation at 48 kHz, juce::Reverb with dry level 0 called directly). Both sides render the
// same blocks (compared before timing), the node side counted for allocations (none allowed),
// and alternate round after round; one "RATIO" line per node gives the medians of the CPU time
// per block (1000 blocks per measurement) and node / hand.
#include "bench/support/PeerComparison.h"
#include "bench/support/ScopedBenchHome.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "nodegraph/containers/ChainNode.h"
#include "scripting/processors/ScriptEffects.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/FilePlayerNode.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace AudioPathNodesBench
{
using namespace vennet;

// The two rates differ on purpose: the player then steps 48000 / 44100, about 1.088 file samples
// per output sample, so its read positions fall between samples and the interpolation does real
// work.
constexpr double sampleRate = 44100.0, fileRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 1000;
// At that step the file wraps after about 27563 output samples, which is inside the 80 * 512 =
// 40960 samples that compare() checks. A much longer file would leave the wrap unchecked.
constexpr int fileLength = 30000;
// This is 100 ms at 44.1 kHz. No delay time is set on the node, so this has to equal the node's
// default, and it must stay below the 65536 samples of the hand-written ring.
constexpr int delaySamples = 4410;

// The values serve as indices into paths and handNames and as the benchmark's arguments, so a new
// kind has to be added at the same position in all of them.
enum Kind
{
    follower,
    delay,
    player,
    reverb
};

const char* const paths[] = { "dynamics.envelope_follower", "core.fix_delay", "core.file_player", "fx.reverb" };

// Both the WAV file and the hand looper's buffer are filled from this one function, so the two
// sides interpolate between identical samples. The second channel runs at twice the frequency,
// which would expose swapped channels.
float fileValue (int c, int i)
{
    return (float) (0.5 * std::sin (0.002 * i * (c + 1)));
}

// The signal depends on nothing but the absolute sample position, so two buffers filled with the
// same start are identical. It holds 4500 samples at amplitude 0.6, then 4500 at 0.06, which takes
// the follower through both its attack and its release.
void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = (double) (start + i);
            b.setSample (c, i, (float) (0.6 * std::sin (0.013 * n + c) * (std::fmod (n, 9000.0) < 4500.0 ? 1.0 : 0.1)));
        }
}

struct NodeSide
{
    // The order matters here: the script must compile before there is a network, the node must
    // exist before its parameters and file are set, and preparation comes last so that it sees the
    // finished graph. The player also needs writeLoopFile() to have run beforehand.
    explicit NodeSide (Kind k) : rig (sampleRate, blockSize)
    {
        fx = new ovra::JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);
        fx->snippetAt (ovra::JavascriptMasterEffect::onInit)->replaceText ("const var n = Engine.createDspNetwork(\"bench\");\n");
        bool compiled = false;
        // The flag is a local captured by reference and read straight after the call, so this
        // relies on the callback having run by the time requestCompile returns.
        fx->requestCompile ([&compiled] (const ovra::JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); });
        network = fx->getActiveNetwork();

        if (! compiled || network == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", "the script effect made no network");

        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, paths[k], nullptr);

        if (k == player)
        {
            // Index 0 names the same audio slot that loadFile fills further down; the two have to
            // match for the player to find its file.
            juce::ValueTree properties (PropertyIds::Properties), index (PropertyIds::Property);
            index.setProperty (PropertyIds::ID, PropertyIds::SampleIndex.toString(), nullptr).setProperty (PropertyIds::Value, 0, nullptr);
            properties.appendChild (index, nullptr);
            tree.appendChild (properties, nullptr);
        }

        auto* node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[k]) + " makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);

        // 5 ms and 80 ms are the times from which HandSide derives its coefficients; changing one
        // side alone makes the comparison in compare() fail.
        if (k == follower)
        {
            node->getParameter (0)->storeVoiceValue (5.0);
            node->getParameter (1)->storeVoiceValue (80.0);
        }

        // This matches the hand side's roomSize. The width stays at the node's default, which is
        // why the hand side sets its own width instead.
        if (k == reverb)
            node->getParameter (0)->storeVoiceValue (0.8);

        if (k == player)
        {
            fx->getOrCreateAudioFile (0)->loadFile ("{AUDIO_FILES}loop.wav");

            // The buffer as the message thread would take it up.
            auto& object = dynamic_cast<OvraDspNodeBase<core::file_player>*> (node)->getObject();
            object.updateBuffer();

            // Without this check a missing file would surface later as a sample mismatch, far from
            // its cause. The exact comparison of the rates works because 48000 is represented
            // exactly in a double.
            if (object.getCurrentBuffer()->isEmpty || object.getCurrentBuffer()->sampleRate != fileRate)
                ovra::bench::failLoudly ("vq_modules_bench", "the file player did not load its file");
        }

        network->prepareToPlay (sampleRate, blockSize);
    }

    // The counter is read while the scope object is still alive, right after the one call to be
    // checked. The sum covers the comparison blocks as well as the timed ones, and compare() tests
    // it once at the end.
    void render (juce::AudioSampleBuffer& b)
    {
        const ovra::test::ScopedAllocationCount count;
        network->process (b, nullptr);
        allocations += ovra::test::allocationCount.load();
    }

    ovra::test::EffectRig rig;
    ovra::JavascriptMasterEffect* fx = nullptr;
    DspNetwork* network = nullptr;
    int allocations = 0;
};

/** The same DSP written by hand. */
struct HandSide
{
    // The ring length is a power of two, so that masking with 65535 wraps an index. All the state
    // is built whatever the kind, and render() touches just the part it needs.
    explicit HandSide (Kind k) : kind (k), ring (numChannels, std::vector<float> (65536, 0.0f)), file (numChannels, fileLength)
    {
        // Each coefficient is 0.01 to the power 1 / samples, so the distance to the target shrinks
        // to 1 % over the given time. For the attack that is 5 * 44.1 = 220.5 samples and about
        // 0.97933 per sample; for the release 3528 samples and about 0.99869.
        attack = std::exp (std::log (0.01) / (5.0 * sampleRate * 0.001));
        release = std::exp (std::log (0.01) / (80.0 * sampleRate * 0.001));

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < fileLength; ++i)
                file.setSample (c, i, fileValue (c, i));

        // Starting from the reverb's current parameters keeps JUCE's defaults for the fields not
        // set here.
        auto p = verb.getParameters();
        p.dryLevel = 0.0f;
        p.roomSize = 0.8f;
        p.width = 0.5f; // the node's default, where JUCE's is 1
        verb.setParameters (p);
        verb.setSampleRate (sampleRate);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        float* l = b.getWritePointer (0);
        float* r = b.getWritePointer (1);
        const int n = b.getNumSamples();

        switch (kind)
        {
            case follower:
                for (int i = 0; i < n; ++i)
                {
                    // One envelope follows the louder channel and replaces both outputs. With
                    // envelope 0.5 and level 0.6 the attack gives (0.5 - 0.6) * 0.97933 + 0.6,
                    // about 0.5021; a falling level takes the slower release coefficient.
                    const double level = juce::jmax (std::abs (l[i]), std::abs (r[i]));
                    envelope = (envelope - level) * (level > envelope ? attack : release) + level;
                    l[i] = r[i] = (float) envelope;
                }

                break;

            case delay:
                for (int c = 0; c < numChannels; ++c)
                {
                    auto& line = ring[(size_t) c];
                    float* x = b.getWritePointer (c);
                    // Each channel starts from the same write index through a local copy;
                    // advancing the member inside the loop would shift the second channel by a
                    // block.
                    int w = writeIndex;

                    for (int i = 0; i < n; ++i)
                    {
                        line[(size_t) w] = x[i];
                        // The mask also wraps negative indices: at w = 10 the read index is -4400
                        // & 65535 = 61136. Ring cells not yet written are zero, so the first 4410
                        // outputs are silent.
                        x[i] = line[(size_t) ((w - delaySamples) & 65535)];
                        w = (w + 1) & 65535;
                    }
                }

                writeIndex = (writeIndex + n) & 65535;
                break;

            case player:
            {
                double p = position;

                for (int c = 0; c < numChannels; ++c)
                {
                    const float* s = file.getReadPointer (c);
                    float* x = b.getWritePointer (c);
                    // Each channel restarts from the stored position, so both read the same
                    // stretch of the file; the position is stored once, after the last channel.
                    p = position;

                    for (int i = 0; i < n; ++i)
                    {
                        const int k = (int) p;
                        const auto f = (float) (p - k);
                        // The loop is added to the input rather than replacing it. At p = 1.088
                        // the result is 0.912 * s[1] + 0.088 * s[2]; past the last sample, 29999,
                        // the neighbour is sample 0, so the seam is interpolated too.
                        x[i] += (1.0f - f) * s[k] + f * s[k + 1 < fileLength ? k + 1 : 0];
                        p += fileRate / sampleRate;

                        // Wrapping by remainder keeps the fraction, so 30000.4 continues at 0.4,
                        // and it keeps k inside the file for the next read.
                        if (p >= fileLength)
                            p = std::fmod (p, (double) fileLength);
                    }
                }

                position = p;
                break;
            }

            case reverb:
                verb.processStereo (l, r, n);
                break;
        }
    }

    const Kind kind;
    double attack = 0.0, release = 0.0, envelope = 0.0;
    std::vector<std::vector<float>> ring;
    int writeIndex = 0;
    juce::AudioSampleBuffer file;
    double position = 0.0;
    juce::Reverb verb;
};

// Exactly one of the two side pointers is expected to be non-null. The block is refilled for each
// render because rendering overwrites it, and that refill stays outside the timed span. The
// position is carried by reference, so the signal runs on from one measurement to the next.
double measure (NodeSide* ours, HandSide* hand, juce::AudioSampleBuffer& block, juce::int64& position)
{
    const juce::ScopedNoDenormals noDenormals;
    double seconds = 0.0;

    for (int i = 0; i < blocksPerMeasurement; ++i)
    {
        fill (block, position);
        position += blockSize;
        const double t0 = ovra::bench::threadSeconds();

        if (ours != nullptr)
            ours->render (block);
        else
            hand->render (block);

        seconds += ovra::bench::threadSeconds() - t0;
    }

    return seconds / blocksPerMeasurement;
}

// This has to run before NodeSide is built, because the player loads the file in that constructor.
void writeLoopFile (const ovra::bench::ScopedBenchHome& home)
{
    auto f = home.getFile().getChildFile (".config/Quenthal/Orvenilde3/AudioFiles/loop.wav");
    f.getParentDirectory().createDirectory();
    juce::AudioSampleBuffer b (numChannels, fileLength);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < fileLength; ++i)
            b.setSample (c, i, fileValue (c, i));

    juce::WavAudioFormat wav;
    // At 32 bits JUCE writes floating-point samples, so the values survive the file unrounded. The
    // writer owns the stream, and its destruction at the end of this function completes the file
    // before anyone reads it.
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), fileRate, numChannels, 32, {}, 0));

    if (w == nullptr || ! w->writeFromAudioSampleBuffer (b, 0, fileLength))
        ovra::bench::failLoudly ("vq_modules_bench", "could not write the file the player loops");
}

void compare (benchmark::State& benchState)
{
    const auto kind = (Kind) benchState.range (0);
    const ovra::bench::ScopedBenchHome home;
    writeLoopFile (home);
    NodeSide ours (kind);
    HandSide hand (kind);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    float worst = 0.0f;

    // Past the delay's first fade and the player's first wrap: both sides agree on every sample.
    for (juce::int64 p = 0; p < 80 * blockSize; p += blockSize)
    {
        fill (a, p);
        fill (b, p);
        ours.render (a);
        hand.render (b);

        for (int c = 0; c < numChannels; ++c)
            for (int s = 0; s < blockSize; ++s)
                worst = juce::jmax (worst, std::abs (a.getSample (c, s) - b.getSample (c, s)));
    }

    // The delay's first fade blends two reads of the same position (1 ulp); the rest is exact.
    if (worst > 1.0e-6f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[kind]) + ": the node and the hand loop differ by " + juce::String (worst));

    // Each side has its own position, so both step through the same signal. The sides themselves
    // keep the state they reached in the comparison, which leaves start-up effects out of the
    // timing.
    juce::int64 pa = 0, pb = 0;
    ovra::bench::Medians m;

    for (auto _ : benchState)
    {
        m = ovra::bench::alternate ([&] { return measure (&ours, nullptr, a, pa); }, [&] { return measure (nullptr, &hand, b, pb); });
        // The medians are seconds per block, so this reports the time of one whole measurement of
        // 1000 blocks.
        benchState.SetIterationTime (m.ours * blocksPerMeasurement);
    }

    if (ours.allocations != 0)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[kind]) + " allocated " + juce::String (ours.allocations) + " times while rendering");

    const char* handNames[] = { "follower loop", "ring-buffer delay", "interpolating looper", "juce::Reverb" };
    // A peer without measurable time gives a ratio of 0 instead of a division by zero.
    const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
    benchState.counters["ratio"] = ratio;
    std::printf ("RATIO %s, %d stereo samples | node %8.3f us, %s %8.3f us, node/hand %5.2f\n", paths[kind], blockSize, m.ours * 1.0e6,
                 handNames[kind], m.peer * 1.0e6, ratio);
}
} // namespace AudioPathNodesBench

// One iteration is enough because the rounds are repeated inside alternate(); manual time makes
// the library report the value set in compare() rather than the whole loop.
BENCHMARK (AudioPathNodesBench::compare)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
