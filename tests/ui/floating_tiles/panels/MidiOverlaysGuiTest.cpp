// The MIDI player overlays under Xvfb, driven by synthetic mouse events: the viewer's notes and
// play line (pressing stops a playing player, releasing plays from there; a stopped player only
// shows the line), the drop target's file and pool-reference drops and its drag out as a
// temporary file, the looper's buttons, the factory's ids, and overlays that outlive their player.

#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/MessageThreadWatchdog.h"
#include "tests/support/TimeBudget.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_modules/midi_processors/MidiSequenceTestHelpers.h"

#include "pools/PoolFileHandler.h"
#include "ui/floating_tiles/panels/MidiOverlays.h"
#include "vq_core/chains/MidiProcessorChain.h"

namespace MidiOverlaysGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A player in the sine generator's MIDI chain, which owns it. */
struct PlayerRig
{
    // The chain takes the player over, so the rig keeps only a plain pointer to it and never
    // deletes it.
    PlayerRig()
    {
        player = new MidiPlayer (&mc, "player");
        player->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        player->prepareToPlay (48000.0, 512);
    }

    // Takes the player out of its chain and clears the pointer, so that a later use through the
    // rig fails at once. The overlay lifetime test uses it while overlays still refer to the
    // player.
    void removePlayer()
    {
        mc.synth->getMidiProcessorChain()->getHandler()->remove (player, true);
        player = nullptr;
    }

    // Reverse destruction order matters: the controller and its player go before the scoped home
    // that holds the files they loaded.
    ScopedHome home;
    AudioTestController mc;
    MidiPlayer* player = nullptr;
};

// Runs the message loop for 30 ms so that posted notifications and repaints arrive before a check.
void pump() { ScopedWindow::pump (30); }

juce::Image snapshot (juce::Component& c)
{
    // Paints the component into an image off screen, so it also works for an overlay that is not
    // in a window.
    return c.createComponentSnapshot (c.getLocalBounds());
}

void savePng (const juce::Image& image, const juce::String& name)
{
    const auto f = screenshotFile (name);
    f.getParentDirectory().createDirectory();
    // The stream would append to a file left by an earlier run, so that file is deleted first.
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// ------------------------------------------------------------------------------------------ viewer

TEST (MidiOverlays, TheViewerStopsAPlayingPlayerWhilePressedAndPlaysFromTheReleasePoint)
{
    PlayerRig r;
    // The notes cover the first and third quarters of the bar: x 0 to 50 and 100 to 150 on a
    // viewer 200 pixels wide.
    r.player->addSequence (makeBar ({ { 60, 0, 960 }, { 72, 1920, 2880 } }));
    SimpleMidiViewer viewer (r.player);
    viewer.setSize (200, 80);
    ScopedWindow window (viewer, 200, 80);
    pump();
    // The pixel check reads rectangle 0, so the test stops here if the notes have not arrived.
    ASSERT_EQ (viewer.getNoteRectangles().getNumRectangles(), 2) << "rebuilt when the sequence came";

    // The note: item colour 1 inside (0x99000000 over the 0x19000000 background).
    const auto first = viewer.getNoteRectangles().getRectangle (0).toNearestInt();
    // Alpha 0x99 (153) over 0x19 (25) gives about 163: 153 + 25 * (1 - 0.6). That is more than the
    // note colour or the background gives alone.
    EXPECT_GT (snapshot (viewer).getPixelAt (first.getCentreX(), first.getCentreY()).getAlpha(), 0x99);

    ASSERT_TRUE (r.player->play (0));
    MouseDriver mouse (viewer);
    // x 100 of 200 pixels is the middle, hence the hover position of 0.5 below.
    mouse.press (viewer, { 100, 40 });
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Stop);
    EXPECT_DOUBLE_EQ (viewer.getHoverPosition(), 0.5);
    auto shot = snapshot (viewer);
    // Row 5 lies above both notes, so a white pixel there can only be the line.
    EXPECT_EQ (shot.getPixelAt (100, 5).getARGB(), 0xffffffff) << "the line at the mouse";
    savePng (shot, "midi-viewer-pressed");

    // The mouse moves before it is let go, so a start at 150 / 200 = 0.75 shows that the release
    // point counts and not the press point at 0.5.
    mouse.drag (viewer, { 150, 40 });
    mouse.release (viewer, { 150, 40 });
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Play);
    // No audio block is processed in this test, so the position does not move on between the
    // release and this check.
    EXPECT_NEAR (r.player->getPlaybackPosition(), 0.75, 1e-6) << "plays from the release point";
    // -1 means that no mouse position is held and the line follows the player again.
    EXPECT_DOUBLE_EQ (viewer.getHoverPosition(), -1.0);

    // A stopped player shows the line while the button is held and does not start.
    r.player->stop (0);
    mouse.press (viewer, { 50, 40 });
    EXPECT_EQ (snapshot (viewer).getPixelAt (50, 5).getARGB(), 0xffffffff);
    mouse.release (viewer, { 50, 40 });
    // The player was already stopped when the button went down, so the release has nothing to
    // resume.
    EXPECT_EQ (r.player->getPlayState(), MidiPlayer::PlayState::Stop);
    EXPECT_EQ (viewer.getShownPosition(), 0.0);
    shot = snapshot (viewer);
    EXPECT_EQ (shot.getPixelAt (0, 5).getARGB(), 0xffffffff) << "the line back at 0";
    EXPECT_NE (shot.getPixelAt (50, 5).getARGB(), 0xffffffff);
}

TEST (MidiOverlays, AViewerWithoutSequenceShowsTheBackgroundAndTheLineAtZero)
{
    PlayerRig r;
    SimpleMidiViewer viewer (r.player);
    viewer.setSize (100, 40);
    const auto shot = snapshot (viewer);
    EXPECT_EQ (viewer.getNoteRectangles().getNumRectangles(), 0);
    EXPECT_EQ (shot.getPixelAt (0, 20).getARGB(), 0xffffffff);
    EXPECT_EQ (shot.getPixelAt (50, 20).getARGB(), juce::Colour (0x19000000).getARGB());
    // The preferred height is a fixed wish of the overlay and does not follow the 40 pixels set
    // above.
    EXPECT_EQ (viewer.getPreferredHeight(), 80);
}

// ------------------------------------------------------------------------------------ drop target

TEST (MidiOverlays, TheDropTargetTakesOneMidiFileAndValidMidiReferences)
{
    PlayerRig r;
    MidiFileDragAndDropper target (r.player);
    target.setSize (300, 40);
    ScopedWindow window (target, 300, 40);
    EXPECT_EQ (target.getText(), "Drop MIDI file here");

    // Exactly one file is wanted, and its extension is compared with case, so "A.MID" is refused.
    // It has to end the last part of the path: "/tmp/x.mid/file" and "C:\\a.mid\\b" have it in a
    // folder name. Only the names decide, as none of these files is created here.
    const struct { juce::StringArray files; bool wanted; } cases[] = {
        { { "/tmp/a.mid" }, true },           { { "/tmp/a.midi" }, true },       { { "/tmp/A.MID" }, false },
        { { "/tmp/a.mid", "/tmp/b.mid" }, false }, { { "/tmp/x.mid/file" }, false }, { { "/tmp/a.wav" }, false },
        { {}, false },                         { { "C:\\a.mid\\b" }, false },      { { "/tmp/noextension" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (target.isInterestedInFileDrag (c.files), c.wanted) << c.files.joinIntoString (",");

    // A dropped file loads into the player.
    const auto file = writeMidi (r.home.temp.dir.getChildFile ("song.mid"), 3);
    target.fileDragEnter ({ file.getFullPathName() }, 5, 5);
    // Entering sets the hover state and dropping clears it, with no exit event in between.
    EXPECT_TRUE (target.isHovering());
    target.filesDropped ({ file.getFullPathName() }, 5, 5);
    EXPECT_FALSE (target.isHovering());
    // The file is loaded within the drop call itself, while the text below follows only after the
    // message loop has run.
    EXPECT_EQ (r.player->getNumSequences(), 1);
    pump();
    EXPECT_EQ (target.getText(), "Drop new MIDI file or drag Content") << "a loaded file's sequence has no id, but it is content";
    r.player->clearSequences();
    // Sent synchronously, so the text can be checked on the next line without pumping.
    r.player->sendSequenceUpdateMessage (juce::sendNotificationSync);
    EXPECT_EQ (target.getText(), "Drop MIDI file here");
    target.filesDropped ({ file.getFullPathName() }, 5, 5);
    // The second sequence in the player after the file dropped just above. The counts further down
    // go on from here: 3 after the pool reference and 4 after the chosen file.
    OvraMidiSequence::Ptr named = makeBar ({ { 60, 0, 960 } }, "Named");
    r.player->addSequence (named);
    pump();
    EXPECT_EQ (target.getText(), "Drop new MIDI file or drag Content");

    // Items from inside the plug-in: valid MIDI pool references only.
    auto details = [&target] (const juce::var& v) { return juce::DragAndDropTarget::SourceDetails (v, &target, {}); };
    // The four cases differ in one thing each: a MIDI reference to an existing file, the same file
    // as an audio reference, a MIDI reference to a file that does not exist, and a value that is
    // no reference at all.
    EXPECT_TRUE (target.isInterestedInDragSource (details (PoolReference (&r.mc, file.getFullPathName(), PoolFileHandler::MidiFiles).toVar())));
    EXPECT_FALSE (target.isInterestedInDragSource (details (PoolReference (&r.mc, file.getFullPathName(), PoolFileHandler::AudioFiles).toVar())));
    EXPECT_FALSE (target.isInterestedInDragSource (details (PoolReference (&r.mc, "/nowhere/x.mid", PoolFileHandler::MidiFiles).toVar())));
    EXPECT_FALSE (target.isInterestedInDragSource (details ("text")));
    target.itemDropped (details (PoolReference (&r.mc, file.getFullPathName(), PoolFileHandler::MidiFiles).toVar()));
    EXPECT_EQ (r.player->getNumSequences(), 3);

    // A right click chooses a file through the modal seam.
    FileChooserSeam seam;
    // While the scope lives, the file dialog is answered by the seam with the path set in answer,
    // so no real window opens and waits for a user.
    ModalDialogs::ScopedHandler scope (seam);
    seam.answer = writeMidi (r.home.temp.dir.getChildFile ("chosen.mid"), 2);
    MouseDriver mouse (target);
    // The last argument makes it a right click. A left press starts a drag instead, as the next
    // test shows.
    mouse.click (target, { 10, 10 }, true);
    ASSERT_EQ (seam.asked.size(), 1);
    EXPECT_TRUE (seam.asked[0].startsWith ("Open MIDI File|"));
    EXPECT_TRUE (seam.asked[0].endsWith ("|*.mid|open"));
    EXPECT_EQ (r.player->getNumSequences(), 4);
}

TEST (MidiOverlays, DraggingOutWritesTheTemporaryFileOnceAndDeletesIt)
{
    PlayerRig r;
    const auto file = writeMidi (r.home.temp.dir.getChildFile ("out.mid"), 3);
    // Loaded before the target is made, so the target has content to drag from the start.
    r.player->loadMidiFile (PoolReference (&r.mc, file.getFullPathName(), PoolFileHandler::MidiFiles));
    MidiFileDragAndDropper target (r.player);
    target.setSize (300, 40);
    ScopedWindow window (target, 300, 40);
    pump();

    juce::StringArray handedOver;
    std::function<void()> endOfDrag;
    bool accept = true;
    // Stands in for the system's file drag. It records the files, keeps the callback so that the
    // test decides when the drag is over, and returns accept as the system's answer. The function
    // is static and refers to locals of this test, so it is taken out again at the end.
    MidiFileDragAndDropper::setExternalFileDrag ([&] (const juce::StringArray& files, juce::Component*, std::function<void()> onEnd) {
        handedOver = files;
        endOfDrag = std::move (onEnd);
        return accept;
    });

    // A left press drags the player's reference.
    MouseDriver mouse (target);
    mouse.press (target, { 20, 20 });
    EXPECT_TRUE (target.isDragAndDropActive());
    // Compared as JSON text, because two juce::var objects are equal only if they hold the same
    // object, not the same content.
    EXPECT_EQ (juce::JSON::toString (target.getCurrentDragDescription()), juce::JSON::toString (r.player->getPoolReference().toVar()));

    // Leaving the window twice writes one file; the end of the drag hands it over.
    juce::StringArray files;
    bool canMove = false;
    // Made by hand, so the calls that JUCE makes when a drag leaves the window can be made
    // directly and repeated.
    const juce::DragAndDropTarget::SourceDetails details ({}, &target, {});
    EXPECT_TRUE (target.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    const auto temp = target.getTempFilePath();
    ASSERT_TRUE (juce::File (temp).existsAsFile());
    // The path and the modification time together show that the second call neither made another
    // file nor wrote the first one again.
    const auto written = juce::File (temp).getLastModificationTime();
    EXPECT_TRUE (target.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_EQ (target.getTempFilePath(), temp);
    EXPECT_EQ (juce::File (temp).getLastModificationTime(), written);
    // The target answers true but leaves JUCE's list empty: it passes its temporary file to the
    // external drag itself when the drag ends.
    EXPECT_TRUE (files.isEmpty());
    juce::MidiFile readBack;
    // The extra parentheses are needed. Without them the line would declare a function and not a
    // stream.
    juce::FileInputStream in ((juce::File (temp)));
    EXPECT_TRUE (readBack.readFrom (in)) << "a MIDI file";

    // The drag ends on the drag image's next timer tick after the release.
    mouse.release (target, { 20, 20 });
    // Waits for up to 100 * 20 ms = 2 seconds and stops as soon as the file has been handed over.
    for (int i = 0; i < 100 && handedOver.isEmpty(); ++i)
        ScopedWindow::pump (20);
    EXPECT_EQ (handedOver, juce::StringArray (temp));
    EXPECT_TRUE (juce::File (temp).existsAsFile()) << "kept while the system drags";
    ASSERT_TRUE (endOfDrag != nullptr);
    // Tells the target that the system has finished with the file. Only then may it be deleted,
    // since the receiver could still be reading it before.
    endOfDrag();
    EXPECT_FALSE (juce::File (temp).existsAsFile());

    // A drag the system refuses deletes the file at once.
    accept = false;
    // The first file is gone, so this call has to write a new one.
    EXPECT_TRUE (target.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    const auto second = target.getTempFilePath();
    ASSERT_TRUE (juce::File (second).existsAsFile());
    // Ends the drag directly, without the mouse. With accept false the end callback is not needed:
    // the file has to be gone when the call returns.
    target.dragOperationEnded (details);
    EXPECT_FALSE (juce::File (second).existsAsFile());

    // Without a sequence nothing leaves the window.
    r.player->clearSequences();
    r.player->sendSequenceUpdateMessage (juce::sendNotificationSync);
    // Checked after the synchronous update, so the target already knows that the player is empty.
    EXPECT_FALSE (target.shouldDropFilesWhenDraggedExternally (details, files, canMove));

    // The function refers to handedOver, endOfDrag and accept, which end with this test, so it
    // must not stay installed.
    MidiFileDragAndDropper::setExternalFileDrag (nullptr);
}

// ------------------------------------------------------------------------------------------ looper

TEST (MidiOverlays, TheLooperAddsSelectedLoopsSetsLengthsClearsAndUndoes)
{
    PlayerRig r;
    MidiLooper looper (r.player);
    looper.setSize (400, 92);
    ScopedWindow window (looper, 400, 92);
    // Each control starts where the one before ends: 128, then 70 each, up to 338. That fits in
    // 400 pixels but not in the 300 tried next.
    EXPECT_EQ (looper.getLengthSelector().getBounds(), juce::Rectangle<int> (0, 0, 128, 32));
    EXPECT_EQ (looper.getAddButton().getBounds(), juce::Rectangle<int> (128, 0, 70, 32));
    EXPECT_EQ (looper.getClearButton().getBounds(), juce::Rectangle<int> (198, 0, 70, 32));
    EXPECT_EQ (looper.getUndoButton().getBounds(), juce::Rectangle<int> (268, 0, 70, 32));

    // At 300 pixels the buttons share the room: "Undo" is as wide as the others and its word fits.
    looper.setSize (300, 92);
    EXPECT_EQ (looper.getUndoButton().getWidth(), looper.getAddButton().getWidth());
    EXPECT_LE (looper.getUndoButton().getRight(), 300);
    // Asks for the width of the word in the button's own font plus 8 pixels of margin, so the
    // check holds for any font on the machine.
    EXPECT_GE (looper.getUndoButton().getWidth(),
               (int) std::ceil (looper.getUndoButton().getLookAndFeel().getTextButtonFont (looper.getUndoButton(), 32).getStringWidthFloat ("Undo")) + 8);

    // Light letters on a dark face, over the overlay's dark background.
    const auto face = looper.getUndoButton().findColour (juce::TextButton::buttonColourId).overlaidWith (juce::Colour (0x4c000000));
    // The face is translucent, so it is laid over black, which stands for the dark background,
    // before its brightness is measured.
    EXPECT_LT (juce::Colours::black.overlaidWith (face).getPerceivedBrightness(), 0.4f);
    EXPECT_GT (looper.getUndoButton().findColour (juce::TextButton::textColourOffId).getPerceivedBrightness(), 0.9f);
    // Back to the width at which the pixel positions further down are worked out.
    looper.setSize (400, 92);

    // "Undo" with nothing to undo changes nothing.
    MouseDriver mouse (looper);
    mouse.click (looper.getUndoButton(), { 10, 10 });
    EXPECT_EQ (r.player->getNumSequences(), 0);

    mouse.click (looper.getAddButton(), { 10, 10 });
    EXPECT_EQ (r.player->getCurrentSequence()->getId().toString(), "Loop 1");
    // The attribute counts from 1, so the first sequence is 1 and not 0.
    EXPECT_EQ ((int) r.player->getAttribute (MidiPlayer::CurrentSequence), 1);
    mouse.click (looper.getAddButton(), { 10, 10 });
    ASSERT_EQ (r.player->getNumSequences(), 2);
    EXPECT_EQ (r.player->getCurrentSequence()->getId().toString(), "Loop 2");
    EXPECT_EQ ((int) r.player->getAttribute (MidiPlayer::CurrentSequence), 2) << "each selected when added";
    EXPECT_DOUBLE_EQ (r.player->getCurrentSequence()->getLengthInQuarters(), 4.0);

    // "4 Bars" on 3/4: four quarters a bar whatever the metre.
    auto s = r.player->getCurrentSequence();
    // With the metre taken into account, four bars of 3/4 would be 12 quarters. The 16 expected
    // below can only come from 4 * 4.
    s->getTimeSignatureObject().nominator = 3.0;
    // The selector's item id is the number of bars. The synchronous notification applies the
    // length before the next line reads it.
    looper.getLengthSelector().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (s->getLengthInQuarters(), 16.0);

    // "Clear" empties the current track; "Undo" brings it back.
    r.player->addSequence (makeBar ({ { 60, 0, 960 }, { 64, 960, 1920 } }, "notes"));
    // Two notes with a note-on and a note-off each make 4 events. This also shows that the added
    // sequence is the current one, which "Clear" is about to empty.
    ASSERT_EQ (r.player->getCurrentSequence()->getReadPointer()->getNumEvents(), 4);
    mouse.click (looper.getClearButton(), { 10, 10 });
    EXPECT_EQ (r.player->getCurrentSequence()->getReadPointer()->getNumEvents(), 0);
    mouse.click (looper.getUndoButton(), { 10, 10 });
    EXPECT_EQ (r.player->getCurrentSequence()->getReadPointer()->getNumEvents(), 4);

    // The notes in white below the row of controls.
    pump();
    const auto shot = snapshot (looper);
    savePng (shot, "midi-looper");
    // The notes use the area below the 32 pixels of controls: 92 - 32 = 60 pixels high, over the
    // full width.
    const auto note = r.player->getCurrentSequence()->getRectangleList ({ 0.0f, 32.0f, 400.0f, 60.0f }).getRectangle (0);
    const auto lit = [&shot] (int x, int y) { return shot.getPixelAt (x, y).getRed() > 0x60; };
    bool found = false;
    // The note's edges are fractions of a pixel, so one more row on each side is searched and a
    // single lit one is enough.
    for (int y = (int) note.getY() - 1; y <= (int) note.getBottom() + 1; ++y)
        found = found || lit ((int) note.getCentreX(), y);
    EXPECT_TRUE (found) << "the note in white, " << note.toString();
    EXPECT_FALSE (lit ((int) note.getCentreX(), 20)) << "the combo box row has no note";
}

TEST (MidiOverlays, RecordedNotesCountAsCoveredOnlyWhenTheExistingOnesHoldThemWhole)
{
    // Both lists cover the same 10 by 10 area, one as a single rectangle and the other as two
    // halves that meet at x 5. The answer must not depend on how the area is divided.
    juce::RectangleList<float> one ({ 0.0f, 0.0f, 10.0f, 10.0f });
    juce::RectangleList<float> two;
    two.addWithoutMerging ({ 0.0f, 0.0f, 5.0f, 10.0f });
    two.addWithoutMerging ({ 5.0f, 0.0f, 5.0f, 10.0f });

    // The second case runs from x 3 to 7, so neither half holds it alone, but together they do.
    // The third runs from 8 to 12 and passes the edge at 10, so being partly covered is not
    // enough.
    const struct { juce::Rectangle<float> recorded; bool coveredByOne, coveredByTwo; } cases[] = {
        { { 1.0f, 1.0f, 2.0f, 2.0f }, true, true },
        { { 3.0f, 1.0f, 4.0f, 2.0f }, true, true },   // across both halves
        { { 8.0f, 1.0f, 4.0f, 2.0f }, false, false }, // beyond the right edge
        { { 20.0f, 1.0f, 1.0f, 1.0f }, false, false },
    };

    for (const auto& c : cases)
    {
        juce::RectangleList<float> recorded (c.recorded);
        EXPECT_EQ (MidiLooper::getCoveredRectangles (one, recorded).getNumRectangles() == 1, c.coveredByOne) << c.recorded.toString();
        EXPECT_EQ (MidiLooper::getCoveredRectangles (two, recorded).getNumRectangles() == 1, c.coveredByTwo) << c.recorded.toString();
        // With no existing notes nothing can be covered, and an empty list must not count as
        // covering.
        EXPECT_TRUE (MidiLooper::getCoveredRectangles ({}, recorded).isEmpty());
    }
}

TEST (MidiOverlays, CoveredRecordedNotesMatchJucesSubtractionOnRandomRows)
{
    // The reference subtracts every existing rectangle from each recorded one with JUCE's
    // RectangleList: covered exactly when nothing is left. Rows of notes (touching, overlapping
    // and split across pieces) and a few taller rectangles that span rows.
    juce::Random random (253);

    // The generator has a fixed seed, so a failing round fails again on the next run.
    for (int round = 0; round < 30; ++round)
    {
        juce::RectangleList<float> existing, recorded;

        for (int i = 0; i < 60; ++i)
        {
            // All positions and sizes are whole numbers, which floats hold exactly. Edges that
            // should touch do so without rounding gaps that would change the result.
            const auto x = (float) random.nextInt (40), w = (float) (1 + random.nextInt (12));
            // About one rectangle in ten is two rows high, so a recorded note can also be covered
            // by a rectangle that starts in the row above.
            const auto rows = random.nextInt (10) == 0 ? 2.0f : 1.0f;
            existing.addWithoutMerging ({ x, (float) random.nextInt (8), w, rows });
        }

        for (int i = 0; i < 40; ++i)
            recorded.addWithoutMerging ({ (float) random.nextInt (40), (float) random.nextInt (8), (float) (1 + random.nextInt (6)), 1.0f });

        const auto covered = MidiLooper::getCoveredRectangles (existing, recorded);
        int numExpected = 0;

        for (const auto& r : recorded)
        {
            juce::RectangleList<float> rest (r);

            for (const auto& e : existing)
                rest.subtract (e);

            // Nothing left after all the subtractions means that the existing rectangles together
            // hold the whole recorded one.
            const bool expected = rest.isEmpty();
            numExpected += expected ? 1 : 0;
            bool found = false;

            for (const auto& c : covered)
                found = found || c == r;

            EXPECT_EQ (found, expected) << "round " << round << ", " << r.toString();
        }

        // The loop shows only that each expected rectangle is present. The count also catches
        // extra ones, and equal recorded notes count separately.
        EXPECT_EQ (covered.getNumRectangles(), numExpected);
    }
}

TEST (MidiOverlays, TheWatchdogCountsWorkOnTheMessageThreadAndNotTheTimeItWaits)
{
    auto* mm = juce::MessageManager::getInstance();
    MessageThreadWatchdog watchdog;
    mm->runDispatchLoopUntil (100);
    // Without a tick nothing would have been measured and the limits on stalls would pass for no
    // reason.
    EXPECT_GT (watchdog.getNumTicks(), 0);
    EXPECT_LT (watchdog.getLongestStallMs(), 20.0) << "an idle loop";

    // A callback that sleeps holds the thread as long, but uses no CPU: what a busy machine's
    // scheduler does to a thread, and no work of ours.
    juce::MessageManager::callAsync ([] { juce::Thread::sleep (80); });
    // The loop runs for 150 ms, so the 80 ms callback ends inside it and a tick can still come
    // after it to close the gap.
    mm->runDispatchLoopUntil (150);
    // 70 and not 80, which leaves some room for where the ticks fall around the sleep.
    EXPECT_GE (watchdog.getLongestGapMs(), 70.0);
    EXPECT_LT (watchdog.getLongestStallMs(), 20.0);

    juce::MessageManager::callAsync ([]
    {
        const auto start = MessageThreadWatchdog::threadCpuMs();
        // Spins until the thread has used 80 ms of CPU time, however long that takes by the clock,
        // so the lower limit below also holds on a busy machine.
        while (MessageThreadWatchdog::threadCpuMs() - start < 80.0) {}
    });
    mm->runDispatchLoopUntil (150);
    EXPECT_GE (watchdog.getLongestStallMs(), 80.0) << "a callback that works 80 ms";

    watchdog.reset();
    EXPECT_EQ (watchdog.getLongestStallMs(), 0.0);
}

TEST (MidiOverlays, ALongFilePlaysWithTheOverlaysOpenWithoutHoldingTheMessageThread)
{
    // 100,000 notes, and 20,000 note-ons without note-offs: the notes are read once per change
    // of the sequence, not per repaint, no timer tick of the looper comes late and no callback
    // holds the message thread for more than 50 ms while the player plays for 200 blocks with
    // the looper and the viewer open.
    const struct { const char* name; int numNotes; bool withNoteOffs; } files[] = {
        { "100000 notes", 100000, true },
        { "20000 note-ons without note-offs", 20000, false },
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        PlayerRig r;
        // Prepares the whole controller, since whole audio blocks run through it here. The rig
        // prepares only the player.
        r.mc.prepareToPlay (48000.0, 512);
        HostAudioThread audio { r.mc };

        juce::MidiMessageSequence track;
        // The fixed seed gives the same file on each run, so the timings can be compared.
        juce::Random random (7);

        for (int i = 0; i < f.numNotes; ++i)
        {
            const auto note = 36 + random.nextInt (48);
            // One note-on every 12 ticks is 80 notes per quarter: 100,000 notes fill 1250 quarters
            // and 20,000 fill 250.
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), i * 12.0);

            if (f.withNoteOffs)
                track.addEvent (juce::MidiMessage::noteOff (1, note), i * 12.0 + 6.0 + random.nextInt (200));
        }

        track.sort();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = r.home.temp.dir.getChildFile ("long.mid");
        {
            // The scope closes the stream, so the file is complete before the player loads it.
            juce::FileOutputStream out (file);
            midi.writeTo (out, 1);
        }

        r.player->loadMidiFile (PoolReference (&r.mc, file.getFullPathName(), PoolFileHandler::MidiFiles));
        ASSERT_NE (r.player->getCurrentSequence(), nullptr);

        MidiLooper looper (r.player);
        ScopedWindow window (looper, 600, 200);
        looper.setSize (600, 200);
        SimpleMidiViewer openViewer (r.player);
        ScopedWindow viewerWindow (openViewer, 600, 120);
        openViewer.setSize (600, 120);
        // Lets the first building of the notes and the first paint happen now, so that they are
        // not part of what is measured.
        pump();
        ASSERT_TRUE (r.player->play (0));
        looper.resetTimingCounters();
        // Read after the start, so only rebuilds caused by playing count against the checks below.
        const auto rebuildsBefore = looper.getNumNoteRebuilds(), viewerRebuildsBefore = openViewer.getNumNoteRebuilds();
        // Made last, so that loading the file and opening the windows do not count as stalls.
        MessageThreadWatchdog watchdog;

        for (int block = 0; block < 200; ++block)
        {
            audio.block (512);
            // Alternates audio and messages: 200 blocks of 512 samples at 48 kHz are about 2.1
            // seconds of music, with at least 2 ms of message loop after each block for timers and
            // paints.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        pump();
        EXPECT_EQ (looper.getNumNoteRebuilds(), rebuildsBefore) << "the notes are kept while the line moves";
        EXPECT_EQ (openViewer.getNumNoteRebuilds(), viewerRebuildsBefore) << "playing sets the indexes again, the notes stay";
        EXPECT_TRUE (withinTimeBudget (looper.getNumLateTicks(), 0.0, "late ticks")) << "longest paint " << looper.getLongestPaintMs() << " ms";
        // Shows that the watchdog really ran, as without ticks the stall limit would mean nothing.
        EXPECT_GT (watchdog.getNumTicks(), 10);
        EXPECT_TRUE (withinTimeBudget (watchdog.getLongestStallMs(), 50.0, "longest message-thread stall in ms"))
            << "longest gap between ticks " << watchdog.getLongestGapMs() << " ms";
        // The name becomes the key of a recorded property, where spaces are not allowed, so
        // "100000 notes" turns into "100000_notes".
        const auto name = juce::String (f.name).replaceCharacter (' ', '_');
        RecordProperty (name.toStdString(), juce::String (looper.getLongestPaintMs(), 1).toStdString());
        RecordProperty ((name + "_longest_message_thread_stall_ms").toStdString(), juce::String (watchdog.getLongestStallMs(), 1).toStdString());

        if (f.withNoteOffs)
        {
            // A picture of 20,000 of the notes, as the overlays show them.
            r.player->getCurrentSequence()->setLengthInQuarters (250.0);
            // At 12 ticks a note, the 250 quarters set above hold 250 * 960 / 12 = 20,000 notes.
            // This new viewer shows that shorter length.
            SimpleMidiViewer viewer (r.player);
            viewer.setSize (600, 120);
            pump();
            // 320 pixels are the viewer's 120 on top and the looper's 200 below it.
            juce::Image both (juce::Image::ARGB, 600, 320, true);
            {
                juce::Graphics g (both);
                // The overlays are translucent, so they are drawn over grey to be readable in the
                // picture.
                g.fillAll (juce::Colours::darkgrey);
                g.drawImageAt (snapshot (viewer), 0, 0);
                g.drawImageAt (snapshot (looper), 0, 120);
            }
            savePng (both, "midi-overlays-20000-notes");
        }
    }
}

// ------------------------------------------------------------------------------- factory, lifetime

TEST (MidiOverlays, TheFactoryMakesTheThreeOverlaysByIdInItsOrder)
{
    PlayerRig r;
    auto& factory = MidiOverlayFactory::getInstance();
    ASSERT_EQ (factory.getIdList().size(), 3);
    EXPECT_EQ (factory.getIdList()[0].toString(), "Drag 'n Drop");
    EXPECT_EQ (factory.getIdList()[1].toString(), "Midi Viewer");
    EXPECT_EQ (factory.getIdList()[2].toString(), "Looper");

    const int heights[] = { 40, 80, 92 };
    for (int i = 0; i < 3; ++i)
    {
        // The caller owns what create returns, and it is deleted here through the base type.
        std::unique_ptr<MidiPlayerBaseType> overlay (factory.create (factory.getIdList()[i], r.player));
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getPreferredHeight(), heights[i]);
        EXPECT_EQ (overlay->getPlayer(), r.player);
        EXPECT_NE (dynamic_cast<juce::Component*> (overlay.get()), nullptr);
    }

    // An id that the factory does not know gives null and makes no overlay.
    EXPECT_EQ (factory.create ("Piano Roll", r.player), nullptr);
}

TEST (MidiOverlays, OverlaysOutliveTheirPlayerAndDoNothingThen)
{
    PlayerRig r;
    r.player->addSequence (makeBar ({ { 60, 0, 960 } }));
    // Held by unique_ptr so that the test can choose when each overlay is destroyed, which is
    // after the player is gone.
    auto viewer = std::make_unique<SimpleMidiViewer> (r.player);
    auto target = std::make_unique<MidiFileDragAndDropper> (r.player);
    auto looper = std::make_unique<MidiLooper> (r.player);
    for (juce::Component* c : { (juce::Component*) viewer.get(), (juce::Component*) target.get(), (juce::Component*) looper.get() })
        c->setSize (200, 92);
    pump();

    // A notification already posted, then the player goes.
    r.player->sendSequenceUpdateMessage (juce::sendNotificationAsync);
    r.player->sendChangeMessage();
    // The player goes before the message loop runs, so the two notifications posted above are
    // still waiting when their sender is deleted.
    r.removePlayer();
    pump();

    EXPECT_EQ (viewer->getPlayer(), nullptr);
    // Painting reads the player's sequence and position, so each overlay is painted once without a
    // player.
    snapshot (*viewer);
    snapshot (*target);
    snapshot (*looper);

    ScopedWindow window (*looper, 200, 92);
    MouseDriver mouse (*looper);
    for (auto* b : { &looper->getAddButton(), &looper->getClearButton(), &looper->getUndoButton() })
        mouse.click (*b, { 5, 5 });
    // The viewer is in no window, so the mouse driver cannot reach it and the event is built by
    // hand.
    viewer->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         viewer.get(), viewer.get(), juce::Time(), {}, juce::Time(), 1, false));
    // These two are called directly, because with the player gone nothing else here is sure to
    // trigger them.
    viewer->changeListenerCallback (nullptr);
    looper->timerCallback();

    // The destructors run without a player, so signing off from it has to cope with its absence.
    // They run here, inside the test, and not at the end of the scope.
    viewer.reset();
    target.reset();
    looper.reset();
}
} // namespace MidiOverlaysGuiTest
