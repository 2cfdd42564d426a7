// Rendering allocates nothing: every module's processBlock under the allocation counter.

#include "dsp/modules/AdditiveSynthesiser.h"
#include "dsp/modules/Allpass.h"
#include "dsp/modules/Biquad.h"
#include "dsp/modules/Delay.h"
#include "dsp/modules/FFT.h"
#include "dsp/modules/GlitchCreator.h"
#include "dsp/modules/MidSideEncoder.h"
#include "dsp/modules/MoogFilter.h"
#include "dsp/modules/NoiseGenerator.h"
#include "dsp/modules/PeakMeter.h"
#include "dsp/modules/SignalSmoother.h"
#include "dsp/modules/SineGenerator.h"
#include "dsp/modules/SmoothedGainer.h"
#include "dsp/modules/StereoWidener.h"
#include "tests/dsp/modules/ModuleTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace ModuleAllocationTest
{
using namespace ovra;
using namespace ovra::ScriptingDsp;

// Builds the listed modules through factory functions, turns their parameters up, prepares them
// and then counts heap allocations while blocks are rendered. Construction, parameter setup,
// prepareToPlay and the channel buffers come before the counting scope opens, because they may
// allocate. The table needs one function signature for unrelated types, so make hands back the
// base class pointer and the test reaches the modules only through that interface.
template <class T>
std::unique_ptr<DspBaseObject> make()
{
    return std::make_unique<T>();
}

TEST (DspModules, ProcessBlockAllocatesNothing)
{
    using Creator = std::unique_ptr<DspBaseObject> (*)();
    struct Entry { const char* id; Creator create; };

    const Entry modules[] = {
        { "smoothed_gainer", make<SmoothedGainer> }, { "smoother", make<SignalSmoother> },
        { "allpass", make<Allpass> }, { "ms_encoder", make<MidSideEncoder> }, { "stereo", make<StereoWidener> },
        { "delay", make<Delay> }, { "moog", make<MoogFilter> }, { "biquad", make<Biquad> },
        { "peak_meter", make<PeakMeter> }, { "noise", make<NoiseGenerator> }, { "sine", make<SineGenerator> },
        { "additive_synth", make<AdditiveSynthesiser> }, { "glitch_creator", make<GlitchCreator> },
        { "fft", make<ScriptingDsp::FFT> },
    };

    const int blockSize = 256;

    for (const auto& entry : modules)
    {
        // A new module is created for each channel count, so nothing the mono run left behind can
        // hide an allocation in the stereo run.
        for (int channels : { 1, 2 })
        {
            // Adds module id and channel count to a failure message, since the expectation below
            // is shared by the whole table.
            SCOPED_TRACE (std::string (entry.id) + " " + std::to_string (channels));
            auto m = entry.create();
            const bool isFFT = std::string (entry.id) == "fft";

            // Parameters that switch each module onto its busiest path.
            for (int p = 0; p < m->getNumParameters(); ++p)
                if (! (std::string (entry.id) == "glitch_creator" && p > 0))
                    m->setParameter (p, m->getParameter (p) > 0.0f ? m->getParameter (p) : 0.5f);

            if (isFFT)
            {
                // These come after the general loop, which would otherwise replace them with its
                // own values.
                m->setParameter (ScriptingDsp::FFT::NumChannels, (float) channels);
                m->setParameter (ScriptingDsp::FFT::Window, (float) ScriptingDsp::FFT::FlatTop);
            }

            if (std::string (entry.id) == "peak_meter")
                m->setParameter (PeakMeter::EnableRMS, 1.0f);

            m->prepareToPlay (44100.0, blockSize);
            // The channel vectors allocate, so they must exist before counting starts.
            test::ModuleChannels io (channels, blockSize, 0.25f);

            {
                test::ScopedAllocationCount counting;

                // 40 blocks of 256 samples make 10240 samples, so work that is not done in each
                // block gets a chance to run as well.
                for (int block = 0; block < 40; ++block)
                    io.process (*m);

                if (isFFT)
                {
                    // The domain is switched inside the counted scope, so both the switch and the
                    // first block after it must do without allocating.
                    m->setParameter (ScriptingDsp::FFT::Domain, (float) ScriptingDsp::FFT::Raw);
                    io.process (*m);
                }

                EXPECT_EQ (test::allocationCount.load(), 0);
            }
        }
    }
}

} // namespace ModuleAllocationTest
