/*
 * Feeds the table with the learned controller mappings and passes its edits on to the automation
 * handler. A read fetches the mapping of the row afresh by index and answers from that copy, so
 * nothing here has to be kept in step with the handler's list. Range and inversion edits go to the
 * handler by row, a removal by processor and attribute. Without a handler the table has no rows
 * and edits do nothing.
 */
#include "ui/floating_tiles/panels/MidiLearnPanel.h"

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
namespace
{
using Mapping = MidiControllerAutomationHandler::AutomationData;

MidiControllerAutomationHandler* handlerOf (const FloatingTileContent& panel)
{
    auto* mc = panel.getMainController();
    return mc != nullptr ? mc->getMacroManager().getMidiControlAutomationHandler() : nullptr;
}

/** A script processor names the parameter after its interface component when that component
    gives a plug-in parameter name; every other one by the attribute's identifier. */
juce::String destinationName (Processor& p, int attribute)
{
    // A processor without script content, an attribute without a component and a component with an
    // empty parameter name all fall through to the identifier at the end.
    if (auto* scripted = dynamic_cast<ProcessorWithScriptingContent*> (&p))
    {
        if (auto* content = scripted->getContent())
        {
            if (auto* component = content->getComponent (attribute))
            {
                const auto name = component->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::pluginParameterName).toString();

                if (name.isNotEmpty())
                    return name;
            }
        }
    }

    return p.getIdentifierForParameterIndex (attribute).toString();
}
/** A copy of the mapping of a row; a default one (not in use) outside the lists. */
Mapping mappingOf (const MidiControllerAutomationHandler* h, int row)
{
    return h != nullptr ? h->getMappingAt (row) : Mapping();
}
} // namespace

// The base is built before the handler is looked up, because the lookup asks the base for its main
// controller.
MidiLearnPanel::MidiLearnPanel (FloatingTile* parent) : TableFloatingTileBase (parent), handler (handlerOf (*this))
{
    if (handler != nullptr)
        handler->addChangeListener (this);

    setName ("MIDI Control List");
    initTable();
}

MidiLearnPanel::~MidiLearnPanel()
{
    // The handler is reached through a plain pointer here, so it has to outlive the panel.
    if (handler != nullptr)
        handler->removeChangeListener (this);
}

int MidiLearnPanel::getNumRows()
{
    return handler != nullptr ? handler->getNumMappings() : 0;
}

juce::String MidiLearnPanel::getCellText (int row, int columnId) const
{
    const auto m = mappingOf (handler, row);
    auto* p = m.processor.get();

    // A mapping without a processor leaves the whole row blank, the controller number included.
    if (p == nullptr)
        return {};

    if (columnId == Index)
        return juce::String (m.ccNumber);

    if (columnId == Destination)
        return destinationName (*p, m.attribute);

    return {};
}

bool MidiLearnPanel::isRowInUse (int row) const
{
    return mappingOf (handler, row).used;
}

bool MidiLearnPanel::isRowInverted (int row) const
{
    const auto m = mappingOf (handler, row);
    return m.used && m.inverted;
}

juce::NormalisableRange<double> MidiLearnPanel::getRangeForRow (int row) const
{
    const auto m = mappingOf (handler, row);
    // The range of a mapping that is not in use means nothing, so the row falls back to
    // unmappedRange.
    return m.used ? m.parameterRange : unmappedRange();
}

juce::NormalisableRange<double> MidiLearnPanel::getFullRangeForRow (int row) const
{
    const auto m = mappingOf (handler, row);
    return m.used ? m.fullRange : unmappedRange();
}

bool MidiLearnPanel::setRangeForRow (int row, juce::NormalisableRange<double> newRange)
{
    return handler != nullptr && handler->setMappingRangeAt (row, newRange);
}

void MidiLearnPanel::setRowInverted (int row, bool inverted)
{
    if (handler != nullptr && isRowInUse (row))
        handler->setMappingInvertedAt (row, inverted);
}

void MidiLearnPanel::removeRow (int row)
{
    if (handler == nullptr)
        return;

    // The copy keeps processor and attribute at hand while the handler changes its list.
    const auto m = mappingOf (handler, row);
    handler->removeMapping (m.processor.get(), m.attribute, juce::sendNotification);
}
} // namespace ovra
