/*
 * Builds a slider pack, a table and an audio file object without an owner, and checks what each
 * one holds before anything edits it.
 */
#include "scripting/api/ScriptDataObjects.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <gtest/gtest.h>

namespace ScriptDataObjectsTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptDataObjects, NewObjectsHoldTheirDefaults)
{
    AudioTestController mc (false);

    ScriptingObjects::ScriptSliderPackData pack (nullptr, &mc);
    EXPECT_EQ (pack.getObjectName().toString(), "SliderPackData");
    EXPECT_EQ (pack.getSliderPackData().getNumSliders(), 16);
    EXPECT_FLOAT_EQ (pack.getSliderPackData().getValue (15), 1.0f);

    ScriptingObjects::ScriptTableData table (nullptr, &mc);
    EXPECT_EQ (table.getObjectName().toString(), "TableData");
    EXPECT_EQ (table.getTable().getNumCurvePoints(), 2);
    EXPECT_NEAR (table.getTable().getTableValue (0), 0.0f, 1e-6f);
    // Entry 256 is the middle of the lookup, where the default curve from 0 to 1 passes 0.5.
    EXPECT_NEAR (table.getTable().getTableValue (256), 0.5f, 0.01f) << "the lookup is filled at construction";
    EXPECT_GT (table.getTable().getTableValue (511), 0.99f);

    ScriptingObjects::ScriptAudioFile audio (nullptr);
    EXPECT_EQ (audio.getObjectName().toString(), "AudioFile");
    EXPECT_TRUE (audio.getBuffer()->isEmpty);
    EXPECT_EQ (audio.getNumSamples(), 0);
    // With no samples loaded the rate is still 44100, not 0.
    EXPECT_DOUBLE_EQ (audio.getSampleRate(), 44100.0);
}
} // namespace ScriptDataObjectsTest
