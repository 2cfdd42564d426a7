// Saving user presets from the running product: the preset document, the question before a file
// is replaced (its tags and notes kept), saving by name beside the current file, the delayed save
// and a saved preset loaded back into the interface.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/util/ModalDialogs.h"

#include <memory>

namespace userPresetSavingTest
{
using namespace ovra;
using ovra::test::pumpUntil;
using ovra::test::runMessageLoopFor;
using ovra::test::ScopedHome;
using Handler = MainController::UserPresetHandler;

/** Answers every yes/no question with the set answer and records the titles. */
struct Answers : public ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}

    // Appends title, text and type to one string, so a test can compare the whole question at
    // once; the reply is whatever `yes` holds at that moment and may be switched between saves.
    bool askYesNo (const juce::String& title, const juce::String& text, int type) override
    {
        questions.add (title + "|" + text + "|" + juce::String (type));
        return yes;
    }

    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    bool yes = true;
    juce::StringArray questions;
};

// Counts the two callbacks apart, so a test can tell a finished save (listUpdated) from a load
// (changed).
struct Notifications : public Handler::Listener
{
    void presetChanged (const juce::File&) override { ++changed; }
    void presetListUpdated() override { ++listUpdated; }

    int changed = 0, listUpdated = 0;
};

// Member order matters here: construction runs from top to bottom and destruction runs back up.
// The home exists before the processor is created and outlives it.
struct Fixture
{
    Fixture()
    {
        handler().addListener (&notifications);
        jp = p->getFrontInterfaceProcessor();
    }

    // The notifications member is destroyed before p, so it is taken off the handler first. A test
    // may have reset p already; handler() would then dereference null, hence the check.
    ~Fixture()
    {
        if (p != nullptr)
            handler().removeListener (&notifications);
    }

    Handler& handler() { return p->getUserPresetHandler(); }

    void setControl (const char* name, float value)
    {
        jp->setControlValue (jp->getContent()->getComponentIndex (juce::Identifier (name)), value);
    }

    // The component is dereferenced without a check, so the name must exist in the interface.
    double control (const char* name) const
    {
        return (double) jp->getContent()->getComponentWithName (juce::Identifier (name))->getValue();
    }

    juce::File presetFolder() const { return Handler::getUserPresetRoot(); }

    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
    // Borrowed from the processor, so setControl() and control() must not be called once p has
    // been reset.
    JavascriptMidiProcessor* jp = nullptr;
    Answers answers;
    // Declared after answers, so it is destroyed first and the installed handler never refers to a
    // dead object.
    ModalDialogs::ScopedHandler seam { answers };
    Notifications notifications;
};

juce::StringArray childTypes (const juce::ValueTree& t)
{
    juce::StringArray types;
    for (const auto& c : t)
        types.add (c.getType().toString());
    return types;
}

TEST (UserPresetSaving, ThePresetTreeHoldsTheInterfaceThenTheModulesThenLearningAndMpe)
{
    Fixture f;
    ASSERT_NE (f.jp, nullptr);
    f.setControl ("Tone", 8.0f);

    auto preset = createUserPresetData (f.p->getMainSynthChain());
    ASSERT_TRUE (preset.hasType ("Preset"));
    // The joined string checks order as well as presence. With no module ids set and macros off,
    // neither Modules nor macro_controls appears.
    EXPECT_EQ (childTypes (preset).joinIntoString (","), "Content,MidiAutomation,MPEData");
    EXPECT_EQ (preset["Version"].toString(), "3.0.0");
    EXPECT_FALSE (preset.hasProperty ("RequiredExpansions")) << "no expansion is in use";
    EXPECT_EQ (preset.getChild (0)["Processor"].toString(), "Interface");
    EXPECT_DOUBLE_EQ ((double) preset.getChild (0).getChildWithProperty ("id", "Tone")["value"], 8.0);

    // One module id and the macro switch each add a child: Modules goes second, right after
    // Content, and macro_controls goes last.
    f.jp->moduleStateIds = { "Sine Wave Generator" };
    f.p->setFrontendMacrosEnabled (true);
    preset = createUserPresetData (f.p->getMainSynthChain());
    EXPECT_EQ (childTypes (preset).joinIntoString (","), "Content,Modules,MidiAutomation,MPEData,macro_controls");
    EXPECT_FALSE (preset.getChildWithName ("Modules").getChild (0).getChildWithName ("EditorStates").isValid());
}

TEST (UserPresetSaving, OverAnExistingFileItAsksAndNoKeepsTheFileWhileYesKeepsItsTagsAndNotes)
{
    Fixture f;
    const auto target = f.presetFolder().getChildFile ("Mine.kvx");
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Preset Version=\"3.0.0\" Tags=\"Pad &amp; Sub;Warm\" Notes=\"for the intro\">\r\n  <Content/>\r\n</Preset>\r\n";
    // The null line ending writes the text as it stands, which the byte for byte comparison below
    // relies on.
    ASSERT_TRUE (target.replaceWithText (old, false, false, nullptr));
    f.setControl ("Tone", 3.0f);

    f.answers.yes = false;
    // Answering no counts as success: the result is ok although nothing was written.
    EXPECT_TRUE (saveUserPreset (f.p->getMainSynthChain(), target.getFullPathName(), true).wasOk());
    // Gives a late notification the chance to arrive; without it the count of 0 below would prove
    // little.
    runMessageLoopFor (50);
    EXPECT_EQ (f.answers.questions.joinIntoString (","), "Confirm overwrite|Overwrite YES or press NO|2");
    EXPECT_EQ (target.loadFileAsString(), old) << "byte for byte";
    EXPECT_EQ (f.notifications.listUpdated, 0);
    EXPECT_NE (f.handler().getCurrentlyLoadedFile(), target);

    f.answers.yes = true;
    EXPECT_TRUE (saveUserPreset (f.p->getMainSynthChain(), target.getFullPathName(), true).wasOk());
    ASSERT_TRUE (pumpUntil ([&] { return f.notifications.listUpdated == 1; }));
    EXPECT_EQ (f.notifications.changed, 0) << "a save is no load";
    EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), target);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Once every CR LF pair is taken out, any line feed left over must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF line ends";

    auto result = juce::Result::ok();
    const auto saved = UserPresetFiles::readPresetFile (target, result);
    EXPECT_EQ (saved["Tags"].toString(), "Pad & Sub;Warm") << "kept as the text it stands for, escaped once";
    // Looks at the raw text as well as the parsed value: escaping twice would put &amp;amp; in the
    // file and fail here.
    EXPECT_TRUE (text.contains ("Tags=\"Pad &amp; Sub;Warm\"")) << text;
    EXPECT_EQ (saved["Notes"].toString(), "for the intro");
    EXPECT_DOUBLE_EQ ((double) saved.getChildWithName ("Content").getChildWithProperty ("id", "Tone")["value"], 3.0);

    // A place where nothing can be written is reported, and nobody hears of a new preset.
    const auto blocked = f.presetFolder().getChildFile ("Mine.kvx/inside.kvx");
    // Mine.kvx is a file by now, so it cannot act as the folder of inside.kvx and the write has to
    // fail.
    EXPECT_TRUE (saveUserPreset (f.p->getMainSynthChain(), blocked.getFullPathName(), true).failed());
    runMessageLoopFor (50);
    // Still 1 from the successful save above; the failed one added nothing.
    EXPECT_EQ (f.notifications.listUpdated, 1);
    EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), target);
}

TEST (UserPresetSaving, SavingByNameWritesBesideTheCurrentFileAndRefusesPaths)
{
    Fixture f;
    const auto bank = f.presetFolder().getChildFile ("Factory/Basic");
    const auto current = bank.getChildFile ("Init.kvx");
    ASSERT_TRUE (current.existsAsFile()) << "a factory preset";
    // The current file decides the folder: with Factory/Basic/Init.kvx set, the name "Bright Lead"
    // becomes Factory/Basic/Bright Lead.kvx.
    f.handler().setCurrentlyLoadedFile (current);
    f.setControl ("Tone", 9.0f);

    EXPECT_TRUE (f.handler().savePreset ("Bright Lead").wasOk());
    const auto written = bank.getChildFile ("Bright Lead.kvx");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), written);
    EXPECT_TRUE (f.answers.questions.isEmpty()) << "a new file needs no question";

    for (const auto* name : { "../Outside", "sub/dir", ".." })
    {
        EXPECT_TRUE (f.handler().savePreset (name).failed()) << name;
        EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), written) << name;
    }
    // This is where "../Outside" would land if it were resolved against Factory/Basic.
    EXPECT_FALSE (f.presetFolder().getChildFile ("Factory/Outside.kvx").exists());

    // Without a name the current file is saved again, after the question.
    f.answers.yes = false;
    const auto before = written.loadFileAsString();
    // The file was written with Tone at 9, so moving it to 1 means an unwanted save would change
    // the text compared below.
    f.setControl ("Tone", 1.0f);
    EXPECT_TRUE (f.handler().savePreset ({}).wasOk());
    // The first save and the refused names asked nothing, so this one question comes from saving
    // over the current file.
    EXPECT_EQ (f.answers.questions.size(), 1);
    EXPECT_EQ (written.loadFileAsString(), before);
}

TEST (UserPresetSaving, ASavedPresetLoadsBackIntoTheInterface)
{
    Fixture f;
    f.setControl ("Tone", 7.0f);
    f.setControl ("Voicing", 2.0f);
    const auto file = f.presetFolder().getChildFile ("Round.kvx");
    ASSERT_TRUE (saveUserPreset (f.p->getMainSynthChain(), file.getFullPathName(), false).wasOk());
    EXPECT_NE (f.handler().getCurrentlyLoadedFile(), file) << "without notify the current file stays";

    // Both controls move away from the saved 7 and 2, so only a real load can bring those values
    // back.
    f.setControl ("Tone", 0.0f);
    f.setControl ("Voicing", 3.0f);
    loadUserPreset (f.p->getMainSynthChain(), file);
    // Waits for both values together, so a preset applied only in part does not end the wait.
    ASSERT_TRUE (pumpUntil ([&] { return f.control ("Tone") == 7.0 && f.control ("Voicing") == 2.0; }, 10000));
    EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), file);
}

TEST (UserPresetSaving, TheDelayedSaveRunsOnceAndNotAfterItsHandlerHasGone)
{
    {
        Fixture f;
        f.handler().setCurrentlyLoadedFile (f.presetFolder().getChildFile ("Factory/Basic/Init.kvx"));
        f.handler().scheduleUserPresetSave ("Later");
        const auto later = f.presetFolder().getChildFile ("Factory/Basic/Later.kvx");
        EXPECT_FALSE (later.exists()) << "not at once";
        ASSERT_TRUE (pumpUntil ([&] { return later.existsAsFile(); }));
    }

    Fixture f;
    const auto gone = f.presetFolder().getChildFile ("Gone.kvx");
    f.handler().scheduleUserPresetSave ("Gone");
    // Has to happen while p is alive, because the fixture's destructor skips the removal once p is
    // null.
    f.handler().removeListener (&f.notifications);
    // Destroys the processor while the save is still pending; the loop run after it gives a
    // leftover callback time to fire.
    f.p.reset();
    runMessageLoopFor (500);
    EXPECT_FALSE (gone.exists());
}
} // namespace userPresetSavingTest
