#pragma once

// The editor tests' network: a script processor's network with a chain in its root, made through
// the network's factories (the STK delay, the tests' own nodes), with undo on, and small helpers
// for synthetic mouse events, macro parameters and images.

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/support/GuiTestSupport.h"

#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/parameters/NodeParameter.h"

namespace vennet::test
{
/** A "Node" tree with NumChannels and, for containers, the children under "Nodes". */
inline juce::ValueTree nodeTreeWithChildren (const juce::String& path, const juce::String& id, std::initializer_list<juce::ValueTree> children = {},
                                             int channels = 2)
{
    auto v = nodeTree (id, path);
    v.setProperty (PropertyIds::NumChannels, channels, nullptr);

    if (path.startsWith ("container."))
    {
        juce::ValueTree nodes (PropertyIds::Nodes);

        for (const auto& c : children)
            nodes.appendChild (c, nullptr);

        v.appendChild (nodes, nullptr);
    }

    return v;
}

/** A network with a "container.chain" of ID "chain" in its root. */
struct EditorRig : public NetworkRig
{
    EditorRig()
    {
        chain = dynamic_cast<NodeContainer*> (add ("container.chain", "chain"));
        network().setUndoEnabled (true);

        // The network's selection updater registers on the message loop; a selection made before
        // that reaches no view.
        ovra::test::runMessageLoopFor (20);
    }

    /** Makes a node through the factories and appends it to the chain (null when none is made). */
    NodeBase* addToChain (const juce::String& path, const juce::String& id)
    {
        auto* n = dynamic_cast<NodeBase*> (network().create (path, id).getObject());

        if (n != nullptr && chain != nullptr)
            chain->addNode (n);

        return n;
    }

    /** Appends a macro parameter "id" (0 to 1) to the chain and waits until the chain has it. */
    NodeBase::Parameter* addMacro (const juce::String& id)
    {
        juce::ValueTree p (PropertyIds::Parameter);
        p.setProperty (PropertyIds::ID, id, nullptr);
        p.setProperty (PropertyIds::MinValue, 0.0, nullptr);
        p.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
        p.setProperty (PropertyIds::Value, 0.5, nullptr);
        chainNode().getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (p, nullptr);
        ovra::test::pumpUntil ([&] { return chainNode().findParameter (id) != nullptr; });
        return chainNode().findParameter (id);
    }

    NodeBase& chainNode() { return chain->asNode(); }
    ovra::PooledUIUpdater& updater() { return *network().getUIUpdater(); }

    NodeContainer* chain = nullptr;
};

/** A mouse event on the component at pos, pressed at down, with those modifiers. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::Point<float> down,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down,
                             now, clicks, pos != down);
}

/** The component painted (with its children) into a transparent image of its size. */
inline juce::Image snapshotOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** The pixels of a rectangle that differ from a colour. */
inline int countPixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) != colour ? 1 : 0;

    return n;
}

/** Colours equal but for the rounding of premultiplied pixels. */
inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The mouse of a window on the desktop, driven through its peer, so that JUCE's mouse source is
    really pressed and dragging (a drag-and-drop starts only from such a drag). */
struct PeerMouse
{
    explicit PeerMouse (juce::Component& w) : window (w) {}

    void press (juce::Component& c, juce::Point<int> p) { send (c, p, true); }
    void drag (juce::Component& c, juce::Point<int> p) { send (c, p, true); }
    void release (juce::Component& c, juce::Point<int> p) { send (c, p, false); }

    void send (juce::Component& c, juce::Point<int> local, bool buttonDown)
    {
        auto* peer = window.getPeer();

        if (peer == nullptr)
            return;

        time += 300; // far enough apart that no two presses make a double click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&c, local).toFloat(),
                                buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A component that is the drag-and-drop container of what it holds. */
struct DragHost : public juce::Component,
                  public juce::DragAndDropContainer
{
};
} // namespace vennet::test
