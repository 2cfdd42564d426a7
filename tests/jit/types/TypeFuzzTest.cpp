// A fuzz pass over the type system with fixed seeds: random byte strings choose nested types and
// initialiser lists. Run under AddressSanitizer (scripts/test --sanitize address) it also proves
// that no initialiser, dump or instance search touches memory outside the value.
#include "tests/jit/support/TypeFuzzCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace typeFuzzTest
{

TEST (TypeFuzz, RandomTypesAndInitialisersBehave)
{
    juce::Random r (0x71);
    std::vector<uint8_t> bytes;

    for (int i = 0; i < 20000; ++i)
    {
        bytes.resize (static_cast<size_t> (r.nextInt (96)));

        for (auto& b : bytes)
            b = static_cast<uint8_t> (r.nextInt (256));

        const auto fault = tumo::jit::test::checkTypesOnBytes (bytes.data(), bytes.size());
        ASSERT_TRUE (fault.isEmpty()) << fault << " (input " << i << ")";
    }
}

} // namespace typeFuzzTest
