// The asmjit archive was compiled for executables: it reaches stderr with a PC-relative
// relocation that a shared object cannot resolve against the C library. Shared objects link it
// with --wrap=stderr, so that its references land on this hidden copy, set at load.
#include <cstdio>

extern "C"
{
extern FILE* __real_stderr;
__attribute__ ((visibility ("hidden"))) FILE* __wrap_stderr = nullptr;

__attribute__ ((constructor)) static void ovraSetWrappedStderr()
{
    __wrap_stderr = __real_stderr;
}
}
