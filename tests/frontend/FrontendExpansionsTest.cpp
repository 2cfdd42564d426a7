// The plug-in's expansions: its "Disabled" type at start-up and the current expansion in the
// host state.
#include <gtest/gtest.h>

#include "expansions/ExpansionHandler.h"
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "tests/support/TestPaths.h"

namespace FrontendExpansionsTest
{
using namespace ovra;
using ovra::test::ScopedHome;

// Checks that the product starts with expansions off, and that once a test switches them on, the
// current one travels through the host state by name. setState and stateOf turn a ValueTree into
// the host's bytes and back, so a test can write or inspect one property. CurrentRecorder logs
// what the handler reports, with "none" for a null expansion; it has to be registered before the
// state is set to hear the change.
struct CurrentRecorder : public ExpansionHandler::Listener
{
    void currentExpansionChanged (Expansion* e) override { changes.add (e != nullptr ? e->getName() : "none"); }
    juce::StringArray changes;
};

void setState (FrontendProcessor& p, const juce::ValueTree& state)
{
    juce::MemoryOutputStream out;
    state.writeToStream (out);
    p.setStateInformation (out.getData(), (int) out.getDataSize());
}

juce::ValueTree stateOf (FrontendProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return juce::ValueTree::readFromData (b.getData(), b.getSize());
}

TEST (FrontendExpansions, TheProductScansButLoadsNoExpansion)
{
    ScopedHome home;
    const auto folder = home.appData().getChildFile ("KVXLibrary/Keys");
    // The folder is there before the processor is built, so the null looked up below comes from
    // expansions being off and not from an empty disk.
    ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").create());

    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    auto& handler = p->getExpansionHandler();

    EXPECT_FALSE (handler.areExpansionsEnabled());
    EXPECT_EQ (handler.getExpansionFolder(), home.appData().getChildFile ("KVXLibrary"));
    EXPECT_EQ (handler.getExpansionFromName ("Keys"), nullptr);
    EXPECT_FALSE (handler.createNewExpansions());
}

TEST (FrontendExpansions, TheHostStateCarriesTheCurrentExpansionByName)
{
    ScopedHome home;
    ASSERT_TRUE (home.appData().getChildFile ("KVXLibrary/Keys/expansion_info.xml").create());

    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    auto& handler = p->getExpansionHandler();
    // Both settings come before the scan: with expansions off, createNewExpansions() returns
    // false, as the test above shows.
    handler.setExpansionsEnabled (true);
    handler.setCreateFunction ([&p] (const juce::File& f) { return std::make_unique<Expansion> (p.get(), f); });
    ASSERT_TRUE (handler.createNewExpansions());

    CurrentRecorder recorder;
    handler.addListener (&recorder);

    // Restored and told at once; written back by name.
    juce::ValueTree state ("ControlData");
    state.setProperty ("CurrentExpansion", "Keys", nullptr);
    setState (*p, state);
    EXPECT_EQ (recorder.changes, juce::StringArray ({ "Keys" }));
    EXPECT_EQ (stateOf (*p)["CurrentExpansion"].toString(), "Keys");

    // The same again changes nothing; an unknown name clears it.
    setState (*p, state);
    EXPECT_EQ (recorder.changes.size(), 1);
    // A state without the property means no current expansion. The listener gets null, and the
    // next saved state leaves the property out instead of storing an empty name.
    setState (*p, juce::ValueTree ("ControlData"));
    EXPECT_EQ (recorder.changes, juce::StringArray ({ "Keys", "none" }));
    EXPECT_FALSE (stateOf (*p).hasProperty ("CurrentExpansion"));

    handler.removeListener (&recorder);
}
} // namespace FrontendExpansionsTest
