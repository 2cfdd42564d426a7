// The allocation-free callback tests of this program count through these operators.
#include "tests/support/CountingAllocator.inc"
