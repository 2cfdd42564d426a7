/*
 * Drives a display with a timer that repaints it, and finds the display's ring in two steps: one
 * installed function turns the connected processor into an analyser effect, a second gets the ring
 * from that effect. A null at either step comes back as nullptr. Colours come from an enclosing
 * panel if there is one, otherwise from fixed fallbacks. The goniometer code turns ring samples
 * into small rectangles.
 */
#include "ui/analyser/AudioAnalyserComponent.h"

#include "vq_core/processor/Processor.h"

#include <atomic>
#include <cmath>

namespace ovra
{

namespace
{
// Both stay null until installed, and getAnalyser and getAnalyserRing then return nullptr.
std::atomic<AudioAnalyserComponent::AnalyserCast> analyserCast { nullptr };
std::atomic<AudioAnalyserComponent::RingAccess> ringAccess { nullptr };

constexpr juce::uint32 defaultItemColour = 0xff555555;

// Root of the magnitude with the sign kept, so 0.25 gives 0.5 and -0.25 gives -0.5; it lifts quiet
// samples away from the centre.
float signedRoot (float x) noexcept
{
    return x < 0.0f ? -std::sqrt (-x) : std::sqrt (x);
}
} // namespace

void AudioAnalyserComponent::setAnalyserCast (AnalyserCast cast) noexcept
{
    analyserCast.store (cast);
}

void AudioAnalyserComponent::setRingAccess (RingAccess access) noexcept
{
    ringAccess.store (access);
}

AnalyserRingBuffer* AudioAnalyserComponent::getAnalyserRing() const
{
    auto* fx = getAnalyser();
    const auto access = ringAccess.load();
    return fx != nullptr && access != nullptr ? access (fx) : nullptr;
}

AudioAnalyserComponent::AudioAnalyserComponent (Processor* p) : connected (p)
{
    setColour (bgColour, juce::Colour (0x00000000));
    startTimer (repaintInterval);
}

AudioAnalyserComponent::~AudioAnalyserComponent()
{
    stopTimer();
}

void AudioAnalyserComponent::timerCallback()
{
    repaint();
}

void AudioAnalyserComponent::setConnectedProcessor (Processor* p)
{
    connected = p;
}

AnalyserEffect* AudioAnalyserComponent::getAnalyser() const
{
    auto* p = connected.get();
    const auto cast = analyserCast.load();
    return p != nullptr && cast != nullptr ? cast (p) : nullptr;
}

juce::Colour AudioAnalyserComponent::getDisplayColour (int colourId) const
{
    // The range test relies on the three ids being consecutive; past it, the default case below
    // can only be lineColour.
    if (colourId < bgColour || colourId > lineColour)
        return juce::Colour (0x00000000);

    if (auto* panel = findParentComponentOfClass<StyleSource>())
    {
        switch (colourId)
        {
            case bgColour: return panel->getStyleColour (StyleSource::bgColourId);
            case fillColour: return panel->getStyleColour (StyleSource::itemColour1Id);
            default: return panel->getStyleColour (StyleSource::itemColour2Id);
        }
    }

    if (colourId == bgColour)
        return findColour (bgColour, false);

    return juce::Colour (defaultItemColour);
}

// Silence gives a = b = 0.5, the centre. Left = right = 1 gives a = 0, b = 1, the middle of the
// top edge; left 1 with right -1 gives a = b = 0, the middle of the left edge. The width scales
// both axes, hence the square area.
juce::Point<float> AudioAnalyserComponent::getGoniometerPosition (float left, float right, juce::Rectangle<float> area) noexcept
{
    const float l = signedRoot (left);
    const float r = signedRoot (right);
    const float a = 0.5f - l / 2.0f;
    const float b = 0.5f + r / 2.0f;
    const float size = area.getWidth();

    return { area.getX() + (a + b) / 2.0f * size, area.getY() + (a + 1.0f - b) / 2.0f * size };
}

bool AudioAnalyserComponent::createGoniometerPoints (const AnalyserRingBuffer& ring, juce::Rectangle<float> area,
                                                     juce::RectangleList<float>& points)
{
    // Lives until the return, so no push or resize can get in while the points are read.
    const AnalyserRingBuffer::ScopedReader reader (ring);
    return createGoniometerPoints (reader, area, points);
}

bool AudioAnalyserComponent::createGoniometerPoints (const AnalyserRingBuffer::ScopedReader& reader, juce::Rectangle<float> area,
                                                     juce::RectangleList<float>& points)
{
    if (! reader.canRead() || reader.getSize() <= 0)
        return false;

    const auto& b = reader.getBuffer();
    // A ring of 4096 gives a stride of 32 and a last index of 4064. Integer division keeps k *
    // stride below the ring's size.
    const int stride = reader.getSize() / numGoniometerPoints;
    const float* l = b.getReadPointer (0);
    const float* r = b.getReadPointer (1);

    points.ensureStorageAllocated (points.getNumRectangles() + numGoniometerPoints);

    for (int k = 0; k < numGoniometerPoints; ++k)
    {
        const int i = k * stride;
        const auto p = getGoniometerPosition (l[i], r[i], area);
        // Appended as it is: overlapping rectangles stay separate, and those already in the list
        // are kept.
        points.addWithoutMerging ({ p.x, p.y, 0.3f, 50.0f });
    }

    return true;
}

} // namespace ovra
