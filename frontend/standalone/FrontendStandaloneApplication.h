#pragma once

#include "frontend/standalone/StandaloneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The standalone application: one window whose content is the audio wrapper, which plays the
    plug-in's processor on an audio device and shows its editor. */
class FrontendStandaloneApplication : public juce::JUCEApplication
{
public:
    /** The window content of the standalone application. It starts up from its timer (so that
        the window shows before the device opens): a new standalone processor, its editor as the
        content, then the shell takes the editor's size (the editor scales itself by the processor's
        scale factor).
        Message thread only. */
    class AudioWrapper : public juce::Component,
                         public juce::Timer
    {
    public:
        /** splash (may be null) is shown while the shell starts and fades out afterwards. */
        explicit AudioWrapper (StandaloneProcessor::Options options = {}, std::unique_ptr<juce::Component> splash = {});

        /** Deletes the editor, then the standalone processor, then the splash component. */
        ~AudioWrapper() override;

        void timerCallback() override;
        void resized() override;

        StandaloneProcessor* getStandaloneProcessor() noexcept { return standaloneProcessor.get(); }
        juce::Component* getEditor() noexcept { return editor.get(); }

        /** The delay before the start-up. */
        static constexpr int startDelayMs = 50;

    private:
        StandaloneProcessor::Options options;
        std::unique_ptr<juce::Component> splashScreen;
        std::unique_ptr<juce::Component> editor;
        std::unique_ptr<StandaloneProcessor> standaloneProcessor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioWrapper)
    };

    FrontendStandaloneApplication();
    ~FrontendStandaloneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    class MainWindow;
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace ovra
