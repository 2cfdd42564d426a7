// The look-and-feel popups and dialogs are made with: the alert-window one, and the scripted one
// only for a main controller with a current script look-and-feel object once the scripted creator
// is registered.
#include "tests/ui/look_and_feel/ScriptedLookAndFeelStandIn.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "ui/look_and_feel/AlertWindowLookAndFeel.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace DefaultLookAndFeelTest
{
using namespace ovra;
using test::StandInScriptedLookAndFeel;

bool isPlainAlertWindowLookAndFeel (const std::unique_ptr<juce::LookAndFeel>& laf)
{
    return laf != nullptr && typeid (*laf) == typeid (AlertWindowLookAndFeel);
}

MainController* scriptedFor (const std::unique_ptr<juce::LookAndFeel>& laf)
{
    auto* scripted = dynamic_cast<StandInScriptedLookAndFeel*> (laf.get());
    return scripted != nullptr ? scripted->mc : nullptr;
}

TEST (DefaultLookAndFeel, AlertWindowLookAndFeelUnlessAScriptedOneCanBeMade)
{
    test::ScopedScriptedCreator noCreator (nullptr);
    ASSERT_EQ (MainController::getCurrentMainController(), nullptr);
    EXPECT_TRUE (isPlainAlertWindowLookAndFeel (createDefaultLookAndFeel())) << "no main controller";

    test::TestMainController mc;
    ASSERT_EQ (MainController::getCurrentMainController(), &mc);
    EXPECT_TRUE (isPlainAlertWindowLookAndFeel (createDefaultLookAndFeel())) << "no script object";

    juce::ReferenceCountedObjectPtr<test::StandInScriptObject> object (new test::StandInScriptObject());
    mc.setCurrentScriptLookAndFeel (object.get());
    EXPECT_TRUE (isPlainAlertWindowLookAndFeel (createDefaultLookAndFeel())) << "no creator registered";
    EXPECT_EQ (createScriptedLookAndFeel (mc), nullptr);
    mc.setCurrentScriptLookAndFeel (nullptr);
}

TEST (DefaultLookAndFeel, ScriptedForTheCurrentMainControllerWithAScriptObject)
{
    test::ScopedScriptedCreator creator;
    juce::ReferenceCountedObjectPtr<test::StandInScriptObject> object (new test::StandInScriptObject());

    test::TestMainController first;
    first.setCurrentScriptLookAndFeel (object.get());
    EXPECT_EQ (scriptedFor (createDefaultLookAndFeel()), &first);
    EXPECT_EQ (scriptedFor (createLookAndFeelForController (&first)), &first);

    {
        // The main controller built last is the current one; it has no script object.
        test::TestMainController second;
        EXPECT_TRUE (isPlainAlertWindowLookAndFeel (createDefaultLookAndFeel()));
        EXPECT_EQ (scriptedFor (createLookAndFeelForController (&first)), &first);

        second.setCurrentScriptLookAndFeel (object.get());
        EXPECT_EQ (scriptedFor (createDefaultLookAndFeel()), &second);
        second.setCurrentScriptLookAndFeel (nullptr);
    }

    // Without a main controller, or once its object is gone: the alert-window look-and-feel.
    EXPECT_TRUE (isPlainAlertWindowLookAndFeel (createLookAndFeelForController (nullptr)));
    first.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_TRUE (isPlainAlertWindowLookAndFeel (createLookAndFeelForController (&first)));

    // Each scripted answer above was a new one owned by the caller (4), besides the two global
    // ones of the controllers; all are gone.
    EXPECT_EQ (StandInScriptedLookAndFeel::made, 6);
    EXPECT_EQ (StandInScriptedLookAndFeel::destroyed, 6);
}
} // namespace DefaultLookAndFeelTest
