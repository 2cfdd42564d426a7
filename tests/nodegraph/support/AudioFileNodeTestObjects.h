#pragma once

// An audio-file DSP object carried by the tests' wrapper node, a counting display, node trees
// with stored properties, and the ramp file of AudioFileTestHelpers.h.

#include "tests/nodegraph/support/AudioFileTestHelpers.h"
#include "tests/nodegraph/support/WrappedTestNodes.h"

#include "nodegraph/nodes/AudioFileNodeBase.h"

namespace vennet::test
{
class FileObject : public AudioFileNodeBase
{
public:
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "file"; }

    void process (ProcessBlockData&) noexcept {}
    void reset() noexcept {}
};

using FileNode = WrappedTestNode<FileObject>;

/** Counts what it is told. */
struct Display : public AudioFileNodeBase::Listener
{
    void audioFileChanged (AudioFileNodeBase::AudioFile* f) override
    {
        last = f;
        ++changes;
    }

    AudioFileNodeBase::AudioFile* last = nullptr;
    int changes = 0;
};

inline juce::ValueTree nodeTree (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree t (PropertyIds::Node);
    t.setProperty (PropertyIds::ID, "player", nullptr);

    if (properties.size() > 0)
    {
        juce::ValueTree props (PropertyIds::Properties);

        for (const auto& p : properties)
        {
            juce::ValueTree one (PropertyIds::Property);
            one.setProperty (PropertyIds::ID, p.first, nullptr).setProperty (PropertyIds::Value, p.second, nullptr).setProperty (PropertyIds::Public, false, nullptr);
            props.appendChild (one, nullptr);
        }

        t.appendChild (props, nullptr);
    }

    return t;
}

} // namespace vennet::test
