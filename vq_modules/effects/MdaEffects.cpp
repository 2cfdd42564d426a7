/*
 * Implements two stereo processors whose setters turn parameters from 0 to 1 into coefficients, so
 * that the sample loops need no parameter mapping. The degrader holds and quantises its input,
 * bends and clips it, then smooths it with eight one-pole stages per channel. The limiter derives
 * one gain from both channels and moves it a little with each sample. Filter states, hold count
 * and gain carry over from block to block until reset(). The degrader also needs update() after
 * its sample rate changes.
 */
#include "vq_modules/effects/MdaEffects.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ovra
{
namespace
{
void writeText (char* dest, const char* text) { std::strcpy (dest, text); }
// dest must have room for 64 bytes, the limit given to snprintf.
void writeInt (char* dest, int value) { std::snprintf (dest, 64, "%d", value); }
} // namespace

//==============================================================================
mdaDegrade::mdaDegrade() { update(); }

// Runs from about 200 Hz at 0 to about 20 kHz at 1, in equal ratios.
float mdaDegrade::filterFreq() const { return std::pow (10.0f, 2.0f * p[3] + 2.30104f); }

void mdaDegrade::update()
{
    // Above 0.5 the input is summed over the hold period; otherwise just the newest sample counts.
    mode = p[2] > 0.5f ? 1.0f : 0.0f;
    // The hold length grows with the distance from the centre: 0.5 gives 1 sample, 0.75 gives 90,
    // and both 0 and 1 give 8103.
    tn = (int) std::exp (18.0f * std::abs (p[2] - 0.5f));
    // The loop tests for count == tn, so a count already past a shortened tn would never match and
    // the held value would freeze.
    tcount = 1;
    // Clip level from 10^-1.5 (-30 dB) at 0 to 1.0 (0 dB) at 1.
    clp = std::pow (10.0f, 1.5f * p[0] - 1.5f);

    const float f = filterFreq();
    const float g = (float) (2.0 - std::cos (f * 0.647 / sampleRate) * 1.9960020780563354);
    fi = (std::sqrt (g * g - 1.598338e-5f) - g) / -0.003997922f;
    const float o1 = (1.0f - fi) * (1.0f - fi);
    // Each stage has a DC gain of 1 / (1 - fi). This fourth power is applied at stages one and
    // five, which brings all eight back to unity.
    fo2 = o1 * o1;

    // A setting of 0.5 gives o = 2^8 = 256, hence g2 = 1/512. Together g1 and g2 scale by -0.5,
    // with the rounding done in between.
    const float o = std::pow (2.0f, (float) (int) (12.0f * p[1]) + 2.0f);
    g2 = 1.0f / (2.0f * o);
    // In summing mode the division by tn turns the sum into a mean.
    g1 = p[2] > 0.5f ? -o / (float) tn : -o;
    g3 = std::pow (10.0f, 2.0f * p[5] - 1.0f);

    // Above 0.5 both half-waves get the same exponent. At or below it only the negative half is
    // bent, as lin2 = 1 leaves the positive half straight.
    if (p[4] > 0.5f)
    {
        lin = std::pow (10.0f, (0.5f - p[4]) * 0.3f);
        lin2 = lin;
    }
    else
    {
        lin = std::pow (10.0f, (p[4] - 0.5f) * 0.3f);
        lin2 = 1.0f;
    }
}

void mdaDegrade::setParameter (int index, float value)
{
    if (juce::isPositiveAndBelow (index, 6))
        p[index] = value;

    // Runs for unknown indices too, and any call restarts the hold count.
    update();
}

float mdaDegrade::getParameter (int index) { return juce::isPositiveAndBelow (index, 6) ? p[index] : 0.0f; }

void mdaDegrade::getParameterName (int index, char* name)
{
    // The wrapper saves states under these names, so renaming one makes older states restore that
    // value as 0.
    static const char* const names[] = { "Headroom", "Quant", "Rate", "PostFilt", "Non-Lin", "Output" };
    writeText (name, juce::isPositiveAndBelow (index, 6) ? names[index] : "");
}

void mdaDegrade::getParameterLabel (int index, char* label)
{
    static const char* const labels[] = { "dB", "bits", "Hz", "Hz", "Odd<>Eve", "dB" };
    writeText (label, juce::isPositiveAndBelow (index, 6) ? labels[index] : "");
}

void mdaDegrade::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0: writeInt (text, (int) ((1.0f - p[0]) * -30.0f)); break;
        case 1: writeInt (text, (int) (p[1] * 12.0f + 4.0f)); break;
        case 2: writeInt (text, (int) (sampleRate / tn)); break;
        case 3: writeInt (text, (int) filterFreq()); break;
        // Distance from the centre in percent: 0.25 and 0.75 both show 50.
        case 4: writeInt (text, (int) (std::abs (p[4] - 0.5f) * 200.0f)); break;
        case 5: writeInt (text, (int) (p[5] * 40.0f - 20.0f)); break;
        default: writeText (text, ""); break;
    }
}

void mdaDegrade::reset() noexcept
{
    // The held value goes too; otherwise it would keep feeding the filters until the next hold.
    for (auto& c : channels)
        c = ChannelState();

    tcount = 1;
}

void mdaDegrade::processReplacing (float** inputs, float** outputs, int numSamples)
{
    int count = tcount;

    for (int i = 0; i < numSamples; ++i)
    {
        // Decided once per sample, so both channels take their new value together. With tn = 1
        // this is true for every sample.
        const bool hold = count == tn;

        for (int c = 0; c < 2; ++c)
        {
            auto& s = channels[c];
            s.acc = s.acc * mode + inputs[c][i];

            if (hold)
            {
                // The cast cuts towards zero. With o = 256 and no summing, 0.5 becomes -128 / 512
                // = -0.25, and inputs smaller than 1/256 become 0.
                const float q = (float) (int) (s.acc * g1) * g2;
                // pow needs a non-negative base for a fractional exponent, so the negative half is
                // flipped, bent and flipped back.
                s.held = q > 0.0f ? juce::jmin (clp, std::pow (q, lin2)) : juce::jmax (-clp, -std::pow (-q, lin));
                s.acc = 0.0f;
            }

            s.s1 = s.held * g3 * fo2 + s.s1 * fi;
            s.s2 = s.s2 * fi + s.s1;
            s.s3 = s.s3 * fi + s.s2;
            s.s4 = s.s4 * fi + s.s3;
            s.s5 = s.s5 * fi + s.s4 * fo2;
            s.s6 = s.s6 * fi + s.s5;
            s.s7 = s.s7 * fi + s.s6;
            s.s8 = s.s8 * fi + s.s7;
            outputs[c][i] = s.s8;
        }

        if (hold)
            count = 0;

        ++count;
    }

    bool anyKept = false;

    // Denormal guard: a channel that has died away is cleared entirely.
    for (auto& s : channels)
    {
        if (std::abs (s.s1) < 1.0e-10f)
            s = ChannelState();
        else
            anyKept = true;
    }

    // If both channels were cleared, tcount keeps the value it had when the block began.
    if (anyKept)
        tcount = count;
}

//==============================================================================
mdaLimiter::mdaLimiter()
    : threshold (std::pow (10.0f, -0.8f)), att (std::pow (10.0f, -0.31f)), rel (std::pow (10.0f, -3.5f)),
      trim (std::pow (10.0f, 0.2f))
{
}

void mdaLimiter::setParameter (int index, float value)
{
    switch (index)
    {
        case 0: thresh = value; break;
        case 1: output = value; break;
        case 2: release = value; break;
        case 3: attack = value; break;
        case 4: knee = value; break;
        default: break;
    }

    // Hard knee: a level, 0.01 at 0 and 1.0 at 1. Soft knee: a factor on the input, falling from
    // 10 to 0.1, so a higher setting limits less in both. Changing the knee alone therefore
    // changes the threshold, which is why each call recomputes it.
    threshold = knee > 0.5f ? std::pow (10.0f, 1.0f - 2.0f * thresh) : std::pow (10.0f, 2.0f * thresh - 2.0f);
    trim = std::pow (10.0f, 2.0f * output - 1.0f);
    // Share of the gap closed per sample: 1 (at once) at attack 0, 0.01 at attack 1.
    att = std::pow (10.0f, -2.0f * attack);
    rel = std::pow (10.0f, -2.0f - 3.0f * release);
}

float mdaLimiter::getParameter (int index)
{
    switch (index)
    {
        case 0: return thresh;
        case 1: return output;
        case 2: return release;
        case 3: return attack;
        case 4: return knee;
        default: return 0.0f;
    }
}

void mdaLimiter::getParameterName (int index, char* name)
{
    static const char* const names[] = { "Thresh", "Output", "Release", "Attack", "Knee" };
    writeText (name, juce::isPositiveAndBelow (index, 5) ? names[index] : "");
}

void mdaLimiter::getParameterLabel (int index, char* label)
{
    static const char* const labels[] = { "dB", "dB", "ms", "ms", "" };
    writeText (label, juce::isPositiveAndBelow (index, 5) ? labels[index] : "");
}

void mdaLimiter::getParameterDisplay (int index, char* text)
{
    switch (index)
    {
        case 0: writeInt (text, (int) (thresh * 40.0f - 40.0f)); break;
        case 1: writeInt (text, (int) (output * 40.0f - 20.0f)); break;
        // Milliseconds until the remaining gap has halved. The default rel of 10^-3.5 shows 49 at
        // 44100 Hz.
        case 2: writeInt (text, (int) (-301.0301 / (std::log10 (1.0 - rel) * sampleRate))); break;
        case 3: writeInt (text, (int) (-301030.1 / (std::log10 (1.0 - att) * sampleRate))); break;
        case 4: writeText (text, knee < 0.5f ? "HARD" : "SOFT"); break;
        default: writeText (text, ""); break;
    }
}

float mdaLimiter::nextGain (float l, float r) noexcept
{
    if (knee > 0.5f)
    {
        // The target comes from the input alone. With a factor of 0.631 and l = r = 1 it is 1 / (1
        // + 1.262), about 0.44. Gain falls towards it at att and rises at rel.
        const float lev = 1.0f / (1.0f + threshold * std::abs (l + r));
        gain = gain > lev ? gain - (gain - lev) * att : gain + (lev - gain) * rel;
    }
    else
    {
        // The level here includes the current gain, so the loop is a feedback one. With l = r =
        // 0.5, gain 1 and threshold 0.158, lev is 0.5 and the gain drops by 0.342 * att. Below the
        // threshold it drifts back to 1.
        const float lev = std::abs (l + r) * gain * 0.5f;
        gain = threshold < lev ? gain - (lev - threshold) * att : gain + (1.0f - gain) * rel;
    }

    return gain;
}

void mdaLimiter::processReplacing (float** inputs, float** outputs, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are read before either output is written, so the buffers may be the same.
        // The shared gain keeps the balance between the channels.
        const float l = inputs[0][i], r = inputs[1][i];
        const float g = nextGain (l, r);
        outputs[0][i] = l * trim * g;
        outputs[1][i] = r * trim * g;
    }
}

void mdaLimiter::processAdding (float** inputs, float** outputs, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = inputs[0][i], r = inputs[1][i];
        // Advances the same gain as processReplacing, so running one block through both methods
        // would move it twice.
        const float g = nextGain (l, r);
        outputs[0][i] += l * trim * g;
        outputs[1][i] += r * trim * g;
    }
}

} // namespace ovra
