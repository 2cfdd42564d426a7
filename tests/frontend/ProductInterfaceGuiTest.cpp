// The embedded product's interface in the plug-in editor on a (virtual) display: its tiles hold
// the preset browser and the keyboard, the standalone's settings stay out of a plug-in, "Space" is
// a knob a mouse turns, and the keyboard shows the notes the host plays.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "frontend/editor/DeactiveOverlay.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/SampleManager.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "settings/CustomSettingsWindowPanel.h"
#include "settings/MidiPanels.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/MidiKeyboardPanel.h"
#include "ui/floating_tiles/panels/PresetBrowserPanel.h"

namespace productInterfaceGuiTest
{
using namespace ovra;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;

struct HostChanges : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, int> changes;
};

struct ProductOnScreen
{
    ProductOnScreen()
    {
        p.reset (createFrontendProcessorFromEmbeddedData());
        p->setGlobalScaleFactor (1.0, juce::dontSendNotification);
        p->prepareToPlay (44100.0, 512);
        editor.reset (dynamic_cast<FrontendProcessorEditor*> (p->createEditorIfNeeded()));
        shell.setSize (editor->getWidth(), editor->getHeight());
        shell.addAndMakeVisible (*editor);
        window = std::make_unique<ScopedWindow> (shell, editor->getWidth(), editor->getHeight());
        p->addListener (&host);
        ScopedWindow::pump (300);

        // The samplers preload their samples on the loading thread; the interface is played once
        // they have (the content may be rebuilt while they load).
        for (int i = 0; i < 200 && p->getSampleManager().isPreloading(); ++i)
            ScopedWindow::pump (50);

        ScopedWindow::pump (300);

        // A fresh home holds no samples: the processor says so at once, the editor's overlay
        // shows it on a later message, and the player goes on without them (its CANCEL).
        if (p->getCurrentOverlayState() != 0)
        {
            for (int i = 0; i < 200 && ! (editor->getDeactiveOverlay() != nullptr && editor->getDeactiveOverlay()->isVisible()); ++i)
                ScopedWindow::pump (50);

            if (auto* overlay = editor->getDeactiveOverlay(); overlay != nullptr && overlay->isVisible())
                overlay->getIgnoreButton().triggerClick();

            ScopedWindow::pump (300);
        }
    }

    ~ProductOnScreen()
    {
        p->removeListener (&host);
        window.reset();
        shell.removeChildComponent (editor.get());
        p->editorBeingDeleted (editor.get());
        editor.reset();
    }

    ScriptingApi::Content::ScriptComponent* scriptComponent (const juce::String& name)
    {
        auto* content = p->getFrontInterfaceProcessor()->getContent();
        return content != nullptr ? content->getComponentWithName (juce::Identifier (name)) : nullptr;
    }

    /** The widget of the interface control with this name. */
    juce::Component* control (const juce::String& name)
    {
        auto* interface = editor->getInterfaceComponent();

        for (int i = 0; interface != nullptr && i < 64; ++i)
            if (auto* c = interface->getControl (i))
                if (auto* sc = interface->getScriptComponentFor (c); sc != nullptr && sc->getName().toString() == name)
                    return c;

        return nullptr;
    }

    template <class PanelType>
    PanelType* panelOfTile (const juce::String& name)
    {
        auto* tile = dynamic_cast<FloatingTile*> (control (name));
        return tile != nullptr ? dynamic_cast<PanelType*> (tile->getCurrentFloatingPanel()) : nullptr;
    }

    int hostIndexOf (const juce::String& componentName)
    {
        const auto& parameters = p->getParameters();

        for (int i = 0; i < parameters.size(); ++i)
            if (auto* sp = dynamic_cast<ScriptedControlAudioParameter*> (parameters[i]); sp != nullptr && sp->getComponentName() == componentName)
                return i;

        return -1;
    }

    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    std::unique_ptr<FrontendProcessor> p;
    std::unique_ptr<FrontendProcessorEditor> editor;
    juce::Component shell;
    std::unique_ptr<ScopedWindow> window;
    HostChanges host;
};

TEST (ProductInterface, ItsTilesHoldThePresetBrowserAndTheKeyboardAndThePlugInShowsNoDeviceSettings)
{
    ProductOnScreen s;
    ASSERT_NE (s.p->getFrontInterfaceProcessor(), nullptr);

    auto* browser = s.panelOfTile<PresetBrowserPanel> ("PresetBrowser");
    ASSERT_NE (browser, nullptr) << "the preset browser tile";
    EXPECT_TRUE (browser->isShowing());
    EXPECT_GT (browser->getWidth(), 400);

    auto* keyboard = s.panelOfTile<MidiKeyboardPanel> ("Keyboard");
    ASSERT_NE (keyboard, nullptr) << "the keyboard tile";
    EXPECT_TRUE (keyboard->isShowing());

    // Inside a host the device and the MIDI inputs are the host's: the page and its switch exist
    // for the standalone application only.
    ASSERT_NE (s.panelOfTile<CustomSettingsWindowPanel> ("AudioSettings"), nullptr);
    ASSERT_NE (s.panelOfTile<MidiSourcePanel> ("MidiInputs"), nullptr);
    EXPECT_FALSE (s.control ("AudioSettings")->isVisible());
    EXPECT_FALSE (s.control ("MidiInputs")->isVisible());
    ASSERT_NE (s.control ("Settings"), nullptr);
    EXPECT_FALSE (s.control ("Settings")->isVisible());

    // The script compiled without a word on the console.
    auto& console = s.p->getConsoleHandler();
    MainController::CodeHandler::ConsoleMessage m;
    juce::StringArray messages;
    while (console.popMessage (m))
        messages.add (m.text);
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

TEST (ProductInterface, SpaceIsAKnobTheMouseTurnsAndTheHostHearsIt)
{
    ProductOnScreen s;
    auto* knob = dynamic_cast<juce::Slider*> (s.control ("Space"));
    ASSERT_NE (knob, nullptr) << "Space is a slider";
    const int space = s.hostIndexOf ("Space");
    ASSERT_GE (space, 0);
    ASSERT_EQ ((double) s.scriptComponent ("Space")->getValue(), 0.0);

    // A press on the dial and a drag upwards, as the slider receives them from the mouse.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> centre ((float) knob->getWidth() / 2.0f, (float) knob->getWidth() / 2.0f);
    const auto start = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> p, bool dragged)
    {
        return juce::MouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, knob, knob, start, centre, start, 1, dragged);
    };

    knob->mouseDown (event (centre, false));
    for (int dy = 4; dy <= 80; dy += 4)
        knob->mouseDrag (event (centre.translated (0.0f, (float) -dy), true));
    knob->mouseUp (event (centre.translated (0.0f, -80.0f), true));
    ScopedWindow::pump (300);

    const double value = (double) s.scriptComponent ("Space")->getValue();
    EXPECT_GT (value, 0.05) << "the drag moved the reverb's share";
    EXPECT_LE (value, 1.0);
    EXPECT_GE (s.host.changes[space], 1) << "the host heard it";
    EXPECT_EQ (s.scriptComponent ("Status")->getValue().toString(), "Space " + juce::String (juce::roundToInt (100.0 * value)) + "%");
}

TEST (ProductInterface, TheKeyboardShowsTheNotesTheHostPlays)
{
    ProductOnScreen s;
    auto* keyboard = s.panelOfTile<MidiKeyboardPanel> ("Keyboard");
    ASSERT_NE (keyboard, nullptr);

    // The keys begin at A0 (21) and are 16 wide: middle C is the 24th white key. Its lower half,
    // below the black keys, shows whether it is held.
    const juce::Point<int> middleC { 23 * 16 + 8, keyboard->getHeight() - 10 };
    const auto colourAtMiddleC = [&] { return keyboard->createComponentSnapshot (keyboard->getLocalBounds()).getPixelAt (middleC.x, middleC.y); };
    const auto released = colourAtMiddleC();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    s.p->processBlock (buffer, midi);
    ScopedWindow::pump (300);
    const auto held = colourAtMiddleC();
    EXPECT_NE (held, released) << "the key the host holds is drawn held";

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    s.p->processBlock (buffer, midi);
    ScopedWindow::pump (300);
    EXPECT_EQ (colourAtMiddleC(), released) << "and let go";
}
} // namespace productInterfaceGuiTest
