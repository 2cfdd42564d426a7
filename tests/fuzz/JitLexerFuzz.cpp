// Fuzz target: the bytes are a program of the JIT language, read token by token by its lexer.
// Every outcome is fine but a crash, a sanitizer report, an exception that is no located error,
// an error placed outside the text, or a lexer that stops advancing.
#include "tests/jit/support/LexerFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = tumo::jit::test::textFromBytes (reinterpret_cast<const char*> (data), size);
    const auto fault = tumo::jit::test::checkLexerOnText (text);

    if (fault.isNotEmpty())
    {
        std::cerr << "lexer fault: " << fault << "\n";
        std::abort();
    }

    return 0;
}
