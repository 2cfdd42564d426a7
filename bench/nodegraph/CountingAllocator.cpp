// The network benchmark checks that rendering allocates nothing, through these hooks.
#include "tests/support/CountingAllocator.inc"
