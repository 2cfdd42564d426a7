// The native-call benchmark checks that our calls allocate nothing, through these hooks (a thread-local
// test per allocation, the same for every engine of this program).
#include "tests/support/CountingAllocator.inc"
