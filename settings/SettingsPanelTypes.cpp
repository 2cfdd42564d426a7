/*
 * Registers three panel classes with the tile content factory, one template call for each, so that
 * the factory can create them by type.
 */
#include "settings/SettingsPanelTypes.h"

#include "settings/CustomSettingsWindowPanel.h"
#include "settings/MidiPanels.h"
#include "ui/floating_tiles/FloatingTileContentFactory.h"

namespace ovra
{
void registerSettingsPanelTypes()
{
    FloatingTileContent::Factory::registerPanelClass<CustomSettingsWindowPanel>();
    FloatingTileContent::Factory::registerPanelClass<MidiSourcePanel>();
    FloatingTileContent::Factory::registerPanelClass<MidiChannelPanel>();
}
} // namespace ovra
