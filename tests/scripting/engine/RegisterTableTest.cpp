/*
 * Checks the table behind a script's `reg` variables, first filled directly through
 * RegisterStorage and then through `reg` declarations run by an engine. Both routes meet the same
 * limit of 32 slots, but a direct add past it is ignored while a script declaration past it fails
 * the run.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/engine/ScriptNamespaces.h"

namespace RegisterTableTest
{
using Registers = ovra::OvraJavascriptEngine::RootObject::RegisterStorage;

TEST (RegisterTable, SlotsAreClaimedInOrderAndNeverMove)
{
    auto table = std::make_unique<Registers>();
    EXPECT_EQ (table->getNumUsedRegisters(), 0);
    EXPECT_EQ (table->getRegisterIndex ("a"), -1);
    // Indices past the last slot, 31, are answered with void, null pointer or null name.
    EXPECT_TRUE (table->getFromRegister (40).isVoid());
    EXPECT_EQ (table->getVarPointer (32), nullptr);
    EXPECT_TRUE (table->getRegisterName (32).isNull());

    table->addRegister ("a", 1);
    auto* a = table->getVarPointer (0);
    table->addRegister ("b", 2);
    // A known name overwrites its own slot, so the count stays at 2 and slot 0 goes from 1 to 3.
    table->addRegister ("a", 3);
    EXPECT_EQ (table->getNumUsedRegisters(), 2);
    EXPECT_EQ (table->getRegisterName (1).toString(), "b");
    EXPECT_EQ ((int) table->getFromRegister (0), 3);

    for (int i = 2; i < Registers::numSlots; ++i)
        table->addRegister ("r" + juce::String (i), i);

    // The 33rd name finds no slot and changes nothing; the early pointer still reads register a.
    table->addRegister ("overflow", 99);
    EXPECT_EQ (table->getRegisterIndex ("overflow"), -1);
    EXPECT_EQ (table->getNumUsedRegisters(), 32);
    EXPECT_EQ ((int) table->getFromRegister (31), 31);
    EXPECT_EQ (a, table->getVarPointer (table->getRegisterIndex ("a")));
    EXPECT_EQ ((int) *a, 3);
}

TEST (RegisterTable, DeclarationsRecordTheirPlace)
{
    ovra::OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("var x = 1;\nreg first = 1;\nreg second = first + 1;").wasOk());

    auto& registers = engine.getRoot()->specialData->registers;
    EXPECT_EQ (registers.getNumUsedRegisters(), 2);
    EXPECT_EQ ((int) registers.getFromRegister (1), 2);
    const int first = registers.getLocationForRegister (0).charNumber;
    const int second = registers.getLocationForRegister (1).charNumber;
    // The first line fills offsets 0 to 10. "reg first = 1;\n" adds 15 characters, so the third
    // line begins at 26.
    EXPECT_GE (first, 11);   // after "var x = 1;\n"
    EXPECT_GE (second, 26);  // after the first declaration
    EXPECT_LT (first, 26);

    // A 33rd declaration is refused where it stands.
    juce::String script;

    // r0 to r31 fill the table, which leaves r32 as the first name without a slot.
    for (int i = 0; i < 33; ++i)
        script << "reg r" << i << " = " << i << ";\n";

    ovra::OvraJavascriptEngine full;
    auto r = full.execute (script);
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("r32: error at definition")) << r.getErrorMessage();
}
} // namespace RegisterTableTest
