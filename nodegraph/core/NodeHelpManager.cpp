#include "nodegraph/core/NodeHelpManager.h"

#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "nodegraph/core/DspNetwork.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

#include <cmath>

namespace vennet
{
namespace
{
ovra::MainController* mainControllerOf (NodeBase& node)
{
    if (auto* network = node.getRootNetwork())
        if (auto* p = network->getThisAsProcessor())
            return p->getMainController();

    return nullptr;
}

int hexDigit (juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');

    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a') + 10;

    if (c >= 'A' && c <= 'F')
        return (int) (c - 'A') + 10;

    return -1;
}

/** The low 32 bits of the hexadecimal number the digits of the text spell (others skipped). */
juce::uint32 readHex (juce::String::CharPointerType p)
{
    juce::uint32 result = 0;

    for (; ! p.isEmpty(); ++p)
        if (const int d = hexDigit (*p); d >= 0)
            result = (result << 4) | (juce::uint32) d;

    return result;
}

/** The low 32 bits of a decimal integer: leading white space, one sign, digits up to the first
    other character. Counted modulo 2^64, so no text overflows. */
juce::uint32 readDecimal (juce::String::CharPointerType p)
{
    p.incrementToEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::uint64 result = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        result = result * 10u + (juce::uint64) (*p - '0');

    return (juce::uint32) (negative ? (0u - result) : result);
}
} // namespace

NodeBase::HelpManager::Listener::~Listener()
{
    masterReference.clear();
}

NodeBase::HelpManager::HelpManager (NodeBase& node, juce::ValueTree nodeTree)
    : ovra::ControlledObject (mainControllerOf (node))
{
    propertyListener.setCallback (nodeTree, { PropertyIds::Comment, PropertyIds::NodeColour, PropertyIds::CommentWidth },
                                  ovra::valuetree::AsyncMode::Asynchronously,
                                  [this] (const juce::Identifier& id, const juce::var& value) { propertyChanged (id, value); });
}

NodeBase::HelpManager::~HelpManager()
{
    propertyListener.setCallback ({}, {}, ovra::valuetree::AsyncMode::Unregistered, {});
    renderer.reset();
}

template <typename Call>
void NodeBase::HelpManager::callListeners (Call&& call)
{
    // A copy: a listener may add or remove listeners while it is told.
    const auto listeners = helpListeners;

    for (const auto& l : listeners)
        if (auto* listener = l.get())
            call (*listener);
}

void NodeBase::HelpManager::addHelpListener (Listener* l)
{
    if (l == nullptr)
        return;

    for (const auto& existing : helpListeners)
        if (existing.get() == l)
            return;

    helpListeners.add (l);
    l->onHelpResized (commentWidth + 30.0f, commentHeight + 20.0f);
}

void NodeBase::HelpManager::removeHelpListener (Listener* l)
{
    for (int i = helpListeners.size(); --i >= 0;)
        if (helpListeners.getReference (i).get() == l)
            helpListeners.remove (i);
}

void NodeBase::HelpManager::propertyChanged (const juce::Identifier& id, const juce::var& value)
{
    if (id == PropertyIds::NodeColour)
    {
        commentColour = colourFromVar (value);

        // A colour without alpha (the stored default 0 among them) shows the default.
        if (commentColour < 0x01000000u)
            commentColour = defaultCommentColour;

        if (renderer != nullptr)
        {
            // The style is read while parsing: a new colour parses again, and the page is measured
            // again at once so that drawing it lays nothing out.
            auto style = renderer->getStyleData();
            style.textColour = juce::Colour (commentColour);
            renderer->setStyleData (style);
            renderer->getHeightForWidth (commentWidth);
            callListeners ([] (Listener& l) { l.onHelpRepaint(); });
        }
    }
    else if (id == PropertyIds::Comment)
    {
        // Laid out, a comment of megabytes would make the canvas millions of pixels tall.
        helpText = value.toString();

        if (helpText.length() > maxShownCommentLength)
            helpText = helpText.substring (0, maxShownCommentLength) + "...";

        rebuild();
    }
    else if (id == PropertyIds::CommentWidth)
    {
        const auto w = (double) value;

        if (std::isfinite (w) && w >= 1.0 && w <= (double) maxCommentWidth)
            commentWidth = (float) w;

        rebuild();
    }
}

void NodeBase::HelpManager::rebuild()
{
    if (helpText.isNotEmpty())
    {
        renderer = std::make_unique<ovra::MarkdownRenderer> (helpText);
        // Links in the help text resolve against the project's documentation.
        if (auto* mc = getMainController())
            renderer->setDatabaseHolder (mc->getProjectDocHolder());

        auto style = renderer->getStyleData();
        style.textColour = juce::Colour (commentColour);
        style.fontSize = commentFontSize;
        renderer->setStyleData (style); // parses: the text is not empty
        commentHeight = renderer->getHeightForWidth (commentWidth);
    }
    else
    {
        renderer.reset();
        commentHeight = 0.0f;
    }

    callListeners ([this] (Listener& l) { l.onHelpResized (commentWidth + 30.0f, commentHeight); });
}

juce::uint32 NodeBase::HelpManager::colourFromVar (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return (juce::uint32) (juce::int64) value;

    if (value.isString())
    {
        const auto text = value.toString();

        if (text.startsWith ("0x"))
            return readHex (text.getCharPointer() + 2);

        return readDecimal (text.getCharPointer());
    }

    return 0;
}

juce::uint32 NodeBase::HelpManager::readColour (const juce::ValueTree& nodeTree)
{
    for (auto t = nodeTree; t.getParent().isValid(); t = t.getParent())
        if (t.hasProperty (PropertyIds::NodeColour))
            if (const auto c = colourFromVar (t.getProperty (PropertyIds::NodeColour)); c > 0x00ffffffu)
                return c;

    return 0;
}
} // namespace vennet
