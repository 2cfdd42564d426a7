/*
 * Gives scripts a console for output and a set of assertions. The constructor registers thin
 * lambdas that forward to the member functions. Output goes through the owner's processor to the
 * main controller's console handler and is dropped when one of them is missing. Assertions are
 * silent on success and report a script error on failure, with static helpers supplying type names
 * and number checks.
 */
#include "scripting/api/ScriptingApiConsole.h"

#include "scripting/engine/ExpressionNodes.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/processor/Processor.h"

#include <cmath>

namespace ovra
{
namespace ScriptingApi
{
namespace
{
// Valid only because the functions using it are registered on a Console by its own constructor.
Console* consoleOf (ApiClass* a) { return static_cast<Console*> (a); }

// Turns a value into console text: objects and arrays as JSON, the rest through toString(). If the
// JSON writer fails, its error message is printed in place of the value, so the script's author
// sees why.
juce::String printedText (const juce::var& v)
{
    if (v.isObject() || v.isArray())
    {
        juce::String text;
        const auto written = BoundedJson::write (v, text, true, 15);
        return written.wasOk() ? text : written.getErrorMessage();
    }

    return v.toString();
}
} // namespace

Console::Console (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 0)
{
    // Registration order is the method table's order.
    addFunction ("print", [] (ApiClass* a, juce::var v) -> juce::var { consoleOf (a)->print (v); return juce::var::undefined(); });
    addFunction ("start", [] (ApiClass* a) -> juce::var { consoleOf (a)->start(); return juce::var::undefined(); });
    addFunction ("stop", [] (ApiClass*) -> juce::var { return juce::var::undefined(); });
    addFunction ("clear", [] (ApiClass* a) -> juce::var { consoleOf (a)->clear(); return juce::var::undefined(); });
    addFunction ("assertTrue", [] (ApiClass* a, juce::var v) -> juce::var { consoleOf (a)->assertTrue (v); return juce::var::undefined(); });
    addFunction ("assertEqual", [] (ApiClass* a, juce::var v1, juce::var v2) -> juce::var { consoleOf (a)->assertEqual (v1, v2); return juce::var::undefined(); });
    addFunction ("assertIsDefined", [] (ApiClass* a, juce::var v) -> juce::var { consoleOf (a)->assertIsDefined (v); return juce::var::undefined(); });
    addFunction ("assertIsObjectOrArray", [] (ApiClass* a, juce::var v) -> juce::var { consoleOf (a)->assertIsObjectOrArray (v); return juce::var::undefined(); });
    addFunction ("assertLegalNumber", [] (ApiClass* a, juce::var v) -> juce::var { consoleOf (a)->assertLegalNumber (v); return juce::var::undefined(); });
    addFunction ("breakInDebugger", [] (ApiClass*) -> juce::var { return juce::var::undefined(); });
}

void Console::print (const juce::var& value) const
{
    // getProcessor() is asked only if there is a script processor. The null then carries through
    // the next test, so a console without an owner prints nothing, and the text is not even built.
    auto* p = getScriptProcessor() != nullptr ? getProcessor() : nullptr;

    if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
        mc->getConsoleHandler().writeToConsole (printedText (value), MainController::CodeHandler::Normal, p);
}

void Console::start()
{
    // Ticks divided by ticks per second give seconds. Both are converted to double first, as an
    // integer division would lose the fraction.
    startTime = (double) juce::Time::getHighResolutionTicks() / (double) juce::Time::getHighResolutionTicksPerSecond();
}

void Console::clear() const
{
    auto* p = getScriptProcessor() != nullptr ? getProcessor() : nullptr;

    if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
        mc->getConsoleHandler().clearConsole();
}

void Console::assertTrue (const juce::var& condition) const
{
    // Uses juce::var's conversion to bool, under which 0 and undefined count as false.
    if (! (bool) condition)
        reportScriptError ("Assertion failure: condition is false");
}

void Console::assertEqual (const juce::var& first, const juce::var& second) const
{
    // The script's own == (the library's comparison recurses once per level of nested arrays).
    try
    {
        // The comparison may end in a thrown message instead of an answer. The handler below turns
        // that into an assertion failure, so the exception does not leave this function.
        if (! valuesEqual (first, second))
            reportScriptError ("Assertion failure: values are unequal");
    }
    catch (const juce::String& message)
    {
        reportScriptError ("Assertion failure: " + message);
    }
}

void Console::assertIsDefined (const juce::var& value) const
{
    // A var can be void or undefined, which are separate states in JUCE, so both are tested.
    if (value.isUndefined() || value.isVoid())
        reportScriptError ("Assertion failure: value is undefined");
}

void Console::assertIsObjectOrArray (const juce::var& value) const
{
    if (! (value.isObject() || value.isArray()))
        reportScriptError ("Assertion failure: value is not object or array. Type: " + getTypeName (value));
}

void Console::assertLegalNumber (const juce::var& value) const
{
    // One value can produce more than one message, and each is reported; an empty list means that
    // the number is legal.
    for (const auto& failure : getLegalNumberFailures (value))
        reportScriptError (failure);
}

// Collects the failures without reporting them, so the check needs no console object. Booleans
// pass as numbers.
juce::StringArray Console::getLegalNumberFailures (const juce::var& value)
{
    juce::StringArray failures;

    if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        failures.add ("Assertion failure: value is not a number. Type: " + getTypeName (value) + " Value: " + value.toString());

    // Subnormal, infinite and NaN values are refused in the precision the engine renders in.
    const auto x = (float) (double) value;
    // Replaces every value that is neither normal nor zero by zero. 1e60 overflows to infinity as
    // a float and 1e-40 becomes subnormal, so both are replaced; 1e-60 rounds to plain zero and
    // passes.
    const float s = (std::isnormal (x) || x == 0.0f) ? x : 0.0f;

    // Differs exactly when the value was replaced. A NaN is caught as well, because it does not
    // equal the zero put in its place.
    if (! (x == s))
        failures.add ("Assertion failure: value is not a legal number. Value: " + value.toString());

    return failures;
}

// Names a value's type for the failure messages. The order of the tests matters: functions come
// before objects, so a function that also counts as an object is still called a function. An
// undefined value matches none of the tests and gets the last name.
juce::String Console::getTypeName (const juce::var& value)
{
    if (value.isVoid())
        return "void";
    if (value.isString())
        return "string";
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return "number";
    if (value.isMethod() || OvraJavascriptEngine::isJavascriptFunction (value))
        return "function";
    if (value.isObject() || value.isArray())
        return "object";

    return "undefined";
}
} // namespace ScriptingApi
} // namespace ovra
