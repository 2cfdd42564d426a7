// GoogleTest main for every test program: JUCE is initialised once for the whole run, on the
// thread that runs the tests, which therefore is the message thread.
#include "frontend/AllModules.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/testhost/WindowCapture.h"

#if defined(__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
 #include <link.h>

 #include <string>
 #include <vector>
#endif

namespace
{
#if defined(__SANITIZE_ADDRESS__)
/** LeakSanitizer looks for leaks at exit, after JUCE has closed the display and Mesa has unloaded
    its GL driver with it: the blocks only the driver's own globals point to would then show as
    leaks without a library name. So every library loaded so far stays loaded, its globals still
    scanned (names first, then dlopen, which must not run inside the loader's iteration). */
void keepLoadedLibrariesLoaded()
{
    std::vector<std::string> names;

    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* list)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                static_cast<std::vector<std::string>*> (list)->emplace_back (info->dlpi_name);

            return 0;
        },
        &names);

    for (auto& name : names)
        dlopen (name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // never closed: that is the point
}

class LibraryKeeper : public ::testing::EmptyTestEventListener
{
    void OnTestEnd (const ::testing::TestInfo&) override { keepLoadedLibrariesLoaded(); }
};
#endif

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        // Without a display JUCE's desktop asks gsettings for the theme through a forked child.
        // Made now, before any thread runs, the child is a copy of one thread and reaches its
        // program; forked later it can find an allocator's lock held for ever and spin.
        juce::Desktop::getInstance();
    }
    void TearDown() override
    {
#if defined(__SANITIZE_ADDRESS__)
        keepLoadedLibrariesLoaded();
#endif
        init.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};

/** The plug-in finds its settings, presets and sample folder through the home folder (the "LW"
    link of ~/.config/Quenthal/Orvenilde3): a test run uses a home of its own in the build folder,
    so that samples or settings a user installed never reach a test, and no test writes into the
    user's folders. Tests that need a fresh home still make one (ScopedHome). */
void useTheBuildFoldersHome()
{
    const auto home = ovra::test::binaryDir().getChildFile ("test-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}
} // namespace

int main (int argc, char** argv)
{
    useTheBuildFoldersHome();
    ::testing::InitGoogleTest (&argc, argv);
    ovra::registerAllModules();
    // Tests open windows and load the plug-in, which talks to the display from its own thread.
    ovra::testhost::WindowCapture::prepareDisplay();
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
#if defined(__SANITIZE_ADDRESS__)
    ::testing::UnitTest::GetInstance()->listeners().Append (new LibraryKeeper());
#endif
    return RUN_ALL_TESTS();
}
