/*
 * A thread-local pointer names the network being rendered; each mark saves the earlier pointer for
 * its destructor, so nested marks must end in reverse order.
 */
#include "vq_modules/nodes/OvraDspNodeBase.h"

namespace vennet
{
namespace
{
thread_local const DspNetwork* renderingNetwork = nullptr;
}

NodeRenderingThread::NodeRenderingThread (const DspNetwork* network) noexcept : previous (renderingNetwork)
{
    renderingNetwork = network;
}

NodeRenderingThread::~NodeRenderingThread()
{
    renderingNetwork = previous;
}

bool NodeRenderingThread::isRendering (const DspNetwork* network) noexcept
{
    return network != nullptr && renderingNetwork == network;
}
} // namespace vennet
