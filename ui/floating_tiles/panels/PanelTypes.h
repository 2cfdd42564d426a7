#pragma once

namespace ovra
{
/** Hands the create function of every panel class of this folder to the content factory's
    registry (FloatingTileContent::Factory::setCreateFunction), so that tiles filled afterwards can
    make them. Called at start-up before any tile is built (the front end's registerAllModules);
    idempotent. */
void registerPanelTypes();
} // namespace ovra
