// GoogleTest main for every test program: JUCE is initialised once for the whole run, on the
// thread that runs the tests, which therefore is the message thread.
#include "frontend/AllModules.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/testhost/WindowCapture.h"

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { init.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ovra::registerAllModules();
    // Tests open windows and load the plug-in, which talks to the display from its own thread.
    ovra::testhost::WindowCapture::prepareDisplay();
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
