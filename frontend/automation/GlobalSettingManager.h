#pragma once

namespace ovra
{
/** The plug-in-wide settings the engine reads while it renders. A base of the plug-in's
    processor; the main controller points its tempo source at the fixed tempo when it is
    prepared, and setHostBpm writes it. */
class GlobalSettingManager
{
public:
    virtual ~GlobalSettingManager() = default;

    /** The fixed tempo in bpm (32 ... 280), or -1 (any value not above 0) to follow the host. */
    double globalBPM = -1.0;
};
} // namespace ovra
