/*
 * Shows macro connections as table rows and passes row edits on to them. getNumRows takes a
 * snapshot of weak references, and connectionOf resolves a row number against it, so a number
 * means what it meant at the last count. A connection deleted since then resolves to null: its row
 * has no text, reports the unmapped range and ignores edits. Changes reported by the broadcaster
 * lead to a table refresh on the message thread.
 */
#include "ui/floating_tiles/panels/FrontendMacroPanel.h"

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <cmath>

namespace ovra
{
namespace
{
// Takes the base type because it runs in the constructor's initialiser list, when the base is
// complete but the panel's own members are not.
MacroControlBroadcaster* broadcasterOf (const FloatingTileContent& panel)
{
    auto* mc = panel.getMainController();
    return mc != nullptr ? mc->getMainSynthChain() : nullptr;
}
} // namespace

FrontendMacroPanel::FrontendMacroPanel (FloatingTile* parent) : TableFloatingTileBase (parent), broadcaster (broadcasterOf (*this))
{
    if (broadcaster != nullptr)
        broadcaster->addMacroConnectionListener (this);

    setName ("Macro Edit Table");
    // A virtual call made during this step reaches this class's overrides, which it would not do
    // from the base constructor.
    initTable();
}

FrontendMacroPanel::~FrontendMacroPanel()
{
    cancelPendingUpdate();

    if (broadcaster != nullptr)
        broadcaster->removeMacroConnectionListener (this);

    connections.clear();
}

bool FrontendMacroPanel::macrosEnabled() const
{
    auto* mc = getMainController();
    return mc != nullptr && mc->isFrontendMacrosEnabled();
}

// Not a plain query: it replaces the snapshot, so a row number obtained earlier may name another
// connection afterwards. With two parameters on macro 0 and one on macro 2, rows 0 and 1 belong to
// macro 0 and row 2 to macro 2.
int FrontendMacroPanel::getNumRows()
{
    juce::Array<juce::WeakReference<Connection>> rows;

    if (broadcaster != nullptr && macrosEnabled())
    {
        for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
            if (auto* m = broadcaster->getMacroControlData (i))
                for (int j = 0; j < m->getNumParameters(); ++j)
                    rows.add (m->getParameter (j));
    }

    connections.swapWith (rows);
    return connections.size();
}

// Null for a negative or too large row as well as for a deleted connection, so callers need just
// one check. The pointer is not owned and should not be kept.
FrontendMacroPanel::Connection* FrontendMacroPanel::connectionOf (int row) const
{
    return juce::isPositiveAndBelow (row, connections.size()) ? connections.getReference (row).get() : nullptr;
}

MacroControlBroadcaster::MacroControlData* FrontendMacroPanel::macroOf (const Connection& c) const
{
    if (broadcaster == nullptr)
        return nullptr;

    // Searched afresh on each call, so no stored macro index can go stale when connections change.
    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        if (auto* m = broadcaster->getMacroControlData (i))
            if (m->hasParameter (c.getProcessor(), c.getParameter()))
                return m;

    return nullptr;
}

juce::String FrontendMacroPanel::getCellText (int row, int columnId) const
{
    auto* c = connectionOf (row);

    if (c == nullptr)
        return {};

    auto* m = macroOf (*c);

    if (m == nullptr)
        return {};

    if (columnId == Index)
        return m->getMacroName();

    if (columnId == Destination)
        return c->getParameterName();

    return {};
}

// Rows exist only for connections, so a valid index is enough; there are no free rows to tell
// apart.
bool FrontendMacroPanel::isRowInUse (int row) const
{
    return juce::isPositiveAndBelow (row, connections.size());
}

bool FrontendMacroPanel::isRowInverted (int row) const
{
    auto* c = connectionOf (row);
    return c != nullptr && c->isInverted();
}

juce::NormalisableRange<double> FrontendMacroPanel::getRangeForRow (int row) const
{
    auto* c = connectionOf (row);
    return c != nullptr ? c->getMacroRange() : unmappedRange();
}

juce::NormalisableRange<double> FrontendMacroPanel::getFullRangeForRow (int row) const
{
    auto* c = connectionOf (row);
    return c != nullptr ? c->getParameterRange() : unmappedRange();
}

bool FrontendMacroPanel::setRangeForRow (int row, juce::NormalisableRange<double> newRange)
{
    auto* c = connectionOf (row);

    // NaN or infinite limits are refused before they reach the connection, and false tells the
    // caller that nothing was changed.
    if (c == nullptr || ! std::isfinite (newRange.start) || ! std::isfinite (newRange.end))
        return false;

    // Only the two limits are passed on; the interval and skew of newRange are ignored.
    c->setRange (newRange.start, newRange.end);
    return true;
}

void FrontendMacroPanel::setRowInverted (int row, bool inverted)
{
    if (auto* c = connectionOf (row))
        c->setInverted (inverted);
}

void FrontendMacroPanel::removeRow (int row)
{
    auto* c = connectionOf (row);

    // Without its processor the name alone would pick the first connection of that name to any
    // processor; the macros drop a connection of a deleted processor themselves.
    if (c == nullptr || c->getProcessor() == nullptr)
        return;

    if (auto* m = macroOf (*c))
    {
        // Copied first: the removal deletes the connection.
        const auto name = c->getParameterName();
        // The table is not refreshed here; that is left to macroConnectionChanged.
        m->removeParameter (name, c->getProcessor());
    }
}

void FrontendMacroPanel::macroConnectionChanged (int, Processor*, int, bool)
{
    // On the message thread the table is refreshed before this returns. From another thread the
    // refresh is queued, and several triggers before it is delivered merge into one.
    if (juce::MessageManager::existsAndIsCurrentThread())
        refreshTable();
    else
        triggerAsyncUpdate();
}

void FrontendMacroPanel::paint (juce::Graphics& g)
{
    // getNumRows reports no rows while macros are off, so the text does not compete with table
    // entries.
    if (macrosEnabled())
        return;

    g.setColour (juce::Colour (0xff682222u));
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText ("Macros are not enabled on the Front Interface", getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ovra
