// The run that trains the JIT compiler's profile (jit/CMakeLists.txt): compiles every program of
// the folder it is given (the test corpus) in the three optimisation sets the tests use, as the
// code nodes compile (no listing, no bodies kept). A program that must fail fails here as well,
// which trains the error paths too. The build stops when the folder holds no program, since a
// profile of nothing would build the compiler as if no path were ever taken.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <cstdio>

int main (int argc, char** argv)
{
    using namespace tumo::jit;

    if (argc != 2)
    {
        std::fprintf (stderr, "usage: ovra_jit_training <folder of .tjit programs>\n");
        return 2;
    }

    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.tjit");
    files.sort();

    if (files.isEmpty())
    {
        std::fprintf (stderr, "ovra_jit_training: no .tjit program in %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const juce::StringArray passSets[] = { {}, { "Inlining" }, { "ConstantFolding", "BinaryOpOptimisation", "DeadCodeElimination", "Inlining" } };
    int compiled = 0, failed = 0;

    for (const auto& f : files)
    {
        const auto code = f.loadFileAsString();

        for (const auto& passes : passSets)
        {
            GlobalScope global;

            for (const auto& id : passes)
                global.addOptimizationPass (id);

            Compiler c (global);
            c.setAssemblyListing (false);
            c.setFunctionBodiesKept (false);
            auto object = c.compileJitObject (code);
            ++(c.getLastError().isEmpty() ? compiled : failed);
        }
    }

    std::printf ("ovra_jit_training: %d programs, %d compiles, %d of them refused\n", files.size(), compiled + failed, failed);
    return 0;
}
