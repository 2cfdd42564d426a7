/*
 * Draws a processor's waveform, taking the values from the Broadcaster that the processor may also
 * be. The updater's timer turns a pending request into updateData, which gives every listening
 * display its table and calls refresh; refresh builds the path and paint draws it. A display keeps
 * the pointer to the values, not a copy, so the table has to stay alive until another is set.
 * Resizing and a changed bypass state rebuild the path from the same table. The icon paths at the
 * end are independent of this flow.
 */
#include "ui/waveform/WaveformComponent.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/processor/Processor.h"

#include <cmath>

namespace ovra
{

// ------------------------------------------------------------------------------------ Broadcaster

WaveformComponent::Broadcaster::Updater::Updater (Broadcaster& b) : owner (b)
{
    startTimer (updateIntervalMilliseconds);
}

void WaveformComponent::Broadcaster::Updater::timerCallback()
{
    // Reading and clearing in one step merges all requests since the last tick into one update,
    // and keeps a request made during updateData for the next tick.
    if (pending.exchange (false))
        owner.updateData();
}

WaveformComponent::Broadcaster::Broadcaster() : updater (*this) {}

WaveformComponent::Broadcaster::~Broadcaster()
{
    // Weak references to this object become null first, while its members are still whole.
    masterReference.clear();
    listeners.clear();
    updater.stopTimer();
}

void WaveformComponent::Broadcaster::suspendStateChanged (bool shouldBeSuspended)
{
    updater.suspendTimer (shouldBeSuspended);
}

void WaveformComponent::Broadcaster::updateData()
{
    for (int i = 0; i < getNumWaveformDisplays(); ++i)
    {
        // These defaults stand if getWaveformValues sets nothing; a count of 0 then gives an empty
        // path.
        const float* values = nullptr;
        int numValues = 0;
        float normalisationValue = 1.0f;

        getWaveformValues (i, &values, numValues, normalisationValue);

        for (auto& l : listeners)
        {
            // A deleted display leaves a null reference, which the cast passes on as null and the
            // test skips.
            if (auto* display = dynamic_cast<WaveformComponent*> (l.get()))
            {
                if (display->getDisplayIndex() == i)
                {
                    // The table has to be set before refresh, which builds the path from it.
                    display->setTableValues (values, numValues, normalisationValue);
                    display->refresh();
                }
            }
        }
    }
}

void WaveformComponent::Broadcaster::addWaveformListener (WaveformComponent* display)
{
    if (display == nullptr)
        return;

    for (auto& l : listeners)
        if (l.get() == display)
            return;

    listeners.add (display);

    const float* values = nullptr;
    int numValues = 0;
    float normalisationValue = 1.0f;
    // A new display gets its table at once instead of waiting for the next request. Its path
    // follows with the next refresh, for instance from resized.
    getWaveformValues (display->getDisplayIndex(), &values, numValues, normalisationValue);
    display->setTableValues (values, numValues, normalisationValue);
}

void WaveformComponent::Broadcaster::removeWaveformListener (WaveformComponent* display)
{
    // Counting down keeps the indices still to be visited valid after a removal. References to
    // deleted displays are dropped on the way.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == display || listeners.getReference (i).get() == nullptr)
            listeners.remove (i);
}

// ------------------------------------------------------------------------------- the display

WaveformComponent::WaveformComponent (Processor* p, int displayIndex) : processor (p), index (displayIndex)
{
    setInterceptsMouseClicks (false, false);
    setColour (bgColour, juce::Colour (0x00000000));
    setColour (fillColour, juce::Colour (0x7fffffff));
    setColour (lineColour, juce::Colour (0xffffffff));
    setBufferedToImage (true);

    if (p == nullptr)
        return;

    // Read before listening, so changeListenerCallback compares against the true starting state.
    bypassed = p->isBypassed();
    p->addChangeListener (this);

    if (auto* b = getBroadcaster())
        b->addWaveformListener (this);
}

WaveformComponent::~WaveformComponent()
{
    if (auto* p = processor.get())
    {
        p->removeChangeListener (this);

        if (auto* b = getBroadcaster())
            b->removeWaveformListener (this);
    }
}

WaveformComponent::Broadcaster* WaveformComponent::getBroadcaster() const
{
    // Null when the processor is gone or is no Broadcaster; callers must test it.
    return dynamic_cast<Broadcaster*> (processor.get());
}

void WaveformComponent::setTableValues (const float* values, int numValues, float normalisationValue) noexcept
{
    table = values;
    tableSize = numValues;
    normaliseValue = normalisationValue;
}

juce::Path WaveformComponent::createPath (const float* values, int numValues, float normalisationValue, float w,
                                          float h, bool interpolate, const std::function<float (float)>& scale)
{
    juce::Path p;

    // No values give an empty path, while a null pointer with a positive count still gives the
    // flat centre line.
    if (numValues <= 0)
        return p;

    p.startNewSubPath (0.0f, h * 0.5f);

    if (values != nullptr)
    {
        // One point per whole pixel column. A width of 0 runs no column, so the division by w
        // below isn't reached.
        const auto columns = (int) w;

        for (int x = 0; x < columns; ++x)
        {
            // Maps the column to a position in the table: with 50 values on 200 pixels, column 5
            // falls on 1.25.
            const auto pos = (double) x * numValues / w;
            const auto i0 = juce::jlimit (0, numValues - 1, (int) pos);
            auto v = values[i0];

            if (interpolate)
            {
                // Position 1.25 mixes 0.75 of value 1 with 0.25 of value 2. The modulo joins the
                // end to the start, so with 50 values the last one blends into value 0, as in a
                // repeating cycle.
                const auto i1 = (i0 + 1) % numValues;
                const auto frac = (float) (pos - (double) i0);
                v = (1.0f - frac) * values[i0] + frac * values[i1];
            }

            if (scale)
                v = scale (v);

            // y grows downwards, hence the minus. The 2 pixels taken off leave a margin of one at
            // top and bottom: at h = 102 the value 1 lands on 51 - 50 = 1 and -1 on 101.
            p.lineTo ((float) x, h * 0.5f - v * normalisationValue * (h - 2.0f) * 0.5f);
        }
    }

    // Returning to the centre line makes the fill cover the area between that line and the curve.
    p.lineTo (w, h * 0.5f);
    p.closeSubPath();
    return p;
}

void WaveformComponent::refresh()
{
    // Cleared first, so a bypassed processor or one without a Broadcaster shows nothing instead of
    // its last waveform.
    path.clear();

    auto* p = processor.get();
    auto* b = getBroadcaster();

    if (p != nullptr && ! p->isBypassed() && b != nullptr)
        path = createPath (table, tableSize, normaliseValue, (float) getWidth(), (float) getHeight(), b->interpolate,
                           b->scaleFunction);

    repaint();
}

void WaveformComponent::setUseFlatDesign (bool shouldUseFlatDesign)
{
    useFlatDesign = shouldUseFlatDesign;
    repaint();
}

void WaveformComponent::paint (juce::Graphics& g)
{
    if (! useFlatDesign)
    {
        drawPathWithBorders (g, path, (float) getWidth(), (float) getHeight(), true);
        return;
    }

    g.setColour (findColour (bgColour));
    g.fillRect (g.getClipBounds());
    g.setColour (findColour (fillColour));
    g.fillPath (path);
    g.setColour (findColour (lineColour));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

// ------------------------------------------------------------------------------- the icons

namespace
{
// Icons lie in a unit square with y = 0 at the top, so the sine's peak at x = 0.25 has y = 0.
juce::Path createIcon (int which)
{
    juce::Path p;

    switch (which)
    {
        case 0: // sine
        {
            p.startNewSubPath (0.0f, 0.5f);
            for (int i = 1; i <= 32; ++i)
            {
                const float x = (float) i / 32.0f;
                p.lineTo (x, 0.5f - 0.5f * std::sin (juce::MathConstants<float>::twoPi * x));
            }
            break;
        }
        case 1: // triangle
            p.startNewSubPath (0.0f, 0.5f);
            p.lineTo (0.25f, 0.0f);
            p.lineTo (0.75f, 1.0f);
            p.lineTo (1.0f, 0.5f);
            break;
        case 2: // saw
            p.startNewSubPath (0.0f, 1.0f);
            p.lineTo (1.0f, 0.0f);
            p.lineTo (1.0f, 1.0f);
            break;
        case 3: // square
            p.startNewSubPath (0.0f, 1.0f);
            p.lineTo (0.0f, 0.0f);
            p.lineTo (0.5f, 0.0f);
            p.lineTo (0.5f, 1.0f);
            p.lineTo (1.0f, 1.0f);
            p.lineTo (1.0f, 0.0f);
            break;
        default: // noise: a fixed jagged line
        {
            static constexpr float heights[] = { 0.5f, 0.1f, 0.7f, 0.3f, 0.9f, 0.2f, 0.6f, 0.0f, 0.8f,
                                                 0.4f, 1.0f, 0.25f, 0.65f, 0.15f, 0.75f, 0.5f };
            p.startNewSubPath (0.0f, heights[0]);
            // Dividing by one less than the number of heights puts the last of the 16 points at 15
            // / 15 = 1, the right edge.
            for (int i = 1; i < (int) std::size (heights); ++i)
                p.lineTo ((float) i / (float) (std::size (heights) - 1), heights[i]);
            break;
        }
    }

    return p;
}
} // namespace

juce::Path WaveformComponent::WaveformFactory::createPath (const juce::String& id)
{
    static const char* const iconIds[] = { "sine", "triangle", "saw", "square", "noise" };
    juce::Path p;

    // The position in iconIds is the number createIcon switches on, so the two orders must agree.
    // The loop goes on after a match so that every id is registered; an unknown id gives an empty
    // path.
    for (int i = 0; i < (int) std::size (iconIds); ++i)
    {
        registerId (iconIds[i]);

        if (id == iconIds[i])
            p = createIcon (i);
    }

    return p;
}

void WaveformComponent::resized()
{
    // The path is in pixels of the current size, so a new size needs a new path, not just a
    // repaint.
    refresh();
}

void WaveformComponent::changeListenerCallback (SafeChangeBroadcaster*)
{
    auto* p = processor.get();

    // Other changes of the processor arrive here too; comparing with the stored state limits the
    // rebuild to a real change of bypass.
    if (p != nullptr && p->isBypassed() != bypassed)
    {
        bypassed = p->isBypassed();
        refresh();
    }
}

} // namespace ovra
