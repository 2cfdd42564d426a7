#pragma once

namespace ovra
{
/** A processor that renders differently while the host renders offline (for example one that
    loads all sample data instead of streaming it). The sample manager tells it at the start of
    the first audio block after the host's switch changed, under the audio lock. */
class NonRealtimeProcessor
{
public:
    virtual ~NonRealtimeProcessor() = default;

    virtual void offlineRenderingChanged (bool isOffline) = 0;
};
} // namespace ovra
