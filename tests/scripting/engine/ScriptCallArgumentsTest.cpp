// Calls from C++ into script code through ScriptCallArguments: the call's "this" is the only
// reference to its object, so a call that referred to a gone temporary would read freed stack
// (AddressSanitizer reports it as stack-use-after-scope) or see the wrong object.
#include "scripting/engine/ScriptCallArguments.h"
#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{
TEST (ScriptCallArguments, AFunctionSeesTheThisOfItsCallAndItsArguments)
{
    OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("function mark(x, y) { this.seen = x + y; return this.base * 2 + x; }\n"
                                 "function sum(x, y) { return x + y; }\n")
                     .wasOk());

    const auto mark = engine.evaluate ("mark");
    const auto sum = engine.evaluate ("sum");

    struct Case
    {
        bool named;      // held in a variable beside the call, or a temporary inside it
        bool withThis;
    };

    for (const auto& c : { Case { true, true }, Case { false, true }, Case { true, false }, Case { false, false } })
    {
        SCOPED_TRACE (juce::String (c.named ? "named" : "temporary") + (c.withThis ? ", with this" : ", no this"));
        juce::DynamicObject::Ptr target (c.withThis ? new juce::DynamicObject() : nullptr);
        if (target != nullptr)
            target->setProperty ("base", 20);

        const juce::var args[2] = { 1, 2 };
        juce::Result r = juce::Result::ok();
        juce::var result;
        const auto function = c.withThis ? mark : sum;

        if (c.named)
        {
            const ScriptCallArguments call (juce::var (target.get()), args);
            result = engine.callExternalFunction (function, call, &r);
        }
        else
        {
            result = engine.callExternalFunction (function, ScriptCallArguments (juce::var (target.get()), args), &r);
        }

        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

        if (c.withThis)
        {
            EXPECT_EQ ((int) result, 41);
            EXPECT_EQ ((int) target->getProperty ("seen"), 3);
            // The call let go of its object again: only the test holds it.
            EXPECT_EQ (target->getReferenceCount(), 1);
        }
        else
        {
            EXPECT_EQ ((int) result, 3);
        }
    }
}

TEST (ScriptCallArguments, TheOnlyReferenceToTheThisObjectLastsForTheCall)
{
    // The object exists only inside the call's arguments; the function keeps it (through a
    // global) so that the test can see it was the live object the function wrote to.
    OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("var kept;\nfunction keep(x) { this.value = x; kept = this; return this.value; }\n").wasOk());

    const juce::var args[1] = { 7 };
    juce::Result r = juce::Result::ok();
    const auto result = engine.callExternalFunction (engine.evaluate ("keep"),
                                                     ScriptCallArguments (juce::var (new juce::DynamicObject()), args), &r);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ ((int) result, 7);
    EXPECT_EQ ((int) engine.evaluate ("kept.value"), 7);
}
} // namespace ovra::test
