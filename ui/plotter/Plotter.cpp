/*
 * Plots a stream of values as a filled curve over a circular history. pushValues writes into a
 * ring queue without locking; on each timer tick rebuildPath drains it into the history, averages
 * that into columns and rebuilds the path that paint fills. The queue holds for one pushing thread
 * and one draining thread, because each position is advanced by one side only. The mouse moves or
 * locks a value readout, and the right-button menu freezes the timer or changes the history
 * length.
 */
#include "ui/plotter/Plotter.h"

#include "ui/menus/PopupMenus.h"
#include "vq_core/modulation/ModulatorValueConverters.h"

#include <cmath>

namespace ovra
{

namespace
{
/** A value the curve can show: finite and normal (zero, denormals, infinities and NaN give 0). */
float sanitised (float v) noexcept
{
    return std::isnormal (v) ? v : 0.0f;
}
} // namespace

Plotter::Plotter() : valueText (ModulatorValueConverters::percent)
{
    setName ("Plotter");
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (pathColourId, juce::Colour (0x88ffffff));
    setColour (pathColour2Id, juce::Colour (0x44ffffff));
    setColour (textColourId, juce::Colour (0xffffffff));
    setHistorySize (valuesPerSecond);
    setSize (380, 200);
    startTimer (timerInterval);
}

Plotter::~Plotter()
{
    // Before anything else goes: no push may reach the queue from now on.
    detach();
    stopTimer();
}

void Plotter::pushValues (const float* values, int startIndex, int count) noexcept
{
    if (values == nullptr || count <= 0)
        return;

    // Acquire pairs with the release store in rebuildPath: slots seen as free have already been
    // copied out, so they may be overwritten.
    const int r = readPosition.load (std::memory_order_acquire);
    const int w = writePosition.load (std::memory_order_relaxed);
    // One slot stays empty so that equal positions can only mean an empty queue. With a queueSize
    // of 8 and both positions at 3, free is 7. Values beyond the free space are dropped from the
    // end of the block.
    const int free = (r - w - 1 + queueSize) % queueSize;
    const int n = juce::jmin (count, free);

    if (n <= 0)
        return;

    const float* source = values + startIndex;
    // The copy splits where the ring wraps: queueSize 8, w = 6 and n = 5 put two values at 6 and 7
    // and three at 0 to 2, and the next write position is 3.
    const int first = juce::jmin (n, queueSize - w);

    std::copy (source, source + first, queue.begin() + w);
    std::copy (source + first, source + n, queue.begin());

    // Published after the copies, with release, so that the reader does not see the new position
    // before the values.
    writePosition.store ((w + n) % queueSize, std::memory_order_release);
}

int Plotter::getNumQueuedValues() const noexcept
{
    return (writePosition.load() - readPosition.load() + queueSize) % queueSize;
}

void Plotter::setValueTextFunction (std::function<juce::String (float)> valueToText)
{
    // An empty function is ignored, because getValueText calls valueText without testing it.
    if (valueToText)
        valueText = std::move (valueToText);
}

void Plotter::setFont (const juce::Font& f)
{
    font = f;
    repaint();
}

juce::String Plotter::getValueText (float value) const
{
    return valueText (value);
}

void Plotter::setHistorySize (int numValues)
{
    history.setSize (1, numValues, false, false, false);
    // setSize was told neither to keep nor to clear the contents, so the samples are undefined
    // until this call.
    history.clear();
    // The old index could lie beyond the end of a shorter history.
    historyWriteIndex = 0;
}

void Plotter::rebuildPath()
{
    path.clear();

    // Take what waits in the queue, oldest first.
    const int w = writePosition.load (std::memory_order_acquire);
    const int r = readPosition.load (std::memory_order_relaxed);
    const int numWaiting = (w - r + queueSize) % queueSize;
    const int first = juce::jmin (numWaiting, queueSize - r);

    std::copy (queue.begin() + r, queue.begin() + r + first, drained.begin());
    std::copy (queue.begin(), queue.begin() + (numWaiting - first), drained.begin() + first);
    // Only now may pushValues reuse the slots; storing this before the copies would let it
    // overwrite unread values.
    readPosition.store ((r + numWaiting) % queueSize, std::memory_order_release);

    // Into the history, circularly. When more arrive than it holds, only the newest that fit are
    // written (where the older ones would have been overwritten anyway).
    const int n = history.getNumSamples();

    if (n > 0 && numWaiting > 0)
    {
        // Example with n = 4, historyWriteIndex = 1 and 6 waiting: 2 are skipped, writing starts
        // at 3 with one value, three follow from 0, and the index becomes 3, which again holds the
        // oldest value.
        const int skipped = juce::jmax (0, numWaiting - n);
        const int numToWrite = numWaiting - skipped;
        const int start = (historyWriteIndex + skipped) % n;
        const int before = juce::jmin (numToWrite, n - start);

        history.copyFrom (0, start, drained.data() + skipped, before);

        if (numToWrite > before)
            history.copyFrom (0, 0, drained.data() + skipped + before, numToWrite - before);

        historyWriteIndex = (int) (((juce::int64) historyWriteIndex + numWaiting) % n);
    }

    const int width = getWidth();
    const float h = (float) getHeight();

    path.startNewSubPath (0.0f, h);

    if (n > 0 && width > 0)
    {
        const float valuesPerPixel = (float) n / (float) width;
        // Columns are two pixels apart, so each averages two pixels' worth of values: 1000 values
        // over 400 pixels give 5.
        const int perColumn = juce::roundToInt (2.0f * valuesPerPixel);
        const float* data = history.getReadPointer (0);

        for (int x = 0; x < width; x += 2)
        {
            // Starts from historyWriteIndex, the oldest value, so time runs from left to right.
            const int start = (historyWriteIndex + juce::roundToInt ((float) x * valuesPerPixel)) % n;
            // A column that reaches the end of the buffer averages only the values up to there. c
            // can also be 0, when perColumn rounds down to 0 for a short history, hence the test
            // before the division.
            const int c = juce::jmin (n - start, perColumn);
            float v = 0.0f;

            if (c > 0)
            {
                double sum = 0.0;

                for (int i = 0; i < c; ++i)
                    sum += (double) data[start + i];

                v = (float) (sum / (double) c);
            }

            // Mode 1 is logarithmic: 0.5 maps to 0, 1 to the middle and 2 to the top. Mode 2 maps
            // -1..1 to 0..1.
            if (mode == 1)
                v = (std::log2 (v) + 1.0f) * 0.5f;
            else if (mode == 2)
                v = (v + 1.0f) * 0.5f;

            // The limit turns infinities into 0 or 1 but lets NaN through, such as the logarithm
            // of a negative value, so sanitised has to come after it.
            v = sanitised (juce::jlimit (0.0f, 1.0f, v));
            path.lineTo ((float) x, h - v * h);
        }
    }

    // Returning to the lower edge closes the outline, so that fillPath fills the area under the
    // curve.
    path.lineTo ((float) width, h);
    path.closeSubPath();
}

void Plotter::timerCallback()
{
    rebuildPath();
    repaint();
}

void Plotter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto bg = findColour (backgroundColourId);

    if (! bg.isTransparent())
        g.fillAll (bg);

    const auto textColour = findColour (textColourId);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (getValueText (1.0f), getLocalBounds(), juce::Justification::topRight, true);
    g.drawText (getValueText (mode == 0 ? 0.0f : -1.0f), getLocalBounds(), juce::Justification::bottomRight, true);

    if (mode == 1 || mode == 2)
        g.fillRect (0, h / 2, w, 1);

    g.setGradientFill (juce::ColourGradient (findColour (pathColourId), 0.0f, 0.0f, findColour (pathColour2Id), 0.0f,
                                             (float) h, false));
    g.fillPath (path);

    // The point (0, 0) stands for no hover, which is what mouseExit stores.
    if (hoverPosition != juce::Point<int>())
    {
        const float y = (float) hoverPosition.y / (float) juce::jmax (1, h);
        // Inverts the vertical scale: at a quarter of the height from the top this gives 0.75 in
        // mode 0 and 0.5 otherwise.
        const float value = mode == 0 ? 1.0f - y : 1.0f - 2.0f * y;
        const auto text = getValueText (value);

        const int boxWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 20;
        const int boxHeight = (int) font.getHeight() + 4;
        // The inner maximum keeps the limits in order when the box is wider than the component.
        const int boxX = juce::jlimit (0, juce::jmax (0, w - boxWidth), hoverPosition.x - boxWidth / 2);
        int boxY = hoverPosition.y - boxHeight - 10;
        boxY = boxY < 0 ? 0 : juce::jmin (boxY, h - boxHeight);

        const juce::Rectangle<int> box (boxX, boxY, boxWidth, boxHeight);
        g.setColour (findColour (pathColourId));
        g.fillRect (box);
        g.setColour (textColour);
        g.drawText (text, box, juce::Justification::centred, true);
    }
}

void Plotter::mouseMove (const juce::MouseEvent& e)
{
    if (! hoverLocked)
        hoverPosition = e.getPosition();

    repaint();
}

void Plotter::mouseExit (const juce::MouseEvent&)
{
    if (! hoverLocked)
        hoverPosition = {};

    repaint();
}

void Plotter::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
    {
        // A locked readout stays where it is through later moves and exits until the next such
        // click.
        hoverLocked = ! hoverLocked;
        return;
    }

    // The menu may be answered after the plotter has been deleted.
    juce::Component::SafePointer<Plotter> safeThis (this);
    PopupMenus::show (createMenu(), this, [safeThis] (int result)
    {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (result);
    });
}

juce::PopupMenu Plotter::createMenu()
{
    const int n = history.getNumSamples();
    juce::PopupMenu m;
    m.setLookAndFeel (&menuLookAndFeel);
    m.addItem (freezeId, "Freeze", true, ! running);
    m.addItem (oneSecondId, "1 Second", true, n == valuesPerSecond);
    m.addItem (twoSecondsId, "2 Seconds", true, n == 2 * valuesPerSecond);
    m.addItem (fourSecondsId, "4 Seconds", true, n == 4 * valuesPerSecond);
    return m;
}

void Plotter::menuItemChosen (int itemId)
{
    switch (itemId)
    {
        case freezeId:
            if (running)
            {
                // With the timer stopped nothing drains the queue, so once it is full pushValues
                // drops what arrives.
                stopTimer();
                running = false;
            }
            else
            {
                startTimer (timerInterval);
                running = true;
            }
            break;

        case oneSecondId:
        case twoSecondsId:
        case fourSecondsId:
            // The item id serves as the number of seconds. Choosing a length empties the history,
            // even if it is the current one.
            setHistorySize (itemId * valuesPerSecond);
            break;

        default:
            break;
    }
}

} // namespace ovra
