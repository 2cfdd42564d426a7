#pragma once

namespace vennet
{
/** Hands the fixed-block, frame and oversampling containers to the "container" factory of every
    network made afterwards (its rows fix8_block to fix256_block, frame1_block and frame2_block,
    oversample2x to oversample16x). Idempotent; called by registerNodeTypes at start-up, message
    thread. */
void registerContainerTemplates();
} // namespace vennet
