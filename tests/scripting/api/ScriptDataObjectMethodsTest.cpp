// The methods scripts call on table and slider-pack data objects and on table-processor handles.

#include "tests/scripting/api/ApiTreeFixture.h"

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/api/ScriptingModuleHandles.h"
#include "vq_core/data/Table.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <limits>

namespace ScriptDataObjectMethodsTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::ScriptingObjects;

/** Calls a method of a script object by name through its method table. */
juce::var callByName (ApiClass& object, const char* name, juce::Array<juce::var> args = {})
{
    // No argument list has a size of -1, so a lookup that leaves these untouched fails the check
    // below. That check records the failure but does not stop the call.
    int index = -1, numArgs = -1;
    object.getIndexAndNumArgsForFunction (name, index, numArgs);
    EXPECT_EQ (numArgs, args.size()) << name;
    // The pointer leads into the by-value args, which live until this function returns.
    return object.callFunction (index, args.getRawDataPointer(), args.size());
}

// Works on a table without an engine or a script: the methods are called through the method table,
// and the results are compared with the table the object holds. Expected values are read from that
// same lookup, so the test does not depend on the shape of the default curve.
TEST (ScriptDataObjectMethods, TableDataReadsAndEditsItsCurve)
{
    AudioTestController mc (false);
    ScriptTableData table (nullptr, &mc);
    const auto& t = table.getTable();
    const float first = t.getTableValue (0), last = t.getTableValue (511);

    struct Read
    {
        double input;
        float expected;
    };

    // The input is scaled by the 512 entries. 511/512 lands exactly on the last one, larger inputs
    // stay there, and negative inputs and NaN fall back to the first.
    for (auto r : { Read { 0.0, first }, Read { 1.0, last }, Read { 511.0 / 512.0, last }, Read { 7.0, last },
                    Read { -0.5, first }, Read { std::numeric_limits<double>::quiet_NaN(), first } })
        EXPECT_FLOAT_EQ ((float) (double) callByName (table, "getTableValueNormalised", { r.input }), r.expected) << r.input;

    // Between two entries the two nearest are blended.
    const double between = 100.25 / 512.0;
    // 100.25 / 512 scales back to position 100.25, a quarter of the way from entry 100 to entry
    // 101, hence the weights 0.75 and 0.25.
    EXPECT_NEAR ((double) callByName (table, "getTableValueNormalised", { between }),
                 0.75 * t.getTableValue (100) + 0.25 * t.getTableValue (101), 1e-6);

    // The first point keeps its x; its y and the curve take the clamped values.
    callByName (table, "setTablePoint", { 0, 0.3, 0.7, 0.5 });
    auto points = t.getCurvePoints();
    ASSERT_EQ (points.size(), 2);
    // The call passed 0.3 as x, but an end point of the curve is not moved sideways.
    EXPECT_EQ (points[0].x, 0.0f);
    EXPECT_FLOAT_EQ (points[0].y, 0.7f);

    // x = 0.5 falls between the two end points, so the new point gets index 1 and is an inner
    // point, whose x may change.
    callByName (table, "addTablePoint", { 0.5, 0.1 });
    // All three values are out of range on purpose: 1.7 becomes 1, -3 becomes 0 and the curve
    // value 2 becomes 1.
    callByName (table, "setTablePoint", { 1, 1.7, -3.0, 2.0 });
    points = t.getCurvePoints();
    ASSERT_EQ (points.size(), 3);
    EXPECT_EQ (points[1].x, 1.0f) << "inner points are clamped to 0 .. 1";
    EXPECT_EQ (points[1].y, 0.0f);
    EXPECT_EQ (points[1].curve, 1.0f);
    // Only indexes 0 to 2 exist. Index 9 is ignored and does not add a point.
    callByName (table, "setTablePoint", { 9, 0.5, 0.5, 0.5 });
    EXPECT_EQ (t.getCurvePoints().size(), 3);

    callByName (table, "reset");
    // A new object serves as the reference for reset, so the defaults are not repeated here.
    ScriptTableData fresh (nullptr, &mc);
    EXPECT_EQ (t.getCurvePoints(), fresh.getTable().getCurvePoints());

    // Equal points alone would not show that the lookup was filled again after the reset. Steps of
    // 37 compare 14 entries, from 0 to 481.
    for (int i = 0; i < 512; i += 37)
        EXPECT_EQ (t.getTableValue (i), fresh.getTable().getTableValue (i)) << i;
}

TEST (ScriptDataObjectMethods, SliderPackDataFromAScript)
{
    ApiTree t;
    // A new pack has sliders 0 to 15, so the writes to -1 and 16 lie just outside on either side.
    // The numbers after the record calls are the probe indexes used below.
    const auto outcome = t.compile ("const var p = Engine.createSliderPackData();\n"
                                    "Probe.record(p.getNumSliders());\n"                     // 0
                                    "Probe.record(p.getValue(15));\n"                        // 1
                                    "p.setValue(3, 0.25);\n"
                                    "p.setValue(-1, 0.5);\n"
                                    "p.setValue(16, 0.5);\n"
                                    "p.setNumSliders(20);\n"
                                    "Probe.record([p.getNumSliders(), p.getValue(3), p.getValue(19), p.getValue(-1), p.getValue(20)]);\n" // 2
                                    "p.setRange(1, 0, 0.1);\n"
                                    "p.setNumSliders(2);\n"
                                    "Probe.record([p.getNumSliders(), p.getValue(0)]);\n"    // 3
                                    "p.setNumSliders(-4);\n"
                                    "Probe.record(p.getNumSliders());\n"                     // 4
                                    "Probe.record(p);\n");                                   // 5
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 6);

    EXPECT_EQ ((int) t.value (0), 16);
    EXPECT_EQ ((double) t.value (1), 1.0);
    EXPECT_EQ (t.value (2).toString(), juce::var (juce::Array<juce::var> { 20, 0.25, 1.0, 0.0, 0.0 }).toString());
    EXPECT_EQ (t.value (3).toString(), juce::var (juce::Array<juce::var> { 2, 1.0 }).toString()) << "the range does not touch the values";
    // A negative number of sliders ends up as an empty pack.
    EXPECT_EQ ((int) t.value (4), 0);

    auto& data = t.recorded<ScriptSliderPackData> (5)->getSliderPackData();
    // setRange was called with an end of 0 below its start of 1. The end is raised to the start,
    // which leaves an empty range at 1, while the step size is taken as given.
    EXPECT_EQ (data.getRange(), juce::Range<double> (1.0, 1.0));
    EXPECT_DOUBLE_EQ (data.getStepSize(), 0.1);
}

TEST (ScriptDataObjectMethods, TableProcessorEditsAModulesTablesUntilTheModuleGoes)
{
    ApiTree t;
    // The module has to exist before the script is compiled, because onInit looks it up by name.
    auto* env = addModule (t.mc.synth->getGainModulatorChain(), "TableEnvelope", "TableEnv");
    ASSERT_NE (env, nullptr);
    t.prepare();
    auto* table = dynamic_cast<LookupTableProcessor*> (env)->getTable (0);
    ASSERT_NE (table, nullptr);
    // Taken before the script edits anything, as the baseline for the reset further down.
    const auto original = table->exportData();

    const auto outcome = t.compile ("const var tp = Synth.getTableProcessor(\"TableEnv\");\n"
                                    "tp.addTablePoint(0, 0.5, 0.2);\n"
                                    "Probe.record(tp.exportAsBase64(0));\n"        // 0
                                    "Probe.record(tp.exportAsBase64(-1));\n"       // 1
                                    "tp.setTablePoint(0, 1, 0.5, 0.9, 0.5);\n"
                                    "Probe.record(tp.exportAsBase64(0));\n"        // 2
                                    "tp.restoreFromBase64(0, \"\");\n"
                                    "Probe.record(tp.exportAsBase64(0));\n"        // 3
                                    "Probe.record(tp);\n");                        // 4
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 5);
    const auto withPoint = t.value (0).toString();
    EXPECT_NE (withPoint, original);
    // Table index -1 does not exist; the export is an empty text and the script goes on.
    EXPECT_EQ (t.value (1).toString(), "");
    EXPECT_NE (t.value (2).toString(), withPoint) << "the inner point moved";
    EXPECT_EQ (t.value (3).toString(), original) << "an empty text resets the table";

    // The probe keeps the recorded object alive, so the handle can still be called after its
    // module has been removed.
    auto& handle = *t.recorded<ScriptingTableProcessor> (4);
    callByName (handle, "restoreFromBase64", { 0, withPoint });
    // Restoring an export and exporting again gives the same text, so the texts can be compared
    // directly.
    EXPECT_EQ (table->exportData(), withPoint);

    // Once the module is gone every method does nothing and the export is empty.
    t.mc.synth->getGainModulatorChain()->getHandler()->remove (env);
    // env and table refer to the removed module from here on, so only the handle is used.
    EXPECT_EQ (callByName (handle, "exportAsBase64", { 0 }).toString(), "");
    // These calls have no result to compare; what counts is that they return without needing the
    // module.
    callByName (handle, "reset", { 0 });
    callByName (handle, "addTablePoint", { 0, 0.5, 0.5 });
    callByName (handle, "setTablePoint", { 0, 0, 0.5, 0.5, 0.5 });
    callByName (handle, "restoreFromBase64", { 0, withPoint });
}
} // namespace ScriptDataObjectMethodsTest
