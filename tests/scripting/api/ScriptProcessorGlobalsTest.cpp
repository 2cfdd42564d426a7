/*
 * Compiles short scripts in an ApiScriptTree and then evaluates expressions against the variables
 * they left behind, checking library loading by name and buffers that share samples.
 */
#include "tests/scripting/api/ScriptApiTestHelpers.h"

namespace ScriptProcessorGlobalsTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptProcessorGlobals, LibrariesListsTheCoreLibraryAndLoadsEachNameOnce)
{
    ApiScriptTree t;
    const auto outcome = t.compile ("var a = Libraries.load(\"core\", \"\");\nvar b = Libraries.load(\"core\");\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    EXPECT_EQ (t.eval ("Libraries.list()").toString(), "Available static libraries: \ncore\nAvailable dynamic libraries: \n");
    ASSERT_NE (t.eval ("a").getObject(), nullptr);
    EXPECT_EQ (t.eval ("a").getObject(), t.eval ("b").getObject());

    // A parent path, a space and a separator each make the load a script error, and the list read
    // afterwards must be unchanged by these attempts.
    for (auto* name : { "../core", "a b", "dll/x" })
    {
        const auto r = t.run (juce::String ("Libraries.load(\"") + name + "\", \"\");");
        EXPECT_TRUE (r.failed()) << name;
    }

    EXPECT_EQ (t.eval ("Libraries.list()").toString(), "Available static libraries: \ncore\nAvailable dynamic libraries: \n");
}
TEST (ScriptProcessorGlobals, BufferMakesBuffersAndViews)
{
    ApiScriptTree t;
    const auto outcome = t.compile ("const var b = Buffer.create(4);\nb[1] = 0.5;\nconst var v = Buffer.referTo(b, 1, 2);\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    EXPECT_EQ ((int) t.eval ("b.length"), 4);
    EXPECT_EQ ((int) t.eval ("v.length"), 2);
    // The view starts at sample 1 of b, so v[0] is the 0.5 stored in b[1].
    EXPECT_EQ ((double) t.eval ("v[0]"), 0.5);
}
} // namespace ScriptProcessorGlobalsTest
