// The end user's settings form in a real (virtual) window: where its rows go for the switches a
// layout sets, the labels as painted pixels, each choice and button driven through JUCE's
// component API against a controller that is also the driver, and the sample-folder chooser and
// messages answered through the modal seam.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include "devtools/DebugLogger.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/files/LinkFile.h"
#include "settings/CustomSettingsWindow.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/util/ModalDialogs.h"

namespace CustomSettingsWindowGuiTest
{
using namespace ovra;
using ovra::test::DriverController;
using ovra::test::MouseDriver;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;
using Form = CustomSettingsWindow;

/** Answers the seam: records the messages, and answers the folder chooser with a given file. */
struct Answers : public ModalDialogs::Handler
{
    // The three parts become one string, so a single comparison covers title, text and type: the
    // OpenGL notice is expected to end in "|0", its type.
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        messages.add (title + "|" + text + "|" + juce::String (type));
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    // Returns whatever the test put into answer before the click, where a default juce::File
    // stands for a cancelled chooser. The call is recorded too, so a test can prove that the
    // chooser was opened, and with which starting folder and wildcard.
    juce::File chooseFolder (const juce::String& title, const juce::File& initial, const juce::String& wildcard) override
    {
        asked.add (title + "|" + initial.getFullPathName() + "|" + wildcard);
        return answer;
    }

    juce::StringArray messages, asked;
    juce::File answer;
};

/** A black surface for the form, so the window shows what a panel would. */
struct Surface : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// The member order matters: home is built first and destroyed last, so the controller lives
// entirely within it, and answers outlives the seam that refers to it.
struct FormTest : public ::testing::Test
{
    ScopedHome home;
    DriverController mc;
    Answers answers;
    ModalDialogs::ScopedHandler seam { answers };
};

// Starts from every row shown, so that nothing carries over from an earlier call on the same form,
// then hides the given rows. The OpenGL row has its own argument and stays hidden by default;
// since the hidden list is applied last, it wins if it names that row too.
void showOnly (Form& form, std::initializer_list<Form::Property> hidden, bool openGL = false)
{
    for (auto p : Form::getRowOrder())
        form.setPropertyShown (p, true);

    form.setPropertyShown (Form::UseOpenGL, openGL);

    for (auto p : hidden)
        form.setPropertyShown (p, false);

    // setSize calls resized() only when the size really changes. From the second call on the same
    // form the size is already 320 by 600, so the explicit resized() makes sure that the changed
    // switches reach the layout.
    form.setSize (320, 600);
    form.resized();
}

// ------------------------------------------------------------------------------------ layout

TEST_F (FormTest, RowsFollowTheSwitchesWithoutGapsAndTheLabelsPaintLeftOfTheBoxes)
{
    Form form (&mc, true);
    EXPECT_EQ (form.getBounds(), juce::Rectangle<int> (0, 0, 320, 400));
    EXPECT_FALSE (form.isPropertyShown (Form::UseOpenGL)) << "hidden from construction";

    using P = Form;
    // rows may name only part of the shown rows: it holds those whose position the case is about,
    // and a row left out has only its visibility checked.
    struct Case
    {
        const char* name;
        std::initializer_list<Form::Property> hidden;
        bool openGL;
        // The y of each shown row, in row order.
        std::vector<std::pair<Form::Property, int>> rows;
    };

    // Each shown row moves the next one down by 40, beginning at y = 10, except the sample
    // location, which takes 80: in the first case it stands at 410 and the debug button at 490.
    // Showing OpenGL pushes the rows after it down by 40, so streaming moves from 290 to 330.
    // Hiding the sample location pulls debug up by 80, from 490 to 410.
    const Case cases[] = {
        { "the panel's twelve", {}, false,
          { { P::Driver, 10 }, { P::Device, 50 }, { P::Output, 90 }, { P::BufferSize, 130 }, { P::SampleRate, 170 },
            { P::GlobalBPM, 210 }, { P::ScaleFactor, 250 }, { P::StreamingMode, 290 }, { P::VoiceAmountMultiplier, 330 },
            { P::ClearMidiCC, 370 }, { P::SampleLocation, 410 }, { P::DebugMode, 490 } } },
        { "with OpenGL", {}, true,
          { { P::GlobalBPM, 210 }, { P::ScaleFactor, 250 }, { P::UseOpenGL, 290 }, { P::StreamingMode, 330 },
            { P::VoiceAmountMultiplier, 370 }, { P::ClearMidiCC, 410 }, { P::SampleLocation, 450 }, { P::DebugMode, 530 } } },
        { "no sample location", { P::SampleLocation }, false,
          { { P::VoiceAmountMultiplier, 330 }, { P::ClearMidiCC, 370 }, { P::DebugMode, 410 } } },
        { "no device rows", { P::Driver, P::Device, P::Output, P::BufferSize, P::SampleRate, P::GlobalBPM }, false,
          { { P::ScaleFactor, 10 }, { P::StreamingMode, 50 }, { P::VoiceAmountMultiplier, 90 }, { P::ClearMidiCC, 130 },
            { P::SampleLocation, 170 }, { P::DebugMode, 250 } } },
        { "only debug", { P::Driver, P::Device, P::Output, P::BufferSize, P::SampleRate, P::GlobalBPM, P::ScaleFactor,
                          P::StreamingMode, P::VoiceAmountMultiplier, P::ClearMidiCC, P::SampleLocation }, false,
          { { P::DebugMode, 10 } } },
    };

    for (const auto& c : cases)
    {
        showOnly (form, c.hidden, c.openGL);

        for (auto p : Form::getRowOrder())
        {
            const juce::Component* control = form.getComboBox (p);
            if (control == nullptr)
                control = form.getButton (p);
            ASSERT_NE (control, nullptr) << Form::getPropertyId (p).toString();

            const auto it = std::find_if (c.rows.begin(), c.rows.end(), [p] (auto& r) { return r.first == p; });
            const bool expectedShown = form.isPropertyShown (p);
            EXPECT_EQ (control->isVisible(), expectedShown) << c.name << " " << Form::getPropertyId (p).toString();

            if (it == c.rows.end())
                continue;

            const bool isBox = form.getComboBox (p) != nullptr;
            // A box begins at x = 140, which leaves the left part to its label, and ends at 300; a
            // button has no label and spans 10 to 310.
            const juce::Rectangle<int> expected = isBox ? juce::Rectangle<int> (140, it->second, 160, 30)
                                                        : juce::Rectangle<int> (10, it->second, 300, 30);
            EXPECT_EQ (control->getBounds(), expected) << c.name << " " << Form::getPropertyId (p).toString();
        }
    }

    // Labels: right-aligned in the label colour, ending left of x = 130, one per shown box row and
    // none where a hidden row would have been.
    const juce::Colour labelColour (0xffff4020);
    form.setColour (Form::labelColourId, labelColour);
    showOnly (form, { P::Driver, P::Device, P::Output, P::BufferSize, P::SampleRate, P::GlobalBPM });

    juce::Image image (juce::Image::ARGB, 320, 300, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        form.paintEntireComponent (g, false);
    }

    // The rows left are scale factor, streaming mode, voice amount and Clear MIDI CC at y = 10,
    // 50, 90 and 130, which is 10 + 40 * row. The first three have boxes and so labels; the fourth
    // is a button.
    for (int row = 0; row < 4; ++row)
    {
        const int top = 10 + 40 * row;
        int rightmost = -1;
        juce::Colour strongest;

        for (int y = top; y < top + 30; ++y)
            for (int x = 0; x < 140; ++x)
            {
                // The label colour is red; the button of the fourth row is grey and white.
                const auto px = image.getPixelAt (x, y);
                // The label colour has 255 red to 64 green, about 4 to 1, and text blended into
                // black keeps that ratio, so its edges pass too. Grey and white have equal parts
                // and fail the second test; the first drops pixels too dark to judge.
                if (px.getRed() > 40 && px.getRed() > 2 * px.getGreen())
                {
                    rightmost = juce::jmax (rightmost, x);
                    if (px.getRed() > strongest.getRed())
                        strongest = px;
                }
            }

        if (row == 3)
        {
            EXPECT_EQ (rightmost, -1) << "no fourth label: the buttons follow the three boxes";
            continue;
        }

        EXPECT_GE (rightmost, 118) << "right-aligned, row " << row;
        EXPECT_LT (rightmost, 130) << "row " << row;
        EXPECT_EQ (strongest.getRed(), labelColour.getRed()) << row;
        EXPECT_NEAR (strongest.getGreen(), labelColour.getGreen(), 2) << row;
    }

    // What a person sees: the form as the panel shows it, at the panel's twelve switches.
    Surface surface;
    Form shown (&mc, true);
    shown.setSize (320, shown.getHeightForShownRows());
    surface.addAndMakeVisible (shown);
    ScopedWindow window (surface, 320, shown.getHeight());
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("settings_custom_form")));
}

// ------------------------------------------------------------------------------------ choices

TEST_F (FormTest, ListsShowTheCurrentValuesAndValuesWithoutAnEntrySelectNothing)
{
    struct Case
    {
        int multiplier, diskMode;
        double scale;
        int expectedVoiceId, expectedDiskIndex, expectedZoomIndex;
    };

    // Voice ids equal the multiplier, so 8 selects id 8, while the other two are found by
    // position: 1.0 is the third zoom entry, index 2, and 2.0 the sixth, index 5. With nothing
    // selected, juce::ComboBox reports id 0 and index -1.
    const Case cases[] = {
        { 2, 0, 1.0, 2, 0, 2 },
        { 8, 1, 0.5, 8, 1, 0 },
        { 3, 5, 1.1, 0, -1, -1 }, // no entry: nothing selected
        { 1, -1, 2.0, 1, -1, 5 },
    };

    for (const auto& c : cases)
    {
        mc.voiceAmountMultiplier = c.multiplier;
        mc.diskMode = c.diskMode;
        mc.setGlobalScaleFactor (c.scale, juce::sendNotificationSync);
        // The form picks its selections while it is constructed, so the values are written first
        // and each case gets a form of its own.
        Form form (&mc, true);

        EXPECT_EQ (form.getComboBox (Form::VoiceAmountMultiplier)->getSelectedId(), c.expectedVoiceId) << c.multiplier;
        EXPECT_EQ (form.getComboBox (Form::StreamingMode)->getSelectedItemIndex(), c.expectedDiskIndex) << c.diskMode;
        EXPECT_EQ (form.getComboBox (Form::ScaleFactor)->getSelectedItemIndex(), c.expectedZoomIndex) << c.scale;
    }

    Form form (&mc, true);
    auto& zoom = *form.getComboBox (Form::ScaleFactor);
    juce::StringArray texts;
    for (int i = 0; i < zoom.getNumItems(); ++i)
        texts.add (zoom.getItemText (i) + "=" + juce::String (zoom.getItemId (i)));
    // Zoom ids are the position plus one, because juce::ComboBox keeps id 0 for "nothing
    // selected"; the fifth entry, 150%, therefore has id 5.
    EXPECT_EQ (texts.joinIntoString (" "), "50%=1 75%=2 100%=3 125%=4 150%=5 200%=6");

    auto& voices = *form.getComboBox (Form::VoiceAmountMultiplier);
    texts.clear();
    for (int i = 0; i < voices.getNumItems(); ++i)
        texts.add (voices.getItemText (i) + "=" + juce::String (voices.getItemId (i)));
    // Here the id is the multiplier itself, so it can be stored as it is: 256 / 8 gives the 32
    // voices of id 8.
    EXPECT_EQ (texts.joinIntoString (", "), "256 voices=1, 128 voices=2, 64 voices=4, 32 voices=8");

    // A factor that single precision cannot hold is never current; a third shows as 33%.
    form.setScaleFactorList ({ 0.333, 0.9 });
    mc.setGlobalScaleFactor (0.9, juce::sendNotificationSync);
    form.rebuildScaleFactorList();
    EXPECT_EQ (zoom.getItemText (0), "33%");
    // The list does contain 0.9, but as a float it becomes about 0.89999998, which is not equal to
    // the double 0.9. Factors such as 0.5 and 2.0 are held exactly and are found again.
    EXPECT_EQ (zoom.getSelectedItemIndex(), -1);

    // Without the build-lists flag the lists stay empty.
    Form bare (&mc, false);
    EXPECT_EQ (bare.getComboBox (Form::ScaleFactor)->getNumItems(), 0);
}

struct ScaleListener : public GlobalSettingManager::ScaleFactorListener
{
    void scaleFactorChanged (float f) override { values.add (f); }
    juce::Array<float> values;
};

TEST_F (FormTest, ZoomVoicesOpenGLAndTempoChoicesTakeEffectAtOnce)
{
    Form form (&mc, true);
    ScaleListener editor;
    mc.addScaleFactorListener (&editor);

    // The synchronous notification runs the form's handler inside setSelectedId, so the listener
    // and the controller can be checked on the next lines without running the message loop.
    form.getComboBox (Form::ScaleFactor)->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (editor.values, juce::Array<float> ({ 1.5f })) << "told before the call returned";
    EXPECT_EQ (mc.getGlobalScaleFactor(), 1.5);
    mc.removeScaleFactorListener (&editor);

    // The synth's limit is 64 voices: the multiplier divides it.
    mc.synth->setAttribute (ModulatorSynth::VoiceLimit, 64.0f, juce::dontSendNotification);
    mc.rebuildVoiceLimits();
    ASSERT_EQ (mc.synth->getEffectiveVoiceLimit(), 64);

    // Pairs of box id and usable voices: 64 / 4 = 16, 64 / 8 = 8 and 64 / 1 = 64. Ending on 1
    // shows that a lowered limit rises again.
    const std::pair<int, int> voiceChoices[] = { { 4, 16 }, { 8, 8 }, { 1, 64 } };
    for (auto [id, usable] : voiceChoices)
    {
        form.getComboBox (Form::VoiceAmountMultiplier)->setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (mc.voiceAmountMultiplier, id);
        EXPECT_EQ (mc.synth->getEffectiveVoiceLimit(), usable) << id;
    }

    auto& openGL = *form.getComboBox (Form::UseOpenGL);
    openGL.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (mc.useOpenGL);
    openGL.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (mc.useOpenGL);
    const juce::String openGLMessage = "Open GL Setting changed|Close this window and reopen it in order to apply the changes|0";
    // Both changes bring the notice, switching on and switching off, hence the same text twice; a
    // third message would fail the comparison.
    EXPECT_EQ (answers.messages.joinIntoString ("/"), openGLMessage + "/" + openGLMessage);

    // The device rows have no entries inside a host: nothing to choose, and a change notice for
    // an empty box does nothing (the tempo stays with the host, no device is touched).
    ASSERT_EQ (mc.deviceManager, nullptr);
    for (auto p : { Form::Driver, Form::Device, Form::Output, Form::BufferSize, Form::SampleRate, Form::GlobalBPM })
    {
        auto* box = form.getComboBox (p);
        EXPECT_EQ (box->getNumItems(), 0) << Form::getPropertyId (p).toString();
        // An empty box cannot send a change by itself, so the handler is called directly; it must
        // cope with a selected id of 0.
        form.comboBoxChanged (box);
    }
    EXPECT_EQ (mc.globalBPM.load(), -1.0);

    // The tempo row's ids, for an implementation that fills it: 1 follows the host, any other
    // is the tempo when the settings can keep it.
    auto& bpm = *form.getComboBox (Form::GlobalBPM);
    // The id is the tempo itself, so 120 is stored as 120.0, while id 1 is stored as -1.0, the
    // value that means the host's tempo.
    bpm.addItem ("Host", 1);
    bpm.addItem ("120", 120);
    bpm.addItem ("9000", 9000);
    bpm.setSelectedId (120, juce::sendNotificationSync);
    EXPECT_EQ (mc.globalBPM.load(), 120.0);
    bpm.setSelectedId (9000, juce::sendNotificationSync);
    EXPECT_EQ (mc.globalBPM.load(), 120.0) << "out of the tempo range: kept";
    bpm.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (mc.globalBPM.load(), -1.0);
}

// Does without the fixture because it needs a sampler that streams recordings: the rig brings its
// own controller, and the seam is set up by hand.
TEST (FormStreaming, SlowDiskDoublesTheSamplersPreloadAtOnce)
{
    const auto& recordings = samplerFixtures::recordings (1, 20000);
    ASSERT_FALSE (recordings.empty());
    ovra::test::SamplerRig rig ({ recordings.front() }, recordings.front().sampleRate);
    ASSERT_NE (rig.sampler, nullptr);
    rig.start (2048, 4096);
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (rig.sampler->getDiskModeMultiplier(), 1);

    Answers answers;
    ModalDialogs::ScopedHandler seam (answers);
    Form form (&rig.mc, true);
    auto& disk = *form.getComboBox (Form::StreamingMode);

    // Id 2 is disk mode 1 and id 1 is mode 0. The choice has to arrive in the setting, the sample
    // manager and the sampler itself. The multiplier is checked at once, the preload size only
    // after settle(): twice the 2048 given to start, so 4096.
    disk.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.mc.diskMode, 1);
    EXPECT_EQ (rig.mc.getSampleManager().getDiskMode(), 1);
    EXPECT_EQ (rig.sampler->getDiskModeMultiplier(), 2);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.sampler->getEffectivePreloadSize(), 4096);

    disk.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (rig.mc.diskMode, 0);
    EXPECT_EQ (rig.sampler->getDiskModeMultiplier(), 1);
    ASSERT_TRUE (rig.settle());
}

// ------------------------------------------------------------------------------------ buttons

TEST_F (FormTest, ClearMidiCCForgetsAControllerLearnedThroughMidi)
{
    mc.prepareToPlay (44100.0, 512);
    test::HostAudioThread audio { mc };
    auto* learn = mc.getMacroManager().getMidiControlAutomationHandler();
    // Learning has to be armed before the controller arrives: controller 21 in the next block is
    // then bound to the gain. The assertion after it makes sure that there is a mapping to clear.
    learn->startLearning (mc.synth, ModulatorSynth::Gain, { 0.0, 1.0 }, -1);
    audio.block (512, test::midiOf ({ { juce::MidiMessage::controllerEvent (1, 21, 64), 0 } }));
    ASSERT_EQ (learn->getMidiControllerNumber (mc.synth, ModulatorSynth::Gain), 21);

    Surface surface;
    Form form (&mc, true);
    form.setSize (320, form.getHeightForShownRows());
    surface.addAndMakeVisible (form);
    ScopedWindow window (surface, 320, form.getHeight());
    MouseDriver mouse (surface);

    auto& clear = *form.getButton (Form::ClearMidiCC);
    EXPECT_EQ (clear.getButtonText(), "Clear MIDI CC");
    mouse.click (clear, { 20, 15 });
    EXPECT_EQ (learn->getNumMappings(), 0);
    EXPECT_EQ (learn->getMidiControllerNumber (mc.synth, ModulatorSynth::Gain), -1);

    // The controller now passes as plain MIDI: the gain stays where it is.
    mc.synth->setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    // A mapping that survived would turn controller value 0 into the low end of the learned range,
    // 0.0, so an unchanged gain of 0.5 proves that it is gone.
    audio.block (512, test::midiOf ({ { juce::MidiMessage::controllerEvent (1, 21, 0), 0 } }));
    EXPECT_FLOAT_EQ (mc.synth->getAttribute (ModulatorSynth::Gain), 0.5f);
}

TEST_F (FormTest, ToggleDebugModeStartsAStoppedOrFullLoggerAndStopsALoggingOne)
{
    Surface surface;
    Form form (&mc, true);
    form.setSize (320, form.getHeightForShownRows());
    surface.addAndMakeVisible (form);
    ScopedWindow window (surface, 320, form.getHeight());
    MouseDriver mouse (surface);
    auto& toggle = *form.getButton (Form::DebugMode);
    auto& logger = getDebugLogger (mc);

    ASSERT_FALSE (logger.isEnabled());
    mouse.click (toggle, { 20, 15 });
    EXPECT_TRUE (logger.isLogging());
    mouse.click (toggle, { 20, 15 });
    EXPECT_FALSE (logger.isEnabled());

    // Switched on, but 200 failures taken out since: the click starts it afresh.
    logger.startLogging();
    for (int batch = 0; batch < 2; ++batch)
    {
        for (int i = 0; i < 100; ++i)
            logger.checkAssertion (nullptr, 0, false, 1.0);
        logger.flush();
    }
    ASSERT_EQ (logger.getErrorCount(), 200);
    // Still enabled although it no longer logs: the button must go by logging, not by this flag,
    // or the click would switch the logger off.
    ASSERT_TRUE (logger.isEnabled());

    mouse.click (toggle, { 20, 15 });
    EXPECT_TRUE (logger.isEnabled());
    // A count back at 0 shows a fresh start; the enabled flag alone would look the same if the
    // click had done nothing.
    EXPECT_EQ (logger.getErrorCount(), 0);
    mouse.click (toggle, { 20, 15 });
    EXPECT_FALSE (logger.isEnabled());
}

TEST_F (FormTest, ChangeSampleFolderWritesTheLinkOnlyForAnExistingFolder)
{
    Form form (&mc, true);
    Surface surface;
    form.setSize (320, form.getHeightForShownRows());
    surface.addAndMakeVisible (form);
    ScopedWindow window (surface, 320, form.getHeight());
    MouseDriver mouse (surface);
    auto& change = *form.getButton (Form::SampleLocation);

    const auto link = LinkFile::inFolder (FrontendHandler::getAppDataDirectory());
    // Both are read first because the rejected answers are compared with whatever was in force,
    // not with an assumed default.
    const auto before = FrontendHandler::getSampleLocationForCompiledPlugin();
    const auto linkBefore = LinkFile::read (link);

    auto elsewhere = home.temp.dir.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    auto aFile = home.temp.dir.getChildFile ("not a folder.txt");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    // Cancelled, a file, and a path that is not there: nothing changes, nothing is said.
    for (const auto& answer : { juce::File(), aFile, home.temp.dir.getChildFile ("gone") })
    {
        answers.answer = answer;
        mouse.click (change, { 20, 15 });
        EXPECT_EQ (LinkFile::read (link), linkBefore) << answer.getFullPathName();
        EXPECT_EQ (FrontendHandler::getSampleLocationForCompiledPlugin(), before);
        EXPECT_FALSE (home.temp.dir.getChildFile ("gone").exists());
    }
    EXPECT_TRUE (answers.messages.isEmpty());
    // Three recorded calls prove that each click reached the chooser; without this, clicks that
    // missed the button would pass the checks above too.
    ASSERT_EQ (answers.asked.size(), 3);
    EXPECT_EQ (answers.asked[0], "Select new Sample folder|" + before.getFullPathName() + "|*");

    // An existing folder: the link names it, and with every sample there the user is told.
    answers.answer = elsewhere;
    mouse.click (change, { 20, 15 });
    EXPECT_EQ (LinkFile::read (link), elsewhere.getFullPathName());
    EXPECT_EQ (FrontendHandler::getSampleLocationForCompiledPlugin(), elsewhere);
    EXPECT_TRUE (mc.getSampleManager().getFileHandler().areSamplesFound());
    EXPECT_EQ (answers.messages,
               juce::StringArray ({ "Sample Folder relocated|You need to close and reopen the plugin to complete this step|0" }));
}
} // namespace CustomSettingsWindowGuiTest
