// What the host hears while a person plays the editor: presses, drags and choices on the
// interface's controls, driven through the window's peer as real mouse events and recorded as
// the host's listener sees them, and the built plug-in in the test host, played through the X
// server, recorded by the host on the far side of VST 3. Every change must lie between a begin
// and its end.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/editor/DeactiveOverlay.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/ScriptedControlAudioParameter.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"

#include <map>
#include <memory>
#include <vector>

namespace HostGesturesGuiTest
{
using namespace ovra;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;

/** The host's side: every begin, change and end, in order. */
struct RecordingHost : public juce::AudioProcessorListener
{
    enum Kind { Begin, Change, End };
    struct Event { Kind kind; int index; };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ Change, index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ Begin, index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ End, index }); }

    /** Empty when every change lies inside a begin and end of its parameter, no gesture nests
        and none is left open; otherwise what went wrong first. */
    juce::String firstFault() const { return firstFaultOf (events); }

    static juce::String firstFaultOf (const std::vector<Event>& events)
    {
        std::map<int, bool> open;

        for (size_t i = 0; i < events.size(); ++i)
        {
            const auto& e = events[i];
            const auto where = " (event " + juce::String ((int) i) + ", parameter " + juce::String (e.index) + ")";

            if (e.kind == Begin && open[e.index])
                return "a begin inside a gesture" + where;
            if (e.kind == End && ! open[e.index])
                return "an end without a begin" + where;
            if (e.kind == Change && ! open[e.index])
                return "a change outside a gesture" + where;

            if (e.kind != Change)
                open[e.index] = e.kind == Begin;
        }

        for (const auto& [index, isOpen] : open)
            if (isOpen)
                return "a gesture left open on parameter " + juce::String (index);

        return {};
    }

    int count (Kind k, int index) const { return countOf (events, k, index); }

    static int countOf (const std::vector<Event>& events, Kind k, int index)
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == k && e.index == index ? 1 : 0;
        return n;
    }

    std::vector<Event> events;
};

/** The window's mouse, driven through its peer, so the events take the path a person's do. */
struct PeerMouse
{
    explicit PeerMouse (juce::Component& w) : window (w) {}

    void send (juce::Component& c, juce::Point<int> local, bool down)
    {
        if (auto* peer = window.getPeer())
        {
            time += 300; // no two presses make a double click
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&c, local).toFloat(),
                                    down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

int hostIndexOf (FrontendProcessor& p, const juce::String& componentName)
{
    const auto& parameters = p.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (auto* sp = dynamic_cast<ScriptedControlAudioParameter*> (parameters[i]); sp != nullptr && sp->getComponentName() == componentName)
            return i;

    return -1;
}

struct EditorOnScreen
{
    EditorOnScreen()
    {
        p.reset (createFrontendProcessorFromEmbeddedData());
        p->setGlobalScaleFactor (1.0, juce::dontSendNotification);
        editor.reset (dynamic_cast<FrontendProcessorEditor*> (p->createEditorIfNeeded()));
        shell.setSize (editor->getWidth(), editor->getHeight());
        shell.addAndMakeVisible (*editor);
        window = std::make_unique<ScopedWindow> (shell, editor->getWidth(), editor->getHeight());
        p->addListener (&host);
        ScopedWindow::pump (200);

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

    ~EditorOnScreen()
    {
        p->removeListener (&host);
        window.reset();
        shell.removeChildComponent (editor.get());
        p->editorBeingDeleted (editor.get());
        editor.reset();
    }

    juce::Component* control (int index) { return editor->getInterfaceComponent() != nullptr ? editor->getInterfaceComponent()->getControl (index) : nullptr; }

    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    std::unique_ptr<FrontendProcessor> p;
    std::unique_ptr<FrontendProcessorEditor> editor;
    juce::Component shell;
    std::unique_ptr<ScopedWindow> window;
    RecordingHost host;
};

TEST (HostGestures, ADragAClickAndAChoiceEachSendTheirChangesInsideOneGesture)
{
    EditorOnScreen s;
    auto* knob = dynamic_cast<juce::Slider*> (s.control (0));
    auto* button = dynamic_cast<juce::Button*> (s.control (1));
    auto* combo = dynamic_cast<juce::ComboBox*> (s.control (2));
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (button, nullptr);
    ASSERT_NE (combo, nullptr);

    const int tone = hostIndexOf (*s.p, "Tone"), chorus = hostIndexOf (*s.p, "Chorus"), voicing = hostIndexOf (*s.p, "Voicing");
    ASSERT_GE (tone, 0);
    ASSERT_GE (chorus, 0);
    ASSERT_GE (voicing, 0);

    PeerMouse mouse (s.shell);

    // A knob dragged up in steps, then back down a little: many changes, one gesture.
    // The knob's dial is its left square; its value text lies to the right.
    const auto centre = juce::Point<int> (knob->getHeight() / 2, knob->getHeight() / 2);
    const double before = knob->getValue();
    mouse.send (*knob, centre, true);
    for (int dy = 4; dy <= 120; dy += 4)
        mouse.send (*knob, centre.translated (0, -dy), true);
    mouse.send (*knob, centre.translated (0, -100), true);
    mouse.send (*knob, centre.translated (0, -100), false);
    ScopedWindow::pump (50);

    EXPECT_NE (knob->getValue(), before) << "the drag moved the knob";
    EXPECT_GE (s.host.count (RecordingHost::Change, tone), 2);
    EXPECT_EQ (s.host.count (RecordingHost::Begin, tone), 1) << "one drag, one gesture";
    EXPECT_EQ (s.host.count (RecordingHost::End, tone), 1);

    // A held click on the button: the change comes at the release, inside the press.
    mouse.send (*button, button->getLocalBounds().getCentre(), true);
    ScopedWindow::pump (50);
    mouse.send (*button, button->getLocalBounds().getCentre(), false);
    ScopedWindow::pump (50);
    EXPECT_EQ (s.host.count (RecordingHost::Change, chorus), 1);
    EXPECT_EQ (s.host.count (RecordingHost::Begin, chorus), 1);

    // A choice from the combo box's menu arrives after the press that opened it: begin, value, end.
    combo->setSelectedId (3, juce::sendNotificationSync);
    ScopedWindow::pump (50);
    EXPECT_EQ (s.host.count (RecordingHost::Change, voicing), 1);
    EXPECT_EQ (s.host.count (RecordingHost::Begin, voicing), 1);

    EXPECT_EQ (s.host.firstFault(), juce::String());
    EXPECT_EQ (s.editor->getGestureTracker()->getNumOpenGestures(), 0);
}

TEST (HostGestures, ChangesMadeWithoutAPressAndAPressTheEditorOutlivesNotAreWholeGestures)
{
    EditorOnScreen s;
    const int tone = hostIndexOf (*s.p, "Tone");
    ASSERT_GE (tone, 0);
    auto* parameter = dynamic_cast<ScriptedControlAudioParameter*> (s.p->getParameters()[tone]);
    ASSERT_NE (parameter, nullptr);

    // A script or a learned controller reports a value: a gesture of its own.
    parameter->setParameterNotifyingHost (tone, 7.0f);
    EXPECT_EQ (s.host.count (RecordingHost::Begin, tone), 1);
    EXPECT_EQ (s.host.count (RecordingHost::Change, tone), 1);

    // A press held while the editor closes: the host's touch ends with it.
    auto* knob = s.control (0);
    ASSERT_NE (knob, nullptr);
    PeerMouse mouse (s.shell);
    mouse.send (*knob, knob->getLocalBounds().getCentre(), true);
    mouse.send (*knob, knob->getLocalBounds().getCentre().translated (0, -30), true);
    EXPECT_TRUE (parameter->isGestureOpen());

    s.window.reset();
    s.shell.removeChildComponent (s.editor.get());
    s.p->editorBeingDeleted (s.editor.get());
    s.editor.reset();

    EXPECT_FALSE (parameter->isGestureOpen());
    EXPECT_EQ (s.host.firstFault(), juce::String());
}

TEST (HostGestures, TheTestHostHearsEveryChangeOfTheBuiltPlugInInsideAGesture)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    const auto log = home.temp.dir.getChildFile ("gestures.txt");

    // The product's interface at scale 1 (the display is larger than it): the knob "Tone" at
    // 572, 100 (92 x 104) with its dial's centre at 618, 134, the combo box "Voicing" at 576, 354
    // and the button "Chorus" at 736, 354 (144 and 132 x 30). The knob is dragged up, the button
    // held and let go, the combo box opened and its next item chosen with the keys.
    juce::StringArray steps { "press 618,134" };
    for (int y = 130; y >= 90; y -= 8)
        steps.add ("move 618," + juce::String (y));
    steps.addArray ({ "release 618,90", "press 802,369", "wait 200", "release 802,369", "press 648,369", "release 648,369", "wait 400",
                      "key Down", "wait 100", "key Return", "wait 300" });

    // The knob "Space" beside it (at 676, 100: its dial's centre at 722, 134), dragged up the same way.
    steps.add ("press 722,134");
    for (int y = 130; y >= 90; y -= 8)
        steps.add ("move 722," + juce::String (y));
    steps.addArray ({ "release 722,90", "wait 200" });

    juce::String output;
    ASSERT_EQ (ovra::test::runToEnd ({ ovra::test::binaryDir().getChildFile ("bin/ovra-host").getFullPathName(), "--plugin",
                                       ovra::test::vst3Bundle().getFullPathName(), "--gestures", steps.joinIntoString ("; "),
                                       "--gesture-log", log.getFullPathName(), "--length", "0.1" },
                                     output, 60000),
               0)
        << output;

    std::vector<RecordingHost::Event> events;
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();

    for (const auto& line : lines)
    {
        const auto words = juce::StringArray::fromTokens (line, " ", "");
        ASSERT_GE (words.size(), 2) << line;
        const auto kind = words[0] == "begin" ? RecordingHost::Begin : words[0] == "end" ? RecordingHost::End : RecordingHost::Change;
        events.push_back ({ kind, words[1].getIntValue() });
    }

    // The host's parameters in the interface's order: Tone, Chorus, Voicing, Space.
    const auto all = lines.joinIntoString (" | ");
    EXPECT_EQ (RecordingHost::firstFaultOf (events), juce::String()) << all;
    EXPECT_EQ (RecordingHost::countOf (events, RecordingHost::Begin, 0), 1) << "one drag, one gesture: " << all;
    EXPECT_GE (RecordingHost::countOf (events, RecordingHost::Change, 0), 2) << all;
    EXPECT_EQ (RecordingHost::countOf (events, RecordingHost::Begin, 1), 1) << all;
    EXPECT_EQ (RecordingHost::countOf (events, RecordingHost::Change, 1), 1) << all;
    EXPECT_EQ (RecordingHost::countOf (events, RecordingHost::Begin, 2), 1) << "the choice from the menu: " << all;
    EXPECT_EQ (RecordingHost::countOf (events, RecordingHost::Change, 2), 1) << all;
    EXPECT_EQ (RecordingHost::countOf (events, RecordingHost::Begin, 3), 1) << "the mouse moves Space: " << all;
    EXPECT_GE (RecordingHost::countOf (events, RecordingHost::Change, 3), 2) << all;
}
} // namespace HostGesturesGuiTest
