#include "ui/floating_tiles/panels/PanelTypes.h"

#include "ui/floating_tiles/FloatingTileContentFactory.h"

namespace ovra
{
void registerPanelTypes()
{
    // Each panel class of this folder adds one line here as it lands:
    //     FloatingTileContent::Factory::registerPanelClass<SomePanel>();
    // Until then every table entry of these types makes a spacer and says so on the console.
}
} // namespace ovra
