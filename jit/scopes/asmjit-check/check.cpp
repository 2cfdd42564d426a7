/*
 * Checks that asmjit can run generated code from dual-mapped memory: returns 1 from a tiny
 * assembled function, 0 if adding it fails.
 */
#include <asmjit/x86.h>

extern "C" int ovraAsmjitCheck()
{
    asmjit::JitAllocator::CreateParams params;
    params.options = asmjit::JitAllocatorOptions::kUseDualMapping;
    asmjit::JitRuntime rt (&params);
    asmjit::CodeHolder code;
    code.init (rt.environment());
    asmjit::x86::Assembler a (&code);
    a.mov (asmjit::x86::eax, 1);
    a.ret();
    int (*fn)() = nullptr;
    return rt.add (&fn, &code) == asmjit::kErrorOk ? fn() : 0;
}
