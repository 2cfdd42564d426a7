// The core library, the registry, the "Libraries" object and libraries from shared objects.

#include "scripting/dsp/DynamicDspFactory.h"
#include "tests/scripting/dsp/DspTestHelpers.h"

#include "scripting/dsp/DspInstance.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DspLibraryTest
{
using namespace ovra;
using namespace ovra::test;

// The order counts: the test compares each entry with the module list at the same index.
const char* const coreIds[] = { "delay", "smoother", "fft", "smoothed_gainer", "stereo", "moog", "sine", "noise",
                                "allpass", "ms_encoder", "peak_meter", "additive_synth", "glitch_creator", "biquad" };

// Two separate interpreters load the library and must get the very same object. The second passes
// other arguments, which changes neither that nor the error code.
TEST (CoreLibrary, IsSharedListedAndCreatesEveryModule)
{
    ScriptRig a, b;
    a.execute ("var core = Libraries.load (\"core\", \"\");");
    b.execute ("var core = Libraries.load (\"core\", \"ignored\");");
    EXPECT_EQ (a.eval ("core").getObject(), b.eval ("core").getObject());
    EXPECT_EQ ((int) a.eval ("core.getErrorCode()"), 0);

    const auto list = a.eval ("core.getModuleList()");
    ASSERT_TRUE (list.isArray());
    // The loop below indexes both the list and coreIds up to 13, so a different length has to end
    // the test here.
    ASSERT_EQ (list.size(), 14);

    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (list[i].toString(), coreIds[i]);
        // Creating each listed module shows that no name is only announced. Its info must start
        // with the name it was asked for.
        const auto info = a.eval ("core.createModule (\"" + juce::String (coreIds[i]) + "\").getInfo()").toString();
        EXPECT_TRUE (info.startsWith ("Name: " + juce::String (coreIds[i]) + "\n")) << info;
    }

    // An unknown module name is a script error that names the module, not an empty result.
    EXPECT_TRUE (a.errorOf ("core.createModule (\"reverb\");").contains ("The module reverb wasn't found in the Library."));
    // The core library counts as static, so loading it leaves the dynamic list empty.
    EXPECT_EQ (a.eval ("Libraries.list()").toString(),
               "Available static libraries: \ncore\nAvailable dynamic libraries: \n");
}

TEST (CoreLibrary, MethodsCalledOnOtherObjectsAnswerUndefined)
{
    ScriptRig rig;
    // The method is copied to a plain object, so it is called with a this that is no library.
    rig.execute ("var core = Libraries.load (\"core\", \"\");\nvar other = { f: core.getModuleList };");
    EXPECT_TRUE (rig.eval ("other.f()").isUndefined());

    // Without a processor the loader offers nothing.
    juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> bare (new DspFactory::LibraryLoader (nullptr));
    EXPECT_FALSE (bare->hasMethod ("load"));
}

/** A temporary application-data folder with a "dll" folder holding copies of the fixture files. */
struct LibraryFolder
{
    // The path is only worked out here and nothing is created. The first add makes the folder,
    // which lets a test also cover the case where there is none. Tests declare this object before
    // their rig, so the application-data folder is already replaced when scripts load and stays so
    // until the rig has gone.
    LibraryFolder() { dll = home.appData().getChildFile ("dll"); }

    // Puts a copy of a fixture where Libraries.load looks for it. Scripts use the bare name: "ok"
    // stands for the file ok_x64.so. Copies of one fixture under different names are different
    // files to the system loader, so each is opened with a state of its own.
    void add (const juce::String& fixture, const juce::String& asName)
    {
        ASSERT_TRUE (dll.createDirectory());
        ASSERT_TRUE (fixtureLibrary (fixture).copyFileTo (dll.getChildFile (asName + "_x64.so"))) << fixture;
    }

    ScopedHome home;
    juce::File dll;
};

TEST (FileLibraries, LoadingCodes)
{
    LibraryFolder folder;
    ScriptRig rig;

    // No "dll" folder yet.
    rig.execute ("var none = Libraries.load (\"foo\", \"\");");
    // A failed load still returns a library object. It carries the code and the named constants to
    // compare it with; here the code is 2.
    EXPECT_EQ ((int) rig.eval ("none.getErrorCode()"), (int) rig.eval ("none.MissingLibrary"));
    EXPECT_TRUE (rig.eval ("none.getModuleList()").isUndefined());
    EXPECT_TRUE (rig.errorOf ("none.createModule (\"gain\");").contains ("Library is not correctly loaded. Error code: 2"));

    // Three copies of the same fixture, because a library takes its arguments only once. Each copy
    // can then be initialised with other arguments and end in another code.
    folder.add ("foo", "ok");
    folder.add ("foo", "uninit");
    folder.add ("foo", "version");
    folder.add ("bare", "bare");
    ASSERT_TRUE (folder.dll.getChildFile ("broken_x64.so").replaceWithText ("not a library"));

    struct Case { const char* name; const char* args; int code; const char* property; };

    // For the copies of foo the arguments decide the result: "1" leads to code 1 and "4" to code
    // 4. The other failures come from the file itself: it is absent, lacks what a library needs,
    // or is plain text.
    for (const auto& c : { Case { "ok", "", 0, "LoadingSuccessful" }, Case { "uninit", "1", 1, "Uninitialised" },
                           Case { "missing", "", 2, "MissingLibrary" }, Case { "bare", "", 3, "NoValidLibrary" },
                           Case { "broken", "", 3, "NoValidLibrary" }, Case { "version", "4", 4, "NoVersionMatch" } })
    {
        SCOPED_TRACE (c.name);
        rig.execute (juce::String ("var l = Libraries.load (\"") + c.name + "\", \"" + c.args + "\");");
        EXPECT_EQ ((int) rig.eval ("l.getErrorCode()"), c.code);
        // The constant of that name on the library object must have the same number, so scripts
        // can compare with the name.
        EXPECT_EQ ((int) rig.eval (juce::String ("l.") + c.property), c.code);

        if (c.code != 0)
        {
            EXPECT_TRUE (rig.errorOf ("l.createModule (\"gain\");")
                             .contains ("Library is not correctly loaded. Error code: " + juce::String (c.code)));
        }
    }

    rig.execute ("var ok = Libraries.load (\"ok\", \"\");");
    // This loads "ok" a second time and still gets a working library with the two modules of the
    // fixture.
    EXPECT_EQ (juce::JSON::toString (rig.eval ("ok.getModuleList()"), true), "[\"gain\", \"x\"]");
    EXPECT_TRUE (rig.eval ("ok.createModule (\"gain\").getInfo()").toString().startsWith ("Name: gain\n"));
    EXPECT_TRUE (rig.errorOf ("ok.createModule (\"nothing\");").contains ("The module nothing wasn't found in the Library."));
    EXPECT_TRUE (rig.errorOf ("Libraries.load (\"bare\", \"\").getModuleList();")
                     .contains ("getModuleList not implemented in Dynamic Library bare"));

    // The arguments reach the file only on the first load.
    rig.execute ("var again = Libraries.load (\"version\", \"0\");");
    // The first load passed "4" and ended in code 4. Passing "0" now returns that same library in
    // its failed state, not a fresh attempt.
    EXPECT_EQ ((int) rig.eval ("again.getErrorCode()"), 4);
}

TEST (FileLibraries, FilesTheLoaderCannotMapSafelyAreRefusedBeforeOpening)
{
    LibraryFolder folder;
    // Besides providing the good file, this creates the folder that the files written below need.
    folder.add ("foo", "whole");
    ScriptRig rig;

    // A build still writing the file: its first 2,000 bytes, whose segments lie past the end.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixtureLibrary ("foo").loadFileAsData (bytes));
    // A fixture of 2,000 bytes or less would not be cut by the copy below, and that case would
    // prove nothing.
    ASSERT_GT (bytes.getSize(), 2000u);
    ASSERT_TRUE (folder.dll.getChildFile ("cut_x64.so").replaceWithData (bytes.getData(), 2000));
    ASSERT_TRUE (folder.dll.getChildFile ("text_x64.so").replaceWithText ("not a library"));
    // Opening a pipe for reading blocks until somebody writes to it, so this load would hang if
    // the kind of file were not checked first.
    ASSERT_EQ (::mkfifo (folder.dll.getChildFile ("fifo_x64.so").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.dll.getChildFile ("folder_x64.so").createDirectory());

    struct Case
    {
        const char* name;
        int code;
        const char* reason;
    };

    // The four bad files share code 3, so only the reason text tells them apart.
    for (const auto& c : { Case { "whole", 0, "" }, Case { "cut", 3, "is cut short" }, Case { "text", 3, "is no ELF file" },
                           Case { "fifo", 3, "is not a regular file" }, Case { "folder", 3, "is not a regular file" } })
    {
        SCOPED_TRACE (c.name);
        rig.execute (juce::String ("var l = Libraries.load (\"") + c.name + "\", \"\");");
        EXPECT_EQ ((int) rig.eval ("l.getErrorCode()"), c.code);
        auto* library = dynamic_cast<DynamicDspFactory*> (rig.eval ("l").getObject());
        ASSERT_NE (library, nullptr);
        // Open state and error code have to agree: only code 0 goes with an open file.
        EXPECT_EQ (library->isLibraryOpen(), c.code == 0);
        EXPECT_TRUE (library->getLoadError().contains (c.reason)) << library->getLoadError();

        if (c.code != 0)
        {
            // The reason also has to reach the script's author through the error of createModule,
            // not just the C++ side.
            EXPECT_TRUE (rig.errorOf ("l.createModule (\"gain\");").contains (c.reason));
        }
    }

    // The cut file is written whole and the library reloaded: it opens now.
    ASSERT_TRUE (folder.dll.getChildFile ("cut_x64.so").replaceWithData (bytes.getData(), bytes.getSize()));
    // The library named "cut" has already failed. Unloading and then reloading makes it look at
    // its file again, without a new interpreter or another name.
    rig.execute ("var cut = Libraries.load (\"cut\", \"\");\ncut.unloadToRecompile();\ncut.reloadAfterRecompile();");
    EXPECT_EQ ((int) rig.eval ("cut.getErrorCode()"), 0);
    EXPECT_TRUE (rig.eval ("cut.createModule (\"gain\").getInfo()").toString().startsWith ("Name: gain\n"));
}

TEST (FileLibraries, ALibrarySharedByTwoInstancesForgetsTheOneThatGoes)
{
    LibraryFolder folder;
    folder.add ("foo", "shared");
    // The rigs are held by pointer so that each can be destroyed in the middle of the test while
    // the other keeps running.
    auto first = std::make_unique<ScriptRig>();
    auto second = std::make_unique<ScriptRig>();

    first->execute ("var lib = Libraries.load (\"shared\", \"\"); var core = Libraries.load (\"core\", \"\");");
    // This has to come after the first rig's load: the library reports the processor that loaded
    // last as its current one.
    second->execute ("var lib = Libraries.load (\"shared\", \"\"); var core = Libraries.load (\"core\", \"\");");
    auto* library = dynamic_cast<DspFactory*> (first->eval ("lib").getObject());
    auto* core = dynamic_cast<DspFactory*> (first->eval ("core").getObject());
    ASSERT_NE (library, nullptr);
    ASSERT_EQ (library, second->eval ("lib").getObject());
    EXPECT_EQ (library->getNumUsers(), 2);
    // Both rigs are users, but the current processor is the second rig's, as it loaded last.
    EXPECT_EQ (library->getCurrentProcessor(), &second->processor);

    // The instance that loaded last goes (its interpreter, processor and main controller): the
    // library keeps the other's processor only, and new modules report to it.
    const juce::ReferenceCountedObjectPtr<DspFactory> keepLibrary (library), keepCore (core);
    second.reset();
    EXPECT_EQ (library->getNumUsers(), 1);
    EXPECT_EQ (core->getNumUsers(), 1);
    // The current processor falls back to the remaining user and must not keep pointing at the
    // destroyed one.
    EXPECT_EQ (library->getCurrentProcessor(), &first->processor);

    // The core library and a file library go through the same check, as both are shared between
    // instances.
    for (const char* expression : { "lib.createModule (\"gain\")", "core.createModule (\"delay\")" })
    {
        SCOPED_TRACE (expression);
        const auto created = first->eval (expression); // holds the module for the checks below
        auto* module = dynamic_cast<DspInstance*> (created.getObject());
        ASSERT_NE (module, nullptr);
        EXPECT_EQ (module->getProcessor(), &first->processor);
    }

    first.reset();
    EXPECT_EQ (library->getNumUsers(), 0);
    // With no user left the pointer is null, not the address of the last processor.
    EXPECT_EQ (library->getCurrentProcessor(), nullptr);
}

TEST (FileLibraries, NamesAndIdsAndTheList)
{
    LibraryFolder folder;
    folder.add ("foo", "foo");
    folder.add ("bar", "bar");
    ScriptRig rig;

    rig.execute ("var foo = Libraries.load (\"foo\", \"\");\nvar bar = Libraries.load (\"bar\", \"\");\n"
                 "var bar2 = Libraries.load (\"bar\", \"\");");
    // Loading a name twice gives the same object, while different names give different ones.
    EXPECT_EQ (rig.eval ("bar").getObject(), rig.eval ("bar2").getObject());
    EXPECT_NE (rig.eval ("foo").getObject(), rig.eval ("bar").getObject());
    EXPECT_EQ (dynamic_cast<DspFactory*> (rig.eval ("foo").getObject())->getId().toString(), "foo");
    EXPECT_EQ (dynamic_cast<DspFactory*> (rig.eval ("bar").getObject())->getId().toString(), "bar");
    // The dynamic libraries appear in the order they were loaded, and bar only once although it
    // was loaded twice.
    EXPECT_EQ (rig.eval ("Libraries.list()").toString(),
               "Available static libraries: \ncore\nAvailable dynamic libraries: \nfoo\nbar");

    // Names that are no plain identifier are refused before any file is looked at.
    for (auto name : { "../x", "a/b", "", "x y", "..", "a\\\\b" })
    {
        // The name is pasted into script source, so the last entry, two backslashes after the C++
        // escapes, reaches the loader as a\\b with a single backslash.
        EXPECT_TRUE (rig.errorOf (juce::String ("Libraries.load (\"") + name + "\", \"\");").contains ("Invalid library name"))
            << name;
    }

    // A link that leads out of the folder is refused too.
    const auto outside = folder.home.temp.dir.getChildFile ("elsewhere_x64.so");
    // The target is a working library, so the refusal below can only come from where it lies, not
    // from what it contains.
    ASSERT_TRUE (fixtureLibrary ("foo").copyFileTo (outside));
    // The link itself sits in the right folder under a valid name, so the name check lets it
    // through and only following the link reveals the target.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), folder.dll.getChildFile ("linked_x64.so").getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (rig.errorOf ("Libraries.load (\"linked\", \"\");").contains ("lies outside the folder"));
    // A refused library must not be registered either.
    EXPECT_FALSE (rig.eval ("Libraries.list()").toString().contains ("linked"));
}

TEST (FileLibraries, UnloadAndReloadForRecompiling)
{
    LibraryFolder folder;
    folder.add ("foo", "dev");
    ScriptRig rig;

    // Our own handle keeps the file mapped, so its object count can be read after the library closed.
    void* handle = ::dlopen (folder.dll.getChildFile ("dev_x64.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr);
    // The same file opened twice is mapped once, so this function counts the very objects that the
    // script's library creates.
    auto liveObjects = (int (*)()) ::dlsym (handle, "getNumLiveObjects");
    ASSERT_NE (liveObjects, nullptr);

    rig.execute ("var dev = Libraries.load (\"dev\", \"\");\nvar m = dev.createModule (\"gain\");\n"
                 "m.prepareToPlay (44100.0, 4);\nm.setParameter (0, 2.0);");
    auto* library = dynamic_cast<DynamicDspFactory*> (rig.eval ("dev").getObject());
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (liveObjects(), 1);

    // Reloading a loaded library does nothing.
    rig.execute ("dev.reloadAfterRecompile();");
    EXPECT_TRUE (library->isLibraryOpen());
    // The count is still 1, so the live module was neither destroyed nor created again.
    EXPECT_EQ (liveObjects(), 1);

    // Unloading destroys the live module through the open file first; the instance goes inert.
    rig.execute ("dev.unloadToRecompile();\ndev.unloadToRecompile();");
    // The script unloaded twice in a row; the second call must do no harm.
    EXPECT_FALSE (library->isLibraryOpen());
    EXPECT_TRUE (library->isUnloadedForRecompile());
    // The variable m still holds the instance, yet its module is gone. It had to be destroyed
    // before the file closed, because the code that does so lives in that file.
    EXPECT_EQ (liveObjects(), 0);
    EXPECT_EQ (rig.eval ("m.getInfo()").toString(), "No module loaded");
    EXPECT_TRUE (rig.errorOf ("dev.createModule (\"gain\");").contains ("Can't load modules for \"unloaded for recompile\" Libraries"));
    EXPECT_TRUE (rig.errorOf ("dev.getModuleList();").contains ("getModuleList not implemented in Dynamic Library dev"));

    rig.execute ("dev.reloadAfterRecompile();\nvar m2 = dev.createModule (\"gain\");");
    EXPECT_TRUE (library->isLibraryOpen());
    EXPECT_EQ ((int) rig.eval ("dev.getErrorCode()"), 0);
    // The one object belongs to m2. Reloading does not bring the module behind the old m back.
    EXPECT_EQ (liveObjects(), 1);

    rig.execute ("m = 0;\nm2 = 0;");
    // The old instance adds nothing here, so the count drops to 0 through m2 alone. This is also
    // the last call through the function pointer, which is valid only while the handle stays open.
    EXPECT_EQ (liveObjects(), 0);
    ::dlclose (handle);

    // A library whose file was missing: unloading only sets the flag, reloading looks again.
    rig.execute ("var late = Libraries.load (\"late\", \"\");\nlate.unloadToRecompile();");
    // Unloading keeps the code of the failed load, 2, until a reload sets a new one.
    EXPECT_EQ ((int) rig.eval ("late.getErrorCode()"), 2);
    folder.add ("foo", "late");
    rig.execute ("late.reloadAfterRecompile();");
    EXPECT_EQ ((int) rig.eval ("late.getErrorCode()"), 0);
}

} // namespace DspLibraryTest
