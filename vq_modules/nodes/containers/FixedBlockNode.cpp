/*
 * Instantiates the container once for each block size the header declares extern; a size added
 * there needs a line here to link.
 */
#include "vq_modules/nodes/containers/FixedBlockNode.h"

namespace vennet
{
template class FixedBlockNode<8>;
template class FixedBlockNode<16>;
template class FixedBlockNode<32>;
template class FixedBlockNode<64>;
template class FixedBlockNode<128>;
template class FixedBlockNode<256>;
} // namespace vennet
