// The asmjit archive was compiled for executables: it reaches stderr with a PC-relative
// relocation that a shared object cannot resolve against the C library. Shared objects link it
// with --wrap=stderr, so that its references land on this hidden copy, set at load.
#include <cstdio>

extern "C"
{
extern FILE* __real_stderr;
__attribute__ ((visibility ("hidden"))) FILE* __wrap_stderr = nullptr;

// Every reference to stderr in the shared object lands here, so it is set before any other
// initialiser of the object can print.
__attribute__ ((constructor (101))) static void ovraSetWrappedStderr()
{
    __wrap_stderr = __real_stderr;
}
}
