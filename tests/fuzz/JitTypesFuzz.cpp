// Fuzz target: the bytes choose a nested type of the JIT language and an initialiser list for it
// (tests/jit/support/TypeFuzzCheck.h). Every outcome is fine but a crash, a sanitizer report, a
// refused default list, a refusal without a message, or a value that leaves its bounds.
#include "tests/jit/support/TypeFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto fault = tumo::jit::test::checkTypesOnBytes (data, size);

    if (fault.isNotEmpty())
    {
        std::cerr << "type system fault: " << fault << "\n";
        std::abort();
    }

    return 0;
}
