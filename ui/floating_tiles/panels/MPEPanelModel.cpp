/*
 * Fills the MPE table with one row of controls for each connected modulator and a final row for
 * connecting another. The connection data is reached through the main controller's macro manager,
 * and the list derives its rows from it whenever it is asked. Connecting and disconnecting are
 * handed to the kill-state handler as jobs for the sample loading thread, while selection and
 * menus stay on the message thread. Because menus, jobs and delayed calls finish later, they hold
 * weak references and test them before use. Copied curves and values travel as clipboard text,
 * which is checked before it touches a modulator.
 */
#include "ui/floating_tiles/panels/MPEPanel.h"

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/menus/PopupMenus.h"
#include "ui/notification/DelayedFunctionCaller.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"

namespace ovra
{
namespace
{
using MPEData = MidiControllerAutomationHandler::MPEData;
using Mode = Modulation::Mode;

/** The delay after a connection before the new row is shown: one notifier tick and a little
    more, so the list has been rebuilt with the new modulator by then. */
constexpr int showAddedDelayMs = 51;

// Yields null if the tile or its main controller is missing. The model then reports no rows
// instead of failing.
MidiControllerAutomationHandler* handlerOf (FloatingTile* tile)
{
    auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
    return mc != nullptr ? mc->getMacroManager().getMidiControlAutomationHandler() : nullptr;
}

MPEData* dataOf (MainController* mc)
{
    auto* h = mc != nullptr ? mc->getMacroManager().getMidiControlAutomationHandler() : nullptr;
    return h != nullptr ? &h->getMPEData() : nullptr;
}

/** Disconnects the modulator the job was handed; a job whose modulator has gone does not run. */
SafeFunctionCall::Function makeRemovalJob (MPEData& data)
{
    // The job may run after the data object has gone, so it holds a weak reference and does
    // nothing when that has been cleared.
    juce::WeakReference<MPEData> weakData (&data);

    return [weakData] (SuspendableProcessor* p)
    {
        auto* d = weakData.get();

        // The job receives the processor by its base class, so the type is checked again here. A
        // null pointer fails the cast as well.
        if (auto* m = dynamic_cast<MPEModulator*> (p); m != nullptr && d != nullptr)
        {
            d->removeConnection (m);
            m->sendChangeMessage();
        }

        return SafeFunctionCall::Done;
    };
}

// Accepts null: without a modulator there is no controller, hence no data, and nothing is queued.
void removeOnLoadingThread (MPEModulator* m)
{
    auto* mc = m != nullptr ? m->getMainController() : nullptr;

    if (auto* data = dataOf (mc))
        mc->getKillStateHandler().killVoicesAndCall (m, makeRemovalJob (*data), MainController::KillStateHandler::SampleLoadingThread);
}

/** The table listeners and the modulator's own listeners hear that the curve changed. */
void sendCurveChanged (MPEModulator& m)
{
    if (auto* t = m.getTable (0))
    {
        t->sendChangeMessage();
        m.reportTableRead (false, t, 0.0f);
    }
}

void report (MPEModulator& m, const juce::String& text)
{
    if (auto* mc = m.getMainController())
        mc->writeToConsole (m.getId() + ": " + text);
}

void showNoValidData()
{
    showMessageWindow ("No Valid Data", "The clipboard contains no valid MPE data.", 1);
}

/** The slider modes of "Default" and "Intensity" follow the modulation mode. */
void setValueMode (VqSlider& s, Mode mode)
{
    switch (mode)
    {
        case Mode::Gain: s.setModeIndex (VqSlider::NormalizedPercentage); break;
        case Mode::Pitch:
            // This range crosses zero, so drawLinearSlider() grows its bar from the middle, with 0
            // semitones at the centre.
            s.setMode (VqSlider::Linear, -12.0, 12.0, 0.0, 0.01);
            s.setTextValueSuffix (" st.");
            break;
        default: s.setModeIndex (VqSlider::Pan); break;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------- Row

MPEPanel::Model::Row::Row (MPEModulator* m, LookAndFeel* l)
    : modulator (m), curvePreview (nullptr, m != nullptr ? m->getTable (0) : nullptr), laf (l)
{
    // Additive modulators offer six modes, the others three. The extra three repeat the first
    // three for the bipolar case, which is how comboBoxChanged() and changeListenerCallback() read
    // the ids.
    const bool pan = m != nullptr && m->getMode() == Mode::Additive;

    for (int id = 1; id <= (pan ? 6 : 3); ++id)
        modeBox.addItem (getModeNames()[id - 1], id);

    // These texts are also what drawComboBox() looks up, so changing one here without its icon id
    // makes the icon vanish.
    gestureBox.addItemList ({ "Press", "Slide", "Glide", "Stroke", "Lift" }, 1);

    if (m != nullptr)
    {
        gestureBox.setup (m, MPEModulator::GestureCC, "Gesture");
        smoothingSlider.setup (m, MPEModulator::SmoothingTime, "Smoothing");
        defaultSlider.setup (m, MPEModulator::DefaultValue, "Default");
        intensitySlider.setup (m, MPEModulator::SmoothedIntensity, "Intensity");

        smoothingSlider.setMode (VqSlider::Time, 0.0, 2000.0, 200.0, 0.1);
        setValueMode (defaultSlider, m->getMode());
        setValueMode (intensitySlider, m->getMode());
    }

    for (auto* s : { (juce::Slider*) &smoothingSlider, (juce::Slider*) &defaultSlider, (juce::Slider*) &intensitySlider, &meter })
    {
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        s->setSliderStyle (juce::Slider::LinearBar);
        s->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }

    // With the wheel disabled, a slider passes wheel moves on to its parents, so scrolling the
    // list does not alter the values under the mouse.
    for (auto* s : { &smoothingSlider, &defaultSlider, &intensitySlider })
        s->setScrollWheelEnabled (false);

    meter.setRange (0.0, 1.0, 0.01);

    Factory icons;
    deleteButton.setShape (icons.createPath ("Delete"), false, true, false);
    deleteButton.addListener (this);
    modeBox.addListener (this);

    if (m != nullptr)
    {
        m->addChangeListener (this);
        curvePreview.connectToProcessor (m);
    }

    curvePreview.setEnabled (false);
    curvePreview.setUseFlatDesign (true);
    curvePreview.setColour (TableEditor::backgroundColourId, juce::Colour (0x00000000));
    curvePreview.setColour (TableEditor::lineColourId, juce::Colour (0x00000000));
    curvePreview.setColour (TableEditor::fillColourId, laf->fillColour);

    for (auto* c : std::initializer_list<juce::Component*> { &curvePreview, &gestureBox, &deleteButton, &modeBox, &smoothingSlider,
                                                               &defaultSlider, &intensitySlider, &meter })
    {
        addAndMakeVisible (c);
        c->setLookAndFeel (laf);
    }

    // The row lets clicks on its empty areas through to the list beneath, which needs them for
    // selection and the context menu. The child controls still get their own clicks.
    setInterceptsMouseClicks (false, true);
    startTimer (50);
    meter.setEnabled (false);

    // Brings the controls in line with the modulator right away, without waiting for its first
    // change message. The argument is not used.
    changeListenerCallback (nullptr);
}

// The modulator can outlive the row, so the row must take itself off its listener list. The
// children let go of the look and feel because it belongs to the panel and not to the row.
MPEPanel::Model::Row::~Row()
{
    stopTimer();

    if (auto* m = modulator.get())
        m->removeChangeListener (this);

    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

MPEModulator* MPEPanel::Model::Row::getModulator() const noexcept
{
    return modulator.get();
}

// Draws just the name in the first column, which resized() leaves free. The other columns are
// covered by child components.
void MPEPanel::Model::Row::paint (juce::Graphics& g)
{
    auto* m = modulator.get();

    if (m == nullptr)
        return;

    const auto colour = m->isBypassed() ? laf->textColour.withMultipliedAlpha (0.4f) : laf->textColour;
    g.setFont (laf->font);
    g.setColour (colour);
    g.drawText (MPEData::getPrettyName (m->getId()), 0, 0, juce::jmin (getWidth(), columnWidths[0]), getHeight(), juce::Justification::centred);
}

void MPEPanel::Model::Row::resized()
{
    const int w = getWidth(), h = getHeight();
    int x = 0;
    int rest = w;

    // Hands out columns from left to right and never more than is left. With 30 pixels remaining,
    // a request for 100 gets 30 and later requests get 0, so a narrow row squeezes its last
    // columns instead of overlapping them.
    const auto take = [&] (int width)
    {
        const int c = juce::jmin (rest, width);
        const int start = x;
        x += c;
        rest -= c;
        return std::pair<int, int> (start, c);
    };

    take (columnWidths[0]);

    const auto gesture = take (columnWidths[1]);
    gestureBox.setBounds (gesture.first, 0, gesture.second, h);

    // The order of this array is the order of the columns, starting at the third width. It has to
    // agree with columnWidths.
    const std::array<juce::Component*, 6> inset { &modeBox, &curvePreview, &intensitySlider, &smoothingSlider, &defaultSlider, &meter };

    for (size_t i = 0; i < inset.size(); ++i)
    {
        const auto column = take (columnWidths[i + 2]);
        inset[i]->setBounds (column.first + 2, 2, juce::jmax (0, column.second - 4), juce::jmax (0, h - 4));
    }

    // A square at the right edge with 8 pixels of margin. With 60 pixels left and a height of 40,
    // s is 40 and the button is 24 by 24, starting 32 pixels from the right.
    const int s = juce::jmin (rest, h);
    deleteButton.setBounds (w - s + 8, 8, juce::jmax (0, s - 16), juce::jmax (0, h - 16));
}

// Plain up and down keys go to the list, so the selection can be moved while a control in the row
// has the focus. Other keys are reported as unhandled.
bool MPEPanel::Model::Row::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && ! key.getModifiers().isAnyModifierKeyDown())
        if (auto* listBox = findParentComponentOfClass<juce::ListBox>())
            return listBox->keyPressed (key);

    return false;
}

void MPEPanel::Model::Row::buttonClicked (juce::Button* b)
{
    if (b != &deleteButton)
        return;

    auto* m = modulator.get();

    if (m == nullptr)
        return;

    // The panel drops its current modulator before the removal is requested, so it is no longer
    // showing one that is about to be disconnected.
    if (auto* panel = findParentComponentOfClass<MPEPanel>())
        panel->setCurrentModulator (nullptr);

    removeOnLoadingThread (m);
}

void MPEPanel::Model::Row::comboBoxChanged (juce::ComboBox* box)
{
    auto* m = modulator.get();

    if (box != &modeBox || m == nullptr)
        return;

    // The id is 0 when nothing is selected, which must not reach the arithmetic below.
    const int n = modeBox.getSelectedId();

    if (n < 1)
        return;

    if (m->getMode() != Mode::Gain)
        m->setIsBipolar (n >= 4);

    // Ids 1 to 3 and 4 to 6 share the same three envelope settings. For example, id 5 sets bipolar
    // above, and (5 - 1) % 3 = 1 turns Monophonic on and Retrigger off.
    switch ((n - 1) % 3)
    {
        case 0: m->setAttribute (EnvelopeModulator::Monophonic, 0.0f, juce::dontSendNotification); break;
        case 1:
            m->setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
            m->setAttribute (EnvelopeModulator::Retrigger, 0.0f, juce::dontSendNotification);
            break;
        default:
            m->setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
            m->setAttribute (EnvelopeModulator::Retrigger, 1.0f, juce::dontSendNotification);
            break;
    }

    // The attributes were set silently, so this single message tells the listeners, this row among
    // them, once both values are in place.
    m->sendChangeMessage();
}

// Copies the modulator's state into the controls. Everything is set without notification, as
// otherwise the refresh would run comboBoxChanged() and write back to the modulator.
void MPEPanel::Model::Row::changeListenerCallback (SafeChangeBroadcaster*)
{
    auto* m = modulator.get();

    if (m == nullptr)
        return;

    gestureBox.updateValue (juce::dontSendNotification);
    smoothingSlider.updateValue (juce::dontSendNotification);
    intensitySlider.updateValue (juce::dontSendNotification);
    defaultSlider.updateValue (juce::dontSendNotification);

    // The reverse of comboBoxChanged(): Monophonic and Retrigger both on give 3, and a bipolar
    // additive modulator moves that to 6. The shift is limited to additive mode because the other
    // modes have no items above 3.
    int id = 1;

    if (m->getAttribute (EnvelopeModulator::Monophonic) > 0.5f)
        id = m->getAttribute (EnvelopeModulator::Retrigger) > 0.5f ? 3 : 2;

    if (m->isBipolar() && m->getMode() == Mode::Additive)
        id += 3;

    modeBox.setSelectedId (id, juce::dontSendNotification);

    const bool active = ! m->isBypassed();
    intensitySlider.setEnabled (active);
    smoothingSlider.setEnabled (active);
    gestureBox.setEnabled (active);

    repaint();
}

// The meter polls the modulator on the timer started in the constructor. Once the modulator has
// gone, the meter keeps its last value.
void MPEPanel::Model::Row::timerCallback()
{
    if (auto* m = modulator.get())
        meter.setValue ((double) m->getDisplayValue(), juce::sendNotificationAsync);
}

// ------------------------------------------------------------------------------------ LastRow

MPEPanel::Model::LastRow::LastRow (MPEPanel& p) : panel (p)
{
    addAndMakeVisible (addButton);
    addButton.setLookAndFeel (&panel.getPanelLookAndFeel());
    addButton.addListener (this);
}

MPEPanel::Model::LastRow::~LastRow()
{
    addButton.removeListener (this);
    addButton.setLookAndFeel (nullptr);
}

void MPEPanel::Model::LastRow::buttonClicked (juce::Button*)
{
    auto* data = dataOf (panel.getMainController());

    if (data == nullptr)
        return;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&panel.getPanelLookAndFeel());

    const auto names = data->getListOfUnconnectedModulators (true);

    // Item ids start at 1 because a popup menu returns 0 when it is dismissed. The callback
    // subtracts the 1 again, so result 3 means index 2.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, false);

    juce::WeakReference<MPEData> weakData (data);
    juce::Component::SafePointer<juce::ListBox> weakList (&panel.getList());

    PopupMenus::show (menu, &addButton, [weakData, weakList] (int result)
    {
        auto* d = weakData.get();

        if (result <= 0 || d == nullptr)
            return;

        // The tree may have changed while the menu was open: an id that no longer names an MPE
        // modulator is ignored.
        const auto ids = d->getListOfUnconnectedModulators (false);
        auto* m = juce::isPositiveAndBelow (result - 1, ids.size()) ? d->findMPEModulator (ids[result - 1]) : nullptr;

        if (m == nullptr)
            return;

        // Made here, on the message thread, where the modulator's weak-reference anchor is used.
        juce::WeakReference<MPEModulator> weakModulator (m);
        auto* mc = m->getMainController();

        // The job takes weak references to the data and the list, since either can disappear
        // before it runs. It changes the connection on the loading thread and leaves everything
        // that touches components to the message thread.
        mc->getKillStateHandler().killVoicesAndCall (m, [weakData, weakList, weakModulator] (SuspendableProcessor* p)
        {
            auto* job = weakData.get();
            auto* added = dynamic_cast<MPEModulator*> (p);

            if (job == nullptr || added == nullptr)
                return SafeFunctionCall::Done;

            job->addConnection (added, juce::sendNotification);

            // Queued behind the connection's own notification, so the delay starts once the
            // panel has heard of it and nothing rebuilds the list after the selection.
            added->getMainController()->getLockFreeDispatcher().callOnMessageThreadAfterSuspension (job, [weakList, weakModulator] (Dispatchable*)
            {
                new DelayedFunctionCaller ([weakList, weakModulator]
                {
                    auto* listBox = weakList.getComponent();
                    auto* shown = weakModulator.get();
                    auto* owner = listBox != nullptr ? listBox->findParentComponentOfClass<MPEPanel>() : nullptr;

                    if (owner == nullptr)
                        return;

                    // The list is refreshed even if the modulator has gone in the meantime. Only
                    // the selection and the scrolling are skipped then.
                    owner->getNotifier().refresh();

                    if (shown == nullptr)
                        return;

                    owner->setCurrentModulator (shown);

                    // The new modulator's own row: the row above the add row, or the last row
                    // when it was the last one left to connect and the add row has gone.
                    auto& model = owner->getModel();

                    for (int row = 0; row < model.getNumRows(); ++row)
                        if (model.getModulatorForRow (row) == shown)
                            listBox->selectRow (row);

                    auto* viewport = listBox->getViewport();
                    // Scrolls to the end, where the new row is. A content height of 500 in a view
                    // of 200 gives 300, and content shorter than the view gives 0 instead of a
                    // negative offset.
                    viewport->setViewPosition (0, juce::jmax (0, viewport->getViewedComponent()->getHeight() - viewport->getViewHeight()));
                }, showAddedDelayMs);

                return Dispatchable::Status::Finished;
            });

            return SafeFunctionCall::Done;
        }, MainController::KillStateHandler::SampleLoadingThread);
    });
}

// -------------------------------------------------------------------------------------- Model

MPEPanel::Model::Model (FloatingTile* parent, MPEPanel& p) : panel (p), handler (handlerOf (parent)) {}

// One row for each connection, plus the add row while something is left to connect. Three
// connected and two unconnected modulators make four rows, with the add row at index 3.
int MPEPanel::Model::getNumRows()
{
    if (handler == nullptr)
        return 0;

    auto& data = handler->getMPEData();
    return data.getNumConnected() + (data.getListOfUnconnectedModulators (false).isEmpty() ? 0 : 1);
}

// Callers test the result for null, which is how they tell a modulator's row from one that has
// nothing to select or remove.
MPEModulator* MPEPanel::Model::getModulatorForRow (int row) const
{
    return handler != nullptr ? handler->getMPEData().getModulator (row) : nullptr;
}

void MPEPanel::Model::paintListBoxItem (int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll (panel.getPanelLookAndFeel().fillColour.withAlpha ((juce::uint8) 0x0C));
}

juce::Component* MPEPanel::Model::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list hands over ownership of the old component, so it is deleted before any of the
    // returns below. Rows are rebuilt rather than rebound, which means a Row keeps the same
    // modulator for its whole life, but loses things like keyboard focus on a refresh.
    delete existing;

    if (handler == nullptr)
        return nullptr;

    auto& data = handler->getMPEData();
    const int numConnected = data.getNumConnected();

    // The first index after the connections is the add row. This has to agree with the count in
    // getNumRows().
    if (row == numConnected)
        return data.getListOfUnconnectedModulators (false).isEmpty() ? nullptr : new LastRow (panel);

    if (auto* m = getModulatorForRow (row))
        return new Row (m, &panel.getPanelLookAndFeel());

    return nullptr;
}

void MPEPanel::Model::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    auto* m = getModulatorForRow (row);

    if (m == nullptr)
        return;

    if (! e.mods.isRightButtonDown())
    {
        panel.setCurrentModulator (m);
        return;
    }

    // The menu answers later, when the modulator or the panel may be gone. The model is therefore
    // reached through the panel and not through a captured this pointer.
    juce::WeakReference<MPEModulator> weakModulator (m);
    juce::Component::SafePointer<MPEPanel> weakPanel (&panel);

    PopupMenus::show (createRowMenu(), &panel.getList(), [weakModulator, weakPanel] (int result)
    {
        if (auto* chosen = weakModulator.get(); chosen != nullptr && weakPanel != nullptr)
            weakPanel->getModel().rowMenuItemChosen (chosen, result);
    });
}

// The current modulator is cleared even if the row holds none, in which case nothing is removed.
void MPEPanel::Model::deleteKeyPressed (int row)
{
    if (auto* m = getModulatorForRow (row))
        removeOnLoadingThread (m);

    panel.setCurrentModulator (nullptr);
}

// The clipboard decides the state of the items: a copy item is ticked when data of its kind is
// already there, and a paste item is enabled only then. Both tests are rough, so the paste methods
// check the content again.
juce::PopupMenu MPEPanel::Model::createRowMenu() const
{
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    const bool curve = isCurveData (text);
    const bool xml = isXmlData (text);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&panel.getPanelLookAndFeel());
    menu.addItem (ResetId, "Reset");
    menu.addSeparator();
    menu.addItem (CopyCurveId, "Copy Curve Data", true, curve);
    menu.addItem (PasteCurveId, "Paste Curve Data", curve, false);
    menu.addSeparator();
    menu.addItem (CopyValuesId, "Copy MPE values", true, xml);
    menu.addItem (PasteValuesId, "Paste values from clipboard", xml, false);
    return menu;
}

void MPEPanel::Model::rowMenuItemChosen (MPEModulator* m, int result)
{
    if (m == nullptr)
        return;

    switch (result)
    {
        case ResetId: m->resetToDefault(); break;
        case CopyCurveId: juce::SystemClipboard::copyTextToClipboard (m->getTable (0)->exportData()); break;
        // The clipboard is read afresh here, as it may have changed since the menu was built.
        case PasteCurveId: pasteCurve (*m, juce::SystemClipboard::getTextFromClipboard()); break;
        case CopyValuesId:
            if (auto xml = m->exportAsValueTree().createXml())
                juce::SystemClipboard::copyTextToClipboard (xml->toString());
            break;
        case PasteValuesId: pasteValues (*m, juce::SystemClipboard::getTextFromClipboard()); break;
        default: break;
    }
}

bool MPEPanel::Model::isCurveData (const juce::String& text)
{
    // Digits at the start, then a full stop: the "size." prefix of the table's base64 text.
    auto t = text.getCharPointer();
    int digits = 0;

    // The loop stops at the terminating null, so empty text gives no digits and is refused.
    // "512.abc" passes, while ".5" and "512" do not.
    while (juce::CharacterFunctions::isDigit (*t))
    {
        ++digits;
        ++t;
    }

    return digits > 0 && *t == '.';
}

// True for any text that parses as XML, whatever it describes. pasteValues() then looks at the
// tag, the ID and the type.
bool MPEPanel::Model::isXmlData (const juce::String& text)
{
    juce::Result r = juce::Result::ok();
    return text.isNotEmpty() && BoundedTreeReader::parseXml (text, r) != nullptr;
}

// Returns false with the table unchanged if there is no table or the data fails the check. The
// reason for a failed check goes to the console.
bool MPEPanel::Model::pasteCurve (MPEModulator& m, const juce::String& text)
{
    auto* table = m.getTable (0);

    if (table == nullptr)
        return false;

    // The menu offers the paste for any text with the prefix; only whole points within 0..1
    // reach the table.
    const auto check = isCurveData (text) ? TableEditor::checkTableData (text, table->getTableSize())
                                          : juce::Result::fail ("Not table data");

    if (check.failed())
    {
        report (m, "the clipboard's curve data was not pasted: " + check.getErrorMessage());
        return false;
    }

    table->restoreData (text);
    // Listeners are told after the data is in place, first those of the table and then those of
    // the modulator, so they read the new curve.
    sendCurveChanged (m);
    m.sendChangeMessage();
    return true;
}

// Every check works on a parsed copy, so a refusal at any stage leaves the modulator as it was. A
// refusal shows the message window, and true is returned only after the state has been restored.
bool MPEPanel::Model::pasteValues (MPEModulator& m, const juce::String& text)
{
    juce::Result r = juce::Result::ok();
    auto xml = BoundedTreeReader::parseXml (text, r);

    if (xml == nullptr || ! xml->hasTagName (ProcessorState::Ids::Processor.toString())
        || ! xml->hasAttribute (ProcessorState::Ids::ID.toString()))
    {
        // A parser failure has a reason worth logging. Well-formed XML with the wrong tag or no ID
        // has none, so it gets just the message window.
        if (r.failed())
            report (m, "the clipboard's MPE values were refused: " + r.getErrorMessage());

        showNoValidData();
        return false;
    }

    auto v = juce::ValueTree::fromXml (*xml);

    // Another kind of processor's state is no MPE data: restoring it would read its attributes as
    // gestures and curves.
    if (v.getProperty (ProcessorState::Ids::Type).toString() != m.getType().toString())
    {
        report (m, "the clipboard holds the state of a " + v.getProperty (ProcessorState::Ids::Type).toString().quoted()
                       + ", not of an MPE modulator");
        showNoValidData();
        return false;
    }

    // The pasted state takes on this modulator's ID, so the paste does not carry over the identity
    // of the one it was copied from.
    v.setProperty (ProcessorState::Ids::ID, m.getId(), nullptr);

    // Whether a gesture is active is its connection's business, not the copied modulator's.
    v.setProperty (ProcessorState::Ids::Bypassed, m.isBypassed(), nullptr);

    // The check comes after the ID and bypass state have been replaced, so it judges exactly the
    // tree that is restored.
    if (const auto check = ProcessorState::check (m, v); check.failed())
    {
        report (m, "the clipboard's MPE values were refused: " + check.getErrorMessage());
        showNoValidData();
        return false;
    }

    m.restoreFromValueTree (v);
    m.sendChangeMessage();
    sendCurveChanged (m);
    return true;
}
} // namespace ovra
