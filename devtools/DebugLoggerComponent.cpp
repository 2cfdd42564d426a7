/*
 * Builds a strip of two buttons and a level selector over a status text, and drives the logger
 * from them. Logger callbacks change only visibility or the flash flag and ask for a repaint;
 * paint then reads the headline, status and write problem afresh from the logger, so no copy can
 * go stale. User input goes the other way, through the button and combo box callbacks. One timer
 * serves both the first repaint and the end of a flash.
 */
#include "devtools/DebugLoggerComponent.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
namespace
{
juce::Font boldFont (float height)
{
    return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, height);
}
} // namespace

DebugLoggerComponent::DebugLoggerComponent (DebugLogger& l)
    : logger (l), lookAndFeel (createLookAndFeelForController (&l.getMainController()))
{
    logger.addListener (this);

    openLogFolderButton = std::make_unique<juce::TextButton> ("Open log folder");
    stopAndShowButton = std::make_unique<juce::TextButton> ("Stop & show file");
    warningLevelSelector = std::make_unique<juce::ComboBox> ("Warning Level");

    for (auto* b : { openLogFolderButton.get(), stopAndShowButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setLookAndFeel (lookAndFeel.get());
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    addAndMakeVisible (*warningLevelSelector);
    warningLevelSelector->addListener (this);
    warningLevelSelector->setLookAndFeel (lookAndFeel.get());

    // The framework's control colours: without them the box reads black on black.
    setDefaultColours (*warningLevelSelector, false);
    // Item ids start at 1 because a combo box keeps id 0 for "nothing selected". The levels are
    // taken from the item index instead, so "Low" has id 1 but is level 0.
    warningLevelSelector->addItemList ({ "Low", "Mid", "High" }, 1);

    // The logger starts at "High"; the box says so without telling the logger again.
    warningLevelSelector->setSelectedItemIndex (2, juce::dontSendNotification);

    startTimer (firstPaintInterval);
}

DebugLoggerComponent::~DebugLoggerComponent()
{
    // Unregistering comes first, so that no logger callback reaches a strip whose controls are
    // already gone.
    logger.removeListener (this);
    stopTimer();

    // The controls go before the look-and-feel they draw with.
    warningLevelSelector.reset();
    stopAndShowButton.reset();
    openLogFolderButton.reset();
    lookAndFeel.reset();
}

void DebugLoggerComponent::loggingStarted()
{
    setVisible (true);
}

void DebugLoggerComponent::loggingStopped()
{
    // Hiding leaves the timer running, so a flash in progress still ends and the strip does not
    // come back red.
    setVisible (false);
}

void DebugLoggerComponent::errorsDetected()
{
    flashing = true;
    repaint();

    // Each flush with errors starts the period again: the flash ends one period after the last.
    startTimer (flashInterval);
}

void DebugLoggerComponent::audioDumpChanged (bool) {}

void DebugLoggerComponent::writeProblemChanged()
{
    repaint();
}

juce::String DebugLoggerComponent::getHeadline() const
{
    return logger.getWriteProblem().isEmpty() ? "DEBUG LOG ENABLED" : "DEBUG LOG NOT WRITTEN";
}

// Stopping the timer here makes each start a one-shot, whichever interval it was started with.
void DebugLoggerComponent::timerCallback()
{
    flashing = false;
    stopTimer();
    repaint();
}

void DebugLoggerComponent::buttonClicked (juce::Button* b)
{
    if (b == openLogFolderButton.get())
    {
        DebugLogger::reveal (logger.getLogFolder());
    }
    else if (b == stopAndShowButton.get())
    {
        // Stopping hides this panel; the file is the one this start wrote.
        const auto file = logger.getCurrentLogFile();
        logger.stopLogging();
        DebugLogger::reveal (file);
    }
}

void DebugLoggerComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != warningLevelSelector.get())
        return;

    const int index = box->getSelectedItemIndex();

    // Nothing selected (-1) is no level.
    if (juce::isPositiveAndBelow (index, 3))
        logger.setWarningLevel (index);
}

void DebugLoggerComponent::resized()
{
    const int w = getWidth();
    // Everything hangs from the right edge: at a width of 600 the buttons span x 480 to 580 and
    // the selector 320 to 460.
    openLogFolderButton->setBounds (w - 120, 5, 100, 20);
    stopAndShowButton->setBounds (w - 120, 35, 100, 20);
    warningLevelSelector->setBounds (w - 280, 25, 140, 30);
}

juce::Rectangle<int> DebugLoggerComponent::getTextArea() const noexcept
{
    // The lower bound of 0 keeps the size from going negative in a strip narrower than 200 or
    // lower than 40, such as before the first layout.
    return { 20, 20, juce::jmax (0, getWidth() - 200), juce::jmax (0, getHeight() - 40) };
}

void DebugLoggerComponent::paint (juce::Graphics& g)
{
    g.fillAll (flashing ? flashColour : calmColour);

    // The cast selects the 0 to 255 overload of withAlpha, as a plain int would be ambiguous with
    // the float one; 0x66 is 102, about 40% opaque.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.drawLine (0.0f, 0.0f, (float) getWidth(), 0.0f, 2.0f);

    const auto area = getTextArea();

    // The headline is drawn large and faint first, so the status line sharing its area stays
    // readable on top.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    g.setFont (boldFont (40.0f));
    g.drawText (getHeadline(), area, juce::Justification::centred, true);

    g.setColour (juce::Colours::white);
    g.setFont (boldFont (14.0f));
    g.drawText (logger.getErrorStatusText(), area, juce::Justification::centredLeft, true);

    // Why nothing reaches the file, under the status line.
    if (const auto problem = logger.getWriteProblem(); problem.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffffaa55));
        // Trimming the top moves the centre line down: in a strip 100 high the area is 60, 38 is
        // cut off, and the text centres at y 69 instead of 50.
        g.drawText (problem, area.withTrimmedTop (area.getHeight() / 2 + 8), juce::Justification::centredLeft, true);
    }
    // Taking x from the selector keeps the label above it at any width; it ends at y 25, where the
    // box begins.
    g.drawText ("Warning Level:", juce::Rectangle<int> (warningLevelSelector->getX(), 5, 140, 20),
                juce::Justification::centred, true);
}
} // namespace ovra
