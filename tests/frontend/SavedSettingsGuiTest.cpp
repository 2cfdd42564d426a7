// A setting changed in the settings window over the plug-in's editor, with real X mouse and key
// events, and saved: the next instance of the plug-in starts with it, in its settings and in the
// engine; the built VST 3 starts over the saved file, plays, and leaves it as it was.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "settings/SettingWindows.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RealKeyboard.h"
#include "tests/support/RealXEvents.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"
#include "vq_core/main/CodeHandler.h"

#include <memory>

namespace SavedSettingsGuiTest
{
using namespace ovra;
using namespace ovra::test;

std::unique_ptr<FrontendProcessor> newInstance()
{
    return std::unique_ptr<FrontendProcessor> (createFrontendProcessorFromEmbeddedData());
}

/** Clicks the middle of a component with the real pointer. */
bool click (juce::Component& c)
{
    const auto centre = c.getScreenBounds().getCentre();
    return clickRealMouse (centre.x, centre.y);
}

TEST (SavedSettings, ASettingSavedInTheWindowHoldsInTheNextInstanceAndItsEngine)
{
    ScopedHome home;
    const auto file = home.appData().getChildFile ("OtherSettings.xml");
    RealKeyboard keyboard;
    ASSERT_TRUE (keyboard.isAvailable());

    {
        auto p = newInstance();
        EXPECT_TRUE (p->isAudioThreadGuardEnabled());
        EXPECT_EQ (p->getAutoSaver().getTimerInterval(), 5 * 60000) << "the defaults are applied at the start too";

        FrontendProcessorEditor editor (*p);
        ScopedWindow window (editor, editor.getWidth(), editor.getHeight());

        // As the documentation preview opens it: over the editor, on the settings the instance holds.
        auto* w = new SettingWindows (*p->getSettingsObject());
        w->showInModalBaseWindow (&editor);
        juce::Component::SafePointer<SettingWindows> shown (w);
        ScopedWindow::pump (50);

        auto* interval = findRow<juce::TextPropertyComponent> (w->getContent().panel, "Autosave Interval");
        auto* guard = findRow<juce::BooleanPropertyComponent> (w->getContent().panel, "Audio Thread Guard Enabled");
        ASSERT_NE (interval, nullptr);
        ASSERT_NE (guard, nullptr);

        // A click opens the field's editor; the typed text replaces what it held, Return commits.
        auto* label = dynamic_cast<juce::Label*> (interval->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        ASSERT_TRUE (click (*label));
        auto* field = label->getCurrentTextEditor();
        ASSERT_NE (field, nullptr) << "a click edits the interval";
        EXPECT_TRUE (keyboard.press (*field, "a", juce::ModifierKeys::ctrlModifier).arrived);
        EXPECT_TRUE (keyboard.press (*field, "1").arrived);
        EXPECT_TRUE (keyboard.press (*field, "7").arrived);
        EXPECT_TRUE (keyboard.press (*field, "Return").arrived);
        ASSERT_NE (shown.getComponent(), nullptr) << "Return commits the field and does not save the window";
        EXPECT_EQ (interval->getText(), "17");
        EXPECT_EQ (p->getAutoSaver().getTimerInterval(), 17 * 60000) << "applied at once";

        ASSERT_TRUE (click (switchOf (*guard)));
        EXPECT_FALSE (p->isAudioThreadGuardEnabled());

        // Return on the window is "Save".
        EXPECT_TRUE (keyboard.press (*w, "Return").arrived);
        EXPECT_EQ (shown.getComponent(), nullptr);
        editor.clearModalComponent();
    }

    ASSERT_TRUE (file.existsAsFile());
    const auto saved = file.loadFileAsString();

    // The next instance, as the plug-in client makes it.
    {
        auto next = newInstance();
        EXPECT_EQ (next->getSettingsObject()->getSetting ("AutosaveInterval").toString(), "17");
        EXPECT_FALSE ((bool) next->getSettingsObject()->getSetting ("AudioThreadGuardEnabled"));
        EXPECT_FALSE (next->isAudioThreadGuardEnabled()) << "the stored value reaches the engine at the start";
        EXPECT_TRUE (next->getAutoSaver().isTimerRunning());
        EXPECT_EQ (next->getAutoSaver().getTimerInterval(), 17 * 60000);

        MainController::CodeHandler::ConsoleMessage m;

        while (next->getConsoleHandler().popMessage (m))
            EXPECT_FALSE (m.text.contains ("OtherSettings")) << "a file the window wrote is read without a word: " << m.text;
    }

    // The built plug-in starts over the same file, plays, and leaves the user's file as it was.
    {
        juce::String error;
        auto host = testhost::PluginHost::load (vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (host, nullptr) << error;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        EXPECT_GT (testhost::PluginHost::peak (host->render (midi, 22050)), 0.0f);
    }

    EXPECT_EQ (file.loadFileAsString(), saved);
}
} // namespace SavedSettingsGuiTest
