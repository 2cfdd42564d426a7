#pragma once

#include "scripting/components/controls/VqComboBox.h"
#include "scripting/components/controls/VqSlider.h"
#include "ui/buttons/PathFactory.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/TableEditor.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/threading/SafeFunctionCall.h"

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{
class MidiControllerAutomationHandler;
class MPEModulator;
class Plotter;

/** "MPEPanel": the editor of the plug-in's MPE state. A switch turns MPE on and off; a list shows
    one row per connected MPE modulator (gesture, voice mode, curve, intensity, smoothing, default
    value and a live meter) and a last row that connects one of the tree's other MPE modulators;
    the lower half shows the curve editor and the plotter of the modulator that was clicked.

    Changes of the tree (the switch, connecting and disconnecting) are handed to the kill-state
    handler and run on the sample-loading thread with the voices stopped. The MPE state tells the
    panel about changes on any thread; that only sets flags, and the Notifier applies them on the
    message thread within 50 ms. Owned by its tile; message thread only, but for the MpeListener
    calls. */
class MPEPanel : public FloatingTileContent,
                 public juce::Component,
                 public MpeListener,
                 public juce::Button::Listener
{
public:
    /** The panel's drawing: a font and three colours, taken from the panel's JSON. */
    class LookAndFeel : public PopupLookAndFeel
    {
    public:
        LookAndFeel();

        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& background,
                                   bool isMouseOverButton, bool isButtonDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isMouseOverButton, bool isButtonDown) override;
        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                               float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& s) override;

        /** c with its alpha multiplied by factor, rounded and at most 255. */
        static juce::Colour withScaledAlpha (juce::Colour c, float factor);

        juce::Font font;
        juce::Colour textColour { 0xFFFFFFFF };
        juce::Colour fillColour { 0x7FFFFFFF };
        juce::Colour lineColour { 0x19FFFFFF };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
    };

    /** "MPE Icons": the delete and switch symbols and one symbol per gesture. */
    class Factory : public PathFactory
    {
    public:
        static constexpr int numIcons = 7;

        /** The ids in the order they are compared. */
        static const std::array<const char*, numIcons>& getIconIds();

        juce::String getId() const override { return "MPE Icons"; }

        /** The id is matched after the markdown url rule (lower case), so "Delete" and the
            gesture texts ("Press", "Slide" ...) find their icons. Each id compared with is
            registered on the way, so a match leaves the later ids out of the list. Unknown ids
            give an empty path. */
        juce::Path createPath (const juce::String& id) override;

        JUCE_LEAK_DETECTOR (Factory)
    };

    /** Applies what the MPE state reported, on the message thread, every 50 ms. The mode and the
        pending flag are written on any thread. */
    class Notifier : public juce::Timer
    {
    public:
        static constexpr int intervalMs = 50;

        explicit Notifier (MPEPanel& p) : panel (p) { startTimer (intervalMs); }
        ~Notifier() override { stopTimer(); }

        /** Any thread. */
        void setMode (bool isOn) noexcept { lastMode.store (isOn); }
        void setPending() noexcept { pending.store (true); }

        bool getMode() const noexcept { return lastMode.load(); }
        bool isPending() const noexcept { return pending.load(); }

        /** Message thread: the switch follows the mode, the current modulator and the selection go
            and the list is built again. Clears the pending flag. */
        void refresh();

        void timerCallback() override;

    private:
        std::atomic<bool> lastMode { false };
        MPEPanel& panel;
        std::atomic<bool> pending { false };

        JUCE_DECLARE_NON_COPYABLE (Notifier)
    };

    /** The rows of the list: one per connected modulator, then the add row while the tree holds
        a modulator that is not connected. */
    class Model : public juce::ListBoxModel
    {
    public:
        /** One connected modulator. Holds it by weak reference: once it has gone the row paints
            nothing and its controls do nothing. */
        class Row : public juce::Component,
                    public juce::Button::Listener,
                    public SafeChangeListener,
                    public juce::ComboBox::Listener,
                    public juce::Timer
        {
        public:
            Row (MPEModulator* m, LookAndFeel* laf);
            ~Row() override;

            void paint (juce::Graphics& g) override;
            void resized() override;
            bool keyPressed (const juce::KeyPress& key) override;

            /** Delete: clears the panel's curve and plot and hands the removal to the loading
                thread. */
            void buttonClicked (juce::Button* b) override;

            /** The mode box writes the monophonic and retrigger attributes and the bipolar flag. */
            void comboBoxChanged (juce::ComboBox* box) override;

            /** The controls read the modulator back. */
            void changeListenerCallback (SafeChangeBroadcaster* b) override;

            /** The meter shows the modulator's output. */
            void timerCallback() override;

            MPEModulator* getModulator() const noexcept;

            juce::WeakReference<MPEModulator> modulator;
            TableEditor curvePreview;
            VqComboBox gestureBox { "Gesture" };
            juce::ShapeButton deleteButton { "Delete", juce::Colours::white, juce::Colours::white, juce::Colours::white };
            juce::ComboBox modeBox;
            VqSlider smoothingSlider { "Smoothing" };
            VqSlider defaultSlider { "Default" };
            VqSlider intensitySlider { "Intensity" };
            juce::Slider meter;

        private:
            LookAndFeel* const laf;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
        };

        /** "Add MPE Modulation": a menu of the tree's unconnected modulators; the chosen one is
            connected on the loading thread and then shown. */
        class LastRow : public juce::Component,
                        public juce::Button::Listener
        {
        public:
            explicit LastRow (MPEPanel& p);
            ~LastRow() override;

            void resized() override { addButton.setBounds (getLocalBounds()); }
            void buttonClicked (juce::Button* b) override;

            juce::TextButton addButton { "Add MPE Modulation" };

        private:
            MPEPanel& panel;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LastRow)
        };

        /** The menu ids of a row's right-click menu. */
        enum RowMenuId
        {
            ResetId = 1,
            CopyCurveId,
            PasteCurveId,
            CopyValuesId,
            PasteValuesId
        };

        explicit Model (FloatingTile* parent, MPEPanel& p);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

        /** Never reuses a row: the existing component is deleted and a new one made. */
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void deleteKeyPressed (int row) override;

        /** The connected modulator of a row, or null (the add row, past the end, gone). */
        MPEModulator* getModulatorForRow (int row) const;

        /** The right-click menu of a modulator and what its answer does. */
        juce::PopupMenu createRowMenu() const;
        void rowMenuItemChosen (MPEModulator* m, int result);

        /** The clipboard text tests of the row menu: curve data starts with digits and a full
            stop, values are an XML document within the bounded reader's limits. */
        static bool isCurveData (const juce::String& text);
        static bool isXmlData (const juce::String& text);

        /** Restores table 0 of m from text that holds whole points within 0..1; anything else
            leaves it as it is. True when restored. */
        static bool pasteCurve (MPEModulator& m, const juce::String& text);

        /** Restores m from a "Processor" XML element with an "ID" (m keeps its own id and its
            bypass state, which its connection decides); a text the bounded reader refuses, of
            another element, without "ID", of another processor type or that m would refuse
            shows "No Valid Data" and changes nothing. True when restored. */
        static bool pasteValues (MPEModulator& m, const juce::String& text);

    private:
        MPEPanel& panel;
        MidiControllerAutomationHandler* const handler;

        JUCE_DECLARE_NON_COPYABLE (Model)
    };

    explicit MPEPanel (FloatingTile* parent);
    ~MPEPanel() override;

    static juce::Identifier getPanelId() { return "MPEPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** The base's keys, then the font and colours for the look-and-feel and the row height. */
    void fromDynamicObject (const juce::var& object) override;

    /** Shows the curve and the plot of m (null hides them). The modulator shown already keeps
        its editor and plotter. */
    void setCurrentModulator (MPEModulator* m);
    MPEModulator* getCurrentModulator() const;

    void updateAreas();
    void updateColours();

    /** The switch: MPE on or off on the loading thread. */
    void buttonClicked (juce::Button* b) override;

    /** Escape hides curve and plot and deselects every row. */
    bool keyPressed (const juce::KeyPress& key) override;

    // MpeListener: any thread; only flags are set.
    void mpeModeChanged (bool isEnabled) override;
    void mpeModulatorAssigned (MPEModulator* m, bool wasAssigned) override;
    void mpeDataReloaded() override;
    void mpeModulatorAmountChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Hands f for p to the kill-state handler, to run on the sample-loading thread. */
    void callOnLoadingThread (Processor* p, const SafeFunctionCall::Function& f);

    LookAndFeel& getPanelLookAndFeel() noexcept { return laf; }
    Notifier& getNotifier() noexcept { return notifier; }
    Model& getModel() noexcept { return model; }
    juce::ListBox& getList() noexcept { return list; }
    juce::TextButton& getSwitch() noexcept { return mpeSwitch; }
    TableEditor& getCurveEditor() noexcept { return curveEditor; }
    Plotter* getPlotter() const noexcept { return plotter.get(); }

    /** The areas of the last layout. */
    juce::Rectangle<int> getListHeaderArea() const noexcept { return listHeader; }
    juce::Rectangle<int> getListArea() const noexcept { return listArea; }
    juce::Rectangle<int> getBottomBarArea() const noexcept { return bottomBar; }
    juce::Rectangle<int> getBottomArea() const noexcept { return bottomArea; }
    juce::Rectangle<int> getTopBarArea() const noexcept { return topBar; }

    /** The list header's column widths (the last column takes what is left). */
    static constexpr std::array<int, 8> columnWidths { 100, 80, 100, 50, 100, 100, 100, 80 };
    static const juce::StringArray& getColumnNames();

    /** The mode box's texts by id - 1. */
    static const juce::StringArray& getModeNames();

private:
    MidiControllerAutomationHandler* getHandler() const;

    LookAndFeel laf;
    juce::WeakReference<MPEModulator> currentModulator;
    Notifier notifier { *this };
    Model model;
    juce::ListBox list;
    juce::TextButton mpeSwitch { "Enable MPE Mode", "Enable MPE Mode" };
    TableEditor curveEditor;
    std::unique_ptr<Plotter> plotter;

    juce::Rectangle<int> listHeader, listArea, bottomBar, bottomArea, emptyBand, topBar;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MPEPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEPanel)
};
} // namespace ovra
