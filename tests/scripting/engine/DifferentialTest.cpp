// The interpreter against the results it gave before its evaluation was reworked: every string of the
// interpreter tests run as a script and as an expression, the dictionary training scripts, and
// generated expressions mixing every operator over ints, doubles, strings, arrays and objects.
// Each record holds the error text, the composed messages and the values the script left behind.
//
// OVRA_RECORD_SCRIPT_RESULTS=1 rewrites the fixture (records that differ between two runs, such as
// random numbers, are left out).
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/engine/RootObject.h"
#include "tests/support/MessageLoop.h"

#include <cstdlib>

namespace ovra::test
{

namespace
{
// No record holds a time-out: the limit only stops a runaway script, and a sanitizer build runs the
// interpreter several times slower (the longest training script needed more than 0.3 s there).
constexpr double scriptTimeLimit = sanitizerBuild ? 3.0 : 0.3;

juce::File differentialDir() { return sourceDir().getChildFile ("tests/scripting/engine/differential"); }

juce::String describeDeep (const juce::var& v, int depth)
{
    if (depth > 6)
        return "...";

    if (auto* a = v.getArray())
    {
        juce::StringArray items;

        for (int i = 0; i < juce::jmin (a->size(), 64); ++i)
            items.add (describeDeep (a->getReference (i), depth + 1));

        return "[" + items.joinIntoString (",") + (a->size() > 64 ? ",+" + juce::String (a->size() - 64) : "") + "]";
    }

    if (auto* o = v.getDynamicObject())
    {
        if (typeid (*o) != typeid (juce::DynamicObject))
            return "native";

        juce::StringArray items;

        for (auto& p : o->getProperties())
            items.add (p.name.toString() + ":" + describeDeep (p.value, depth + 1));

        return "{" + items.joinIntoString (",") + "}";
    }

    if (v.isObject())
        return "object";

    if (v.isMethod())
        return "method";

    auto text = describe (v);
    return text.length() > 200 ? text.substring (0, 200) + "...(" + juce::String (text.length()) + ")" : text;
}

juce::String escaped (const juce::String& s)
{
    return s.replace ("\\", "\\\\").replace ("\n", "\\n").replace ("\t", "\\t").replace ("\r", "\\r");
}

/** Runs a script in a fresh engine; the record of what happened. */
juce::String runScript (const juce::String& script)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    engine.executionTimeLimit = scriptTimeLimit;
    auto r = engine.execute (script);

    // The records hold the message alone; the location in front of it is the error tests' concern.
    auto error = r.getErrorMessage();

    if (error.startsWith ("Line ") && error.contains (": "))
        error = error.fromFirstOccurrenceOf (": ", false, false).upToLastOccurrenceOf (" ", false, false);

    juce::StringArray record;
    record.add ("error=" + error);

    for (int i = 0; i < juce::jmin (owner.messages.size(), 20); ++i)
        record.add ("message=" + owner.locations[i] + " " + owner.messages[i]);

    if (owner.messages.size() > 20)
        record.add ("messages=" + juce::String (owner.messages.size()));

    for (auto& p : engine.getRoot()->getProperties())
    {
        if (p.value.isMethod() || (p.value.isObject() && p.value.getDynamicObject() != nullptr
                                   && typeid (*p.value.getDynamicObject()) != typeid (juce::DynamicObject)))
            continue;

        record.add (p.name.toString() + "=" + describeDeep (p.value, 0));
    }

    return escaped (record.joinIntoString ("|"));
}

juce::String runExpression (const juce::String& expression)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    engine.executionTimeLimit = scriptTimeLimit;
    juce::Result r = juce::Result::ok();
    auto v = engine.evaluate (expression, &r);
    juce::StringArray record { describeDeep (v, 0), "error=" + r.getErrorMessage() };

    for (int i = 0; i < owner.messages.size(); ++i)
        record.add ("message=" + owner.locations[i] + " " + owner.messages[i]);

    return escaped (record.joinIntoString ("|"));
}

/** Every binary operator between every pair of a set of operands, and the unary forms. */
juce::StringArray generatedExpressions()
{
    const char* operands[] = { "0", "7", "-3", "2147483647", "0x100000000", "2.5", "-0.5", "1e300", "\"\"", "\"12\"",
                               "\"ab\"", "[]", "[1, 2]", "[\"x\", [3]]", "{}", "{a: 1}", "true", "false", "undefined",
                               "null" };
    const char* operators[] = { "+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>", "==", "!=", "===", "!==",
                                "<", "<=", ">", ">=", "&&", "||" };
    juce::StringArray result;

    for (auto* a : operands)
    {
        for (auto* op : operators)
            for (auto* b : operands)
                result.add (juce::String (a) + " " + op + " " + b);

        result.add (juce::String ("-") + a);
        result.add (juce::String ("!") + a);
        result.add (juce::String ("typeof ") + a);
        result.add (juce::String ("isDefined(") + a + ")");
        result.add (juce::String (a) + " ? 1 : 2");
        result.add (juce::String ("(") + a + ").length");
        result.add (juce::String ("(") + a + ")[0]");
    }

    // Compound assignments and increments through every kind of storage.
    const char* targets[] = { "v", "o.x", "a[1]" };
    const char* compound[] = { "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=" };

    for (auto* t : targets)
    {
        for (auto* op : compound)
            for (auto* b : { "3", "2.5", "\"s\"" })
                result.add (juce::String ("(function() { var v = 6; var o = {x: 6}; var a = [1, 6]; ") + t + " " + op + " "
                            + b + "; return [v, o.x, a[1]]; })()");

        for (auto* op : { "++", "--" })
        {
            result.add (juce::String ("(function() { var v = 6; var o = {x: 6}; var a = [1, 6]; var r = ") + t + op
                        + "; return [r, v, o.x, a[1]]; })()");
            result.add (juce::String ("(function() { var v = 6; var o = {x: 6}; var a = [1, 6]; var r = ") + op + t
                        + "; return [r, v, o.x, a[1]]; })()");
        }
    }

    return result;
}

std::vector<std::pair<juce::String, juce::String>> computeRecords()
{
    std::vector<std::pair<juce::String, juce::String>> records;

    auto scripts = juce::JSON::parse (differentialDir().getChildFile ("test_scripts.json"));

    if (auto* list = scripts.getArray())
    {
        for (int i = 0; i < list->size(); ++i)
        {
            auto text = list->getReference (i).toString();
            records.push_back ({ "script " + juce::String (i), runScript (text) });
            records.push_back ({ "expression " + juce::String (i), runExpression (text) });
        }
    }

    auto dictionary = sourceDir().getChildFile ("codec/dictionaries/inputs/javascript");
    auto files = dictionary.findChildFiles (juce::File::findFiles, false, "*.js");
    files.sort();

    for (auto& f : files)
        records.push_back ({ "file " + f.getFileName(), runScript (f.loadFileAsString()) });

    for (auto& e : generatedExpressions())
        records.push_back ({ "generated " + escaped (e), runExpression (e) });

    return records;
}
} // namespace

TEST (ScriptDifferential, ResultsMatchTheRecordedOnes)
{
    auto fixture = differentialDir().getChildFile ("expected.txt");

    if (std::getenv ("OVRA_RECORD_SCRIPT_RESULTS") != nullptr)
    {
        auto first = computeRecords();
        auto second = computeRecords();
        juce::MemoryOutputStream out;

        for (size_t i = 0; i < first.size(); ++i)
            if (first[i] == second[i])
                out << first[i].first << "\t" << first[i].second << "\n";

        ASSERT_TRUE (fixture.replaceWithText (out.toString(), false, false, "\n"));
        return;
    }

    juce::StringArray lines;
    lines.addLines (fixture.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GT (lines.size(), 1000) << fixture.getFullPathName();

    std::map<juce::String, juce::String> expected;

    for (auto& line : lines)
        expected[line.upToFirstOccurrenceOf ("\t", false, false)] = line.fromFirstOccurrenceOf ("\t", false, false);

    int numCompared = 0;

    for (auto& [key, result] : computeRecords())
    {
        auto found = expected.find (key);

        if (found == expected.end())
            continue;

        ++numCompared;
        EXPECT_EQ (result, found->second) << key;
    }

    EXPECT_EQ (numCompared, (int) expected.size());
}

} // namespace ovra::test
