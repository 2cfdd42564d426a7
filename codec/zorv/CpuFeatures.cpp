/*
 * Asks the compiler's processor check for both instruction sets once and keeps the answer; non-x86
 * builds report false.
 */
#include "codec/zorv/CpuFeatures.h"

namespace zorv::cpu
{
bool hasVectorCodecSupport() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports ("ssse3") && __builtin_cpu_supports ("sse4.1");
    return supported;
#else
    return false;
#endif
}
} // namespace zorv::cpu
