// GoogleTest main for every test program: JUCE is initialised once for the whole run, on the
// thread that runs the tests, which therefore is the message thread.
#include "frontend/AllModules.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
// Under Xvfb no window manager has created the atoms JUCE only looks up (it never creates them),
// and a property request with atom 0 is fatal. Create them on a connection kept open for the run,
// so the server does not reset and forget them.
void createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    static Display* keepAlive = XOpenDisplay (nullptr);
    if (keepAlive == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (keepAlive, name, False);

    XSync (keepAlive, False);
}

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
    createWindowManagerAtoms();
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
