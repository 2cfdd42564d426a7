// The hostile-cache tests of this program watch the largest allocation through these hooks.
#include "tests/support/CountingAllocator.inc"
