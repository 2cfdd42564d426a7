#pragma once

#include "ui/look_and_feel/ComponentColours.h"
#include "vq_modules/midi_processors/MidiPlayerBaseType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ovra
{
/** The notes of the player's current track as rectangles over the whole component (the rows
    span the pitches the notes use), with the play position as a line. Pressing stops a playing player and shows the line where the mouse is;
    releasing plays again from there. A stopped player only shows the line while the button is
    held. Colours: backgroundColourId, itemColourId (notes), itemColour2Id (the line),
    outlineColourId (note outlines). Message thread only. */
class SimpleMidiViewer : public juce::Component,
                         public MidiPlayerBaseType,
                         public juce::Timer
{
public:
    explicit SimpleMidiViewer (MidiPlayer* player);

    /** The id the overlay factory knows the class by. */
    static juce::Identifier getId() { return "Midi Viewer"; }

    ~SimpleMidiViewer() override;

    void sequenceLoaded (OvraMidiSequence::Ptr) override { rebuildNotes(); }
    void sequencesCleared() override { rebuildNotes(); }
    void sequenceIndexChanged() override { rebuildNotes(); }
    void trackIndexChanged() override { rebuildNotes(); }
    int getPreferredHeight() const override { return 80; }

    void paint (juce::Graphics& g) override;
    void resized() override { rebuildNotes(); }
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The position the line is drawn at (0 ... 1). */
    double getShownPosition() const;

    const juce::RectangleList<float>& getNoteRectangles() const noexcept { return noteRectangles; }
    double getHoverPosition() const noexcept { return hoverPosition; }
    /** How often the notes were read from the sequence (a change of it, its notes, its length or the size). */
    int getNumNoteRebuilds() const noexcept { return numNoteRebuilds; }

private:
    void rebuildNotes();
    double positionOf (const juce::MouseEvent& e) const;

    double hoverPosition = -1.0;
    bool wasPlayingOnMouseDown = false;
    juce::RectangleList<float> noteRectangles;
    OvraMidiSequence::Ptr shownSequence;
    juce::uint32 shownVersion = 0;
    double shownLength = 0.0;
    juce::Rectangle<int> shownBounds;
    int numNoteRebuilds = 0;
    juce::Image notePicture;
    float notePictureScale = 0.0f;
    juce::Colour notePictureFill, notePictureOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleMidiViewer)
};

/** A drop target for one MIDI file (from the file manager, or a MIDI pool entry dragged inside
    the plug-in) that the player loads; a right click chooses a file instead. Dragged with the left
    button it carries the current sequence's pool reference, and out of the plug-in window the
    sequence as a temporary MIDI file, written once per drag and deleted when the drag is over.
    Colours: backgroundColourId, outlineColourId (the hover frame), textColourId. Message thread
    only. */
class MidiFileDragAndDropper : public juce::Component,
                               public MidiPlayerBaseType,
                               public juce::FileDragAndDropTarget,
                               public juce::DragAndDropContainer,
                               public juce::DragAndDropTarget
{
public:
    /** Hands files to the operating system's drag and calls the function when that is over;
        false when the drag could not start. */
    using ExternalFileDrag = std::function<bool (const juce::StringArray& files, juce::Component* source, std::function<void()> onEnd)>;

    explicit MidiFileDragAndDropper (MidiPlayer* player);

    /** The id the overlay factory knows the class by. */
    static juce::Identifier getId() { return "Drag 'n Drop"; }

    ~MidiFileDragAndDropper() override;

    void sequenceLoaded (OvraMidiSequence::Ptr newSequence) override;
    void sequencesCleared() override;
    int getPreferredHeight() const override { return 40; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Files from the operating system.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override { setHover (true); }
    void fileDragExit (const juce::StringArray&) override { setHover (false); }
    void filesDropped (const juce::StringArray& files, int, int) override;

    // Items dragged inside the plug-in.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails&) override { setHover (true); }
    void itemDragExit (const SourceDetails&) override { setHover (false); }
    void itemDropped (const SourceDetails& details) override;

    /** Whether the extension of the path (from its last dot, when the dot lies in the last path
        component) contains "mid". */
    static bool hasMidiExtension (const juce::String& path);

    /** The text drawn: with a current sequence (a loaded file's too, which has no id) "Drop new
        MIDI file or drag Content", else "Drop MIDI file here". */
    juce::String getText() const;

    /** The picture that follows the mouse while the content is dragged. */
    juce::Image createDragImage() const;

    /** Replaces the operating system's drag (tests and headless hosts); null restores it. */
    static void setExternalFileDrag (ExternalFileDrag drag);

    const juce::String& getTempFilePath() const noexcept { return tempFile; }
    bool isHovering() const noexcept { return hover; }

    // DragAndDropContainer: the content leaving the window becomes a file.
    bool shouldDropFilesWhenDraggedExternally (const SourceDetails& details, juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationEnded (const SourceDetails& details) override;

private:
    void setHover (bool shouldHover);
    void loadReference (const PoolReference& r);

    bool hover = false;
    juce::String tempFile;
    OvraMidiSequence::Ptr currentSequence;
    juce::String currentSequenceId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFileDragAndDropper)
};

/** A loop recorder on the player: the loop length in bars ("1 Bar", "2 Bars", "4 Bars", one bar
    counted as four quarters), "Add" (a new empty loop sequence, selected), "Clear" (the current
    track emptied, undoably) and "Undo"; below them the notes of the current sequence, the notes
    recorded in this pass that fall on them, and the play position. Colours:
    backgroundColourId, itemColourId (notes and line), itemColour2Id (recorded notes on existing
    ones). Message thread only. */
class MidiLooper : public juce::Component,
                   public MidiPlayerBaseType,
                   public juce::Timer,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener
{
public:
    explicit MidiLooper (MidiPlayer* player);

    /** The id the overlay factory knows the class by. */
    static juce::Identifier getId() { return "Looper"; }

    ~MidiLooper() override;

    void sequenceLoaded (OvraMidiSequence::Ptr) override { repaint(); }
    void sequencesCleared() override { repaint(); }
    int getPreferredHeight() const override { return 92; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox* c) override;
    void buttonClicked (juce::Button* b) override;

    juce::ComboBox& getLengthSelector() noexcept { return lengthSelector; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }

    /** The recorded notes that lie entirely under the existing ones, in the note area. Near
        linear in the number of rectangles (existing ones are sorted once). */
    static juce::RectangleList<float> getCoveredRectangles (const juce::RectangleList<float>& existing,
                                                           const juce::RectangleList<float>& recorded);

    /** How late a timer tick may come before it counts as late. */
    static constexpr double lateTickMs = 50.0;

    /** The timer ticks that came more than lateTickMs after they were due (the message thread
        was held), and the longest paint so far in milliseconds. */
    int getNumLateTicks() const noexcept { return numLateTicks; }
    double getLongestPaintMs() const noexcept { return longestPaintMs; }
    void resetTimingCounters() noexcept { numLateTicks = 0; longestPaintMs = 0.0; lastTick = 0.0; }

    /** How often the notes were read from the sequence (once per change of the sequence, its
        length or the size, not per repaint). */
    int getNumNoteRebuilds() const noexcept { return noteCache.numRebuilds; }

private:
    static void fillInBatches (juce::Graphics& g, const juce::RectangleList<float>& list);
    void updateNoteCache (OvraMidiSequence& s, juce::Rectangle<float> noteArea);

    struct NoteCache
    {
        OvraMidiSequence::Ptr sequence; // held, so that a new sequence at the same address is not taken for it
        juce::uint32 version = 0;
        double length = 0.0;
        juce::Rectangle<float> area;
        juce::RectangleList<float> notes;
        juce::Image image;
        float imageScale = 0.0f;
        juce::Colour imageColour;
        int numRebuilds = 0;
    };

    NoteCache noteCache;
    int numLateTicks = 0;
    double lastTick = 0.0, longestPaintMs = 0.0;

    double getSelectedQuarters() const { return lengthSelector.getSelectedId() * 4.0; }

    juce::LookAndFeel_V4 buttonLook;
    int loopCounter = 1;
    juce::ComboBox lengthSelector { "Loop Length" };
    juce::TextButton clearButton { "Clear" };
    juce::TextButton addButton { "Add" };
    juce::TextButton undoButton { "Undo" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLooper)
};

/** The overlays a MIDI-player panel can show, by id, in this order: "Drag 'n Drop", "Midi Viewer",
    "Looper". Each item has a function that makes a new overlay for a player; the caller owns it
    (it is a juce::Component as well). One for the process: made on first use, deleted with the
    other juce::DeletedAtShutdown objects. Message thread only. */
class MidiOverlayFactory : public juce::DeletedAtShutdown
{
public:
    using CreateFunction = std::function<MidiPlayerBaseType* (MidiPlayer* player)>;

    struct Item
    {
        CreateFunction f;
        juce::Identifier id;
    };

    ~MidiOverlayFactory() override;

    static MidiOverlayFactory& getInstance();

    /** The factory if it exists now (null before the first use and after shutdown). */
    static MidiOverlayFactory* getInstanceWithoutCreating() noexcept;

    /** Appends the overlay class T: its id is T::getId(), its function makes a new T. */
    template <class T>
    void registerType()
    {
        items.push_back ({ [] (MidiPlayer* p) -> MidiPlayerBaseType* { return new T (p); }, T::getId() });
    }

    /** The ids of all items, in registration order. */
    juce::Array<juce::Identifier> getIdList() const;

    const std::vector<Item>& getItems() const noexcept { return items; }

    /** A new overlay of the first item with that id; null for an id that is not known or a
        function that made none. */
    MidiPlayerBaseType* create (const juce::Identifier& id, MidiPlayer* player) const;

private:
    MidiOverlayFactory();

    std::vector<Item> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOverlayFactory)
};
} // namespace ovra
