#include "scripting/components/controls/TilePopup.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "vq_core/main/MainController.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra::TilePopup
{

void toggle (juce::Component& source, const juce::var& data, juce::Rectangle<int> area,
             juce::Component::SafePointer<juce::Component>& current)
{
    if (! data.isObject() || source.findParentComponentOfClass<FloatingTilePopup>() != nullptr)
        return;

    // The popup tile belongs to the main controller of the editor the control sits in and shows
    // in the root popup of the tile around it; without either there is nowhere to open it.
    auto* editor = source.findParentComponentOfClass<juce::AudioProcessorEditor>();
    auto* tile = source.findParentComponentOfClass<FloatingTile>();
    auto* mc = editor != nullptr ? dynamic_cast<MainController*> (editor->getAudioProcessor()) : nullptr;

    if (tile == nullptr || mc == nullptr)
        return;

    if (current != nullptr)
    {
        tile->showComponentInRootPopup (nullptr, &source, area.getPosition());
        current = nullptr;
        return;
    }

    auto* content = new FloatingTile (mc, nullptr, data);
    content->setOpaque (false);

    if (auto* panel = content->getCurrentFloatingPanel())
        content->setName (panel->getCustomTitle().isNotEmpty() ? panel->getCustomTitle() : panel->getDefaultTitle());

    content->setSize (area.getWidth(), area.getHeight());
    current = tile->showComponentInRootPopup (content, &source, area.getPosition());
}

} // namespace ovra::TilePopup
