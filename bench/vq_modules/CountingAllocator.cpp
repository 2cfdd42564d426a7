// The allocation checks of this program's benchmarks count through these operators.
#include "tests/support/CountingAllocator.inc"
