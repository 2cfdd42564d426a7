#pragma once

#include "bench/support/PeerComparison.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <initializer_list>

namespace ovra::bench
{
/** One compile of program with the given optimisation passes, timed as every compile row times
    it: the thread's CPU time from the compiler's construction to its finished object. The
    compiler's error, or an empty text, lands in error. */
inline double timeJitCompile (const juce::String& program, std::initializer_list<const char*> passes, juce::String& error)
{
    tumo::jit::GlobalScope global;

    for (auto id : passes)
        global.addOptimizationPass (id);

    return timed ([&] {
        tumo::jit::Compiler c (global);
        // As the code nodes compile: no listing, no tree kept for a dump.
        c.setAssemblyListing (false);
        c.setFunctionBodiesKept (false);
        auto obj = c.compileJitObject (program);
        error = c.getLastError();
    });
}
} // namespace ovra::bench
