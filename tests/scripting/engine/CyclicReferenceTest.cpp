/*
 * Runs scripts that build object graphs and checks the path text findCyclicReference returns,
 * which is empty when no cycle is reported. The findCycle helper does the whole round: execute,
 * search, copy out the flags, then break the cycle. FakeDialog stands in for the host, which
 * receives progress texts and is asked whether to stop.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/engine/CyclicReferenceCheck.h"

namespace ovra::test
{

using CheckData = OvraJavascriptEngine::CyclicReferenceCheckBase::CycleCheckData;

/** Records status texts and can cancel the run. */
struct FakeDialog : public CheckData::Host
{
    void setStatusMessage (const juce::String& text) override { statuses.add (text); }
    bool threadShouldExit() const override { return cancel; }

    juce::StringArray statuses;
    bool cancel = false;
};

// Each call uses a fresh engine. A script that makes a cycle needs a cleanup script that cuts it,
// since reference-counted objects in a loop keep each other alive.
static juce::String findCycle (const juce::String& script, FakeDialog* dialog = nullptr, CheckData* out = nullptr,
                               const juce::String& cleanup = {})
{
    OvraJavascriptEngine engine;
    auto r = engine.execute (script);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

    CheckData data;
    data.dialog = dialog;
    auto text = engine.findCyclicReference (data);

    if (out != nullptr)
    {
        // Only these two results are passed on; the dialog pointer stays behind in the local data.
        out->depthLimitReached = data.depthLimitReached;
        out->numChecked = data.numChecked;
    }

    // Break the cycles the scripts made, so the test leaks nothing.
    engine.execute (cleanup);
    return text;
}

TEST (ScriptCyclicReferences, ReportsTheSpecifiedPaths)
{
    EXPECT_EQ (findCycle ("var n = {}; n.p = n;", nullptr, nullptr, "n.p = 0;"), "Reference: n -> n.p.p");
    // The path reads from the starting variable to the member that leads back to it: a.b is b, and
    // b.a is a again.
    EXPECT_EQ (findCycle ("var a = {}; var b = {}; a.b = b; b.a = a;", nullptr, nullptr, "b.a = 0;"), "Reference: a -> a.b.a");
    EXPECT_EQ (findCycle ("var list = [1, 2, 3]; var o = {x: [4, 5]};"), "");

    // Constants and registers of namespaces are reached too.
    EXPECT_EQ (findCycle ("namespace N { const var c = {}; }\nN.c.self = N.c;", nullptr, nullptr, "N.c.self = 0;"),
               "Reference: N.c -> N.c.self.self");
}

TEST (ScriptCyclicReferences, DepthLimitStatusAndCancel)
{
    CheckData result;
    // The loop hangs 201 objects below list, each one level deeper than the last, which is enough
    // to reach the depth limit without any cycle.
    auto deep = "var n = 0; var a = 0; var b = 0; var list = {}; var cur = list;\n"
                "for (i = 0; i < 201; i++) { cur.next = {v: [1]}; cur = cur.next; }\n";
    EXPECT_EQ (findCycle (deep, nullptr, &result), "");
    // The returned text is empty here too, so this flag is what tells an incomplete search from
    // one that found nothing.
    EXPECT_TRUE (result.depthLimitReached);

    FakeDialog dialog;
    EXPECT_EQ (findCycle ("var n = 0; var a = 0; var b = 0; var list = 0; namespace Q { reg r = 1; }", &dialog), "");
    EXPECT_EQ (dialog.statuses.joinIntoString ("|"),
               "Checking root variables|Checking root namespace|Checking namespace rootNamespace|Checking namespace Q");

    FakeDialog cancelling;
    // The script is one that gives a path in the test above, so the empty text shows that the
    // cancel request was obeyed.
    cancelling.cancel = true;
    EXPECT_EQ (findCycle ("var n = {}; n.p = n;", &cancelling, nullptr, "n.p = 0;"), "");
}

} // namespace ovra::test
