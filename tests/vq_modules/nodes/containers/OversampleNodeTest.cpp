// The oversampling containers in real networks, beside JUCE's oversampler driven directly: the
// specs the children get, bypassed and un-bypassed, the blocks that pass untouched, output equal
// sample for sample to the reference for every factor and block size, measured latency and pass
// band, alias rejection of a saturator, a gain modulated inside the long block, blocks longer
// than prepared, and allocation-free processing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "vq_modules/nodes/containers/OversampleNode.h"

#include <cmath>
#include <functional>
#include <limits>

namespace OversampleNodeTest
{
using namespace vennet;
using namespace vennet::containertest;

using Oversampler = juce::dsp::Oversampling<float>;

// Powers of two in rising order; stagesFor gives a whole number of stages only for such factors.
constexpr int factors[] = { 2, 4, 8, 16 };

juce::String pathFor (int factor)
{
    return "container.oversample" + juce::String (factor) + "x";
}

// Each half-band stage doubles the rate, so 2, 4, 8 and 16 need 1, 2, 3 and 4 stages. Rounding
// keeps a logarithm slightly below a whole number from being cut to the stage before.
size_t stagesFor (int factor)
{
    return (size_t) std::lround (std::log2 ((double) factor));
}

/** tanh (2x) on every sample, the saturator whose aliases the containers are there to remove. */
struct Tanh : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "test_tanh"; }

    // Static and without state, so the alias test can apply the identical curve inside the
    // reference oversampler.
    static float shape (float x) noexcept { return std::tanh (2.0f * x); }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
            for (int s = 0; s < d.numSamples; ++s)
                d.data[c][s] = shape (d.data[c][s]);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = shape (frame[c]);
    }

    void reset() noexcept {}
};

using TanhNode = OvraDspNodeBase<Tanh>;

/** JUCE's oversampler with the containers' settings, driven directly block by block; `inside`
    gets each up-sampled block. */
struct Reference
{
    // JUCE takes the number of stages here, not the factor: 8 is passed as 3.
    Reference (int factor, int numChannels, int maxBlockSize)
        : oversampler ((size_t) numChannels, stagesFor (factor), Oversampler::filterHalfBandPolyphaseIIR, false)
    {
        // Sizes the internal buffers, so render must not be given a blockSize above maxBlockSize.
        oversampler.initProcessing ((size_t) maxBlockSize);
    }

    // Works on a copy of x, but the filter state stays in the oversampler from block to block and
    // from call to call. A comparison with a freshly prepared container therefore needs a fresh
    // Reference.
    Signal render (const Signal& x, int blockSize, const std::function<void (juce::dsp::AudioBlock<float>&)>& inside = {})
    {
        auto y = x;
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            // Holds pointers for at most 16 channels; the loop below does not check the count.
            float* channels[16] = {};

            for (size_t c = 0; c < y.size(); ++c)
                channels[c] = y[c].data() + start;

            // The last block takes what is left: 1613 samples in blocks of 512 give 512, 512, 512
            // and 77.
            juce::dsp::AudioBlock<float> block (channels, y.size(), (size_t) juce::jmin (blockSize, length - start));
            auto up = oversampler.processSamplesUp (block);

            // The up-sampled block is a view of the oversampler's own buffer, so what the callback
            // changes there is what processSamplesDown filters and writes back into y.
            if (inside)
                inside (up);

            oversampler.processSamplesDown (block);
        }

        return y;
    }

    // Open to the tests because the latency test asks it for getLatencyInSamples.
    Oversampler oversampler;
};

// Every channel gets the same sine, at a fixed 44100 Hz and with phase 0 at sample 0.
Signal sine (double frequency, double amplitude, int numSamples, int numChannels = 1)
{
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (auto& channel : x)
        for (int i = 0; i < numSamples; ++i)
            channel[(size_t) i] = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));

    return x;
}

/** Phase (radians) and amplitude of the frequency's component in numSamples from start. */
std::pair<double, double> component (const std::vector<float>& x, double frequency, int start, int numSamples)
{
    // Correlates the signal with a cosine and a sine. For A sin (wt + p) the sums tend to N/2 * A
    // sin p and N/2 * A cos p, hence atan2 (re, im) for the phase and the factor 2 / N for the
    // amplitude. This is accurate when the range holds whole periods. The angle uses the absolute
    // index i, so the phases of two signals over the same range can be subtracted.
    double re = 0.0, im = 0.0;

    for (int i = start; i < start + numSamples; ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * frequency * i / 44100.0;
        re += x[(size_t) i] * std::cos (w);
        im += x[(size_t) i] * std::sin (w);
    }

    return { std::atan2 (re, im), 2.0 * std::hypot (re, im) / numSamples };
}

/** The container's process called directly (not through the network, which refuses blocks
    longer than it was prepared for), on the signal in place as one block. */
void processDirectly (NodeContainer& container, Signal& y)
{
    // The block data point into this local array and into y's own vectors, so the pointers hold
    // only for the duration of the call. At most 16 channels fit.
    float* channels[16] = {};

    for (size_t c = 0; c < y.size(); ++c)
        channels[c] = y[c].data();

    ProcessBlockData d;
    d.data = channels;
    d.numChannels = (int) y.size();
    d.numSamples = (int) y[0].size();
    container.asNode().process (d);
}

TEST (OversampleNode, TheFactoryMakesEachFactorAfterTheFrameContainersAndNoOtherFactors)
{
    Rig rig;
    const auto list = rig.network.getNodeFactories()[0]->getModuleList();
    // Neighbouring indices pin the order of the list as well as the presence of the entries.
    EXPECT_EQ (list.indexOf ("container.framex_block") + 1, list.indexOf ("container.oversample2x"));
    EXPECT_EQ (list.indexOf ("container.oversample16x") + 1, list.indexOf ("container.fix8_block"));

    const std::vector<std::pair<int, std::function<bool (NodeBase*)>>> classes {
        { 2, [] (NodeBase* n) { return dynamic_cast<OversampleNode<2>*> (n) != nullptr; } },
        { 4, [] (NodeBase* n) { return dynamic_cast<OversampleNode<4>*> (n) != nullptr; } },
        { 8, [] (NodeBase* n) { return dynamic_cast<OversampleNode<8>*> (n) != nullptr; } },
        { 16, [] (NodeBase* n) { return dynamic_cast<OversampleNode<16>*> (n) != nullptr; } },
    };

    for (const auto& [factor, isClass] : classes)
    {
        // The factors follow each other in the list: 16 has 4 stages and so stands 3 places after
        // oversample2x.
        EXPECT_EQ (list.indexOf (pathFor (factor)), list.indexOf ("container.oversample2x") + (int) stagesFor (factor) - 1);
        auto* node = rig.add (pathFor (factor), "x");
        EXPECT_TRUE (isClass (node)) << factor;
        // A null node yields an empty string here, so a missing factor fails the comparison
        // instead of crashing the test.
        EXPECT_EQ (node != nullptr ? node->getValueTree()[PropertyIds::FactoryPath].toString() : juce::String(), pathFor (factor));
    }

    for (auto* path : { "container.oversample1x", "container.oversample3x", "container.oversample32x" })
        EXPECT_EQ (rig.add (path, "y"), nullptr) << path;

    // Exported, it keeps the serial container's identity lines: no modulation-source line.
    auto& exported = rig.addContainer ("container.oversample4x", "exported");
    rig.addGain ("g", -6.0, exported);
    EXPECT_EQ (exported.emitCppClass (NodeContainer::CppSection::NodeIdentity), "SET_OVRA_NODE_ID (\"exported\");\nGET_SELF_AS_OBJECT (instance);\n");
}

TEST (OversampleNode, ChildrenRunAtNTimesTheRateOnLongBlocksWithoutEvents)
{
    for (const int factor : factors)
    {
        SCOPED_TRACE (pathFor (factor));
        Rig rig;
        auto& container = rig.addContainer (pathFor (factor));
        auto& first = rig.addObject<ProbeNode> ("first", container)->getObject();
        auto& second = rig.addObject<ProbeNode> ("second", container)->getObject();
        rig.network.prepareToPlay (44100.0, 512);

        for (auto* p : { &first, &second })
        {
            // The rate and the block size grow by the same factor, so a block covers the same
            // stretch of time: at 4x, 2048 samples at 176400 Hz instead of 512 at 44100 Hz.
            EXPECT_EQ (p->preparedSampleRate, 44100.0 * factor);
            EXPECT_EQ (p->preparedBlockSize, 512 * factor);
            EXPECT_EQ (p->preparedChannels, 2);
        }

        // 612 samples with three events make host blocks of 512 and 100. At 4x the children see
        // 2048 and 400 samples, each with -1 for no event list, while their prepared size stays
        // 2048.
        rig.render (testSignal (2, 512 + 100), 512, 3);
        const std::vector<Probe::Call> expected { { 512 * factor, -1, 512 * factor }, { 100 * factor, -1, 512 * factor } };
        EXPECT_EQ (first.calls, expected);
        EXPECT_EQ (second.calls, expected);
        EXPECT_EQ (first.frames, 0);
    }
}

TEST (OversampleNode, BypassedItRunsTheChildrenAtTheOuterRateAndUnbypassingBuildsTheOversamplerAtOnce)
{
    Rig rig;
    auto& container = rig.addContainer ("container.oversample4x", "c", true);
    auto& node = dynamic_cast<OversampleNode<4>&> (container);
    auto tree = container.asNode().getValueTree();
    auto& probe = rig.addObject<ProbeNode> ("p", container)->getObject();

    // Before the first prepare a change does nothing.
    tree.setProperty (PropertyIds::Bypassed, false, nullptr);
    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    EXPECT_EQ (probe.prepares, 0);
    EXPECT_EQ (node.getOversampler(), nullptr);

    rig.network.prepareToPlay (44100.0, 512);
    EXPECT_EQ (probe.preparedSampleRate, 44100.0);
    EXPECT_EQ (probe.preparedBlockSize, 512);
    // Preparing while bypassed builds no oversampler; that waits for the un-bypass below.
    EXPECT_EQ (node.getOversampler(), nullptr);

    const auto x = testSignal (2, 300);
    auto y = rig.render (x, 300, 3);
    // Bypassed, the child gets the host block as it is, with its three events. No filter lies in
    // the path, so the output is exactly the input plus the probe's 1.
    EXPECT_EQ (probe.calls, (std::vector<Probe::Call> { { 300, 3, 512 } }));
    EXPECT_EQ (y[1][299], x[1][299] + 1.0f);

    // Un-bypassed: built and the child prepared at four times the rate, before any block.
    const int preparesBefore = probe.prepares;
    tree.setProperty (PropertyIds::Bypassed, false, nullptr);
    // Exactly one prepare for one change, and it has happened by the time setProperty returns.
    EXPECT_EQ (probe.prepares, preparesBefore + 1);
    EXPECT_EQ (probe.preparedSampleRate, 176400.0);
    EXPECT_EQ (probe.preparedBlockSize, 2048);
    ASSERT_NE (node.getOversampler(), nullptr);
    EXPECT_EQ (node.getOversampler()->numChannels, 2u);
    EXPECT_EQ (node.getOversampler()->factorOversampling, 4u);
    EXPECT_EQ (node.getOversamplerBlockSize(), 512);

    // Cleared so that the comparison below sees only the block rendered after the switch: 300 * 4
    // = 1200 samples, and no events any more.
    probe.calls.clear();
    rig.render (x, 300, 3);
    EXPECT_EQ (probe.calls, (std::vector<Probe::Call> { { 1200, -1, 2048 } }));

    // Bypassed again, the oversampler is kept for a later return; un-bypassed, a new one.
    const auto* built = node.getOversampler();
    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    EXPECT_EQ (node.getOversampler(), built);
    EXPECT_EQ (probe.preparedBlockSize, 512);
    tree.setProperty (PropertyIds::Bypassed, false, nullptr);
    EXPECT_EQ (probe.preparedBlockSize, 2048);
    // Checked for null only: a new object may be given the address of an old one, so comparing it
    // with the earlier pointer would not show that it was rebuilt.
    EXPECT_NE (node.getOversampler(), nullptr);
}

TEST (OversampleNode, WithoutAReadyOversamplerBlocksPassUntouchedAndTheChildrenAreNotCalled)
{
    const auto x = testSignal (2, 64);

    // Never prepared, then prepared with a block size of 0.
    for (const int blockSize : { -1, 0 })
    {
        SCOPED_TRACE (blockSize);
        Rig rig;
        auto& container = rig.addContainer ("container.oversample8x");
        auto& probe = rig.addObject<ProbeNode> ("p", container)->getObject();

        // The -1 round skips this and leaves the container unprepared. The 0 round prepares the
        // container itself, not the network, so that a block size of 0 reaches it.
        if (blockSize == 0)
        {
            PrepareSpecs specs;
            specs.sampleRate = 44100.0;
            specs.blockSize = 0;
            specs.numChannels = 2;
            container.asNode().prepare (specs);
            EXPECT_EQ (dynamic_cast<OversampleNode<8>&> (container).getOversamplerBlockSize(), 0);
        }

        // reset with no ready oversampler reaches only the children.
        const int resetsBefore = probe.resets;
        container.asNode().reset();
        EXPECT_EQ (probe.resets, resetsBefore + 1);

        auto y = x;
        processDirectly (container, y);
        // Exact equality: even an empty pass through the filters would change the samples.
        EXPECT_EQ (y, x);
        EXPECT_TRUE (probe.calls.empty());

        // The frame path has to make the same decision as the block path, so it is checked on its
        // own.
        float frame[2] = { 0.25f, -0.5f };
        container.asNode().processFrame (frame, 2);
        EXPECT_EQ (frame[0], 0.25f);
        EXPECT_TRUE (probe.calls.empty());
    }
}

TEST (OversampleNode, AnEmptyContainerGivesTheReferenceOversamplersOutputSampleForSample)
{
    // The 77 extra samples leave a shorter last block at sizes 64 and 512, and 1613 is no multiple
    // of 7 either.
    const auto x = testSignal (2, 3 * 512 + 77);

    for (const int factor : factors)
    {
        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (pathFor (factor) + " in blocks of " + juce::String (blockSize));
            Rig rig;
            rig.addContainer (pathFor (factor));
            rig.network.prepareToPlay (44100.0, 512);
            const auto y = rig.render (x, blockSize);

            Reference reference (factor, 2, 512);
            const auto expected = reference.render (x, blockSize);
            // Float equality holds because both sides run the same filters from a cleared state
            // over the same cuts. Another cut or prepared size in the reference would make it a
            // different comparison.
            EXPECT_EQ (y, expected);
            // Rules out that both sides merely passed the input through.
            EXPECT_NE (y, x);
        }

        // Frames as one-sample blocks.
        SCOPED_TRACE (pathFor (factor) + " frame by frame");
        Rig rig;
        auto& container = rig.addContainer (pathFor (factor));
        rig.network.prepareToPlay (44100.0, 512);
        auto y = x;

        // Samples go through in order and one at a time, since the filter state left by one frame
        // shapes the next.
        for (size_t s = 0; s < x[0].size(); ++s)
        {
            float frame[2] = { y[0][s], y[1][s] };
            container.asNode().processFrame (frame, 2);
            y[0][s] = frame[0];
            y[1][s] = frame[1];
        }

        Reference reference (factor, 2, 512);
        EXPECT_EQ (y, reference.render (x, 1));
    }
}

TEST (OversampleNode, ABlockLongerThanPreparedIsOversampledInPiecesOfThePreparedSize)
{
    for (const int factor : factors)
    {
        SCOPED_TRACE (pathFor (factor));
        Rig rig;
        auto& container = rig.addContainer (pathFor (factor));
        auto& probe = rig.addObject<ProbeNode> ("p", container)->getObject();
        rig.network.prepareToPlay (44100.0, 64);

        const auto x = testSignal (2, 150);
        auto y = x;
        processDirectly (container, y);

        // 150 samples at a prepared size of 64 are cut into 64, 64 and 22; at 4x the child sees
        // 256, 256 and 88, never more than its prepared 256.
        EXPECT_EQ (probe.calls, (std::vector<Probe::Call> { { 64 * factor, -1, 64 * factor }, { 64 * factor, -1, 64 * factor }, { 22 * factor, -1, 64 * factor } }));
        EXPECT_EQ (probe.oversized.load(), 0);

        Reference reference (factor, 2, 64);
        // The probe adds 1 to each sample it gets, here at the high rate, so the reference adds 1
        // to its up-sampled block before filtering down.
        EXPECT_EQ (y, reference.render (x, 64, [] (juce::dsp::AudioBlock<float>& b) { b.add (1.0f); }));
    }
}

TEST (OversampleNode, MoreChannelsThanPreparedPassUnchangedAndAreCounted)
{
    // Prepared for one channel and then given two. The whole block is refused: the first channel,
    // which would fit, stays unprocessed as well.
    Rig rig (1);
    auto& container = rig.addContainer ("container.oversample2x");
    auto& probe = rig.addObject<ProbeNode> ("p", container)->getObject();
    rig.network.prepareToPlay (44100.0, 64);
    ASSERT_EQ (dynamic_cast<OversampleNode<2>&> (container).getOversampler()->numChannels, 1u);

    const auto x = testSignal (2, 64);
    auto y = x;
    processDirectly (container, y);

    EXPECT_EQ (y, x);
    EXPECT_TRUE (probe.calls.empty());
    // One refused call counts once, whatever its number of channels or samples.
    EXPECT_EQ (dynamic_cast<OversampleNode<2>&> (container).getNumUnfitBlocks(), 1);
}

TEST (OversampleNode, ABypassChangeWithoutAChannelCountBuildsForTheChannelsOfTheLastPrepare)
{
    Rig rig;
    auto& container = rig.addContainer ("container.oversample4x", "c", true);
    auto& node = dynamic_cast<OversampleNode<4>&> (container);
    auto tree = container.asNode().getValueTree();
    auto& probe = rig.addObject<ProbeNode> ("p", container)->getObject();
    // Removed before the prepare, so the bypass change further down finds no count in the tree and
    // has to use the two channels of the last prepare.
    tree.removeProperty (PropertyIds::NumChannels, nullptr);
    rig.network.prepareToPlay (44100.0, 256);

    tree.setProperty (PropertyIds::Bypassed, false, nullptr);
    ASSERT_NE (node.getOversampler(), nullptr);
    EXPECT_EQ (node.getOversampler()->numChannels, 2u);
    EXPECT_EQ (probe.preparedChannels, 2);
    EXPECT_EQ (probe.preparedBlockSize, 1024);

    // A prepare for no channels builds nothing to run: blocks pass untouched.
    PrepareSpecs specs;
    specs.sampleRate = 44100.0;
    specs.blockSize = 256;
    specs.numChannels = 0;
    container.asNode().prepare (specs);
    // The oversampler built above does not survive a prepare for zero channels, so no block can
    // meet one made for an earlier channel count.
    EXPECT_EQ (node.getOversampler(), nullptr);
}

TEST (OversampleNode, MeasuredLatencyAgreesWithTheReferenceAndThePassBandIsFlat)
{
    // The first 8192 samples let the filters settle. The window is 17640 samples: 80 periods of
    // 220.5 samples at 200 Hz, or 400 periods of 44.1 samples at 1 kHz.
    constexpr int settle = 8192, window = 441 * 40; // whole periods of 200 Hz and 1 kHz

    for (const int factor : factors)
    {
        SCOPED_TRACE (pathFor (factor));
        Rig rig (1);
        rig.addContainer (pathFor (factor));
        rig.network.prepareToPlay (44100.0, 512);

        // The 64 samples after the window leave room for the delayed read further down, which
        // looks shift samples ahead.
        const auto low = sine (200.0, 0.5, settle + window + 64);
        const auto lowOut = rig.render (low, 512);
        const double phaseIn = component (low[0], 200.0, settle, window).first;
        const double phaseOut = component (lowOut[0], 200.0, settle, window).first;
        const double period = 44100.0 / 200.0;
        // Turns the phase lag into a share of a period, wrapped to 0 … 1, then into samples. A
        // difference of -6 radians is -0.955 turns, wrapped to 0.045, or about 9.9 samples. Delays
        // of a full period, 220.5 samples, or more would be ambiguous.
        const double delay = std::fmod (std::fmod ((phaseIn - phaseOut) / juce::MathConstants<double>::twoPi, 1.0) + 1.0, 1.0) * period;

        Reference reference (factor, 1, 512);
        const double expected = reference.oversampler.getLatencyInSamples();
        std::printf ("oversample%dx: measured delay at 200 Hz %.3f samples, reference latency %.3f samples\n", factor, delay, expected);
        // The delay of an IIR filter depends on the frequency, so the figure at 200 Hz need only
        // lie within one sample of the one JUCE reports.
        EXPECT_NEAR (delay, expected, 1.0);

        // 1 kHz, aligned by the measured delay: the level within 0.1 dB.
        Rig second (1);
        second.addContainer (pathFor (factor));
        second.network.prepareToPlay (44100.0, 512);
        const auto high = sine (1000.0, 0.5, settle + window + 64);
        const auto highOut = second.render (high, 512);
        const int shift = (int) std::lround (delay);
        double in = 0.0, out = 0.0;

        for (int i = settle; i < settle + window; ++i)
        {
            in += juce::square ((double) high[0][(size_t) i]);
            // Reads the output later by the delay, so both sums cover the same stretch of the
            // sine. Their ratio is one of energies, hence 10 * log10; 0.1 dB allows about 2.3
            // percent.
            out += juce::square ((double) highOut[0][(size_t) (i + shift)]);
        }

        EXPECT_NEAR (10.0 * std::log10 (out / in), 0.0, 0.1);
    }
}

/** Energy in the bins of a 16384-point Blackman-Harris spectrum that lie away from the
    harmonics of the frequency (and from DC). */
double nonHarmonicEnergy (const std::vector<float>& x, double frequency)
{
    // The guard of 6 bins on each side of a harmonic leaves out the main lobe that the window
    // spreads around it.
    constexpr int order = 14, size = 1 << order, guard = 6;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
    // JUCE's frequency-only transform works in place and needs twice the transform size; the
    // magnitudes then stand at the front.
    std::vector<float> buffer ((size_t) (2 * size));
    // Takes the last 16384 samples, away from the filters' start, so x must be at least that long.
    std::copy (x.end() - size, x.end(), buffer.begin());
    window.multiplyWithWindowingTable (buffer.data(), (size_t) size);
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);

    double energy = 0.0;
    const double binsPerHarmonic = frequency * size / 44100.0;

    for (int bin = guard; bin <= size / 2; ++bin)
    {
        // At 5 kHz the harmonics lie about 1857.6 bins apart. The fifth, 25 kHz, folds at 44.1 kHz
        // to 19.1 kHz, bin 7096. The nearest harmonic is the fourth, near bin 7430, so the alias
        // is over 300 bins away and counts.
        const double nearest = std::round (bin / binsPerHarmonic) * binsPerHarmonic;

        if (std::abs (bin - nearest) > guard)
            energy += juce::square ((double) buffer[(size_t) bin]);
    }

    return energy;
}

TEST (OversampleNode, ASaturatorInsideRejectsAliasesAsTheReferenceDoes)
{
    // The transform reads the last 16384 samples, so the first 8192 are there for settling.
    const auto x = sine (5000.0, 0.5, 16384 + 8192);

    Rig plain (1);
    // The same saturator directly in the root, at the host rate, gives the alias level that the
    // oversampled runs are measured against.
    plain.addObject<TanhNode> ("shape", plain.root());
    plain.network.prepareToPlay (44100.0, 512);
    const double atOneX = nonHarmonicEnergy (plain.render (x, 512)[0], 5000.0);

    for (const int factor : { 4, 16 })
    {
        SCOPED_TRACE (pathFor (factor));
        Rig rig (1);
        rig.addObject<TanhNode> ("shape", rig.addContainer (pathFor (factor)));
        rig.network.prepareToPlay (44100.0, 512);
        const double ours = nonHarmonicEnergy (rig.render (x, 512)[0], 5000.0);

        Reference reference (factor, 1, 512);
        const auto expected = reference.render (x, 512, [] (juce::dsp::AudioBlock<float>& b)
                                                {
                                                    for (size_t s = 0; s < b.getNumSamples(); ++s)
                                                        b.setSample (0, (int) s, Tanh::shape (b.getSample (0, (int) s)));
                                                });
        const double byReference = nonHarmonicEnergy (expected[0], 5000.0);

        // Positive when the container lowers the aliases; 30 dB means a thousandth of the energy
        // at 1x.
        const double rejection = 10.0 * std::log10 (atOneX / ours);
        std::printf ("oversample%dx: non-harmonic energy %.1f dB below 1x (reference %.1f dB)\n", factor, rejection,
                     10.0 * std::log10 (atOneX / byReference));
        EXPECT_GE (rejection, 30.0);
        // Matching the reference within 1 dB ties the result to the filters in use, beyond the
        // fixed limit above.
        EXPECT_NEAR (10.0 * std::log10 (ours / byReference), 0.0, 1.0);
    }
}

TEST (OversampleNode, AGainModulatedInsideTheLongBlockMatchesADoubleModelAtNTimesTheRate)
{
    // A source that steps by -0.5 dB per block it processes drives the gain after it: each long
    // block is scaled by the level its own step gave, at the oversampled rate.
    for (const int factor : { 2, 16 })
    {
        SCOPED_TRACE (pathFor (factor));
        Rig rig;
        auto& container = rig.addContainer (pathFor (factor));
        auto* source = rig.addObject<StepperNode> ("source", container);
        auto* gain = rig.addGain ("gain", 0.0, container);
        ASSERT_NE (gain, nullptr);
        // With scaling off, the source's value reaches the gain as decibels, which is what the
        // model below computes with.
        source->setScaleModulationValue (false);
        source->addModulationTarget (gain->getParameter (0));
        // Prepared for 128 but rendered in blocks of 64, so the long block follows the actual
        // length, 64 * factor, and not the prepared one.
        rig.network.prepareToPlay (44100.0, 128);

        const auto x = testSignal (2, 20 * 64);
        const auto y = rig.render (x, 64);

        int step = 0;
        Reference reference (factor, 2, 128);
        const auto expected = reference.render (x, 64, [&step, factor] (juce::dsp::AudioBlock<float>& b)
                                                {
                                                    EXPECT_EQ (b.getNumSamples(), (size_t) (64 * factor));
                                                    // The step is raised before use, as in the source:
                                                    // the first block gets -0.5 dB, a level of about
                                                    // 0.944, and the twentieth -10 dB.
                                                    const double level = std::pow (10.0, -0.5 * (double) ++step / 20.0);

                                                    for (size_t c = 0; c < b.getNumChannels(); ++c)
                                                        for (size_t s = 0; s < b.getNumSamples(); ++s)
                                                            b.setSample ((int) c, (int) s, (float) ((double) b.getSample ((int) c, (int) s) * level));
                                                });

        // 1280 samples in blocks of 64 are 20 host blocks, one step for each. Running the children
        // once per sample or per smaller piece would give more.
        EXPECT_EQ (source->getObject().steps, 20);

        // A tolerance and not equality, because the model computes its level and product in double
        // before rounding to float.
        for (size_t c = 0; c < 2; ++c)
            for (size_t s = 0; s < x[c].size(); ++s)
                ASSERT_NEAR (y[c][s], expected[c][s], 2.0e-6) << "channel " << c << ", sample " << s;
    }
}

TEST (OversampleNode, ProcessingAllocatesNothing)
{
    for (const bool bypassed : { false, true })
    {
        for (const int factor : factors)
        {
            SCOPED_TRACE (pathFor (factor) + (bypassed ? ", bypassed" : ""));
            Rig rig;
            auto& container = rig.addContainer (pathFor (factor), "c", bypassed);
            rig.addPerSampleChain (container);
            rig.network.prepareToPlay (44100.0, 512);

            juce::AudioSampleBuffer b (2, 512);
            // Filled before any counting starts. The note lets the event path run too, which the
            // children see when the container is bypassed.
            ovra::OvraEventBuffer events;
            events.addEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1));

            for (const int n : { 512, 100, 7, 1 })
            {
                // The last argument keeps the storage of the first, largest size, and the resize
                // and fill lie ahead of the counter in any case.
                b.setSize (2, n, false, false, true);

                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, n);

                // A new count for each size, so a failure names the block length that allocated.
                // It spans both the block call and the frame call.
                const ovra::test::ScopedAllocationCount count;
                EXPECT_TRUE (rig.network.process (b, &events));
                float frame[2] = { 0.5f, 0.5f };
                container.asNode().processFrame (frame, 2);
                EXPECT_EQ (ovra::test::allocationCount.load(), 0) << n << " samples";
            }
        }
    }
}
} // namespace OversampleNodeTest
