#include "frontend/standalone/FrontendStandaloneApplication.h"

#include "frontend/FrontendProcessor.h"

namespace ovra
{
FrontendStandaloneApplication::AudioWrapper::AudioWrapper (StandaloneProcessor::Options o, std::unique_ptr<juce::Component> splash)
    : options (std::move (o)), splashScreen (std::move (splash))
{
    if (splashScreen != nullptr)
        addAndMakeVisible (*splashScreen);

    startTimer (startDelayMs);
}

FrontendStandaloneApplication::AudioWrapper::~AudioWrapper()
{
    // The editor goes while its processor still stands.
    editor.reset();
    standaloneProcessor.reset();
    splashScreen.reset();
    stopTimer();
}

void FrontendStandaloneApplication::AudioWrapper::timerCallback()
{
    stopTimer();
    setOpaque (true);

    editor.reset();
    standaloneProcessor.reset();
    standaloneProcessor = std::make_unique<StandaloneProcessor> (options);

    editor.reset (standaloneProcessor->createEditor());

    if (editor != nullptr)
        addAndMakeVisible (*editor);

    if (splashScreen != nullptr)
    {
        juce::Desktop::getInstance().getAnimator().fadeOut (splashScreen.get(), 600);
        splashScreen->setVisible (false);
        splashScreen.reset();
    }

    // The editor has scaled itself (and this shell with it) by the processor's scale factor.
    if (editor != nullptr)
    {
        setSize (editor->getWidth(), editor->getHeight());

        // The window grows to the editor's size asynchronously, and without a window manager the
        // X server may not ask for the new area to be painted: paint it all once it has grown.
        juce::Component::SafePointer<juce::Component> window (getTopLevelComponent());
        juce::Timer::callAfterDelay (startDelayMs, [window] {
            if (window != nullptr)
                window->repaint();
        });
    }
}

void FrontendStandaloneApplication::AudioWrapper::resized()
{
    if (splashScreen != nullptr)
        splashScreen->setBounds (getLocalBounds());

    if (editor != nullptr)
        editor->setTopLeftPosition (0, 0);
}

class FrontendStandaloneApplication::MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name)
        : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new AudioWrapper(), true);
        centreWithSize (juce::jmax (getWidth(), 200), juce::jmax (getHeight(), 100));
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }
};

FrontendStandaloneApplication::FrontendStandaloneApplication() = default;
FrontendStandaloneApplication::~FrontendStandaloneApplication() = default;

const juce::String FrontendStandaloneApplication::getApplicationName()
{
    return FrontendProcessor::productName;
}

const juce::String FrontendStandaloneApplication::getApplicationVersion()
{
    return "3.0.0";
}

void FrontendStandaloneApplication::initialise (const juce::String&)
{
    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void FrontendStandaloneApplication::shutdown()
{
    // The wrapper (the window's content) takes the processor down, which writes the device state.
    mainWindow.reset();
}
} // namespace ovra
