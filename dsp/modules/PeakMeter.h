#pragma once

#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "peak_meter": measures peak and RMS levels of channel 0 (and, in stereo mode with two
    channels, channel 1) without changing the audio. A level rises at once and falls by its decay
    factor per reference block of 512 samples at 44100 Hz, whatever the real block size. The
    levels are read back as parameters 5 to 8. */
class PeakMeter final : public DspBaseObject
{
public:
    enum Parameters
    {
        EnablePeak,
        EnableRMS,
        StereoMode,
        PeakDecayFactor,
        RMSDecayFactor,
        PeakLevelLeft,
        PeakLevelRight,
        RMSLevelLeft,
        RMSLevelRight,
        numParameters
    };

    /** The duration of the block that the decay factors refer to: 512 samples at 44100 Hz. */
    static constexpr double referenceBlockDuration = 0.011609977324263039;

    PeakMeter() noexcept = default;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    void updateCoefficients() noexcept;

    bool peakEnabled = true, rmsEnabled = false, stereoMode = true;
    float peakDecay = 0.3f, rmsDecay = 0.5f;
    float peakLeft = 0.0f, peakRight = 0.0f, rmsLeft = 0.0f, rmsRight = 0.0f;
    float peakCoefficient = 0.0f, rmsCoefficient = 0.0f;
    double blockDuration = 0.0;
};

} // namespace ovra::ScriptingDsp
