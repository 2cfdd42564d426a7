// Control-rate rendering of envelope voices: 256 voices, each with its AHDSR state, rendered one
// 512-sample block (64 control values) per iteration. The counter "time_per_voice_block" is the
// time of one voice's block in seconds (printed with its SI prefix: "130n" is 130 ns).
//   AhdsrStepping: notes of 40 ms (attack, hold, decay, release), restarted when they end, so
//                  nearly every block runs the state machine.
//   AhdsrSustaining: every voice held at its sustain level (the block is filled, not stepped).

#include "vq_modules/modulators/envelopes/AhdsrEnvelopeRenderer.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelopeRenderer.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
constexpr int numVoices = 256;
constexpr int valuesPerBlock = 512 / 8;

void reportPerVoiceBlock (benchmark::State& state)
{
    state.counters["time_per_voice_block"] = benchmark::Counter (
        (double) numVoices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void AhdsrStepping (benchmark::State& state)
{
    ovra::AhdsrEnvelopeRenderer env (numVoices);
    env.prepare (44100.0);
    env.setAttribute (ovra::AhdsrEnvelopeRenderer::Attack, 10.0f);
    env.setAttribute (ovra::AhdsrEnvelopeRenderer::Hold, 5.0f);
    env.setAttribute (ovra::AhdsrEnvelopeRenderer::Decay, 100.0f);
    env.setAttribute (ovra::AhdsrEnvelopeRenderer::Sustain, -12.0f);
    env.setAttribute (ovra::AhdsrEnvelopeRenderer::Release, 200.0f);

    ovra::EnvelopeVoiceContext context;
    std::array<int, numVoices> age {};
    std::array<float, valuesPerBlock> values {};

    for (int v = 0; v < numVoices; ++v)
    {
        env.startVoice (v, context, {});
        age[(size_t) v] = v % 8; // stagger the voices over the stages
    }

    for (auto _ : state)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            env.computeBlock (v, context, values.data(), 0, valuesPerBlock);
            benchmark::DoNotOptimize (values.data());

            if (++age[(size_t) v] == 3) // 3 blocks of 11.6 ms held, then released
                env.stopVoice (v, context);

            if (! env.isPlaying (v, context))
            {
                env.startVoice (v, context, {});
                age[(size_t) v] = 0;
            }
        }
    }

    reportPerVoiceBlock (state);
}

void AhdsrSustaining (benchmark::State& state)
{
    ovra::AhdsrEnvelopeRenderer env (numVoices);
    env.prepare (44100.0);
    env.setAttribute (ovra::AhdsrEnvelopeRenderer::Sustain, -6.0f);

    ovra::EnvelopeVoiceContext context;
    std::array<float, valuesPerBlock> values {};

    for (int v = 0; v < numVoices; ++v)
    {
        env.startVoice (v, context, {});
        for (int i = 0; i < 20; ++i)
            env.computeBlock (v, context, values.data(), 0, valuesPerBlock);
    }

    for (auto _ : state)
        for (int v = 0; v < numVoices; ++v)
        {
            env.computeBlock (v, context, values.data(), 0, valuesPerBlock);
            benchmark::DoNotOptimize (values.data());
        }

    reportPerVoiceBlock (state);
}

void SimpleEnvelopeStepping (benchmark::State& state)
{
    ovra::SimpleEnvelopeRenderer env (numVoices);
    env.prepare (44100.0);
    env.setAttribute (ovra::SimpleEnvelopeRenderer::Attack, 30.0f);
    env.setAttribute (ovra::SimpleEnvelopeRenderer::Release, 30.0f);
    env.setAttribute (ovra::SimpleEnvelopeRenderer::LinearMode, (float) state.range (0));

    ovra::EnvelopeVoiceContext context;
    std::array<float, valuesPerBlock> values {};
    std::array<int, numVoices> age {};

    for (int v = 0; v < numVoices; ++v)
        env.startVoice (v, context, 1.0f);

    for (auto _ : state)
        for (int v = 0; v < numVoices; ++v)
        {
            env.computeBlock (v, context, values.data(), 0, valuesPerBlock);
            benchmark::DoNotOptimize (values.data());

            if (++age[(size_t) v] == 2)
                env.stopVoice (v, context);

            if (! env.isPlaying (v, context))
            {
                env.startVoice (v, context, 1.0f);
                age[(size_t) v] = 0;
            }
        }

    reportPerVoiceBlock (state);
}
} // namespace

BENCHMARK (AhdsrStepping);
BENCHMARK (AhdsrSustaining);
BENCHMARK (SimpleEnvelopeStepping)->Arg (0)->Arg (1);
