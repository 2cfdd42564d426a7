#pragma once

namespace vennet
{
/** Hands the fixed-block and frame containers to the "container" factory of every network made
    afterwards (its rows fix8_block to fix256_block, frame1_block and frame2_block). Idempotent;
    called by registerNodeTypes at start-up, message thread. */
void registerContainerTemplates();
} // namespace vennet
