/*
 * Single definition of the transport keys; lookups match their exact spelling.
 */
#include "vq_core/util/HostTransportIds.h"

namespace ovra
{
namespace HostTransportIds
{
const juce::Identifier ppqPosition ("ppqPosition");
const juce::Identifier isPlaying ("isPlaying");
} // namespace HostTransportIds
} // namespace ovra
