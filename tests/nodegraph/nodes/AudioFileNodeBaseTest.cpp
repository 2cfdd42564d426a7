// Audio-file nodes in a real script processor: the two properties, binding slots and own files,
// listeners, and loads from a script reaching the node's buffer and "File".
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/nodegraph/support/AudioFileNodeTestObjects.h"

#include "nodegraph/nodes/AudioFileNodeBase.h"

namespace AudioFileNodeBaseTest
{
using namespace vennet;
using namespace vennet::test;

TEST (AudioFileNodeBase, ANewNodeStoresBothPropertiesAndBindsAnOwnEmptyFile)
{
    NetworkRig t;
    NodeBase::Ptr node (new FileNode (&t.network(), nodeTree ({})));
    auto& obj = dynamic_cast<FileNode&> (*node).obj;

    const auto props = node->getValueTree().getChildWithName (PropertyIds::Properties);
    ASSERT_EQ (props.getNumChildren(), 2);
    EXPECT_EQ (props.getChild (0)[PropertyIds::ID].toString(), "SampleIndex");
    EXPECT_EQ ((int) props.getChild (0)[PropertyIds::Value], -1);
    EXPECT_EQ (props.getChild (1)[PropertyIds::ID].toString(), "File");
    EXPECT_EQ (props.getChild (1)[PropertyIds::Value].toString(), "");

    ASSERT_NE (obj.getAudioFile(), nullptr);
    EXPECT_TRUE (obj.isUsingOwnFile());
    EXPECT_EQ (obj.getAudioFile()->getNumSamples(), 0);
}

TEST (AudioFileNodeBase, SampleIndexBindsSlotsAndOwnFilesAndTellsEveryDisplay)
{
    NetworkRig t;
    NodeBase::Ptr node (new FileNode (&t.network(), nodeTree ({ { "SampleIndex", 2 } })));
    auto& obj = dynamic_cast<FileNode&> (*node).obj;
    auto* holder = dynamic_cast<ovra::ComplexDataHolder*> (t.p);
    ASSERT_NE (holder, nullptr);

    EXPECT_FALSE (obj.isUsingOwnFile());
    EXPECT_EQ (obj.getAudioFile(), holder->getOrCreateAudioFile (2));

    Display a, b;
    obj.addListener (&a);
    EXPECT_EQ (a.changes, 1);
    EXPECT_EQ (a.last, obj.getAudioFile()); // shown at once
    obj.addListener (&a); // told again, listed once (each change below counts one)
    a.changes = 1;

    obj.addListener (&b);
    auto tree = obj.sampleIndex.getPropertyTree();

    tree.setProperty (PropertyIds::Value, -1, nullptr);
    EXPECT_TRUE (obj.isUsingOwnFile());
    auto* own = obj.getAudioFile();
    EXPECT_NE (own, holder->getOrCreateAudioFile (2));
    EXPECT_EQ (a.changes, 2);
    EXPECT_EQ (b.changes, 2);

    // -1 again: nothing happens (a change of var type makes the tree notify again).
    tree.setProperty (PropertyIds::Value, -1.0, nullptr);
    EXPECT_EQ (b.changes, 2);
    EXPECT_EQ (obj.getAudioFile(), own);
    EXPECT_EQ (a.changes, 2);

    tree.setProperty (PropertyIds::Value, 0, nullptr);
    EXPECT_EQ (b.changes, 3);
    EXPECT_FALSE (obj.isUsingOwnFile());
    EXPECT_EQ (obj.getAudioFile(), holder->getOrCreateAudioFile (0));
    EXPECT_EQ (a.last, obj.getAudioFile());
    EXPECT_EQ (b.last, obj.getAudioFile());
    EXPECT_EQ (a.changes, 3);

    obj.removeListener (&b);
    tree.setProperty (PropertyIds::Value, 1, nullptr);
    EXPECT_EQ (a.changes, 4);
    EXPECT_EQ (b.changes, 3);
}

TEST (AudioFileNodeBase, AScriptLoadReplacesTheBufferAndRewritesFileWithOneLoad)
{
    NetworkRig t;

    const auto ref = writeRampFile (t.home, "ramp.wav");

    NodeBase::Ptr node (new FileNode (&t.network(), nodeTree ({ { "SampleIndex", 0 } })));
    auto& obj = dynamic_cast<FileNode&> (*node).obj;
    const auto* before = obj.getCurrentBuffer().get();

    // The audio file object the script sees for slot 0, loading as its "loadFile" does.
    dynamic_cast<ovra::ComplexDataHolder*> (t.p)->getOrCreateAudioFile (0)->loadFile (ref);
    ovra::test::pumpUntil ([&] { return obj.getCurrentBuffer().get() != before; });

    const auto now = obj.getCurrentBuffer();
    EXPECT_EQ (now->reference, "{AUDIO_FILES}ramp.wav");
    EXPECT_EQ (now->all.getNumSamples(), 500);
    EXPECT_EQ (obj.file.getPropertyTree()[PropertyIds::Value].toString(), "{AUDIO_FILES}ramp.wav");

    // Writing "File" back asked the file to load what it holds: the buffer is the same one.
    ovra::test::runMessageLoopFor (50);
    EXPECT_EQ (obj.getCurrentBuffer().get(), now.get());

    // An audio-thread read sees the current buffer, and without the lock keeps the last one.
    const AudioFileNodeBase::Buffer* last = nullptr;
    {
        AudioFileNodeBase::ScopedBufferRead r (obj, last);
        EXPECT_EQ (r.get(), now.get());
    }
}
} // namespace AudioFileNodeBaseTest
