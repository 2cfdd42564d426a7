/*
 * Drives a provider over hand-made records through lookup, hover texts and default answers, then
 * follows components as they register at a holder, hear of rebuilds and leave it. The doubles are
 * objects with chosen names, a provider that owns the records and a holder that owns the provider.
 * An editor counts rebuild notices and paints, and the tests read effects from those counters. The
 * repaint test needs a window and a running message loop, because paints arrive later than the
 * call that asks for them.
 */
#include "devtools/debug/ApiProvider.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace ApiProviderGuiTest
{
using namespace ovra;

struct Named : public DebugableObjectBase
{
    Named (juce::Identifier objectName_, juce::Identifier instanceName_, bool hidden_ = false)
        : objectName (objectName_), instanceName (instanceName_), hidden (hidden_)
    {
    }

    juce::Identifier getObjectName() const override { return objectName; }
    juce::Identifier getInstanceName() const override { return instanceName; }
    juce::String getDebugDataType() const override { return "Type"; }
    juce::String getDebugValue() const override { return "value"; }
    bool isHiddenFromAutocomplete() const override { return hidden; }

    juce::Identifier objectName, instanceName;
    bool hidden;
};

/** A provider over records of its own. */
struct Provider : public ApiProviderBase
{
    // The array owns the new record but not o. The tests declare their objects before the
    // provider, so the records are destroyed first.
    void add (DebugableObjectBase* o) { records.add (new ObjectDebugInformation (o)); }
    int getNumDebugObjects() const override { return records.size(); }
    // An index outside the list gives null, because OwnedArray's subscript checks the range.
    DebugInformationBase* getDebugInformation (int index) const override { return records[index]; }

    juce::OwnedArray<DebugInformationBase> records;
};

struct Holder : public ApiProviderBase::Holder
{
    ApiProviderBase* getProviderBase() override { return &provider; }
    Provider provider;
};

struct Editor : public juce::Component,
                public ApiProviderBase::ApiComponentBase
{
    // Passing a holder to the base registers the editor during construction; a null holder leaves
    // it unregistered.
    explicit Editor (ApiProviderBase::Holder* h) : ApiComponentBase (h) {}
    void providerWasRebuilt() override { ++rebuilds; }
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }

    int rebuilds = 0;
    int paints = 0;
};

TEST (ApiProvider, LookupByTokenAndDefaultTexts)
{
    // hiddenEngine is added first and matches "Engine" by both names, so a lookup that ignored the
    // hidden flag would return it. noRecord is never added, which is why "Other" finds nothing.
    Named hiddenEngine ("Engine", "Engine", true), firstEngine ("Engine", "e1"), secondEngine ("Engine", "e2"),
        console ("Console", "c"), noRecord ("Other", "o");
    Provider provider;
    provider.add (&hiddenEngine);
    provider.add (&firstEngine);
    provider.add (&secondEngine);
    provider.add (&console);
    provider.records.add (new SettableDebugInfo());

    EXPECT_EQ (provider.getDebugObject ("Engine"), &firstEngine) << "the first that is not hidden";
    EXPECT_EQ (provider.getDebugObject ("e2"), &secondEngine);
    EXPECT_EQ (provider.getDebugObject ("Console"), &console);
    EXPECT_EQ (provider.getDebugObject ("c"), &console);
    EXPECT_EQ (provider.getDebugObject (""), nullptr);
    EXPECT_EQ (provider.getDebugObject ("Other"), nullptr);

    EXPECT_EQ (provider.getHoverString ("c"), "Type c: value");
    EXPECT_EQ (provider.getHoverString ("nothing"), "");

    for (int kind : { -1, 0, 3, 9001 })
    {
        // Both start with values other than the expected ones (a default Colour is transparent
        // black), so the checks pass only if the call writes its two output arguments.
        juce::Colour colour;
        char letter = 0;
        provider.getColourAndLetterForType (kind, colour, letter);
        EXPECT_EQ (colour.getARGB(), 0xffffffffu) << kind;
        EXPECT_EQ (letter, 'U') << kind;
    }

    Holder holder;
    EXPECT_EQ (holder.getCodeFontSize(), 15);
    EXPECT_EQ (holder.getActiveEditor(), nullptr);
    EXPECT_FALSE (holder.createApiTree().isValid());
    EXPECT_FALSE (holder.handleKeyPress (juce::KeyPress ('a'), nullptr));
}

TEST (ApiProvider, ComponentsRegisterOnceAndLeaveWhenDestroyed)
{
    Holder holder;
    Editor kept (&holder);
    kept.registerAtHolder(); // a second registration
    auto gone = std::make_unique<Editor> (&holder);
    Editor unregistered (nullptr);
    unregistered.registerAtHolder();

    // Two entries: kept once despite registering twice, and gone. The list keeps the order of
    // registration, so kept is at index 0.
    ASSERT_EQ (holder.getRegisteredComponents().size(), 2);
    EXPECT_EQ (holder.getRegisteredComponents()[0].get(), static_cast<ApiProviderBase::ApiComponentBase*> (&kept));

    holder.rebuild();
    EXPECT_EQ (kept.rebuilds, 1);
    EXPECT_EQ (gone->rebuilds, 1);

    // Destroying the editor takes it off the list, so the next rebuild reaches only kept, whose
    // count goes from 1 to 2.
    gone.reset();
    holder.rebuild();
    EXPECT_EQ (kept.rebuilds, 2);
    EXPECT_EQ (holder.getRegisteredComponents().size(), 1);
    EXPECT_EQ (unregistered.rebuilds, 0) << "a component with a null holder never registers";

    // A component outliving its holder does nothing when it leaves.
    auto shortLived = std::make_unique<Holder>();
    auto orphan = std::make_unique<Editor> (shortLived.get());
    shortLived.reset();
    orphan->registerAtHolder();
    orphan.reset();

    // Moving to another holder: leave, replace, register.
    Holder other;
    struct Movable : public Editor
    {
        using Editor::Editor;
        void moveTo (ApiProviderBase::Holder* h)
        {
            // Deregistering works through the current holder member, so it must come before the
            // assignment. Otherwise the old holder would keep its entry and still list two
            // components instead of one.
            deregisterAtHolder();
            // Here the name means the inherited member, not the test's local variable.
            holder = h;
            registerAtHolder();
        }
    } moving (&holder);
    moving.moveTo (&other);
    EXPECT_EQ (holder.getRegisteredComponents().size(), 1);
    EXPECT_EQ (other.getRegisteredComponents().size(), 1);
}

TEST (ApiProvider, TheRepaintUpdaterRepaintsOnlyLiveComponents)
{
    Holder holder;
    juce::Component content;
    Editor listed (&holder), other (&holder);
    auto goneSoon = std::make_unique<Editor> (&holder);

    listed.setBounds (0, 0, 20, 20);
    other.setBounds (40, 40, 20, 20);
    goneSoon->setBounds (40, 0, 20, 20);

    for (auto* e : { &listed, &other, goneSoon.get() })
        content.addAndMakeVisible (e);

    test::ScopedWindow window (content, 60, 60);
    // Waits out the first paints, so that those counted later come from the updater.
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return listed.paints > 0 && other.paints > 0; }));

    auto& updater = holder.getRepaintUpdater();
    EXPECT_EQ (updater.getCurrentIndex(), -1);
    updater.addComponent (&listed);
    updater.addComponent (goneSoon.get());
    goneSoon.reset(); // its entry stays in the list and must be skipped

    for (int round = 1; round <= 3; ++round)
    {
        // The count is taken before the update, and the loop then runs until it has grown, since a
        // repaint is only a request that the message loop serves afterwards.
        const int before = listed.paints;
        updater.update (round);
        EXPECT_EQ (updater.getCurrentIndex(), round);
        EXPECT_TRUE (test::runMessageLoopUntil ([&] { return listed.paints > before; })) << round;
    }
}

} // namespace ApiProviderGuiTest
