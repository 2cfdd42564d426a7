/*
 * Recursive walks turn script objects into value trees and back, and the public functions start
 * them at the root or chain them with the compressed text form. Text is first read into a tree and
 * then becomes an object; the way back runs in reverse. An object does not record its root's type,
 * so callers must supply one to rebuild a tree. No state is kept between calls, and edits to new
 * trees bypass undo.
 */
#include "pools/ValueTreeConverters.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/notification/text/ValueTreeText.h"

namespace ovra
{
namespace ValueTreeConverters
{
namespace
{
void fillObjectFromTree (juce::DynamicObject& object, const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object.setProperty (name, tree.getProperty (name));
    }

    // Children follow the properties, so a child whose type equals a property name replaces that
    // value: property a = 1 plus a child of type a leaves only the child's object under a.
    for (const auto& child : tree)
    {
        juce::DynamicObject::Ptr childObject (new juce::DynamicObject());
        fillObjectFromTree (*childObject, child);
        object.setProperty (child.getType(), juce::var (childObject.get()));
    }
}

void fillTreeFromObject (juce::ValueTree& tree, juce::DynamicObject& object, int depth)
{
    for (const auto& p : object.getProperties())
    {
        if (p.value.isObject())
        {
            juce::ValueTree child (p.name);

            // The root runs at depth 0, so an object reached at depth 256 still gets its plain
            // values, but its own object values become empty children.
            if (auto* o = p.value.getDynamicObject(); o != nullptr && depth < maxDepth)
                fillTreeFromObject (child, *o, depth + 1);

            tree.appendChild (child, nullptr);
        }
        else
        {
            tree.setProperty (p.name, p.value, nullptr);
        }
    }
}

// Depth grows by one per element, whether list or component. A list holding component A, whose
// childComponents holds B, runs at depths 0, 1 and 2, and B hangs directly under A without a
// ContentProperties node between them.
juce::ValueTree convertComponents (const juce::var& v, int depth)
{
    static const juce::Identifier contentProperties ("ContentProperties");
    static const juce::Identifier component ("Component");
    static const juce::Identifier childComponents ("childComponents");

    if (depth > maxDepth)
        return {};

    if (auto* list = v.getArray())
    {
        juce::ValueTree tree (contentProperties);

        for (const auto& element : *list)
        {
            auto child = convertComponents (element, depth + 1);

            // Elements that are neither array nor object, or lie too deep, leave no child, so
            // child positions can differ from list positions: [1, {}] gives one child.
            if (child.isValid())
                tree.appendChild (child, nullptr);
        }

        return tree;
    }

    if (auto* o = v.getDynamicObject())
    {
        juce::ValueTree tree (component);

        // Only arrays are left out; a nested object stays a property value that refers to the same
        // object as the input.
        for (const auto& p : o->getProperties())
            if (! p.value.isArray())
                tree.setProperty (p.name, p.value, nullptr);

        if (auto* children = o->getProperty (childComponents).getArray())
        {
            for (const auto& element : *children)
            {
                auto child = convertComponents (element, depth + 1);

                if (child.isValid())
                    tree.appendChild (child, nullptr);
            }
        }

        return tree;
    }

    return {};
}

// The node is a handle to shared data, so changes f makes to it reach the caller's tree. Children
// are read after f returns, so f may add some to its node and they are visited too; it must not
// alter the sibling list being walked.
bool visit (juce::ValueTree node, const std::function<bool (juce::ValueTree&)>& f)
{
    if (! f (node))
        return false;

    for (auto child : node)
        if (! visit (child, f))
            return false;

    return true;
}
} // namespace

juce::var convertValueTreeToDynamicObject (const juce::ValueTree& tree)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    fillObjectFromTree (*object, tree);
    // The var takes its own reference before the local pointer lets go, which keeps the object
    // alive for the caller.
    return juce::var (object.get());
}

juce::ValueTree convertDynamicObjectToValueTree (const juce::var& object, const juce::Identifier& rootType)
{
    juce::ValueTree tree (rootType);

    if (auto* o = object.getDynamicObject())
        fillTreeFromObject (tree, *o, 0);

    return tree;
}

juce::String convertValueTreeToBase64 (const juce::ValueTree& tree)
{
    return writeValueTreeToText (tree);
}

juce::ValueTree convertBase64ToValueTree (const juce::String& text)
{
    // The reader's message is dropped here, so callers recognise failure only by the invalid tree.
    auto result = juce::Result::ok();
    return BoundedTreeReader::readCompressedText (text, result);
}

juce::var convertBase64ToDynamicObject (const juce::String& text)
{
    // Unreadable text yields an empty object, just as a tree without properties and children does.
    return convertValueTreeToDynamicObject (convertBase64ToValueTree (text));
}

juce::String convertDynamicObjectToBase64 (const juce::var& object, const juce::Identifier& rootType)
{
    return convertValueTreeToBase64 (convertDynamicObjectToValueTree (object, rootType));
}

juce::ValueTree convertContentPropertiesToValueTree (const juce::var& componentList)
{
    return convertComponents (componentList, 0);
}

void copyValueTreePropertiesToDynamicObject (const juce::ValueTree& tree, const juce::var& object)
{
    // Children are not copied, and properties the object already has under other names stay.
    if (auto* o = object.getDynamicObject())
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            o->setProperty (name, tree.getProperty (name));
        }
    }
}

bool forEach (const juce::ValueTree& node, const std::function<bool (juce::ValueTree&)>& f)
{
    return visit (node, f);
}
} // namespace ValueTreeConverters
} // namespace ovra
