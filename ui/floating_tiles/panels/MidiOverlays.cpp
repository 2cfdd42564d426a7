/*
 * Draws and handles three overlays of a MIDI player, a note viewer, a file drop target and a
 * looper, and holds the factory that makes them by id. The viewer and the looper look at the
 * player on a timer and keep the notes in a picture, which is drawn again only when the sequence,
 * its content version or length, the area, the pixel scale or a colour has changed. The drop
 * target is told of its sequence through sequenceLoaded and sequencesCleared, and takes in and
 * hands out content as pool references and files. Each overlay has to cope with getPlayer
 * returning null.
 */
#include "ui/floating_tiles/panels/MidiOverlays.h"

#include "pools/PoolFileHandler.h"
#include "ui/widgets/BatchedRectangles.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/ModalDialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovra
{
namespace
{
// One replacement for the system's file drag, shared by all drop targets. It is empty until
// setExternalFileDrag fills it, and startExternalFileDrag then uses JUCE's own drag.
MidiFileDragAndDropper::ExternalFileDrag& externalFileDrag()
{
    static MidiFileDragAndDropper::ExternalFileDrag drag;
    return drag;
}

bool startExternalFileDrag (const juce::StringArray& files, juce::Component* source, std::function<void()> onEnd)
{
    if (auto& drag = externalFileDrag())
        return drag (files, source, std::move (onEnd));

    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, true, source, std::move (onEnd));
}

double wrappedPosition (double position) noexcept
{
    // Keeps the fraction of a position that counts loops: 2.25 becomes 0.25. A position that is
    // infinite or not a number leaves fmod as not a number and is shown at 0.
    const auto p = std::fmod (position, 1.0);
    return std::isfinite (p) ? p : 0.0;
}
} // namespace

// ------------------------------------------------------------------------------------------ viewer

SimpleMidiViewer::SimpleMidiViewer (MidiPlayer* p) : MidiPlayerBaseType (p)
{
    setColour (backgroundColourId, juce::Colour (0x19000000));
    setColour (itemColourId, juce::Colour (0x99000000));
    setColour (itemColour2Id, juce::Colour (0xFFFFFFFF));
    setColour (outlineColourId, juce::Colour (0x7F000000));
    startTimer (50);
}

SimpleMidiViewer::~SimpleMidiViewer()
{
    stopTimer();
}

void SimpleMidiViewer::rebuildNotes()
{
    auto* p = getPlayer();
    const auto s = p != nullptr ? p->getCurrentSequence() : nullptr;

    // The player tells of index changes that leave the notes as they were (playing sets the
    // indexes again): a long file is read and drawn again only when what it shows has changed.
    if (s == shownSequence && getLocalBounds() == shownBounds
        && (s == nullptr || (s->getContentVersion() == shownVersion && s->getLength() == shownLength)))
        return;

    // Dropping the picture makes the next paint draw the new notes even when scale and colours are
    // the same.
    noteRectangles.clear();
    notePicture = {};
    shownSequence = s;
    // The rectangles are laid out in the component's own pixels, so another size needs another
    // set.
    shownBounds = getLocalBounds();
    ++numNoteRebuilds;

    // Version and length may stay old while there is no sequence, as they are compared only when
    // there is one.
    if (s != nullptr)
    {
        // The rows span the pitches the notes use, so that a melody fills the height.
        shownVersion = s->getContentVersion();
        shownLength = s->getLength();
        noteRectangles = s->getRectangleList (getLocalBounds().toFloat(), true);
    }

    repaint();
}

void SimpleMidiViewer::timerCallback()
{
    // Edits inside the sequence (a recorded pass, a cleared track) come without a notice.
    if (auto* p = getPlayer())
    {
        auto s = p->getCurrentSequence();

        if (s != shownSequence || (s != nullptr && (s->getContentVersion() != shownVersion || s->getLength() != shownLength)))
            rebuildNotes();
    }

    // Asked for on each tick, because the line moves while the notes stay the same.
    repaint();
}

double SimpleMidiViewer::getShownPosition() const
{
    // A negative value means that no mouse button is held. Zero is a real position, the left edge,
    // hence the comparison with >=.
    if (hoverPosition >= 0.0)
        return hoverPosition;

    auto* p = getPlayer();

    // A stopped player shows the line at the left edge, whatever its last position was.
    if (p == nullptr || p->getPlayState() == MidiPlayer::PlayState::Stop)
        return 0.0;

    return wrappedPosition (p->getPlaybackPosition());
}

void SimpleMidiViewer::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    // The notes are drawn once into a picture at the screen's pixel scale; the line moves over it.
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto fill = findColour (itemColourId), outline = findColour (outlineColourId);

    // New notes show up here as a null picture, left by rebuildNotes; scale and colours are
    // compared directly. A component without a size is passed over, since a picture needs at least
    // one pixel each way.
    if (! noteRectangles.isEmpty() && (notePicture.isNull() || notePictureScale != scale || notePictureFill != fill || notePictureOutline != outline)
        && getWidth() > 0 && getHeight() > 0)
    {
        notePictureScale = scale;
        notePictureFill = fill;
        notePictureOutline = outline;
        // At scale 2 a component of 300 by 60 gets a picture of 600 by 120 pixels. The transform
        // below lets the rectangles keep their component coordinates, and drawImage fits the
        // picture back into the bounds.
        notePicture = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) getWidth() * scale), juce::roundToInt ((float) getHeight() * scale), true);
        juce::Graphics ig (notePicture);
        ig.addTransform (juce::AffineTransform::scale (scale));

        // Notes never overlap (one row per pitch, joined within a row), so all faces and then
        // all outlines, in batches, draw what a face and an outline per note would.
        const auto clip = ig.getClipBounds().toFloat();
        ig.setColour (fill);
        fillRectanglesInClip (ig, noteRectangles, clip);
        ig.setColour (outline);
        outlineRectanglesInClip (ig, noteRectangles, clip, 1.0f);
    }

    if (notePicture.isValid() && ! noteRectangles.isEmpty())
        g.drawImage (notePicture, getLocalBounds().toFloat());

    if (getHeight() <= 0)
        return;

    // At a width of 200, position 0.25 puts the line at x 50.
    const auto x = juce::roundToInt (getWidth() * getShownPosition());
    g.setColour (findColour (itemColour2Id));
    g.fillRect (x, 0, 1, getHeight());
}

double SimpleMidiViewer::positionOf (const juce::MouseEvent& e) const
{
    // A drag goes on reporting positions outside the component, so they are limited: at a width of
    // 200, x -20 gives 0 and x 250 gives 1.
    return getWidth() > 0 ? juce::jlimit (0.0, 1.0, (double) e.x / (double) getWidth()) : 0.0;
}

void SimpleMidiViewer::mouseDown (const juce::MouseEvent& e)
{
    if (auto* p = getPlayer())
    {
        // Read before the player is stopped, since stopping changes the state. Only Play is
        // remembered, so mouseUp starts nothing after a click in another state.
        wasPlayingOnMouseDown = p->getPlayState() == MidiPlayer::PlayState::Play;
        p->stop (0);
    }

    hoverPosition = positionOf (e);
    repaint();
}

void SimpleMidiViewer::mouseDrag (const juce::MouseEvent& e)
{
    hoverPosition = positionOf (e);
    repaint();
}

void SimpleMidiViewer::mouseUp (const juce::MouseEvent& e)
{
    hoverPosition = positionOf (e);
    repaint();

    if (auto* p = getPlayer(); p != nullptr && wasPlayingOnMouseDown)
    {
        // The position is written after play, so it replaces whatever position playing starts
        // from.
        p->play (0);
        p->setInternalAttribute (MidiPlayer::CurrentPosition, (float) hoverPosition);
        p->sendChangeMessage();
    }

    // Cleared last, because the position sent to the player above is read from hoverPosition. The
    // value -1 gives the line back to the player.
    wasPlayingOnMouseDown = false;
    hoverPosition = -1.0;
}

// ------------------------------------------------------------------------------------ drop target

MidiFileDragAndDropper::MidiFileDragAndDropper (MidiPlayer* p) : MidiPlayerBaseType (p)
{
    setColour (backgroundColourId, juce::Colour (0x11000000));
    setColour (outlineColourId, juce::Colour (0xFFFFFFFF));
    setColour (textColourId, juce::Colour (0xFFFFFFFF));

    // An overlay made for a player that holds a sequence shows it at once.
    if (p != nullptr)
        if (auto s = p->getCurrentSequence())
            sequenceLoaded (s);
}

MidiFileDragAndDropper::~MidiFileDragAndDropper()
{
    // A file written for a drag that never ended is not left behind.
    if (tempFile.isNotEmpty())
        juce::File (tempFile).deleteFile();
}

void MidiFileDragAndDropper::setExternalFileDrag (ExternalFileDrag drag)
{
    externalFileDrag() = std::move (drag);
}

void MidiFileDragAndDropper::sequenceLoaded (OvraMidiSequence::Ptr newSequence)
{
    currentSequence = newSequence;
    // Kept as text for the drag picture only; whether there is content is decided by
    // currentSequence.
    currentSequenceId = newSequence != nullptr ? newSequence->getId().toString() : juce::String();
    repaint();
}

void MidiFileDragAndDropper::sequencesCleared()
{
    currentSequence = nullptr;
    currentSequenceId = {};
    repaint();
}

juce::String MidiFileDragAndDropper::getText() const
{
    // A file loaded from disk makes a sequence without an id: it is content all the same.
    return currentSequence != nullptr ? "Drop new MIDI file or drag Content" : "Drop MIDI file here";
}

void MidiFileDragAndDropper::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    if (hover)
    {
        g.setColour (findColour (outlineColourId));
        g.drawRect (getLocalBounds(), 3);
    }

    g.setColour (findColour (textColourId));
    g.setFont (getFont());
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, true);
}

juce::Image MidiFileDragAndDropper::createDragImage() const
{
    // A component that has no size yet still gives a valid image of one pixel.
    juce::Image img (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    juce::Graphics g (img);
    g.fillAll (findColour (backgroundColourId));
    g.setColour (findColour (textColourId));
    g.setFont (getFont());
    g.drawText (currentSequenceId, img.getBounds(), juce::Justification::centred, true);
    g.setColour (findColour (outlineColourId));
    g.drawRect (img.getBounds(), 2);
    return img;
}

void MidiFileDragAndDropper::setHover (bool shouldHover)
{
    hover = shouldHover;
    repaint();
}

bool MidiFileDragAndDropper::hasMidiExtension (const juce::String& path)
{
    const auto dot = path.lastIndexOfChar ('.');
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));

    // A dot before the last separator belongs to a folder: in "loops.mid/readme" the dot is at 5
    // and the separator at 9, so the file has no extension.
    if (dot < 0 || dot < separator)
        return false;

    // Looks for the letters anywhere in the extension and minds their case: "a.mid" and "a.midi"
    // pass, "a.wav" and "a.MID" do not.
    return path.substring (dot).contains ("mid");
}

bool MidiFileDragAndDropper::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The player is given one reference at a time, so a drag of several files is refused as a
    // whole.
    return files.size() == 1 && hasMidiExtension (files[0]);
}

void MidiFileDragAndDropper::loadReference (const PoolReference& r)
{
    if (auto* p = getPlayer())
        p->loadMidiFile (r);
}

void MidiFileDragAndDropper::filesDropped (const juce::StringArray& files, int, int)
{
    if (auto* p = getPlayer(); p != nullptr && isInterestedInFileDrag (files))
        loadReference (PoolReference (p->getMainController(), files[0], PoolFileHandler::MidiFiles));

    // The frame goes after a refused drop too, as the drag is over either way.
    setHover (false);
}

bool MidiFileDragAndDropper::isInterestedInDragSource (const SourceDetails& details)
{
    // A drag begun in mouseDown carries the player's pool reference in this form, so the content
    // of one overlay can be dropped on another when that reference is valid.
    const PoolReference r (details.description);
    return r.isValid() && r.getFileType() == PoolFileHandler::MidiFiles;
}

void MidiFileDragAndDropper::itemDropped (const SourceDetails& details)
{
    if (isInterestedInDragSource (details))
        loadReference (PoolReference (details.description));

    setHover (false);
}

void MidiFileDragAndDropper::mouseDown (const juce::MouseEvent& e)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    // The right button opens a file chooser with or without a sequence, and returns before a drag
    // could start.
    if (e.mods.isRightButtonDown())
    {
        juce::File folder;

        if (auto* mc = p->getMainController())
            folder = mc->getMainFileHandler().getSubDirectory (PoolFileHandler::MidiFiles);

        const auto chosen = chooseFileWindow ("Open MIDI File", folder, "*.mid", false);

        // An empty file means that nothing was chosen, and the player keeps what it has.
        if (chosen != juce::File())
            loadReference (PoolReference (p->getMainController(), chosen.getFullPathName(), PoolFileHandler::MidiFiles));

        return;
    }

    if (currentSequence == nullptr)
        return;

    const auto description = p->getPoolReference().toVar();
    // From here JUCE drives the drag: it calls shouldDropFilesWhenDraggedExternally when the drag
    // leaves the program's windows and dragOperationEnded when it is over. The true lets the drag
    // reach the program's other windows.
    startDragging (description, this, juce::ScaledImage (createDragImage()), true, nullptr, &e.source);
}

bool MidiFileDragAndDropper::shouldDropFilesWhenDraggedExternally (const SourceDetails&, juce::StringArray&, bool&)
{
    if (currentSequence == nullptr)
        return false;

    // The file is written once and used again if JUCE asks repeatedly during a drag; one that has
    // vanished is written anew. As dragOperationEnded forgets the path, the next drag writes the
    // content of its own time.
    if (tempFile.isEmpty() || ! juce::File (tempFile).existsAsFile())
        tempFile = currentSequence->writeToTempFile().getFullPathName();

    // No files go back: the file is handed over when the drag has ended.
    return true;
}

void MidiFileDragAndDropper::dragOperationEnded (const SourceDetails&)
{
    const juce::File f (tempFile);

    // A drag that stayed inside the program wrote no file, so there is nothing to hand over.
    if (tempFile.isEmpty() || ! f.existsAsFile())
        return;

    // The lambda's copy of the file takes over from here. With the path forgotten, the destructor
    // cannot delete the file while the system's drag still reads it.
    tempFile = {};

    // The file goes once the operating system's drag is over, or at once when none started.
    if (! startExternalFileDrag ({ f.getFullPathName() }, this, [f] { f.deleteFile(); }))
        f.deleteFile();
}

// ----------------------------------------------------------------------------------------- looper

MidiLooper::MidiLooper (MidiPlayer* p) : MidiPlayerBaseType (p)
{
    setColour (backgroundColourId, juce::Colour (0x4C000000));
    setColour (itemColourId, juce::Colour (0xFFFFFFFF));
    setColour (itemColour2Id, juce::Colour (0xFFFF0000));
    setColour (textColourId, juce::Colour (0xFFFFFFFF));

    if (p != nullptr)
        if (auto* mc = p->getMainController())
            mc->setGlobalLookAndFeel (lengthSelector);

    // The item ids equal the number of bars.
    lengthSelector.addItem ("1 Bar", 1);
    lengthSelector.addItem ("2 Bars", 2);
    lengthSelector.addItem ("4 Bars", 4);
    // Selected silently and before the listener is added, so that building the overlay does not
    // change the length of a sequence the player already holds.
    lengthSelector.setSelectedId (1, juce::dontSendNotification);
    lengthSelector.addListener (this);
    addAndMakeVisible (lengthSelector);

    // Light letters on a faint face, as the overlay's dark background wants.
    buttonLook.setColour (juce::TextButton::buttonColourId, juce::Colour (0x26ffffff));
    buttonLook.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x4cffffff));
    buttonLook.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    buttonLook.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    buttonLook.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x40ffffff));

    for (auto* b : { &addButton, &clearButton, &undoButton })
    {
        b->setLookAndFeel (&buttonLook);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    startTimer (30);
}

MidiLooper::~MidiLooper()
{
    stopTimer();

    // The buttons point at buttonLook, a member of this class; they have to let go of it before
    // the members are destroyed.
    for (auto* b : { &addButton, &clearButton, &undoButton })
        b->setLookAndFeel (nullptr);
}

void MidiLooper::resized()
{
    // The strip of controls takes the top 32 pixels, and paint uses the same figure to place the
    // notes below it. At a width of 248 the selector takes 128 and each button 40; at 400 a third
    // would be 90, so the limit of 70 holds; at 100 the selector takes everything and the buttons
    // get no width.
    const auto top = juce::jmin (getHeight(), 32);
    auto x = juce::jmin (getWidth(), 128);
    lengthSelector.setBounds (0, 0, x, top);

    // The three buttons share what the selector leaves, so that the last one is never the one
    // cut short.
    const auto w = juce::jlimit (0, 70, (getWidth() - x) / 3);

    for (auto* b : { &addButton, &clearButton, &undoButton })
    {
        b->setBounds (x, 0, w, top);
        x += w;
    }
}

void MidiLooper::timerCallback()
{
    // A tick that comes more than lateTickMs after it was due found the message thread busy.
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // A lastTick of zero means that there is no earlier tick to measure from, so the first one is
    // not counted as late.
    if (lastTick > 0.0 && now - lastTick > (double) getTimerInterval() + lateTickMs)
        ++numLateTicks;

    lastTick = now;

    // The line of a stopped player stands still, so the timer asks for no repaint then.
    if (auto* p = getPlayer(); p != nullptr && p->getPlayState() != MidiPlayer::PlayState::Stop && p->getCurrentSequence() != nullptr)
        repaint();
}

void MidiLooper::comboBoxChanged (juce::ComboBox*)
{
    // Changes the current sequence at once. Without one, the choice takes effect when the add
    // button reads the selector.
    if (auto* p = getPlayer())
        if (auto s = p->getCurrentSequence())
            s->setLengthInQuarters (getSelectedQuarters());
}

void MidiLooper::buttonClicked (juce::Button* b)
{
    auto* p = getPlayer();

    if (p == nullptr)
        return;

    if (b == &clearButton)
    {
        // Events still in the record buffer are dropped first, then an empty list is passed on as
        // the edit.
        p->clearRecordBuffer();
        p->flushEdit ({});
    }
    else if (b == &addButton)
    {
        OvraMidiSequence::Ptr s = new OvraMidiSequence();
        // The counter goes up with each press, so that the loops made by one overlay get different
        // ids.
        s->setId (juce::Identifier ("Loop " + juce::String (loopCounter++)));
        s->createEmptyTrack();
        s->setLengthInQuarters (getSelectedQuarters());
        p->addSequence (s, true);
    }
    else if (b == &undoButton)
    {
        // Without an undo manager the button does nothing.
        if (auto* um = p->getUndoManager())
            um->undo();
    }
}

// Returns the recorded rectangles that the existing ones cover completely, singly or together; one
// that sticks out anywhere is left out. With existing notes at 0 to 10 and 10 to 20 in a row, a
// recorded note from 8 to 12 in that row is returned and one from 18 to 24 is not. Paint shows the
// result in the second item colour.
juce::RectangleList<float> MidiLooper::getCoveredRectangles (const juce::RectangleList<float>& existing,
                                                            const juce::RectangleList<float>& recorded)
{
    juce::RectangleList<float> covered;

    if (existing.isEmpty() || recorded.isEmpty())
        return covered;

    // The existing rectangles in bands of equal top and height (a note row each), their spans in
    // each band joined and sorted, so that a recorded rectangle looks only at the bands it
    // crosses and at the spans there it overlaps, not at every note.
    struct Band
    {
        float top, bottom;
        // Sorted by start and without overlap or contact; the binary search further down relies on
        // this order.
        std::vector<juce::Range<float>> spans;
    };

    std::vector<const juce::Rectangle<float>*> sorted;
    sorted.reserve ((size_t) existing.getNumRectangles());

    for (const auto& r : existing)
        if (! r.isEmpty())
            sorted.push_back (&r);

    // Ordered by top, bottom and left edge, because the loop below compares each rectangle only
    // with the last band and the last span.
    std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b)
               {
                   if (a->getY() != b->getY())
                       return a->getY() < b->getY();
                   if (a->getBottom() != b->getBottom())
                       return a->getBottom() < b->getBottom();
                   return a->getX() < b->getX();
               });

    std::vector<Band> bands;

    for (auto* r : sorted)
    {
        // The edges are compared exactly. Rows that differ by a trace just become bands of their
        // own, and the subtraction further down still adds up what they cover.
        if (bands.empty() || bands.back().top != r->getY() || bands.back().bottom != r->getBottom())
            bands.push_back ({ r->getY(), r->getBottom(), {} });

        auto& spans = bands.back().spans;
        const juce::Range<float> span (r->getX(), r->getRight());

        // Spans that touch are joined as well: 0 to 10 and 10 to 20 become 0 to 20. A shorter one
        // inside, such as 2 to 5, leaves 0 to 10 as it is.
        if (! spans.empty() && span.getStart() <= spans.back().getEnd())
            spans.back() = spans.back().getUnionWith (span);
        else
            spans.push_back (span);
    }

    // The tallest band sets how far up the search must begin. If it is 4 high and a recorded note
    // starts at 20, a band whose top is below 16 ends before 20 and cannot reach the note.
    float tallest = 0.0f;

    for (const auto& b : bands)
        tallest = juce::jmax (tallest, b.bottom - b.top);

    for (const auto& r : recorded)
    {
        // The bands that cross r: their tops lie within one band height above r's bottom.
        auto first = std::lower_bound (bands.begin(), bands.end(), r.getY() - tallest,
                                       [] (const Band& b, float y) { return b.top < y; });
        // Starts as the whole note and loses each part that a span covers; if nothing is left,
        // several spans cover it together.
        juce::RectangleList<float> rest (r);
        bool isCovered = false;

        for (auto b = first; b != bands.end() && b->top < r.getBottom() && ! isCovered; ++b)
        {
            // A band lower than the tallest one can pass the search and still end above the note.
            if (b->bottom <= r.getY())
                continue;

            // The span that starts last at or before r's left edge is the only one that can
            // hold r whole in this band; the ones after it up to r's right edge cover parts.
            auto span = std::upper_bound (b->spans.begin(), b->spans.end(), r.getX(),
                                          [] (float x, const juce::Range<float>& s) { return x < s.getStart(); });

            // The search gives the first span that starts after the left edge, so the one before
            // it may reach into the note. With spans 0 to 4 and 6 to 9, a note from 7 steps back
            // to the second; a note from 5 steps back to the first, which ends too early and is
            // skipped.
            if (span != b->spans.begin())
                --span;

            for (; span != b->spans.end() && span->getStart() < r.getRight(); ++span)
            {
                if (span->getEnd() <= r.getX())
                    continue;

                // One span that holds the whole note settles the matter without any subtraction,
                // and the flag ends the loop over the bands too.
                if (b->top <= r.getY() && b->bottom >= r.getBottom() && span->getStart() <= r.getX() && span->getEnd() >= r.getRight())
                {
                    isCovered = true;
                    break;
                }

                rest.subtract (juce::Rectangle<float> (span->getStart(), b->top, span->getLength(), b->bottom - b->top));
            }
        }

        // Added without merging, so that each note keeps its own rectangle.
        if (isCovered || rest.isEmpty())
            covered.addWithoutMerging (r);
    }

    return covered;
}

void MidiLooper::fillInBatches (juce::Graphics& g, const juce::RectangleList<float>& list)
{
    fillRectanglesInClip (g, list, g.getClipBounds().toFloat());
}

void MidiLooper::updateNoteCache (OvraMidiSequence& s, juce::Rectangle<float> noteArea)
{
    const auto version = s.getContentVersion();
    const auto length = s.getLength();

    if (noteCache.sequence.get() == &s && noteCache.version == version && noteCache.length == length && noteCache.area == noteArea)
        return;

    // All keys are stored together with the notes made from them. The image is emptied so that
    // paint draws it again; scale and colour are left to paint, which knows them.
    noteCache.sequence = &s;
    noteCache.version = version;
    noteCache.length = length;
    noteCache.area = noteArea;
    noteCache.notes = s.getRectangleList (noteArea);
    noteCache.image = {};
    ++noteCache.numRebuilds;
}

void MidiLooper::paint (juce::Graphics& g)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    g.fillAll (findColour (backgroundColourId));

    auto* p = getPlayer();
    const auto top = juce::jmin (getHeight(), 32);
    // A component lower than 32 pixels leaves a note area of height 0, for which no picture is
    // made.
    const juce::Rectangle<float> noteArea (0.0f, (float) top, (float) getWidth(), (float) (getHeight() - top));

    if (p == nullptr)
        return;

    if (auto s = p->getCurrentSequence())
    {
        updateNoteCache (*s, noteArea);

        // The notes change far less often than the line moves: they are drawn once into a
        // picture at the screen's pixel scale and the picture is what each repaint shows.
        const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto colour = findColour (itemColourId);
        const auto areaInt = noteArea.getSmallestIntegerContainer();

        if (noteCache.image.isNull() || noteCache.imageScale != scale || noteCache.imageColour != colour)
        {
            noteCache.image = {};
            noteCache.imageScale = scale;
            noteCache.imageColour = colour;

            if (! areaInt.isEmpty())
            {
                noteCache.image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) areaInt.getWidth() * scale),
                                               juce::roundToInt ((float) areaInt.getHeight() * scale), true);
                juce::Graphics ig (noteCache.image);
                // Moves the area's corner to the origin first and scales afterwards: with the area
                // at y 32 and scale 2, a note at y 42 lands on pixel row 20.
                ig.addTransform (juce::AffineTransform::translation ((float) -areaInt.getX(), (float) -areaInt.getY()).scaled (scale));
                ig.setColour (colour);
                fillInBatches (ig, noteCache.notes);
            }
        }

        if (noteCache.image.isValid())
            g.drawImage (noteCache.image, areaInt.toFloat());

        juce::RectangleList<float> recorded;
        const auto sampleRate = p->getSampleRate();
        const auto recordedEvents = p->getRecordedEventsCopy();

        // The recorded events pass through a temporary sequence, so that getRectangleList places
        // them in the same area as the stored notes. This needs a sample rate above 0; without a
        // main controller the tempo is taken as 120.
        if (sampleRate > 0.0 && ! recordedEvents.isEmpty())
        {
            OvraMidiSequence::Ptr temp = new OvraMidiSequence();
            temp->createEmptyTrack();
            const auto bpm = p->getMainController() != nullptr ? p->getMainController()->getBpm() : 120.0;
            temp->loadFromEventList (recordedEvents, bpm, sampleRate);
            recorded = temp->getRectangleList (noteArea);
        }

        const auto covered = getCoveredRectangles (noteCache.notes, recorded);
        g.setColour (findColour (itemColour2Id));
        fillInBatches (g, covered);
    }

    // At a width of 400, a playback position of 1.25 puts the line at x 100.
    const auto x = (float) getWidth() * (float) wrappedPosition (p->getPlaybackPosition());
    g.setColour (findColour (itemColourId));
    g.drawLine (x, (float) top, x, (float) getHeight(), 2.0f);

    longestPaintMs = juce::jmax (longestPaintMs, juce::Time::getMillisecondCounterHiRes() - started);
}

// ---------------------------------------------------------------------------------------- factory

namespace
{
// A plain pointer rather than a static object, so that the factory can be destroyed and made again
// by the next getInstance.
MidiOverlayFactory* overlayFactory = nullptr;
}

MidiOverlayFactory& MidiOverlayFactory::getInstance()
{
    // Creation is not guarded by a lock, so it has to stay on one thread.
    JUCE_ASSERT_MESSAGE_THREAD

    if (overlayFactory == nullptr)
        overlayFactory = new MidiOverlayFactory();

    return *overlayFactory;
}

MidiOverlayFactory* MidiOverlayFactory::getInstanceWithoutCreating() noexcept
{
    // Null while no factory exists, so a caller can ask without bringing one into being.
    return overlayFactory;
}

MidiOverlayFactory::MidiOverlayFactory()
{
    // The order sets the positions in getIdList, by which MidiOverlayPanel chooses. A type put in
    // front of another would shift the indexes after it.
    registerType<MidiFileDragAndDropper>();
    registerType<SimpleMidiViewer>();
    registerType<MidiLooper>();
}

MidiOverlayFactory::~MidiOverlayFactory()
{
    // Only the shared factory clears the pointer; another instance leaves it alone.
    if (overlayFactory == this)
        overlayFactory = nullptr;
}

juce::Array<juce::Identifier> MidiOverlayFactory::getIdList() const
{
    juce::Array<juce::Identifier> ids;

    for (auto& item : items)
        ids.add (item.id);

    return ids;
}

MidiPlayerBaseType* MidiOverlayFactory::create (const juce::Identifier& id, MidiPlayer* player) const
{
    // The first entry with the id decides. An unknown id gives null, and the caller owns the
    // overlay it gets.
    for (auto& item : items)
        if (item.id == id)
            return item.f != nullptr ? item.f (player) : nullptr;

    return nullptr;
}
} // namespace ovra
