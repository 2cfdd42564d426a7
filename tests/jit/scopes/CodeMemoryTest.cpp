// Programs' machine code shares one allocator: programs released in any order leave the others
// running, released code is given back, and programs compile and go on several threads at once.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace CodeMemoryTest
{
using namespace tumo;
using namespace tumo::jit;

/** A program of numFunctions functions; f<i> returns value + i. */
juce::String program (int value, int numFunctions)
{
    juce::String s;

    for (int i = 0; i < numFunctions; ++i)
        s << "int f" << i << "(int x) { if (x > 3) return x * 2 + " << (value + i) << "; return " << (value + i) << "; }\n";

    return s;
}

struct Program
{
    explicit Program (int v, int numFunctions = 4) : value (v)
    {
        Compiler c (global);
        c.setAssemblyListing (false);
        object = c.compileJitObject (program (v, numFunctions));
        error = c.getLastError();
    }

    int call (int i) const
    {
        const auto f = object.getFunction (juce::Identifier ("f" + juce::String (i)));
        return f.functionPointer != nullptr ? reinterpret_cast<int (*) (int)> (f.functionPointer) (0) : -1;
    }

    GlobalScope global;
    JitObject object;
    juce::String error;
    int value;
};

/** Bytes of executable mappings of memory files: where the code of every program lives. */
size_t executableCodeBytes()
{
    std::ifstream maps ("/proc/self/maps");
    size_t total = 0;

    for (std::string line; std::getline (maps, line);)
    {
        std::istringstream fields (line);
        std::string range, perms;
        fields >> range >> perms;

        if (perms.size() < 3 || perms[2] != 'x' || line.find ("memfd") == std::string::npos)
            continue;

        const auto dash = range.find ('-');
        total += std::stoull (range.substr (dash + 1), nullptr, 16) - std::stoull (range.substr (0, dash), nullptr, 16);
    }

    return total;
}

TEST (CodeMemory, ProgramsReleasedInAnyOrderLeaveTheOthersRunning)
{
    std::vector<std::unique_ptr<Program>> live;

    for (int v = 0; v < 12; ++v)
    {
        live.push_back (std::make_unique<Program> (100 * v));
        ASSERT_TRUE (live.back()->error.isEmpty()) << live.back()->error;
    }

    // Every third first, then from the back: the code around a released program stays.
    for (size_t i = 0; i < live.size(); i += 3)
        live[i].reset();

    live.push_back (std::make_unique<Program> (5000));

    for (auto it = live.rbegin(); it != live.rend(); ++it)
    {
        if (*it == nullptr)
            continue;

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ ((*it)->call (i), (*it)->value + i) << "program " << (*it)->value << ", f" << i;

        it->reset();
    }
}

TEST (CodeMemory, ReleasedCodeIsGivenBack)
{
    // About 100 bytes of code a function: 200 programs of 40 would hold about 800 KB more if none
    // went back.
    for (int v = 0; v < 10; ++v)
        Program p (v, 40);

    const auto settled = executableCodeBytes();

    for (int v = 0; v < 200; ++v)
    {
        Program p (v, 40);
        ASSERT_EQ (p.call (39), v + 39);
    }

    EXPECT_LE (executableCodeBytes(), settled + 256 * 1024) << "settled at " << settled;
}

TEST (CodeMemory, ProgramsCompileAndGoOnSeveralThreadsAtOnce)
{
    Program kept (90000);
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &wrong] {
            std::unique_ptr<Program> previous;

            for (int round = 0; round < 25; ++round)
            {
                auto p = std::make_unique<Program> (t * 1000 + round);

                if (! p->error.isEmpty() || p->call (3) != p->value + 3 || (previous != nullptr && previous->call (1) != previous->value + 1))
                    ++wrong;

                // Each program goes while the next one of this thread and those of the others run.
                previous = std::move (p);
            }
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrong.load(), 0);
    EXPECT_EQ (kept.call (2), 90002);
}

} // namespace CodeMemoryTest
