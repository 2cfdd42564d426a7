/*
 * Keeps the blocking conditions as bits of one set and turns each change of it into the overlay's
 * text, buttons, background picture and visibility. setState is the hub: it re-evaluates whether
 * samples are missing, starts or stops the folder watch, then refreshes label and layout. Layout
 * requests an asynchronous update, which captures and blurs the interface for paint. The buttons,
 * the end of an installation and the folder watch lead back to setState when they resolve a
 * condition. They share currentState, the cached missing-samples flag and fadeCounter.
 */
#include "frontend/editor/DeactiveOverlay.h"

#include "frontend/files/FrontendHandler.h"
#include "frontend/samples/SampleDataImporter.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra
{
namespace
{
const char* const locateText = "LOCATE SAMPLE DIRECTORY";
} // namespace

DeactiveOverlay::DeactiveOverlay (MainController* mc)
    : ControlledObject (mc)
{
    addAndMakeVisible (descriptionLabel);
    descriptionLabel.setFont (lookAndFeel.getAlertWindowMessageFont());
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    descriptionLabel.setEditable (false, false, false);
    descriptionLabel.setJustificationType (juce::Justification::centredTop);

    for (auto* b : { &locateSampleDirectoryButton, &ignoreButton, &installButton })
    {
        addAndMakeVisible (*b);
        b->setLookAndFeel (&lookAndFeel);
        b->addListener (this);
    }

    // The loop above made this button visible; it stays hidden until resized() finds samples
    // missing.
    installButton.setVisible (false);
    addChildComponent (installHintLabel);
    installHintLabel.setFont (lookAndFeel.getAlertWindowMessageFont());
    installHintLabel.setColour (juce::Label::textColourId, juce::Colour (0xffb0b0b0));
    installHintLabel.setJustificationType (juce::Justification::centred);
    installHintLabel.setLookAndFeel (&lookAndFeel);

    descriptionLabel.setLookAndFeel (&lookAndFeel);
    setVisible (false);
}

juce::String DeactiveOverlay::getInstallHint()
{
    return "The instrument's samples are not installed. Press INSTALL SAMPLES and choose the sample archive ("
           + juce::String (FrontendHandler::productName) + "Samples.zt1) and the folder to install into; "
           "if they are installed elsewhere, locate that folder.";
}

bool DeactiveOverlay::areProductSamplesMissing() const
{
    // Reads the cached flag instead of searching the folder, so label, layout and watch can ask
    // freely. The answer for state 11 is as old as the last
    // checkWhetherTheMessageMeansMissingSamples call.
    return currentState[SamplesNotFound] || (currentState[CustomErrorMessage] && customMessageMeansMissingSamples);
}

void DeactiveOverlay::checkWhetherTheMessageMeansMissingSamples()
{
    // The sample folder is listed once per change of state, not on every layout.
    customMessageMeansMissingSamples = currentState[CustomErrorMessage] && ! currentState[CriticalError]
                                       && FrontendHandler::findMissingSample (getMainController()).isNotEmpty();
}

void DeactiveOverlay::startInstallation()
{
    auto* mc = getMainController();

    // A live importer doubles as the "installation running" flag: it blocks a second start,
    // disables the install button and pauses the folder check.
    if (mc == nullptr || importer != nullptr)
        return;

    // The installer asks for the archive and the folder as it is made; OK follows at once.
    importer = std::make_unique<SampleDataImporter> (*mc);
    // Set before startTask so that no completion can be missed. The SafePointer covers an overlay
    // that is deleted before the posted message arrives.
    importer->onFinished = [safe = juce::Component::SafePointer<DeactiveOverlay> (this)]
    {
        // Called from inside the installer: it is let go once its call has returned.
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->installationFinished();
        });
    };

    // A start that is refused must release the importer, or the button would stay disabled and the
    // folder check paused.
    if (! importer->startTask())
        importer.reset();
}

void DeactiveOverlay::installationFinished()
{
    // Released before the layout below, because resized() enables the install button only while
    // there is no importer.
    importer.reset();

    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    auto& handler = mc->getSampleManager().getFileHandler();
    handler.checkAllSampleReferences();

    // Both tests must pass: the handler's own reference check and the search for samples the
    // product needs.
    if (handler.areSamplesFound() && FrontendHandler::findMissingSample (mc).isEmpty())
    {
        setState (CustomErrorMessage, false);
        setState (SamplesNotFound, false);
    }
    else
    {
        // No state changes on this path, so setState does not run; flag, text and layout are
        // refreshed by hand.
        checkWhetherTheMessageMeansMissingSamples();
        refreshLabel();
        resized();
    }
}

juce::String DeactiveOverlay::describeSampleFolder()
{
    // Names, sizes and times of the folder's files: a change means something was installed.
    const auto folder = FrontendHandler::findSampleLocation().folder;
    juce::String description;

    for (const auto& f : SafeFiles::findChildFiles (folder, juce::File::findFiles, true, "*"))
        description << f.getFullPathName() << ' ' << f.getSize() << ' ' << f.getLastModificationTime().toMilliseconds() << '\n';

    return description;
}

void DeactiveOverlay::watchTheSampleFolder()
{
    const bool missing = areProductSamplesMissing() && ! currentState[CriticalError];

    // Nothing to do when the timer already matches. Going on would take a new baseline at each
    // state change and could swallow files that arrived since the last tick.
    if (missing == sampleFolderWatch.isTimerRunning())
        return;

    if (missing)
    {
        // The baseline is taken before the timer starts, so files already present do not count as
        // a change.
        watchedFolder = describeSampleFolder();
        sampleFolderWatch.startTimer (sampleFolderWatchMs);
    }
    else
        sampleFolderWatch.stopTimer();
}

void DeactiveOverlay::checkWhetherSamplesWereInstalled()
{
    auto* mc = getMainController();

    if (mc == nullptr || importer != nullptr)
        return;

    // Only a change of the folder counts, so that files which are there and still unreadable do
    // not reload the samplers every second.
    const auto now = describeSampleFolder();

    if (now == watchedFolder)
        return;

    // Stored before the samples are tested, so a half-finished copy is tested once per change: if
    // 3 of 5 files are there, the test fails and the next one waits until the listing differs
    // again.
    watchedFolder = now;

    if (FrontendHandler::findSampleLocation().problem.isNotEmpty() || FrontendHandler::findMissingSample (mc).isNotEmpty())
        return;

    // Installed from outside this editor (another instance, the standalone, the installer tool):
    // the samplers load them and the overlay goes, as after an installation from here.
    auto& handler = mc->getSampleManager().getFileHandler();
    mc->writeToConsole ("The samples were found in " + FrontendHandler::findSampleLocation().folder.getFullPathName() + ".");
    handler.setSamplesFound (true);
    handler.applySamplesFoundState();
    // Switching the states off also stops this watch, through setState.
    setState (CustomErrorMessage, false);
    setState (SamplesNotFound, false);
}

DeactiveOverlay::~DeactiveOverlay()
{
    // Both timers and the pending update are cancelled first, so that none of them calls into an
    // overlay that is being taken apart.
    sampleFolderWatch.stopTimer();
    stopTimer();
    cancelPendingUpdate();

    importer.reset();

    // The children share the lookAndFeel member, so each lets go of it before the members are
    // destroyed.
    for (auto* b : { &locateSampleDirectoryButton, &ignoreButton, &installButton })
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }

    installHintLabel.setLookAndFeel (nullptr);
    descriptionLabel.setLookAndFeel (nullptr);
}

void DeactiveOverlay::setState (int state, bool on)
{
    if (state < 0)
        return;

    const bool wasEmpty = currentState.isZero();
    currentState.setBit (state, on);
    const bool isEmpty = currentState.isZero();
    // Must come before the watch, the label and the layout, which all read the flag it computes.
    checkWhetherTheMessageMeansMissingSamples();
    watchTheSampleFolder();

    if (wasEmpty && ! isEmpty)
    {
        // A state that comes back while the overlay fades out keeps it up.
        stopTimer();
        // Ten gives the full darkening and is also the box blur's argument. If the overlay returns
        // during a fade, the snapshot is still held and is used again.
        fadeCounter = 10;
        setVisible (true);
        refreshLabel();
        resized();
    }
    else if (! wasEmpty && isEmpty)
    {
        refreshLabel();
        // Starting at 1, the first timer tick reaches 0 and hides the overlay.
        fadeCounter = 1;
        startTimer (fadeIntervalMs);
        resized();
    }
    else if (! isEmpty)
    {
        refreshLabel();
        resized();
    }
    else
    {
        // Reached when a state is switched off while none is on. If only state 11 was on after an
        // installation, the first call starts the fade and the second lands here and hides at
        // once; the running timer still drops the snapshot on its tick.
        setVisible (false);
        refreshLabel();
        resized();
    }
}

void DeactiveOverlay::refreshLabel()
{
    if (currentState.isZero())
    {
        descriptionLabel.setText ({}, juce::dontSendNotification);
        resized();
        return;
    }

    // The lowest bit picks the text: with 10 and 11 on it is the locate text, with 8 and 10 on the
    // custom message.
    const int lowest = currentState.findNextSetBit (0);
    const auto text = lowest == SamplesNotFound ? juce::String (locateText) : customMessage;
    descriptionLabel.setText (text, juce::dontSendNotification);
    installHintLabel.setText (areProductSamplesMissing() ? getInstallHint() : juce::String(), juce::dontSendNotification);
}

void DeactiveOverlay::resized()
{
    // Several layouts in a row collapse into one update, which runs later from the message loop,
    // after the layout is done.
    if (getParentComponent() != nullptr && isVisible())
        triggerAsyncUpdate();

    if (! currentState.isZero())
        descriptionLabel.centreWithSize (getWidth() - 20, 150);

    if (currentState[CustomErrorMessage])
    {
        locateSampleDirectoryButton.setVisible (false);
        ignoreButton.setVisible (true);
        ignoreButton.centreWithSize (200, 32);
        ignoreButton.setButtonText ("CANCEL");
    }

    if (currentState[SamplesNotFound])
    {
        locateSampleDirectoryButton.setVisible (true);
        ignoreButton.setVisible (true);
        locateSampleDirectoryButton.centreWithSize (200, 32);
        ignoreButton.centreWithSize (200, 32);
        ignoreButton.setTopLeftPosition (locateSampleDirectoryButton.getX(), locateSampleDirectoryButton.getY() + 40);
        ignoreButton.setButtonText ("CANCEL");
    }

    // Missing samples: the text at the top and how to install them below it. Where the height
    // allows, the installer's button goes above the others (locate stays centred, cancel under
    // it); a low interface gets the three buttons in a row instead.
    const bool missing = ! currentState[CriticalError] && areProductSamplesMissing();
    installButton.setVisible (missing);
    installHintLabel.setVisible (missing && installHintLabel.getText().isNotEmpty());
    installButton.setEnabled (importer == nullptr);

    // Missing samples imply state 10 or 11, so one of the blocks above has already made the cancel
    // button visible.
    if (missing)
    {
        const int width = getWidth() - 20;
        descriptionLabel.setBounds (10, 8, width, 32);
        locateSampleDirectoryButton.setVisible (true);
        locateSampleDirectoryButton.centreWithSize (200, 32);
        ignoreButton.setBounds (locateSampleDirectoryButton.getBounds().translated (0, 40));
        installButton.setBounds (locateSampleDirectoryButton.getBounds().translated (0, -40));

        // The stack needs 92 pixels above the install button for text and hint, which a height of
        // 296 just provides (locate at 132, install at 92).
        if (installButton.getY() < 44 + 48 || ignoreButton.getBottom() > getHeight())
        {
            // At 400 x 200 the row sits at y = 120 with buttons 120 wide, at x = 10, 140 and 270.
            // The lower limit of 84 keeps room for the hint even in a very low window.
            const int rowY = juce::jlimit (84, juce::jmax (84, getHeight() - 44), getHeight() / 2 + 20);
            const int buttonWidth = juce::jmin (200, (width - 20) / 3);
            int x = (getWidth() - (3 * buttonWidth + 20)) / 2;

            for (auto* b : { &installButton, &locateSampleDirectoryButton, &ignoreButton })
            {
                b->setBounds (x, rowY, buttonWidth, 32);
                x += buttonWidth + 10;
            }
        }

        // The hint fills the space from y = 44 to 4 pixels above the install button, in either
        // arrangement; the height never goes below zero.
        installHintLabel.setBounds (10, 44, width, juce::jmax (0, installButton.getY() - 48));
    }

    if (currentState[CriticalError])
    {
        locateSampleDirectoryButton.setVisible (false);
        ignoreButton.setVisible (false);
        installButton.setVisible (false);
        installHintLabel.setVisible (false);
    }
}

void DeactiveOverlay::timerCallback()
{
    --fadeCounter;

    if (fadeCounter > 0)
    {
        triggerAsyncUpdate();
        return;
    }

    stopTimer();
    setVisible (false);
    // Dropping the snapshot makes the next appearance capture the interface as it looks then.
    snapshot = {};
}

void DeactiveOverlay::handleAsyncUpdate()
{
    // An update that arrives after the overlay went must not capture (and show) it again.
    if (! isVisible())
        return;

    refreshBlur();
    repaint();
}

void DeactiveOverlay::refreshBlur()
{
    // Read before the capture, because it selects the effects below: the full chain for a new
    // picture, the box blur alone for a held one.
    const bool hadSnapshot = snapshot.isValid();
    auto* parent = getParentComponent();

    if (! hadSnapshot && parent != nullptr && parent->getWidth() > 0 && parent->getHeight() > 0)
    {
        // The picture is of what lies below the overlay: it steps aside for the capture.
        setVisible (false);
        snapshot = parent->createComponentSnapshot (parent->getLocalBounds(), true, 1.0f);
        setVisible (true);
    }

    if (! snapshot.isValid())
        return;

    // Juce images share their pixels when assigned. The effects need a real copy, so that the
    // snapshot stays sharp for the next pass.
    blurred = snapshot.createCopy();
    ImageEffectRenderer renderer (scratchBuffers, blurred);

    if (hadSnapshot)
    {
        renderer.boxBlur (fadeCounter);
    }
    else
    {
        renderer.addNoise ((float) fadeCounter * 0.1f / 10.0f);
        renderer.gaussianBlur (6);
        renderer.boxBlur (fadeCounter);
        renderer.addNoise (0.03f);
    }
}

juce::uint8 DeactiveOverlay::getDarkeningAlpha (int counter) noexcept
{
    // Counter 10 gives 0.66 and alpha 168, counter 1 gives 0.066 and alpha 16, counter 0 gives no
    // darkening.
    const float alpha = (float) counter * 0.66f / 10.0f;

    if (alpha <= 0.0f)
        return 0;

    if (alpha >= 1.0f)
        return 255;

    // With alpha below 1 the product stays under 256, so the cast to a byte cannot wrap.
    return (juce::uint8) (int) (alpha * 255.996f);
}

void DeactiveOverlay::paint (juce::Graphics& g)
{
    // The black base shows wherever the picture does not reach, or while there is none.
    g.fillAll (juce::Colours::black);

    if (blurred.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (blurred, 0, 0);

    g.fillAll (juce::Colours::black.withAlpha (getDarkeningAlpha (fadeCounter)));
}

void DeactiveOverlay::buttonClicked (juce::Button* b)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    auto& handler = mc->getSampleManager().getFileHandler();

    // Once the samples are there (or the user goes on without them) the engine may run again.
    auto resumeEngine = [&handler] { handler.applySamplesFoundState(); };

    if (b == &installButton)
    {
        startInstallation();
        // Lays out again so that the install button's enabled state follows the importer.
        resized();
        return;
    }

    if (b == &locateSampleDirectoryButton)
    {
        const auto chosen = chooseFolderWindow ("LOCATE SAMPLES", FrontendHandler::getSampleLocationForCompiledPlugin(), "*.*");

        if (chosen == juce::File())
            return;

        FrontendHandler::setSampleLocation (chosen);

        if (FrontendHandler::findSampleLocation().folder.isDirectory())
        {
            handler.checkAllSampleReferences();

            if (handler.areSamplesFound())
            {
                showMessageWindow ("LOCATION CHANGED", "SAMPLE LOCATION HAS BEEN CHANGED", 0);
                resumeEngine();
            }

            setState (SamplesNotFound, ! handler.areSamplesFound());
        }
        else
        {
            setState (SamplesNotFound, true);
        }
    }
    else if (b == &ignoreButton)
    {
        // One click clears both states when both are on; only the branch for state 10 touches the
        // sample handler.
        if (currentState[CustomErrorMessage])
            setState (CustomErrorMessage, false);

        if (currentState[SamplesNotFound])
        {
            handler.setSamplesFound (true);
            resumeEngine();
            setState (SamplesNotFound, false);
        }
    }
}
} // namespace ovra
