#include "ui/floating_tiles/panels/MidiOverlays.h"

#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>

namespace ovra
{
namespace
{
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
    noteRectangles.clear();

    if (auto* p = getPlayer())
        if (auto s = p->getCurrentSequence())
            noteRectangles = s->getRectangleList (getLocalBounds().toFloat());

    repaint();
}

double SimpleMidiViewer::getShownPosition() const
{
    if (hoverPosition >= 0.0)
        return hoverPosition;

    auto* p = getPlayer();

    if (p == nullptr || p->getPlayState() == MidiPlayer::PlayState::Stop)
        return 0.0;

    return wrappedPosition (p->getPlaybackPosition());
}

void SimpleMidiViewer::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    for (const auto& r : noteRectangles)
    {
        g.setColour (findColour (itemColourId));
        g.fillRect (r);
        g.setColour (findColour (outlineColourId));
        g.drawRect (r, 1.0f);
    }

    if (getHeight() <= 0)
        return;

    const auto x = juce::roundToInt (getWidth() * getShownPosition());
    g.setColour (findColour (itemColour2Id));
    g.fillRect (x, 0, 1, getHeight());
}

double SimpleMidiViewer::positionOf (const juce::MouseEvent& e) const
{
    return getWidth() > 0 ? juce::jlimit (0.0, 1.0, (double) e.x / (double) getWidth()) : 0.0;
}

void SimpleMidiViewer::mouseDown (const juce::MouseEvent& e)
{
    if (auto* p = getPlayer())
    {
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
        p->play (0);
        p->setInternalAttribute (MidiPlayer::CurrentPosition, (float) hoverPosition);
        p->sendChangeMessage();
    }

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
    return currentSequenceId.isNotEmpty() ? "Drop new MIDI file or drag Content" : "Drop MIDI file here";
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

    if (dot < 0 || dot < separator)
        return false;

    return path.substring (dot).contains ("mid");
}

bool MidiFileDragAndDropper::isInterestedInFileDrag (const juce::StringArray& files)
{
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

    setHover (false);
}

bool MidiFileDragAndDropper::isInterestedInDragSource (const SourceDetails& details)
{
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

    if (e.mods.isRightButtonDown())
    {
        juce::File folder;

        if (auto* mc = p->getMainController())
            folder = mc->getMainFileHandler().getSubDirectory (PoolFileHandler::MidiFiles);

        const auto chosen = chooseFileWindow ("Open MIDI File", folder, "*.mid", false);

        if (chosen != juce::File())
            loadReference (PoolReference (p->getMainController(), chosen.getFullPathName(), PoolFileHandler::MidiFiles));

        return;
    }

    if (currentSequence == nullptr)
        return;

    const auto description = p->getPoolReference().toVar();
    startDragging (description, this, juce::ScaledImage (createDragImage()), true, nullptr, &e.source);
}

bool MidiFileDragAndDropper::shouldDropFilesWhenDraggedExternally (const SourceDetails&, juce::StringArray&, bool&)
{
    if (currentSequence == nullptr)
        return false;

    if (tempFile.isEmpty() || ! juce::File (tempFile).existsAsFile())
        tempFile = currentSequence->writeToTempFile().getFullPathName();

    // No files go back: the file is handed over when the drag has ended.
    return true;
}

void MidiFileDragAndDropper::dragOperationEnded (const SourceDetails&)
{
    const juce::File f (tempFile);

    if (tempFile.isEmpty() || ! f.existsAsFile())
        return;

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

    lengthSelector.addItem ("1 Bar", 1);
    lengthSelector.addItem ("2 Bars", 2);
    lengthSelector.addItem ("4 Bars", 4);
    lengthSelector.setSelectedId (1, juce::dontSendNotification);
    lengthSelector.addListener (this);
    addAndMakeVisible (lengthSelector);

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

    for (auto* b : { &addButton, &clearButton, &undoButton })
        b->setLookAndFeel (nullptr);
}

void MidiLooper::resized()
{
    const auto top = juce::jmin (getHeight(), 32);
    auto x = juce::jmin (getWidth(), 128);
    lengthSelector.setBounds (0, 0, x, top);

    for (auto* b : { &addButton, &clearButton, &undoButton })
    {
        const auto w = juce::jlimit (0, 70, getWidth() - x);
        b->setBounds (x, 0, w, top);
        x += w;
    }
}

void MidiLooper::timerCallback()
{
    if (auto* p = getPlayer(); p != nullptr && p->getPlayState() != MidiPlayer::PlayState::Stop && p->getCurrentSequence() != nullptr)
        repaint();
}

void MidiLooper::comboBoxChanged (juce::ComboBox*)
{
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
        p->clearRecordBuffer();
        p->flushEdit ({});
    }
    else if (b == &addButton)
    {
        OvraMidiSequence::Ptr s = new OvraMidiSequence();
        s->setId (juce::Identifier ("Loop " + juce::String (loopCounter++)));
        s->createEmptyTrack();
        s->setLengthInQuarters (getSelectedQuarters());
        p->addSequence (s, true);
    }
    else if (b == &undoButton)
    {
        if (auto* um = p->getUndoManager())
            um->undo();
    }
}

juce::RectangleList<float> MidiLooper::getCoveredRectangles (const juce::RectangleList<float>& existing,
                                                            const juce::RectangleList<float>& recorded)
{
    juce::RectangleList<float> covered;

    for (const auto& r : recorded)
    {
        bool isCovered = false;

        if (existing.getNumRectangles() == 1)
        {
            isCovered = existing.getRectangle (0).contains (r);
        }
        else if (existing.getNumRectangles() > 1)
        {
            juce::RectangleList<float> rest (r);

            for (const auto& e : existing)
                rest.subtract (e);

            isCovered = rest.isEmpty();
        }

        if (isCovered)
            covered.add (r);
    }

    return covered;
}

void MidiLooper::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    auto* p = getPlayer();
    const auto top = juce::jmin (getHeight(), 32);
    const juce::Rectangle<float> noteArea (0.0f, (float) top, (float) getWidth(), (float) (getHeight() - top));

    if (p == nullptr)
        return;

    if (auto s = p->getCurrentSequence())
    {
        const auto existing = s->getRectangleList (noteArea);
        juce::RectangleList<float> recorded;
        const auto sampleRate = p->getSampleRate();
        const auto recordedEvents = p->getRecordedEventsCopy();

        if (sampleRate > 0.0 && ! recordedEvents.isEmpty())
        {
            OvraMidiSequence::Ptr temp = new OvraMidiSequence();
            temp->createEmptyTrack();
            const auto bpm = p->getMainController() != nullptr ? p->getMainController()->getBpm() : 120.0;
            temp->loadFromEventList (recordedEvents, bpm, sampleRate);
            recorded = temp->getRectangleList (noteArea);
        }

        const auto covered = getCoveredRectangles (existing, recorded);
        g.setColour (findColour (itemColourId));
        g.fillRectList (existing);
        g.setColour (findColour (itemColour2Id));
        g.fillRectList (covered);
    }

    const auto x = (float) getWidth() * (float) wrappedPosition (p->getPlaybackPosition());
    g.setColour (findColour (itemColourId));
    g.drawLine (x, (float) top, x, (float) getHeight(), 2.0f);
}

// ---------------------------------------------------------------------------------------- factory

namespace
{
MidiOverlayFactory* overlayFactory = nullptr;
}

MidiOverlayFactory& MidiOverlayFactory::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (overlayFactory == nullptr)
        overlayFactory = new MidiOverlayFactory();

    return *overlayFactory;
}

MidiOverlayFactory* MidiOverlayFactory::getInstanceWithoutCreating() noexcept
{
    return overlayFactory;
}

MidiOverlayFactory::MidiOverlayFactory()
{
    registerType<MidiFileDragAndDropper>();
    registerType<SimpleMidiViewer>();
    registerType<MidiLooper>();
}

MidiOverlayFactory::~MidiOverlayFactory()
{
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
    for (auto& item : items)
        if (item.id == id)
            return item.f != nullptr ? item.f (player) : nullptr;

    return nullptr;
}
} // namespace ovra
