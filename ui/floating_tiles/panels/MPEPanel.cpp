/*
 * Switches MPE on and off and shows the curve and plot of one connected modulator under the list.
 * Reports from the MPE data only set atomics in the notifier, whose timer later runs refresh on
 * the message thread; that moves the switch, drops the current modulator and updates the list, so
 * a report also ends the selection. A click goes the other way and queues the mode change for the
 * loading thread. updateAreas cuts up the tile's area for both resized and paint, and the switch's
 * toggle state decides how much is shown.
 */
#include "ui/floating_tiles/panels/MPEPanel.h"

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/plotter/Plotter.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"

namespace ovra
{
namespace
{
constexpr int topBarHeight = 32;
constexpr int bandHeight = 30;
} // namespace

const juce::StringArray& MPEPanel::getColumnNames()
{
    // One name for each entry of columnWidths, in the same order: paint draws name i in box i, so
    // a new column needs an entry in both.
    static const juce::StringArray names { "Target", "Gesture", "Mode", "Curve", "Intensity", "Smoothing", "Default", "Meter" };
    return names;
}

const juce::StringArray& MPEPanel::getModeNames()
{
    // Each bipolar name stands three places after its plain one: Legato is index 1, Legato Bipolar
    // index 4.
    static const juce::StringArray names { "Polyphonic", "Legato", "Retrigger",
                                           "Polyphonic Bipolar", "Legato Bipolar", "Retrigger Bipolar" };
    return names;
}

// ----------------------------------------------------------------------------------- Notifier

void MPEPanel::Notifier::timerCallback()
{
    // However many reports arrive between two ticks, they cost one refresh.
    if (pending.load())
        refresh();
}

void MPEPanel::Notifier::refresh()
{
    // Cleared first: a notification that arrives while the list is rebuilt is applied next tick.
    pending.store (false);

    // Sent without notification, because buttonClicked would otherwise take the update for a click
    // and queue another mode change.
    panel.mpeSwitch.setToggleState (lastMode.load(), juce::dontSendNotification);
    panel.setCurrentModulator (nullptr);
    panel.list.deselectAllRows();
    panel.list.updateContent();
    panel.repaint();
    panel.resized();
}

// -------------------------------------------------------------------------------------- panel

MPEPanel::MPEPanel (FloatingTile* parent)
    : FloatingTileContent (parent),
      model (parent, *this),
      curveEditor (parent != nullptr && parent->getMainController() != nullptr ? parent->getMainController()->getControlUndoManager() : nullptr, nullptr)
{
    // JUCE flips the toggle state before it calls the listener, so buttonClicked can read the
    // wanted mode from the switch.
    mpeSwitch.setClickingTogglesState (true);
    addAndMakeVisible (mpeSwitch);
    mpeSwitch.setLookAndFeel (&laf);
    mpeSwitch.addListener (this);

    list.setWantsKeyboardFocus (true);
    list.setModel (&model);
    list.setRowHeight (36);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));

    setDefaultPanelColour (bgColour, juce::Colour (0x00000000));
    setDefaultPanelColour (textColour, juce::Colour (0xFFFFFFFF));
    setDefaultPanelColour (itemColour1, juce::Colour (0x7FFFFFFF));
    setDefaultPanelColour (itemColour2, juce::Colour (0x19FFFFFF));

    addAndMakeVisible (curveEditor);
    addAndMakeVisible (list);
    updateColours();

    // Registration tells the panel the current mode at once; the switch follows on the first tick.
    if (auto* h = getHandler())
        h->getMPEData().addListener (this);
}

MPEPanel::~MPEPanel()
{
    // Unregistered first: reports come on any thread and must not reach a panel that is being
    // taken apart.
    if (auto* h = getHandler())
        h->getMPEData().removeListener (this);

    mpeSwitch.removeListener (this);
    mpeSwitch.setLookAndFeel (nullptr);
    plotter.reset();
    list.setModel (nullptr);
}

MidiControllerAutomationHandler* MPEPanel::getHandler() const
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getMacroManager().getMidiControlAutomationHandler() : nullptr;
}

void MPEPanel::fromDynamicObject (const juce::var& object)
{
    // The base reads the JSON first, so the font and colours copied below are the new ones.
    FloatingTileContent::fromDynamicObject (object);

    laf.font = getFont();
    laf.textColour = getPanelColour (textColour);
    laf.fillColour = getPanelColour (itemColour2);
    laf.lineColour = getPanelColour (itemColour1);

    // A font 16 high gives 35.2, so rows of 35 pixels; the lower limit keeps a tiny font from
    // making rows of no height.
    list.setRowHeight (juce::jmax (1, juce::roundToInt (2.2f * laf.font.getHeight())));
    updateColours();
    repaint();
}

MPEModulator* MPEPanel::getCurrentModulator() const
{
    return currentModulator.get();
}

void MPEPanel::setCurrentModulator (MPEModulator* m)
{
    // Null is not cut short, even when the weak reference is already empty: a modulator that was
    // deleted leaves its plotter and table behind, and they still have to be cleared.
    if (m != nullptr && m == currentModulator.get())
        return;

    plotter.reset();
    currentModulator = m;

    // The editor registers with every table it is given and keeps the old registrations.
    if (auto* old = curveEditor.getEditedTable())
        old->removeChangeListener (&curveEditor);

    if (m != nullptr)
    {
        curveEditor.setTable (m->getTable (0));

        plotter = std::make_unique<Plotter>();
        addAndMakeVisible (*plotter);
        // The panel keeps ownership of the plotter; the modulator is given a plain pointer.
        m->setPlotter (plotter.get());

        plotter->setFont (laf.font);
        plotter->setColour (Plotter::textColourId, laf.textColour);
        // The scaled alpha makes this path colour slightly denser than the second one: an alpha of
        // 127 becomes 133.
        plotter->setColour (Plotter::pathColourId, LookAndFeel::withScaledAlpha (laf.fillColour, 1.05f));
        plotter->setColour (Plotter::pathColour2Id, laf.fillColour);
        plotter->setColour (Plotter::backgroundColourId, laf.fillColour.withAlpha ((juce::uint8) 0x0C));
        curveEditor.setColour (TableEditor::backgroundColourId, laf.fillColour.withAlpha ((juce::uint8) 0x0C));
    }
    else
    {
        curveEditor.setTable (nullptr);
    }

    curveEditor.connectToProcessor (m);
    repaint();
    // A new plotter has no bounds yet, and the curve editor is shown or hidden by whether there is
    // a modulator; resized settles both.
    resized();
}

void MPEPanel::updateColours()
{
    curveEditor.setUseFlatDesign (true);
    curveEditor.setColour (TableEditor::backgroundColourId, laf.fillColour.withAlpha ((juce::uint8) 0x0C));
    curveEditor.setColour (TableEditor::fillColourId, laf.fillColour);
    curveEditor.setColour (TableEditor::lineColourId, laf.lineColour);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, laf.fillColour);
}

void MPEPanel::updateAreas()
{
    // Emptied first, so a folded tile or a panel without one keeps no areas from an earlier
    // layout.
    listHeader = listArea = bottomBar = bottomArea = emptyBand = topBar = {};
    auto* tile = getParentShell();

    if (tile == nullptr || tile->getLayoutData().isFolded())
        return;

    auto area = juce::Rectangle<int> (0, 0, tile->getWidth(), tile->getHeight());

    if (tile->showsTitleBar())
        area.removeFromTop (FloatingTile::titleBarHeight);

    topBar = area.removeFromTop (juce::jmin (area.getHeight(), topBarHeight));

    // For a tile 500 high without a title bar, 468 remain under the top bar and the upper half
    // gets 234: the empty band starts at 32, the header at 62 and the list at 92 with a height of
    // 174. The bottom bar starts at 266 and the bottom area at 296. In a low tile removeFromTop
    // takes no more than is left, so bands shrink to nothing.
    auto upper = area.removeFromTop (area.getHeight() / 2);
    emptyBand = upper.removeFromTop (bandHeight);
    listHeader = upper.removeFromTop (bandHeight);
    listArea = upper;

    bottomBar = area.removeFromTop (bandHeight);
    bottomArea = area;
}

void MPEPanel::resized()
{
    updateAreas();

    auto* tile = getParentShell();
    int width = 0, height = 0, top = 2;

    if (tile != nullptr && ! tile->getLayoutData().isFolded())
    {
        const bool titleBar = tile->showsTitleBar();
        width = tile->getWidth();
        height = juce::jmax (0, tile->getHeight() - (titleBar ? FloatingTile::titleBarHeight : 0));
        top = titleBar ? FloatingTile::titleBarHeight + 2 : 2;
    }

    // A margin of 2 on each side: a tile 700 wide gives a switch of 696 by 28. A folded tile
    // leaves width and height at 0, and the limits then give an empty switch.
    mpeSwitch.setBounds (2, top, juce::jmax (0, width - 4), juce::jmax (0, juce::jmin (topBarHeight, height) - 4));

    const bool on = mpeSwitch.getToggleState();
    list.setVisible (on);
    curveEditor.setVisible (on);

    if (plotter != nullptr)
        plotter->setVisible (on);

    // With the switch off the views below are hidden, so their old bounds can stay.
    if (! on)
        return;

    if (currentModulator.get() != nullptr)
    {
        const auto b = bottomArea;
        // For a width of 700 the curve editor starts at 2 and the plotter at 352, each 346 wide.
        // With an odd width the spare pixel goes to the plotter.
        const int half = b.getWidth() / 2;
        curveEditor.setBounds (b.getX() + 2, b.getY() + 2, juce::jmax (0, half - 4), juce::jmax (0, b.getHeight() - 4));

        if (plotter != nullptr)
            plotter->setBounds (b.getX() + half + 2, b.getY() + 2, juce::jmax (0, b.getWidth() - half - 4), juce::jmax (0, b.getHeight() - 4));
    }
    else
    {
        // This overrides the visibility set above: with MPE on but no modulator chosen there is no
        // curve to edit.
        curveEditor.setVisible (false);
    }

    list.setBounds (listArea.reduced (2));
}

void MPEPanel::paint (juce::Graphics& g)
{
    // Worked out again here, so the drawing follows a fold or title bar change even if resized was
    // not called in between.
    updateAreas();
    g.setFont (laf.font);

    const auto dimmedText = laf.textColour.withMultipliedAlpha (0.4f);

    if (! mpeSwitch.getToggleState())
    {
        g.setColour (dimmedText);
        g.drawText ("MPE is disabled", listHeader, juce::Justification::centred);
        return;
    }

    auto* h = getHandler();

    if (h != nullptr && h->getMPEData().getNumConnected() > 0)
    {
        auto header = listHeader;
        std::array<juce::Rectangle<int>, columnWidths.size() + 1> boxes;

        // The eight widths add up to 710. A header of 760 leaves 50 for the ninth box, which is
        // filled but has no title; a header of 300 gives 100, 80, 100 and 20, and the boxes after
        // that are empty.
        for (size_t i = 0; i < columnWidths.size(); ++i)
            boxes[i] = header.removeFromLeft (juce::jmin (columnWidths[i], header.getWidth()));

        boxes.back() = header;

        g.setColour (laf.fillColour.withAlpha ((juce::uint8) 0x19));

        for (auto& b : boxes)
            g.fillRect (b.reduced (1));

        g.setColour (laf.textColour);

        for (int i = 0; i < getColumnNames().size(); ++i)
            g.drawText (getColumnNames()[i], boxes[(size_t) i], juce::Justification::centred);
    }
    else
    {
        g.setColour (dimmedText);
        g.drawText ("No Active Modulations", listHeader, juce::Justification::centred);
    }

    if (currentModulator.get() != nullptr)
    {
        auto bar = bottomBar;
        const int part = getWidth() / 2;
        g.setColour (laf.textColour);
        g.drawText ("Curve", bar.removeFromLeft (juce::jmin (bar.getWidth(), part)), juce::Justification::centred);
        g.drawText ("Plot", bar.removeFromLeft (juce::jmin (bar.getWidth(), part)), juce::Justification::centred);
    }
}

void MPEPanel::callOnLoadingThread (Processor* p, const SafeFunctionCall::Function& f)
{
    // Without a controller or a processor, f is dropped and the caller is not told.
    if (auto* mc = getMainController(); mc != nullptr && p != nullptr)
        mc->getKillStateHandler().killVoicesAndCall (p, f, MainController::KillStateHandler::SampleLoadingThread);
}

void MPEPanel::buttonClicked (juce::Button* b)
{
    if (b != &mpeSwitch)
        return;

    auto* mc = getMainController();
    auto* h = getHandler();

    if (mc == nullptr || h == nullptr)
        return;

    // Read here and copied into the function, which runs later on another thread and must not
    // touch the button.
    const bool shouldBeOn = mpeSwitch.getToggleState();
    juce::WeakReference<MidiControllerAutomationHandler::MPEData> data (&h->getMPEData());

    callOnLoadingThread (mc->getMainSynthChain(), [data, shouldBeOn] (SuspendableProcessor*)
    {
        // The data may be gone by the time the function runs; the weak reference then makes it do
        // nothing and still report Done.
        if (auto* d = data.get())
            d->setMpeMode (shouldBeOn);

        return SafeFunctionCall::Done;
    });
}

bool MPEPanel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        setCurrentModulator (nullptr);
        list.deselectAllRows();
        return true;
    }

    return false;
}

void MPEPanel::mpeModeChanged (bool isEnabled)
{
    // The mode is stored before the flag. The other way round, a tick in between could clear the
    // flag and read the old mode, and the switch would stay wrong until the next report.
    notifier.setMode (isEnabled);
    notifier.setPending();
}

void MPEPanel::mpeModulatorAssigned (MPEModulator*, bool)
{
    // The arguments are ignored, so no modulator pointer is carried over to the message thread;
    // refresh has the list ask its model again.
    notifier.setPending();
}

void MPEPanel::mpeDataReloaded()
{
    notifier.setPending();
}

void MPEPanel::mpeModulatorAmountChanged()
{
    notifier.setPending();
}
} // namespace ovra
