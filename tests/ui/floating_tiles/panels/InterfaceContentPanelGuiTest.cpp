// The interface panel in a root tile over a real interface script: the message and the Refresh
// button while no script made itself the front interface, the content over the whole panel once
// one did, which processor it shows, what rebuilds it, and that a paint-profiling run times the
// content and its controls.

#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/support/TestPaths.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/InterfaceContentPanel.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/threading/LockFreeDispatcher.h"

#include <map>

namespace InterfaceContentPanelGuiTest
{
using namespace ovra;
using namespace ovra::test;

constexpr int panelWidth = 400, panelHeight = 300;

struct InterfacePanelOverScript : public ::testing::Test,
                                  public ApiScriptTree
{
    InterfacePanelOverScript() { registerPanelTypes(); }

    ~InterfacePanelOverScript() override
    {
        window.reset();
        root.reset();
    }

    void makeFront (ApiProbedProcessor& processor, const juce::String& onInit = {})
    {
        setMidiScriptSnippets (processor, "Content.makeFrontInterface(600, 200);\n" + onInit, {});
        bool done = false;
        processor.requestCompile ([&done] (const JavascriptProcessor::CompileOutcome& o) {
            EXPECT_TRUE (o.result.wasOk()) << o.result.getErrorMessage();
            done = true;
        });
        EXPECT_TRUE (done);
    }

    /** A second script processor after the first in the root chain's MIDI chain. */
    ApiProbedProcessor& addScriptProcessor (const juce::String& id)
    {
        auto* q = new ApiProbedProcessor (&mc, id);
        q->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (q, nullptr);
        return *q;
    }

    InterfaceContentPanel& showPanel()
    {
        root = std::make_unique<FloatingTile> (&mc, nullptr);
        root->setBounds (0, 0, panelWidth, panelHeight);
        root->setNewContent (InterfaceContentPanel::getPanelId());
        window = std::make_unique<ScopedWindow> (*root, panelWidth, panelHeight);

        auto* panel = dynamic_cast<InterfaceContentPanel*> (root->getCurrentFloatingPanel());
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    /** Pixels of the panel that are not black, in rows [y0, y1). */
    static int litPixels (const juce::Image& image, int y0, int y1)
    {
        int n = 0;

        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ++n;

        return n;
    }

    std::unique_ptr<FloatingTile> root;
    std::unique_ptr<ScopedWindow> window;
};

TEST_F (InterfacePanelOverScript, WithoutFrontInterfaceItSaysSoAndRefreshBuildsTheContentOverThePanel)
{
    auto& panel = showPanel();
    EXPECT_EQ (panel.getTypeId().toString(), "InterfacePanel");
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_TRUE (panel.isOpaque());
    EXPECT_FALSE (root->showsTitleBar()) << "the root tile shows the panel alone";

    auto* refresh = panel.getRefreshButton();
    ASSERT_NE (refresh, nullptr);
    EXPECT_EQ (refresh->getButtonText(), "Refresh");
    EXPECT_TRUE (refresh->isVisible());
    EXPECT_EQ (refresh->getBounds(), juce::Rectangle<int> (100, 135, 200, 30));
    EXPECT_EQ (refresh->findColour (juce::TextButton::textColourOffId), juce::Colours::white);

    // The message is white on black in the top 40 rows; below it only the button is drawn.
    refresh->setVisible (false);
    const auto empty = panel.createComponentSnapshot (panel.getLocalBounds());
    refresh->setVisible (true);
    writePng (empty, "interface-panel-empty");
    EXPECT_GT (litPixels (empty, 0, 40), 30) << "No interface found";
    EXPECT_EQ (litPixels (empty, 40, panelHeight), 0);
    EXPECT_EQ (empty.getPixelAt (5, panelHeight - 5), juce::Colour (0xff000000));

    // Nothing to find: a click changes nothing.
    refresh->triggerClick();
    ScopedWindow::pump (50);
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_TRUE (refresh->isVisible());

    makeFront (*p, "const k = Content.addKnob(\"Tone\", 10, 10);\n");
    refresh->triggerClick();
    ScopedWindow::pump (50);

    ASSERT_NE (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getContent()->getBounds(), panel.getLocalBounds());
    EXPECT_TRUE (panel.getContent()->isVisible());
    EXPECT_FALSE (refresh->isVisible()) << "hidden, not deleted";
    EXPECT_EQ (panel.getRefreshButton(), refresh);
    EXPECT_EQ (panel.getConnectedProcessor(), p);
    EXPECT_EQ (panel.getContent()->getNumWrappers(), 1);

    const auto shown = panel.createComponentSnapshot (panel.getLocalBounds());
    writePng (shown, "interface-panel-refreshed");
    EXPECT_EQ (litPixels (shown, 0, 8), 0) << "no message over the content";
}

TEST_F (InterfacePanelOverScript, APanelMadeWithAFrontInterfaceShowsTheFirstFlaggedProcessorAndHasNoButton)
{
    auto& second = addScriptProcessor ("Second");
    makeFront (second);
    makeFront (*p);

    auto& panel = showPanel();
    EXPECT_EQ (panel.getRefreshButton(), nullptr);
    ASSERT_NE (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getConnectedProcessor(), p) << "the first in iterator order, not the first compiled";
    EXPECT_EQ (panel.getContent()->getBounds(), juce::Rectangle<int> (0, 0, panelWidth, panelHeight));

    // A preset load that leaves no front interface empties the panel and offers no button.
    p->addToFront (false);
    second.addToFront (false);
    mc.getLockFreeDispatcher().sendPresetLoadFinished();
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getRefreshButton(), nullptr);
}

TEST_F (InterfacePanelOverScript, APresetLoadReplacesTheContentARecompileKeepsIt)
{
    makeFront (*p, "Content.addButton(\"B\", 0, 0);\n");
    auto& panel = showPanel();
    auto* before = panel.getContent();
    ASSERT_NE (before, nullptr);

    makeFront (*p, "Content.addButton(\"B\", 0, 0);\nContent.addKnob(\"K\", 0, 50);\n");
    ScopedWindow::pump (100);
    EXPECT_EQ (panel.getContent(), before) << "the content follows its processor's recompile itself";

    // An expansion change is heard and changes nothing.
    panel.expansionListChanged (nullptr);
    EXPECT_EQ (panel.getContent(), before);

    // Another object is built in the same place (a second one may take the address of the first,
    // so the panel's content is watched by a pointer that dies with it).
    juce::Component::SafePointer<juce::Component> watched (before);
    mc.getLockFreeDispatcher().sendPresetLoadFinished();
    EXPECT_EQ (watched.getComponent(), nullptr) << "the old content is gone";
    ASSERT_NE (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getContent()->getBounds(), panel.getLocalBounds());
    EXPECT_EQ (panel.getConnectedProcessor(), p);
}

TEST_F (InterfacePanelOverScript, APaintProfilingRunTimesTheContentAndEachControlUnderItsName)
{
    const ScopedHome home; // the report goes to this home's desktop
    juce::RealPaintProfiler::Manager::deleteInstance();

    makeFront (*p, "const var Knob1 = Content.addKnob(\"Knob1\", 10, 10);\n"
                   "const var Button1 = Content.addButton(\"Button1\", 150, 10);\n"
                   "const var Label1 = Content.addLabel(\"Label1\", 300, 10);\n"
                   "const var ComboBox1 = Content.addComboBox(\"ComboBox1\", 10, 100);\n"
                   "const var Panel1 = Content.addPanel(\"Panel1\", 150, 100);\n"
                   "const var Inner = Content.addKnob(\"Inner\", 0, 0);\n"
                   "Inner.set(\"parentComponent\", \"Panel1\");\n");
    auto& panel = showPanel();
    ASSERT_NE (panel.getContent(), nullptr);

    // Nothing is recorded before a run starts.
    auto* manager = juce::RealPaintProfiler::Manager::getInstance();
    ASSERT_TRUE (manager->getEntries().isEmpty());

    for (int i = 0; i < 3; ++i)
    {
        root->repaint();
        ScopedWindow::pump (60);
    }

    std::map<juce::String, juce::RealPaintProfiler::Entry> byName;

    for (const auto& e : manager->getEntries())
        byName[e.id] = e;

    const juce::StringArray controls { "Knob1", "Button1", "Label1", "ComboBox1", "Panel1", "Inner" };

    auto timed = controls;
    timed.add ("ScriptContentComponent");

    for (const auto& name : timed)
    {
        ASSERT_EQ (byName.count (name), 1u) << name << " was not timed";
        const auto& e = byName[name];
        EXPECT_GE (e.count, 1) << name;
        EXPECT_GT (e.totalTime, 0.0) << name;
        EXPECT_GE (e.childTime, 0.0) << name;
        EXPECT_LE (e.childTime, e.totalTime) << name;
    }

    // The controls paint inside the content's span for its children, and the knob inside the
    // panel's: a child's total time fits in its parent's child time.
    const auto& content = byName["ScriptContentComponent"];
    double topLevel = 0.0;

    for (const auto& name : controls)
        if (name != "Inner")
            topLevel += byName[name].totalTime;

    EXPECT_LE (topLevel, content.childTime + 1.0e-6);
    EXPECT_LE (byName["Inner"].totalTime, byName["Panel1"].childTime + 1.0e-6);

    // The run's report lists them.
    juce::RealPaintProfiler::Manager::deleteInstance();
    const auto report = juce::RealPaintProfiler::Manager::getReportFolder().getChildFile ("Profile.log").loadFileAsString();

    for (const auto& name : controls)
        EXPECT_TRUE (report.contains ("\r\n" + name + "\t")) << name;
}

} // namespace InterfaceContentPanelGuiTest
