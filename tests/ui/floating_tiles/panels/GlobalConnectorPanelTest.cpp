// The sampler connector over a real tree with two samplers: connecting it from its JSON switches
// the sampler panels of its container (nested ones too), but neither a panel of another type nor
// a second connector; a preset load connects the group to the first sampler, or leaves it; as
// the root panel it connects nothing; and its place in a horizontal tile is 18 pixels high.

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"

#include "sampler/ModulatorSampler.h"
#include "ui/floating_tiles/FloatingTileIterator.h"
#include "ui/floating_tiles/panels/GlobalConnectorPanel.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "vq_core/threading/LockFreeDispatcher.h"

namespace GlobalConnectorPanelTest
{
using namespace ovra;
using namespace ovra::test;

using Connector = GlobalConnectorPanel<ModulatorSampler>;

/** A processor-connected panel standing for a processor type: the panel classes that show a
    sampler are not in this layer, so the test registers these under free ids of the table. */
template <const char* processorType>
struct TypedPanel : public PanelWithProcessorConnection
{
    explicit TypedPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent) {}

    juce::Identifier getTypeId() const override { return "TypedPanel"; }
    juce::Identifier getProcessorTypeId() const override { return processorType; }
    juce::Component* createContentComponent (int) override { return new juce::Component(); }
    void fillModuleList (juce::StringArray&) override {}
};

inline constexpr char samplerType[] = "StreamingSampler";
inline constexpr char sineType[] = "SineSynth";

struct ConnectorGroup : public TileFixture
{
    ConnectorGroup()
    {
        mc.root->getHandler()->add (sine = new ovra::SineSynth (&mc, "Sine", 8), nullptr);
        mc.root->getHandler()->add (first = new ModulatorSampler (&mc, "Sampler1", 8), nullptr);
        mc.root->getHandler()->add (second = new ModulatorSampler (&mc, "Sampler2", 8), nullptr);
        root.setBounds (0, 0, 400, 600);
    }

    /** A connector, a sampler panel, a panel of the sine, a second connector and, one container
        down, another sampler panel. */
    void buildGroup()
    {
        ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
            {"Type": "GlobalConnectorStreamingSampler"},
            {"Type": "SampleMapPool"},
            {"Type": "ImagePool", "ProcessorId": "Sine"},
            {"Type": "GlobalConnectorStreamingSampler"},
            {"Type": "VerticalTile", "Content": [{"Type": "Spacer"}, {"Type": "AudioFilePool"}]}]})")).wasOk());

        FloatingTile::Iterator<PanelWithProcessorConnection> it (&root);
        ASSERT_EQ (it.getNumPanels(), 5);
        connector = dynamic_cast<Connector*> (it.getPanels()[0]);
        samplerPanel = it.getPanels()[1];
        sinePanel = it.getPanels()[2];
        otherConnector = dynamic_cast<Connector*> (it.getPanels()[3]);
        nestedPanel = it.getPanels()[4];
        ASSERT_NE (connector, nullptr);
        ASSERT_NE (otherConnector, nullptr);
        ASSERT_EQ (sinePanel->getConnectedProcessor(), sine);
    }

    /** Takes the sampler out of the tree and deletes it, with the delete message the tree sends
        before a processor goes. */
    void deleteSampler (ModulatorSampler*& s)
    {
        mc.root->getHandler()->remove (s, false);
        std::unique_ptr<Processor> removed (s);
        s->sendDeleteMessage();
        s = nullptr;
    }

    static void connectByJson (PanelWithProcessorConnection& p, const char* id)
    {
        p.fromDynamicObject (juce::JSON::parse (juce::String (R"({"Type": "GlobalConnectorStreamingSampler", "ProcessorId": ")") + id + "\"}"));
    }

    /** The processors of connector, sampler panel, sine panel, second connector, nested panel. */
    juce::Array<Processor*> connections() const
    {
        return { connector->getConnectedProcessor(), samplerPanel->getConnectedProcessor(), sinePanel->getConnectedProcessor(),
                 otherConnector->getConnectedProcessor(), nestedPanel->getConnectedProcessor() };
    }

    // The product's panel types first, so that the stand-ins below replace their pool tables
    // for this test (and give them back after it).
    const bool productTypesRegistered = (registerPanelTypes(), true);

    ScopedPanelType samplerPanels { "SampleMapPool", creator<TypedPanel<samplerType>>() };
    ScopedPanelType nestedSamplerPanels { "AudioFilePool", creator<TypedPanel<samplerType>>() };
    ScopedPanelType sinePanels { "ImagePool", creator<TypedPanel<sineType>>() };

    ovra::SineSynth* sine = nullptr;
    ModulatorSampler* first = nullptr;
    ModulatorSampler* second = nullptr;
    FloatingTile root { &mc, nullptr };

    Connector* connector = nullptr;
    Connector* otherConnector = nullptr;
    PanelWithProcessorConnection* samplerPanel = nullptr;
    PanelWithProcessorConnection* sinePanel = nullptr;
    PanelWithProcessorConnection* nestedPanel = nullptr;
};

TEST_F (ConnectorGroup, ConnectingFromJsonSwitchesTheSamplerPanelsButNotOtherTypesOrConnectors)
{
    buildGroup();
    using P = juce::Array<Processor*>;

    connectByJson (*otherConnector, "Sampler1");
    EXPECT_EQ (connections(), (P { nullptr, first, sine, first, first }));

    connectByJson (*connector, "Sampler2");
    EXPECT_EQ (connections(), (P { second, second, sine, first, second })) << "the second connector keeps its sampler";

    // Every change of the connector's processor reaches the group, its deletion too.
    connector->connectTo (first, 0);
    EXPECT_EQ (connections(), (P { first, first, sine, first, first }));

    deleteSampler (first);
    EXPECT_EQ (connections(), (P { nullptr, nullptr, sine, nullptr, nullptr }));
}

TEST_F (ConnectorGroup, APresetLoadConnectsTheGroupToTheFirstSamplerOrLeavesItWithoutOne)
{
    buildGroup();
    using P = juce::Array<Processor*>;
    connectByJson (*connector, "Sampler2");

    mc.getLockFreeDispatcher().sendPresetLoadFinished();
    EXPECT_EQ (connections(), (P { first, first, sine, first, first })) << "both connectors follow the preset";

    // A tree without samplers: what the panels show stays.
    deleteSampler (first);
    deleteSampler (second);
    samplerPanel->connectTo (sine, 0);
    mc.getLockFreeDispatcher().sendPresetLoadFinished();
    EXPECT_EQ (connections(), (P { nullptr, sine, sine, nullptr, nullptr }));
}

TEST_F (ConnectorGroup, AConnectorAsTheRootPanelConnectsNothing)
{
    buildGroup();
    FloatingTile lone (&mc, nullptr);
    ASSERT_TRUE (lone.setContent (juce::JSON::parse (R"({"Type": "GlobalConnectorStreamingSampler", "ProcessorId": "Sampler2"})")).wasOk());

    auto* rootConnector = dynamic_cast<Connector*> (lone.getCurrentFloatingPanel());
    ASSERT_NE (rootConnector, nullptr);
    EXPECT_EQ (rootConnector->getConnectedProcessor(), second);

    EXPECT_EQ (samplerPanel->getConnectedProcessor(), nullptr);
    EXPECT_EQ (nestedPanel->getConnectedProcessor(), nullptr);
    EXPECT_EQ (sinePanel->getConnectedProcessor(), sine);

    rootConnector->connectTo (first, 0);
    EXPECT_EQ (samplerPanel->getConnectedProcessor(), nullptr);
}

TEST_F (ConnectorGroup, TheConnectorIs18PixelsHighWithoutTitleAndShowsAnEmptyComponent)
{
    buildGroup();
    auto* tile = connector->getParentShell();
    ASSERT_NE (tile, nullptr);

    EXPECT_EQ (Connector::getPanelId().toString(), "GlobalConnectorStreamingSampler");
    EXPECT_EQ (connector->getTypeId(), Connector::getPanelId());
    EXPECT_EQ (connector->getProcessorTypeId().toString(), "Skip");
    EXPECT_EQ (connector->getFixedPanelHeight(), 18);
    EXPECT_FALSE (connector->wantsTitleBar());
    EXPECT_EQ (tile->getHeight(), 18);
    EXPECT_FALSE (tile->showsTitleBar());

    connector->connectTo (second, 0);
    auto* content = connector->getContent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getNumChildComponents(), 0);
    EXPECT_FALSE (connector->getProcessorSelector().isVisible());

    juce::StringArray ids;
    connector->fillModuleList (ids);
    EXPECT_EQ (ids, juce::StringArray ({ "Sampler1", "Sampler2" }));

    // The layout JSON is the connected base's: the id of the sampler it shows.
    EXPECT_EQ (connector->toDynamicObject()["ProcessorId"], juce::var ("Sampler2"));
    EXPECT_EQ (connector->toDynamicObject()["Type"], juce::var ("GlobalConnectorStreamingSampler"));
}

TEST (GlobalConnector, AConnectorGoneBeforeThePresetLoadIsNotTold)
{
    AudioTestController mc (false);
    mc.root->getHandler()->add (new ModulatorSampler (&mc, "Sampler1", 8), nullptr);

    {
        FloatingTile tile (&mc, nullptr);
        tile.setNewContent (Connector::getPanelId());
        ASSERT_NE (dynamic_cast<Connector*> (tile.getCurrentFloatingPanel()), nullptr);
    }

    mc.getLockFreeDispatcher().sendPresetLoadFinished();
}
} // namespace GlobalConnectorPanelTest
