// The macro-parameter strip of a container view: its layout, adding parameters through the modal
// seam (refusals, cancelling, undo), which tree changes rebuild it, edit mode across rebuilds, and
// its icons.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/EditorTestRig.h"

#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/ContainerParameterComponent.h"
#include "vq_core/util/ModalDialogs.h"

namespace ContainerParameterComponentGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** Answers name questions from a list (empty once it runs out) and records every question. */
struct NameSeam : public ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        // The type closes the entry in parentheses, so a test can compare title, text and type as
        // one string.
        log.add ("message " + title + ": " + text + " (" + juce::String (type) + ")");
    }

    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }

    juce::String askForName (const juce::String&, const juce::String& text, const juce::String&) override
    {
        log.add ("name " + text);
        // StringArray gives an empty string for an index past its end, so running out of answers
        // acts like a cancelled dialog.
        return answers.isEmpty() ? juce::String() : answers[asked++];
    }

    juce::StringArray answers, log;
    // Index of the next answer. It has to go back to 0 when answers is replaced, or the new list
    // is read from the old position.
    int asked = 0;
};

// A chain view with one macro, "Gain", already in its strip, so every slider count in the tests
// includes that one.
struct StripRig
{
    StripRig()
    {
        // Set without an undo manager, so an undo in a test cannot take this property back.
        t.chainNode().getValueTree().setProperty (PropertyIds::ShowParameters, true, nullptr);
        t.addMacro ("Gain");
        view.reset (dynamic_cast<ContainerComponent*> (t.chainNode().createEditorComponent()));
        view->setSize (500, 300);
    }

    ContainerComponent::ParameterComponent& strip() { return view->getParameterComponent(); }

    /** Lets a pending rebuild of the sliders happen. */
    void settle()
    {
        EXPECT_TRUE (pumpUntil ([&] { return ! strip().isRebuildPending(); }));
    }

    /** Clicks the add button and lets the click arrive. */
    void clickAdd()
    {
        // triggerClick() only posts the click. Until the message loop runs, the handler has asked
        // for no name.
        strip().getAddButton().triggerClick();
        ovra::test::runMessageLoopFor (20);
    }

    EditorRig t;
    // Declared after the rig, so the view is destroyed before the network whose nodes it shows.
    std::unique_ptr<ContainerComponent> view;
};

TEST (ContainerParameterStripGui, ButtonsAndSlidersAreLaidOutInColumns)
{
    StripRig r;
    r.t.addMacro ("Second");
    r.t.addMacro ("Third");
    r.settle();
    auto& strip = r.strip();
    ASSERT_EQ (strip.getNumSliders(), 3);

    strip.setSize (400, 76);
    EXPECT_EQ (strip.getAddButton().getBounds(), juce::Rectangle<int> (3, 3, 19, 19));
    EXPECT_EQ (strip.getDragButton().getBounds(), juce::Rectangle<int> (3, 28, 19, 19));

    // The button column is 25 wide and each slider 100, so the third spans 225 to 325 and all
    // three fit into 400.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (strip.getSlider (i)->getBounds(), juce::Rectangle<int> (25 + 100 * i, 0, 100, 76)) << i;

    // Narrower than the button column and one slider: the first takes what is left.
    strip.setSize (25 + 60, 76);
    EXPECT_EQ (strip.getSlider (0)->getBounds(), juce::Rectangle<int> (25, 0, 60, 76));
    // The first slider has used up the 60 pixels left beside the buttons. The others stay in the
    // list with no width.
    EXPECT_EQ (strip.getSlider (1)->getWidth(), 0);
    EXPECT_EQ (strip.getSlider (2)->getWidth(), 0);

    // Sizes that leave nothing give empty buttons, never negative ones.
    strip.setSize (0, 0);
    EXPECT_TRUE (strip.getAddButton().getBounds().isEmpty());
    EXPECT_GE (strip.getDragButton().getHeight(), 0);
}

TEST (ContainerParameterStripGui, ANameInUseIsRefusedUntilANewOneComes)
{
    StripRig r;
    NameSeam seam;
    seam.answers = { "Gain", "Gain", "Gain2" };
    // Installed after the seam is made, so it is taken out again before the seam is destroyed.
    const ovra::ModalDialogs::ScopedHandler scope (seam);

    r.clickAdd();

    const juce::String refusal = "message Already there: The parameter Gain already exists. You need to be more creative. (0)";
    // The log is compared as one text, so a missing, extra or reordered question fails too. The
    // wording changes from "the" to "a new" parameter name after the first refusal.
    EXPECT_EQ (seam.log.joinIntoString ("\n"), juce::StringArray ("name Enter the parameter name", refusal, "name Enter a new parameter name", refusal,
                                                                  "name Enter a new parameter name")
                                                  .joinIntoString ("\n"));

    auto p = r.t.chainNode().getValueTree().getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, "Gain2");
    ASSERT_TRUE (p.isValid());

    // The type is checked as well as the value, because the cast to double would also accept an
    // integer or a numeric string.
    for (const auto& [id, value] : { std::pair ("MinValue", 0.0), std::pair ("MaxValue", 1.0), std::pair ("StepSize", 0.01),
                                     std::pair ("SkewFactor", 1.0), std::pair ("Value", 1.0) })
    {
        EXPECT_TRUE (p.getProperty (id).isDouble()) << id;
        EXPECT_DOUBLE_EQ ((double) p.getProperty (id), value) << id;
    }

    ASSERT_NE (r.t.chainNode().findParameter ("Gain2"), nullptr);
    // The parameter already exists here, but its slider comes with the deferred rebuild, so the
    // count is only read after settling.
    r.settle();
    EXPECT_EQ (r.strip().getNumSliders(), 2);

    // One undo step removes the whole parameter with its five values and leaves "Gain", so two
    // sliders become one.
    r.t.network().getUndoManager()->undo();
    r.settle();
    EXPECT_EQ (r.t.chainNode().findParameter ("Gain2"), nullptr);
    EXPECT_EQ (r.strip().getNumSliders(), 1);
}

TEST (ContainerParameterStripGui, CancellingAddsNothing)
{
    StripRig r;
    NameSeam seam;
    const auto before = r.t.chainNode().getValueTree().toXmlString();

    // Two ways to cancel: the empty list cancels the first question, while "Gain" is refused as
    // taken and the second question then gets an empty answer.
    for (const auto& answers : { juce::StringArray(), juce::StringArray ("Gain") })
    {
        seam.answers = answers;
        seam.asked = 0;
        const ovra::ModalDialogs::ScopedHandler scope (seam);
        r.clickAdd();
        EXPECT_EQ (r.t.chainNode().getValueTree().toXmlString(), before);
        EXPECT_EQ (r.strip().getNumSliders(), 1);
    }
}

TEST (ContainerParameterStripGui, ConnectionsInsideAConnectionsTreeLeaveTheSliders)
{
    StripRig r;
    auto parameter = r.t.chainNode().getValueTree().getChildWithName (PropertyIds::Parameters).getChild (0);
    // Any "Connections" child goes first, so that the one appended below is the parameter's only
    // one.
    parameter.removeChild (parameter.getChildWithName (PropertyIds::Connections), nullptr);
    // A rebuild still pending from the removal would wipe the mark set next, so it has to finish
    // first.
    r.settle();

    // Sliders are marked, since a new one may take the place of a deleted one in memory.
    const auto mark = [&] { r.strip().getSlider (0)->getProperties().set ("seen", true); };
    // The slider is fetched anew on each call, since a rebuild deletes the one seen before.
    const auto isMarked = [&] { return r.strip().getSlider (0)->getProperties().contains ("seen"); };

    // A whole new "Connections" tree changes the parameter's children: a rebuild.
    mark();
    juce::ValueTree connections (PropertyIds::Connections);
    parameter.appendChild (connections, nullptr);
    r.settle();
    ASSERT_EQ (r.strip().getNumSliders(), 1);
    EXPECT_FALSE (isMarked());

    mark();
    juce::ValueTree connection ("Connection");
    connection.setProperty (PropertyIds::ID, "somewhere", nullptr);
    connections.appendChild (connection, nullptr);
    connections.removeChild (connection, nullptr);
    // Asked before settling, because settle() waits until nothing is pending and would hide a
    // rebuild that had been requested.
    EXPECT_FALSE (r.strip().isRebuildPending());
    r.settle();
    EXPECT_TRUE (isMarked());
}

TEST (ContainerParameterStripGui, NewSlidersStartOutsideEditMode)
{
    StripRig r;
    auto& drag = r.strip().getDragButton();
    drag.triggerClick();
    ovra::test::runMessageLoopFor (20);
    ASSERT_TRUE (drag.getToggleState());
    EXPECT_TRUE (r.strip().getSlider (0)->isEditEnabled());

    // The rebuild replaces the first slider too, so it loses the edit mode it had a moment ago.
    r.t.addMacro ("More");
    r.settle();
    ASSERT_EQ (r.strip().getNumSliders(), 2);
    EXPECT_FALSE (r.strip().getSlider (0)->isEditEnabled());
    EXPECT_FALSE (r.strip().getSlider (1)->isEditEnabled());
    EXPECT_TRUE (drag.getToggleState());

    // Toggling off and on again reaches the new sliders.
    drag.triggerClick();
    // Both clicks are queued and run in order in the loop below: the first switches the mode off,
    // the second on again.
    drag.triggerClick();
    ovra::test::runMessageLoopFor (20);
    EXPECT_TRUE (r.strip().getSlider (1)->isEditEnabled());
}

TEST (ContainerParameterStripGui, TheIconsAndTheirDescriptions)
{
    ContainerComponent::ParameterComponent::Factory f;
    EXPECT_EQ (f.getId(), "ParameterEditIcons");

    // Case and surrounding spaces do not matter in a name.
    for (auto name : { "add", "Add", "drag", "  DRAG" })
        EXPECT_FALSE (f.createPath (name).isEmpty()) << name;

    // An unknown name gives an empty path, and containing a known name is not enough to match.
    for (auto name : { "", "addd", "../add", "delete" })
        EXPECT_TRUE (f.createPath (name).isEmpty()) << name;

    EXPECT_EQ (f.getIdList().joinIntoString (","), "add,drag");

    f.addDescription ("  [Section] Name \n");
    // This gives the same id as the line above. Entries are not merged, so the list holds two.
    f.addDescription ("Section Name");
    ASSERT_EQ (f.getDescriptionList().size(), (size_t) 2);
    EXPECT_EQ (f.getDescriptionList()[0], std::make_pair (juce::String ("section-name"), juce::String ("[Section] Name")));
    EXPECT_EQ (f.getDescriptionList()[1].first, "section-name");
}

TEST (ContainerParameterStripGui, TheStripIsShownWithItsParameters)
{
    StripRig r;
    r.t.addMacro ("Second");
    r.settle();
    ovra::test::ScopedWindow window (*r.view, r.view->getWidth(), r.view->getHeight());
    ovra::test::ScopedWindow::pump (50);

    const auto image = snapshotOf (*r.view);
    const auto strip = r.strip().getBounds();
    // The strip's dark fill over the container, and something drawn in each slider's column.
    EXPECT_GT (countPixelsOtherThan (image, { strip.getX() + 25, strip.getY() + 5, 100, 60 }, image.getPixelAt (strip.getX() + 24, strip.getY() + 70)), 50);
    // The second column starts at 25 + 100 = 125. The reference pixel lies at x 24, the last of
    // the button column, and at y 70, below the drag button's end at 47, so it samples the plain
    // fill.
    EXPECT_GT (countPixelsOtherThan (image, { strip.getX() + 125, strip.getY() + 5, 100, 60 }, image.getPixelAt (strip.getX() + 24, strip.getY() + 70)), 50);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("container-parameter-strip")));
}
} // namespace ContainerParameterComponentGuiTest
