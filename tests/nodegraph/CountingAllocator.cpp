// The allocation-free render tests of this program count through these operators.
#include "tests/support/CountingAllocator.inc"
