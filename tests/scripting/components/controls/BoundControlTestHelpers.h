#pragma once

// The bound controls against a real interface script: a MIDI script processor whose attributes are
// a knob (0), a combo box (1) and a button (2), the menu seam answered by a recorder, and a window
// to drive a control in through the mouse.

#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "scripting/components/controls/VqComboBox.h"
#include "scripting/components/controls/VqSlider.h"
#include "scripting/components/controls/VqToggleButton.h"
#include "ui/look_and_feel/NumberTag.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>

namespace ovra::test
{
/** The interface script: "Knob" (default 0.25), "Combo" with five items and "Button", plus any
    further onInit text. */
struct ControlTree : public ApiScriptTree
{
    static constexpr int knob = 0, combo = 1, button = 2;

    explicit ControlTree (const juce::String& moreInit = {})
    {
        const auto outcome = compile ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                                      "Knob.set(\"defaultValue\", 0.25);\n"
                                      "const var Combo = Content.addComboBox(\"Combo\", 0, 50);\n"
                                      "Combo.set(\"items\", \"A\\nB\\nC\\nD\\nE\");\n"
                                      "const var Button = Content.addButton(\"Button\", 0, 100);\n"
                                      + moreInit);
        EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    }

    float attribute (int index) const { return p->getAttribute (index); }
    void setAttribute (int index, float v) { p->setAttribute (index, v, juce::dontSendNotification); }

    juce::UndoManager& undo() { return *mc.getControlUndoManager(); }
    MacroControlBroadcaster& macros() { return *mc.getMainSynthChain(); }
    MidiControllerAutomationHandler& automation() { return *mc.getMacroManager().getMidiControlAutomationHandler(); }

    /** A fresh undo history whose next edit starts its own step. */
    void clearUndo()
    {
        undo().clearUndoHistory();
        undo().beginNewTransaction();
    }
};

/** Answers the menu seam while it lives: records the items of every menu it is offered and picks
    the next queued answer (0, dismissing the menu, when none is queued). */
struct MenuRecorder : public PopupMenus::Handler
{
    int chooseItem (const juce::PopupMenu& menu, juce::Component*) override
    {
        ++shown;
        items.clear();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : ""));
        }

        if (answers.empty())
            return 0;

        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    /** The items of the last menu, "id text [x]", joined by " | ". */
    juce::String lastMenu() const { return items.joinIntoString (" | "); }

    juce::StringArray items;
    std::deque<int> answers;
    int shown = 0;
    PopupMenus::ScopedHandler scope { *this };
};

/** The main controller as the plug-in's audio processor, which its editor knows. */
struct PluginController : public juce::AudioProcessor,
                          public AudioTestController
{
    const juce::String getName() const override { return "Plugin"; }
    void prepareToPlay (double sampleRate, int blockSize) override { MainController::prepareToPlay (sampleRate, blockSize); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

struct Editor : public juce::AudioProcessorEditor
{
    explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff181818)); }
};

/** Popup data: the JSON of a spacer panel, with a title when given. */
inline juce::var popupData (const juce::String& title)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("Type", "Spacer");

    if (title.isNotEmpty())
        o->setProperty ("Title", title);

    return juce::var (o);
}

/** A parent with a control at (10, 10) in a window of its own, and a mouse to drive it with. */
template <class Control>
struct ControlWindow
{
    explicit ControlWindow (Control& c, int width = 128, int height = 48) : control (c)
    {
        parent.setSize (width + 20, height + 20);
        parent.addAndMakeVisible (control);
        control.setBounds (10, 10, width, height);
        window = std::make_unique<ScopedWindow> (parent, parent.getWidth(), parent.getHeight());
    }

    ~ControlWindow()
    {
        window.reset();
        parent.removeChildComponent (&control);
    }

    /** A point of the control at fractions of its width and height. */
    juce::Point<int> at (float x, float y = 0.5f) const
    {
        return { juce::roundToInt (x * (float) control.getWidth()), juce::roundToInt (y * (float) control.getHeight()) };
    }

    Control& control;
    juce::Component parent;
    std::unique_ptr<ScopedWindow> window;
    MouseDriver mouse { parent };
};
} // namespace ovra::test
