#pragma once

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "ui/floating_tiles/panels/TableFloatingTileBase.h"

namespace ovra
{
/** The table of macro connections ("FrontendMacroPanel"): one row per parameter connected to one
    of the root container's eight macros, macro by macro in connection order, with the macro's
    name, the parameter, the mode and the range. Only filled while the main controller has macros
    on the front interface; otherwise it says so. Edits and the Delete key go to the connections;
    a connection change refreshes it. Owned by its tile; message thread only. */
class FrontendMacroPanel : public TableFloatingTileBase,
                           public MacroControlBroadcaster::MacroConnectionListener,
                           private juce::AsyncUpdater
{
public:
    explicit FrontendMacroPanel (FloatingTile* parent);
    ~FrontendMacroPanel() override;

    static juce::Identifier getPanelId() { return "FrontendMacroPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** Rebuilds the rows from the macros (none while macros are off the front interface). */
    int getNumRows() override;

    void removeRow (int row) override;
    bool setRangeForRow (int row, juce::NormalisableRange<double> newRange) override;
    juce::NormalisableRange<double> getRangeForRow (int row) const override;
    bool isRowInUse (int row) const override;
    bool isRowInverted (int row) const override;
    juce::NormalisableRange<double> getFullRangeForRow (int row) const override;
    void setRowInverted (int row, bool inverted) override;
    juce::String getIndexColumnName() const override { return "Source"; }
    juce::String getCellText (int row, int columnId) const override;

    /** Connections change on the message thread or a loading thread; the table follows on the
        message thread. */
    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

    void paint (juce::Graphics& g) override;

private:
    using Connection = MacroControlBroadcaster::MacroControlledParameterData;

    void handleAsyncUpdate() override { refreshTable(); }

    bool macrosEnabled() const;
    Connection* connectionOf (int row) const;
    /** The first macro that holds the connection's processor and parameter, or null. */
    MacroControlBroadcaster::MacroControlData* macroOf (const Connection& c) const;

    /** Null only for a tile without a tree, which shows an empty table. */
    MacroControlBroadcaster* const broadcaster;
    juce::Array<juce::WeakReference<Connection>> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontendMacroPanel)
};
} // namespace ovra
