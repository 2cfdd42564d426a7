#pragma once

#include "ui/analyser/AudioAnalyserComponent.h"

#include <array>

namespace ovra
{

/** The stereo image of an analyser effect's last frame as a point cloud over the two diagonals of
    a centred square, with the five frames before it fading out behind. A signal on the left
    channel alone lies on the falling diagonal, one on the right alone on the rising one, a mono
    signal on the vertical centre line.

    Colours come from the enclosing "AudioAnalyser" panel (background, points, diagonals), as
    AudioAnalyserComponent::getDisplayColour answers them. Repainted every 30 ms; message thread
    only. */
class Goniometer : public AudioAnalyserComponent
{
public:
    static constexpr int numFrames = 6;

    /** The alpha of the list at newest + k (mod 6), by k. The index advances by one per paint, so
        the list at newest + 1 holds the oldest frame and the one at newest + 5 the frame before
        the newest: the older frames fade by their place in the ring, as the stored look has it. */
    static constexpr std::array<juce::uint8, numFrames> frameAlphas { 0xff, 0x7f, 0x4c, 0x33, 0x19, 0x0c };

    explicit Goniometer (Processor* analyserEffect);
    ~Goniometer() override;

    /** Draws nothing at all while the ring is being written (or read elsewhere): that frame keeps
        what was there. Otherwise counts itself in as the ring's reader for the whole paint and
        fills the square (the whole area when the display is opaque) before the points. */
    void paint (juce::Graphics& g) override;

    /** The list at newest + offset (mod 6): offset 0 the newest frame, 5 the one before it. */
    const juce::RectangleList<float>& getFrame (int offset) const noexcept;

    int getNewestIndex() const noexcept { return newest; }

private:
    std::array<juce::RectangleList<float>, numFrames> frames;
    int newest = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Goniometer)
};

} // namespace ovra
