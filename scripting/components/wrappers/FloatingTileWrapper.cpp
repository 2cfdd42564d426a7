#include "scripting/components/wrappers/FloatingTileWrapper.h"

#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/processor/Processor.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using FT = ScriptingApi::Content::ScriptFloatingTile;

FloatingTileWrapper::FloatingTileWrapper (ScriptContentComponent* cc, ScriptFloatingTile* ft, int i)
    : ScriptCreatedComponentWrapper (cc, i)
{
    auto* tile = new FloatingTile (ft->getMainControllerOfContent(), nullptr);

    // The tile's first flag is its close highlight, the red tint drawn while the close button is
    // hovered. Set on a tile of the interface it would tint every scripted tile red with no
    // button to clear it, so the tile keeps it off.
    tile->setCloseHighlight (false);

    setComponent (tile);
    tile->setName (ft->getName().toString());
    tile->setOpaque (false);
    tile->setContent (getPanelDescription());
    tile->refreshRootLayout();
}

FloatingTile* FloatingTileWrapper::getTile() const { return dynamic_cast<FloatingTile*> (getComponent()); }

juce::var FloatingTileWrapper::getPanelDescription() const
{
    auto* ft = dynamic_cast<FT*> (getScriptComponent());
    return ft != nullptr ? ft->getContentData() : juce::var();
}

void FloatingTileWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* tile = getTile();

    if (tile == nullptr || tile->getCurrentFloatingPanel() == nullptr)
        return;

    switch (propertyIndex)
    {
        case FT::bgColour:
        case FT::itemColour:
        case FT::itemColour2:
        case FT::textColour:
        case FT::ContentType:
        case FT::Font:
        case FT::FontSize:
        case FT::Data: tile->setContent (getPanelDescription()); break;
        default: break;
    }
}

void FloatingTileWrapper::updateValue (juce::var)
{
    auto* ft = dynamic_cast<FT*> (getScriptComponent());
    auto* tile = getTile();

    if (ft == nullptr || tile == nullptr || ! (bool) ft->getScriptObjectProperty (FT::updateAfterInit))
        return;

    tile->setContent (getPanelDescription());
    tile->refreshRootLayout();
}
} // namespace ovra::ScriptCreatedComponentWrappers
