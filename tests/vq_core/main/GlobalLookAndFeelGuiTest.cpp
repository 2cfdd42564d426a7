// The main controller's global look-and-feel: the framework's one from construction, handed to
// components with the five control colours, and replaced when the current script look-and-feel
// object is set or cleared (through a stand-in creator): the components holding the old one,
// among them a window on the desktop, get the new one before the old one is deleted, once.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/ScriptedLookAndFeelStandIn.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

#include <gtest/gtest.h>

#include <thread>

namespace GlobalLookAndFeelTest
{
using namespace ovra;
using test::StandInScriptedLookAndFeel;
using ObjectPtr = juce::ReferenceCountedObjectPtr<test::StandInScriptObject>;

/** Counts how often it is told of a new look-and-feel, and whether the one it had before was
    still alive then. */
struct Watched : public juce::Component
{
    void lookAndFeelChanged() override
    {
        ++changes;
        previousAliveWhenTold = previous != nullptr || previousWasNull;
        previous = &getLookAndFeel();
        previousWasNull = false;
    }

    int changes = 0;
    bool previousAliveWhenTold = true;
    juce::WeakReference<juce::LookAndFeel> previous;
    bool previousWasNull = true;
};

bool isFrameworkGlobal (const juce::LookAndFeel& laf)
{
    return dynamic_cast<const GlobalOvraLookAndFeel*> (&laf) != nullptr
           && dynamic_cast<const StandInScriptedLookAndFeel*> (&laf) == nullptr;
}

TEST (GlobalLookAndFeel, TheFrameworkOneIsGivenWithTheFiveColoursAndOnlyWhenItDiffers)
{
    test::TestMainController mc;
    EXPECT_TRUE (isFrameworkGlobal (mc.getGlobalLookAndFeel()));
    EXPECT_FALSE (mc.isGlobalLookAndFeelScripted());

    Watched c;
    mc.setGlobalLookAndFeel (c);
    EXPECT_EQ (&c.getLookAndFeel(), &mc.getGlobalLookAndFeel());
    EXPECT_EQ (c.changes, 1);

    const std::pair<int, juce::uint32> colours[] = { { 0xff123532, 0x00000000 }, { 0xff123533, 0x66333333 },
                                                     { 0xff123534, 0xfb111111 }, { 0xff123535, 0x4cffffff },
                                                     { 0xff123536, 0xffffffff } };
    for (auto [id, argb] : colours)
        EXPECT_EQ (c.findColour (id), juce::Colour (argb)) << juce::String::toHexString (id);

    // Again: the colours are set again, the look-and-feel is not.
    c.setColour (0xff123533, juce::Colours::red);
    mc.setGlobalLookAndFeel (c);
    EXPECT_EQ (c.changes, 1);
    EXPECT_EQ (c.findColour (0xff123533), juce::Colour (0x66333333));

    c.setLookAndFeel (nullptr);
}

TEST (GlobalLookAndFeel, AScriptObjectWithoutTheCreatorChangesNothing)
{
    test::ScopedScriptedCreator noCreator (nullptr);
    test::TestMainController mc;
    auto* before = &mc.getGlobalLookAndFeel();

    ObjectPtr object (new test::StandInScriptObject());
    mc.setCurrentScriptLookAndFeel (object.get());
    EXPECT_EQ (mc.getCurrentScriptLookAndFeel(), object.get());
    EXPECT_EQ (object->getReferenceCount(), 2);
    EXPECT_EQ (&mc.getGlobalLookAndFeel(), before);

    // Clearing while the framework's one is installed leaves it in place: no new object.
    mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (object->getReferenceCount(), 1);
    EXPECT_EQ (&mc.getGlobalLookAndFeel(), before);
}

TEST (GlobalLookAndFeel, SettingAndClearingTheObjectReplacesItAndDeletesTheOldOneOnce)
{
    test::ScopedScriptedCreator creator;
    test::TestMainController mc;
    ObjectPtr a (new test::StandInScriptObject()), b (new test::StandInScriptObject());

    // Two components given the global one, a child that only inherits it, and a child handed it
    // directly by its owner.
    Watched parent, other, inheriting, direct;
    parent.addAndMakeVisible (inheriting);
    parent.addAndMakeVisible (direct);
    mc.setGlobalLookAndFeel (parent);
    mc.setGlobalLookAndFeel (other);
    direct.setLookAndFeel (&mc.getGlobalLookAndFeel());
    Watched* holders[] = { &parent, &other, &direct };

    juce::WeakReference<juce::LookAndFeel> framework (&mc.getGlobalLookAndFeel());
    mc.setCurrentScriptLookAndFeel (a.get());

    ASSERT_EQ (StandInScriptedLookAndFeel::made, 1);
    auto* scripted = dynamic_cast<StandInScriptedLookAndFeel*> (&mc.getGlobalLookAndFeel());
    ASSERT_NE (scripted, nullptr);
    EXPECT_EQ (scripted->mc, &mc);
    EXPECT_TRUE (mc.isGlobalLookAndFeelScripted());
    EXPECT_EQ (framework.get(), nullptr) << "the framework's one is deleted";

    for (auto* w : holders)
    {
        EXPECT_EQ (&w->getLookAndFeel(), scripted);
        EXPECT_TRUE (w->previousAliveWhenTold) << "given the new one before the old one went";
    }
    EXPECT_EQ (&inheriting.getLookAndFeel(), scripted);

    // The same object again changes nothing.
    mc.setCurrentScriptLookAndFeel (a.get());
    EXPECT_EQ (StandInScriptedLookAndFeel::made, 1);
    EXPECT_EQ (&mc.getGlobalLookAndFeel(), scripted);

    // Another object: a new scripted one; when the old one is deleted every holder has the new.
    int holdersOnNewWhenDeleted = -1;
    StandInScriptedLookAndFeel::onDestroy = [&] (StandInScriptedLookAndFeel& dying) {
        holdersOnNewWhenDeleted = 0;
        for (auto* w : holders)
            if (&w->getLookAndFeel() != &dying && &w->getLookAndFeel() == &mc.getGlobalLookAndFeel())
                ++holdersOnNewWhenDeleted;
    };
    mc.setCurrentScriptLookAndFeel (b.get());
    EXPECT_EQ (StandInScriptedLookAndFeel::made, 2);
    EXPECT_EQ (StandInScriptedLookAndFeel::destroyed, 1);
    EXPECT_EQ (holdersOnNewWhenDeleted, 3);
    EXPECT_EQ (a->getReferenceCount(), 1);

    // Cleared: the framework's one again, the scripted one deleted once.
    mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (StandInScriptedLookAndFeel::destroyed, 2);
    EXPECT_EQ (holdersOnNewWhenDeleted, 3);
    EXPECT_TRUE (isFrameworkGlobal (mc.getGlobalLookAndFeel()));
    EXPECT_FALSE (mc.isGlobalLookAndFeelScripted());
    for (auto* w : holders)
        EXPECT_EQ (&w->getLookAndFeel(), &mc.getGlobalLookAndFeel());

    auto* frameworkAgain = &mc.getGlobalLookAndFeel();
    mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (&mc.getGlobalLookAndFeel(), frameworkAgain);
    EXPECT_EQ (StandInScriptedLookAndFeel::made, 2);

    for (auto* w : holders)
        w->setLookAndFeel (nullptr);
}

TEST (GlobalLookAndFeel, AChangeOnAnotherThreadIsAppliedOnTheMessageThreadOnce)
{
    test::ScopedScriptedCreator creator;
    ObjectPtr a (new test::StandInScriptObject()), b (new test::StandInScriptObject());

    {
        test::TestMainController mc;
        auto* before = &mc.getGlobalLookAndFeel();

        std::thread scriptThread ([&] { mc.setCurrentScriptLookAndFeel (a.get()); });
        scriptThread.join();

        // The reference is there at once; the look-and-feel waits for the message thread.
        EXPECT_EQ (mc.getCurrentScriptLookAndFeel(), a.get());
        EXPECT_EQ (&mc.getGlobalLookAndFeel(), before);
        EXPECT_EQ (StandInScriptedLookAndFeel::made, 0);

        ASSERT_TRUE (test::pumpUntil ([&] { return mc.isGlobalLookAndFeelScripted(); }));
        EXPECT_EQ (StandInScriptedLookAndFeel::made, 1);
        EXPECT_TRUE (StandInScriptedLookAndFeel::madeOnMessageThread);

        // Three changes before the message thread looks: one replacement, by the last one's rule
        // (a preset load clears the object: the framework's one again, no scripted one made).
        std::thread loadingThread ([&] {
            mc.setCurrentScriptLookAndFeel (b.get());
            mc.setCurrentScriptLookAndFeel (a.get());
            mc.setCurrentScriptLookAndFeel (nullptr);
        });
        loadingThread.join();
        ASSERT_TRUE (test::pumpUntil ([&] { return ! mc.isGlobalLookAndFeelScripted(); }));
        test::runMessageLoopFor (20);
        EXPECT_EQ (StandInScriptedLookAndFeel::made, 1);
        EXPECT_EQ (StandInScriptedLookAndFeel::destroyed, 1);

        // A change still waiting when the main controller goes is dropped.
        std::thread lastThread ([&] { mc.setCurrentScriptLookAndFeel (b.get()); });
        lastThread.join();
    }

    test::runMessageLoopFor (20);
    EXPECT_EQ (StandInScriptedLookAndFeel::made, 1);
    EXPECT_EQ (StandInScriptedLookAndFeel::destroyed, 1);
    EXPECT_EQ (b->getReferenceCount(), 1);
}

TEST (GlobalLookAndFeel, AWindowOnTheDesktopHoldingTheOldOneGetsTheNewOne)
{
    test::ScopedScriptedCreator creator;
    test::TestMainController mc;
    ObjectPtr object (new test::StandInScriptObject());

    // Handed the global one by its owner, never through setGlobalLookAndFeel.
    Watched content;
    content.setLookAndFeel (&mc.getGlobalLookAndFeel());
    test::ScopedWindow window (content, 120, 60);
    ASSERT_TRUE (content.isOnDesktop());

    mc.setCurrentScriptLookAndFeel (object.get());
    EXPECT_EQ (&content.getLookAndFeel(), &mc.getGlobalLookAndFeel());
    EXPECT_TRUE (content.previousAliveWhenTold);

    mc.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_TRUE (isFrameworkGlobal (content.getLookAndFeel()));
    EXPECT_EQ (StandInScriptedLookAndFeel::destroyed, 1);

    content.setLookAndFeel (nullptr);
}
} // namespace GlobalLookAndFeelTest
