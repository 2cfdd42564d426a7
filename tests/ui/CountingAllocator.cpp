// The allocation-free audio-thread tests of this program count through these operators.
#include "tests/support/CountingAllocator.inc"
