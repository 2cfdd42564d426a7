#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/OscData.h"

namespace vennet::core
{
/** The DSP object of the node "fm": a sine operator per voice whose phase is modulated by its own
    input. The first channel is the modulator: each sample is replaced by the sine, and the input
    then moves the phase by input x "Modulator" x 102.4 table positions (a twentieth of a cycle per
    unit at full depth). Other channels pass unchanged. "Frequency" or any note-on sets the pitch
    of the addressed voice, "FreqMultiplier" multiplies its phase speed. Always 256 voices.

    The phase counts positions of the process's shared sine table (2048 a cycle) and is kept in
    0 .. 2048, so its precision never drops however long a voice runs; the table positions read are
    those of the unwrapped phase.

    A frequency set before the sample rate is known is kept, and its increment computed at the
    prepare that brings the rate. Values that are not finite are refused.

    Owned by value by its node. Threads: setters where the node delivers values (the renderer once
    it renders); prepare under the network lock; block, frame, event and reset on the rendering
    thread. The table is taken at construction and given back at destruction; nothing else
    allocates. */
class fm : public OvraDspBase
{
public:
    static constexpr int NumVoices = 256;
    static constexpr int tableSize = 2048;

    /** Table positions per unit of input at "Modulator" 1. */
    static constexpr double maxModulation = tableSize * 0.05;

    fm();
    ~fm() override;

    static juce::Identifier getStaticId() { return "fm"; }

    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override { return true; }

    /** Hertz for the addressed voices. */
    void setFrequency (double hz) noexcept;
    /** 0 .. 1 (any finite depth is used): the phase deviation per unit of input. */
    void setModulator (double depth) noexcept;
    /** The phase speed's factor of the addressed voices. */
    void setFreqMultiplier (double m) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    const OscData& getState (int voice) const noexcept { return oscData[voice]; }
    double getModGain (int voice) const noexcept { return modGain[voice]; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    /** The sine at the voice's phase; then the phase moves on by its step and the input. */
    float tick (OscData& d, double gain, float input) const noexcept;

    double sampleRate = 0.0;
    PerVoiceData<OscData, NumVoices> oscData;
    PerVoiceData<double, NumVoices> modGain;
    // The hertz each voice was last given, for voices set while the rate was unknown.
    PerVoiceData<double, NumVoices> frequency;
    const float* const sineTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (fm)
};
} // namespace vennet::core
