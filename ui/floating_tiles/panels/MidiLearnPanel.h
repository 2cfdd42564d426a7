#pragma once

#include "ui/floating_tiles/panels/TableFloatingTileBase.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

namespace ovra
{
class MidiControllerAutomationHandler;

/** The list of learned MIDI controllers ("MidiLearnPanel"): one row per mapping of the main
    controller's automation handler, by ascending controller number and then in list order, with
    the controller number, the destination, the mode and the range. Edits and the Delete key go
    to the handler; the panel holds no rows of its own and refreshes on the handler's change
    message. Owned by its tile; message thread only. */
class MidiLearnPanel : public TableFloatingTileBase,
                       public SafeChangeListener
{
public:
    explicit MidiLearnPanel (FloatingTile* parent);
    ~MidiLearnPanel() override;

    static juce::Identifier getPanelId() { return "MidiLearnPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    int getNumRows() override;

    void removeRow (int row) override;
    bool setRangeForRow (int row, juce::NormalisableRange<double> newRange) override;
    juce::NormalisableRange<double> getRangeForRow (int row) const override;
    bool isRowInUse (int row) const override;
    bool isRowInverted (int row) const override;
    juce::NormalisableRange<double> getFullRangeForRow (int row) const override;
    void setRowInverted (int row, bool inverted) override;
    juce::String getIndexColumnName() const override { return "CC #"; }
    juce::String getCellText (int row, int columnId) const override;

    void changeListenerCallback (SafeChangeBroadcaster*) override { refreshTable(); }

private:
    /** Null only for a tile without a main controller, which shows an empty table. */
    MidiControllerAutomationHandler* const handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnPanel)
};
} // namespace ovra
