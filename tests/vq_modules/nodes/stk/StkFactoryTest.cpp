// The "stk" factory: its id, its thirteen registrations in order, the node each catalogue path
// makes in a mono and a polyphonic network, the paths it does not answer, and its id functions.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/stk/StkTestRig.h"
#include "vq_modules/nodes/factories/NodeFactories.h"

#include <typeinfo>

namespace StkFactoryTest
{
using namespace vennet;
using namespace vennet::stktest;

TEST (StkFactory, CataloguePathsInMonoAndPolyphonicNetworks)
{
    struct Row
    {
        const char* id;
        const std::type_info& mono;
        const std::type_info& poly;
    };

    // The reverbs and the chorus have one voice in a polyphonic network too.
    const Row rows[] = {
        { "delay_a", typeid (stk::Node<stk::DelayAWrapper<1>>), typeid (stk::Node<stk::DelayAWrapper<256>>) },
        { "delay_l", typeid (stk::Node<stk::DelayLWrapper<1>>), typeid (stk::Node<stk::DelayLWrapper<256>>) },
        { "jc_rev", typeid (stk::Node<stk::JCRevWrapper>), typeid (stk::Node<stk::JCRevWrapper>) },
        { "prc_rev", typeid (stk::Node<stk::PRCRevWrapper>), typeid (stk::Node<stk::PRCRevWrapper>) },
        { "chorus", typeid (stk::Node<stk::ChorusWrapper>), typeid (stk::Node<stk::ChorusWrapper>) },
        { "formswep", typeid (stk::Node<stk::FormSwepWrapper<1>>), typeid (stk::Node<stk::FormSwepWrapper<256>>) },
        { "plucked", typeid (stk::Node<stk::PluckedWrapper<1>>), typeid (stk::Node<stk::PluckedWrapper<256>>) },
        { "guitar", typeid (stk::Node<stk::GuitarWrapper<1>>), typeid (stk::Node<stk::GuitarWrapper<256>>) },
    };

    for (bool poly : { false, true })
    {
        Rig rig (poly);

        for (const auto& r : rows)
        {
            SCOPED_TRACE (juce::String (r.id) + (poly ? " poly" : " mono"));
            auto* n = rig.add (stkTree (r.id));
            ASSERT_NE (n, nullptr);
            EXPECT_EQ (typeid (*n), poly ? r.poly : r.mono);
            EXPECT_EQ (n->isPolyphonic(), poly && r.poly != r.mono);
        }
    }
}

TEST (StkFactory, RegistrationOrderIdAndPathsItDoesNotAnswer)
{
    Rig rig (true);
    stk::StkFactory factory (&rig.network);
    EXPECT_EQ (factory.getId().toString(), "stk");
    EXPECT_EQ (factory.getModuleList().joinIntoString (" "),
               "stk.delay_a stk.delay_l stk.jc_rev stk.prc_rev stk.chorus stk.formswep stk.plucked stk.guitar");
    EXPECT_TRUE (rig.network.getFactoryIds().contains ("stk"));

    for (const char* path : { "stk.nothing", "stk", "stk.", "stk.delay_a.x", "core.delay_a", "STK.delay_a", "stk.Delay_A" })
    {
        SCOPED_TRACE (path);
        auto tree = nodeTree ("x", path);

        for (bool poly : { false, true })
        {
            std::unique_ptr<NodeBase> n (factory.createNode (tree, poly));
            EXPECT_EQ (n, nullptr);
        }
    }

    // The polyphonic list first in a polyphonic network, one voice otherwise.
    std::unique_ptr<NodeBase> poly (factory.createNode (nodeTree ("p", "stk.guitar"), true));
    std::unique_ptr<NodeBase> mono (factory.createNode (nodeTree ("m", "stk.guitar"), false));
    ASSERT_NE (poly, nullptr);
    ASSERT_NE (mono, nullptr);
    EXPECT_TRUE (poly->isPolyphonic());
    EXPECT_FALSE (mono->isPolyphonic());
}

TEST (StkFactory, IdFunctionsAnswerOneIdentifierPerNodeId)
{
    EXPECT_EQ (stk::getNodeId<stk::DelayAWrapper<1>>(), stk::getNodeId<stk::DelayAWrapper<256>>());
    EXPECT_EQ (stk::getNodeId<stk::GuitarWrapper<1>>(), stk::getNodeId<stk::GuitarWrapper<1>>());
    EXPECT_EQ (stk::getNodeId<stk::JCRevWrapper>().toString(), "jc_rev");
    EXPECT_EQ (stk::getNodeId<stk::ChorusWrapper>().getCharPointer(), stk::getNodeId<stk::ChorusWrapper>().getCharPointer());
    EXPECT_EQ (stk::getNodeId<stk::FormSwepWrapper<256>>().getCharPointer(), stk::getNodeId<stk::FormSwepWrapper<1>>().getCharPointer());

    const auto& table = NodeFactoryTables::get (NodeFactoryTables::Kind::stk);

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.nodeId);
        ASSERT_TRUE (row.exists());
        EXPECT_EQ (row.mono.id(), row.mono.id());
        EXPECT_EQ (row.mono.id().toString(), row.nodeId);

        if (row.hasPolyForm)
        {
            EXPECT_EQ (row.poly.id(), row.mono.id());
        }
    }
}
} // namespace StkFactoryTest
