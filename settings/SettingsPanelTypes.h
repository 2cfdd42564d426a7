#pragma once

namespace ovra
{
/** Hands the create functions of the settings panels ("CustomSettings", "MidiSources",
    "MidiChannelList") to the content factory's registry, so that tiles filled afterwards can make
    them. Called at start-up before any tile is built (the front end's registerAllModules);
    idempotent. */
void registerSettingsPanelTypes();
} // namespace ovra
