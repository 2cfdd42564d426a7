#include "ui/floating_tiles/panels/PanelTypes.h"

#include "ui/floating_tiles/FloatingTileContentFactory.h"
#include "ui/floating_tiles/panels/Note.h"
#include "ui/floating_tiles/panels/PopoutButtonPanel.h"
#include "ui/floating_tiles/panels/VisibilityToggleBar.h"

namespace ovra
{
void registerPanelTypes()
{
    // Each panel class of this folder adds one line here as it lands; the table's entries of
    // the others make a spacer and say so on the console.
    FloatingTileContent::Factory::registerPanelClass<Note>();
    FloatingTileContent::Factory::registerPanelClass<PopoutButtonPanel>();
    FloatingTileContent::Factory::registerPanelClass<VisibilityToggleBar>();
}
} // namespace ovra
