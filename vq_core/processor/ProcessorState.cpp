/*
 * Saves a processor tree as a value tree or compressed text and restores it in two passes. The
 * outermost Processor::restoreFromValueTree opens a session for its thread, and the check walks
 * the tree and stores in it the processors the chains will need. If the check passes, restoreBase
 * walks the tree again, and restoreChain takes those processors out of the session by chain and
 * node index. Nested restore calls find the open session and skip the check. Both passes must
 * therefore count children and match nodes in the same way.
 */
#include "vq_core/processor/ProcessorState.h"

#include "vq_core/chains/Chain.h"
#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/factory/FactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/ValueTreeText.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/util/Clipboard.h"

#include <map>

namespace ovra
{

namespace ProcessorState
{
namespace Ids
{
// These strings are written into saved states, so changing one makes existing states unreadable
// under that name.
const juce::Identifier Processor ("Processor");
const juce::Identifier Type ("Type");
const juce::Identifier ID ("ID");
const juce::Identifier Bypassed ("Bypassed");
const juce::Identifier EditorStates ("EditorStates");
const juce::Identifier ChildProcessors ("ChildProcessors");
} // namespace Ids
} // namespace ProcessorState

namespace Ids = ProcessorState::Ids;

/** One restore of a whole subtree on one thread. The check runs first and creates the processors
    that the chain restores will add (so that "cannot be created" is known before anything
    changes); the restore then takes them instead of creating them again. */
class ProcessorStateRestorer
{
public:
    // Owns the processors created by the check until the restore takes them. Whatever is left is
    // deleted with the session, for example after a failed check. The key is the chain's address
    // plus the index of the node under "ChildProcessors".
    struct Session
    {
        using Key = std::pair<const Processor*, int>;

        std::unique_ptr<Processor> take (const Processor* chain, int nodeIndex)
        {
            // Removes the entry as it hands over ownership, so a second request for the same key
            // answers null.
            auto it = created.find ({ chain, nodeIndex });

            if (it == created.end())
                return {};

            auto p = std::move (it->second);
            created.erase (it);
            return p;
        }

        std::map<Key, std::unique_ptr<Processor>> created;
    };

    struct ScopedSession
    {
        ScopedSession() : previous (current) { current = &session; }
        // The body runs before the members are destroyed, so leftover processors are deleted when
        // this session is no longer the current one.
        ~ScopedSession() { current = previous; }

        Session session;
        Session* previous;
    };

    // One pointer per thread, so a restore on a loading thread does not see the session of another
    // thread. Not null means that a check has already passed or is running on this thread.
    static thread_local Session* current;

    // Walks the state alongside the processors and creates what is missing into s, without adding
    // anything to p. Recursion passes topLevel as false, since nested nodes were already found by
    // id.
    static juce::Result check (Processor& p, const juce::ValueTree& v, Session& s, bool topLevel)
    {
        if (topLevel)
        {
            if (! v.isValid())
                return juce::Result::fail ("the state is not a valid tree");

            if (! v.hasType (Ids::Processor))
                return juce::Result::fail ("the state is a \"" + v.getType().toString() + "\" node, not a \"Processor\" node");
        }

        auto childNodes = v.getChildWithName (Ids::ChildProcessors);
        juce::Array<Processor*> children;

        if (auto* chain = dynamic_cast<Chain*> (&p))
        {
            auto* handler = chain->getHandler();
            auto* factory = chain->getFactoryType();
            // Counts the internal children, which come before the handler's. With 5 children of
            // which the handler holds 3, the first 2 are internal and are restored in place.
            int numChildren = p.getNumChildProcessors() - (handler != nullptr ? handler->getNumProcessors() : 0);

            for (int i = 0; i < numChildren; ++i)
                children.add (p.getChildProcessor (i));

            for (int i = 0; i < childNodes.getNumChildren(); ++i)
            {
                auto node = childNodes.getChild (i);

                // Nodes below numChildren belong to children that already exist. With 2 internal
                // children and 5 nodes, nodes 2, 3 and 4 are created, and numChildren grows to 5
                // in step, as the child count does in restoreChain.
                if (! node.hasType (Ids::Processor) || i < numChildren)
                    continue;

                auto id = node.getProperty (Ids::ID).toString();
                auto type = node.getProperty (Ids::Type, "").toString();
                auto typeIndex = (factory != nullptr && type.isNotEmpty()) ? factory->getProcessorTypeIndex (juce::Identifier (type)) : -1;

                if (typeIndex < 0)
                    return juce::Result::fail ("\"" + p.getId() + "\" cannot hold a processor of type \"" + type + "\" (\"" + id + "\")");

                std::unique_ptr<Processor> created (factory->createProcessor (typeIndex, id));

                if (created == nullptr)
                    return juce::Result::fail ("a processor of type \"" + type + "\" (\"" + id + "\") cannot be created in this build");

                // The raw pointer stays valid after the move below, because the map then owns the
                // same object. The recursion needs it to check the new processor's own children,
                // and their keys use its address.
                children.add (created.get());
                s.created[{ &p, i }] = std::move (created);
                ++numChildren;
            }

            // A failed count check leaves the children in their fresh state: nothing below is applied.
            if (childNodes.getNumChildren() != numChildren)
                return juce::Result::ok();
        }
        else
        {
            for (int i = 0; i < p.getNumChildProcessors(); ++i)
                children.add (p.getChildProcessor (i));
        }

        for (auto* c : children)
        {
            if (c == nullptr)
                continue;

            auto node = findNodeForChild (childNodes, *c);

            // A child without a node is not an error; it keeps its present state.
            if (node.isValid())
            {
                auto r = check (*c, node, s, false);

                if (r.failed())
                    return r;
            }
        }

        return juce::Result::ok();
    }

    // Matches by id, not by position. If two nodes share an id, the first one wins.
    static juce::ValueTree findNodeForChild (const juce::ValueTree& childNodes, const Processor& child)
    {
        for (auto node : childNodes)
            if (node.getProperty (Ids::ID).toString() == child.getId())
                return node;

        return {};
    }

    static void restoreBase (Processor& p, const juce::ValueTree& v)
    {
        p.lastRestoreResult = juce::Result::ok();
        // A state without the property restores as not bypassed.
        p.setBypassed (static_cast<bool> (v.getProperty (Ids::Bypassed, false)), juce::dontSendNotification);

        auto childNodes = v.getChildWithName (Ids::ChildProcessors);

        // The chain has to be filled before the loop below, which hands each new processor its own
        // node. If restoreChain answers false, the children get no state.
        if (auto* chain = dynamic_cast<Chain*> (&p))
            if (! ProcessorState::restoreChain (*chain, childNodes))
                return;

        for (int i = 0; i < p.getNumChildProcessors(); ++i)
        {
            if (auto* c = p.getChildProcessor (i))
            {
                auto node = findNodeForChild (childNodes, *c);

                if (node.isValid())
                    c->restoreFromValueTree (node);
            }
        }
    }

    static void refuse (Processor& p, const juce::Result& r)
    {
        p.lastRestoreResult = r;

        if (auto* mc = p.getMainController())
            mc->writeToConsole ("The state of \"" + p.getId() + "\" was not restored: " + r.getErrorMessage());
    }
};

thread_local ProcessorStateRestorer::Session* ProcessorStateRestorer::current = nullptr;

// ------------------------------------------------------------------------------------ Processor

juce::ValueTree Processor::exportAsValueTree() const
{
    juce::ValueTree v (Ids::Processor);

    v.setProperty (Ids::Type, getType().toString(), nullptr);
    v.setProperty (Ids::ID, getId(), nullptr);
    v.setProperty (Ids::Bypassed, isBypassed(), nullptr);

    juce::XmlElement editorStates (Ids::EditorStates.toString());
    editorStateValues.copyToXmlAttributes (editorStates);
    v.addChild (juce::ValueTree::fromXml (editorStates), -1, nullptr);

    juce::ValueTree childNodes (Ids::ChildProcessors);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* c = getChildProcessor (i))
            childNodes.addChild (c->exportAsValueTree(), -1, nullptr);

    v.addChild (childNodes, -1, nullptr);
    return v;
}

void Processor::restoreFromValueTree (const juce::ValueTree& v)
{
    // An open session means the outermost call has already checked the whole tree, this node
    // included.
    if (ProcessorStateRestorer::current != nullptr)
    {
        ProcessorStateRestorer::restoreBase (*this, v);
        return;
    }

    ProcessorStateRestorer::ScopedSession scope;
    auto r = ProcessorStateRestorer::check (*this, v, scope.session, true);

    if (r.failed())
    {
        ProcessorStateRestorer::refuse (*this, r);
        return;
    }

    ProcessorStateRestorer::restoreBase (*this, v);
}

// ------------------------------------------------------------------------------ ProcessorState

namespace ProcessorState
{

// The result is read back from the processor, where restoreBase or refuse has stored it.
juce::Result restore (Processor& p, const juce::ValueTree& v)
{
    p.restoreFromValueTree (v);
    return p.getLastRestoreResult();
}

juce::Result check (Processor& p, const juce::ValueTree& v)
{
    // The session is local and is not made current, so the processors created for the check are
    // deleted on return.
    ProcessorStateRestorer::Session s;
    return ProcessorStateRestorer::check (p, v, s, true);
}

bool restoreChain (Chain& chain, const juce::ValueTree& childNodes)
{
    auto* chainProcessor = dynamic_cast<Processor*> (&chain);
    auto* handler = chain.getHandler();

    if (chainProcessor == nullptr || handler == nullptr)
        return false;

    auto* mc = chainProcessor->getMainController();
    const bool wasOnAir = chainProcessor->isOnAir();

    // Taken before the loop because the handler's count shrinks with each removal. For the same
    // reason the loop asks for index 0 every time.
    const int numToRemove = handler->getNumProcessors();

    for (int i = 0; i < numToRemove; ++i)
    {
        if (auto* p = handler->getProcessor (0))
        {
            // The processor is still needed after its removal, as the next line passes it on for
            // deferred deletion.
            handler->remove (p, false);
            ModuleChangeAnnouncer (mc).removeProcessorDeferred (p);
        }
    }

    // Emptying the chain can change its on-air flag. It is put back under both tree locks before
    // new processors are added.
    if (chainProcessor->isOnAir() != wasOnAir)
    {
        ProcessorNotifications::ScopedTreeLocks locks (mc, true);
        chainProcessor->setIsOnAir (wasOnAir);
    }

    auto* factory = chain.getFactoryType();
    auto* session = ProcessorStateRestorer::current;

    for (int i = 0; i < childNodes.getNumChildren(); ++i)
    {
        auto node = childNodes.getChild (i);

        // The child count rises with each addition, so i normally meets it exactly. With 2
        // internal children and 5 nodes where node 3 is not a "Processor", nodes 2 and 4 are
        // added, the count ends at 4 and the final comparison answers false.
        if (! node.hasType (Ids::Processor) || i < chainProcessor->getNumChildProcessors())
            continue;

        std::unique_ptr<Processor> created;

        if (session != nullptr)
            created = session->take (chainProcessor, i);

        // Reached with a null pointer when no session is open or it holds nothing for this node,
        // so the processor is created here.
        if (created == nullptr && factory != nullptr)
        {
            auto id = node.getProperty (Ids::ID).toString();
            auto type = node.getProperty (Ids::Type, "").toString();
            auto typeIndex = type.isNotEmpty() ? factory->getProcessorTypeIndex (juce::Identifier (type)) : -1;

            if (typeIndex >= 0)
                created.reset (factory->createProcessor (typeIndex, id));
        }

        if (created == nullptr)
            return false;

        handler->add (created.release(), nullptr);
    }

    return childNodes.getNumChildren() == chainProcessor->getNumChildProcessors();
}

juce::String getBase64String (const juce::ValueTree& v)
{
    return writeValueTreeToText (v);
}

juce::ValueTree readBase64String (const juce::String& base64, juce::Result& result)
{
    return BoundedTreeReader::readCompressedText (base64, result);
}

juce::ValueTree readBase64String (const juce::String& base64)
{
    auto result = juce::Result::ok();
    return readBase64String (base64, result);
}

juce::String getBase64StateString (const Processor& p, bool quoted, bool contentOnly)
{
    // Only processors with a scripted interface have a content; every other one answers "".
    if (contentOnly)
    {
        auto* source = dynamic_cast<const ContentStateSource*> (&p);
        auto content = source != nullptr ? source->exportContentState() : juce::ValueTree();

        // Missing content gives an empty text without quotes, even when quoted is true.
        if (! content.isValid())
            return {};

        auto text = getBase64String (content);
        return quoted ? "\"" + text + "\"" : text;
    }

    auto text = getBase64String (p.exportAsValueTree());
    return quoted ? "\"" + text + "\"" : text;
}

juce::Result restoreFromBase64String (Processor& p, const juce::String& base64, bool contentOnly)
{
    auto read = juce::Result::ok();

    if (contentOnly)
    {
        auto* source = dynamic_cast<ContentStateSource*> (&p);

        // A processor without content has nothing to restore, which counts as success.
        if (source == nullptr)
            return juce::Result::ok();

        auto content = readBase64String (base64, read);

        if (! content.isValid())
            return juce::Result::fail ("the text is not a compressed content state: " + read.getErrorMessage());

        source->restoreContentState (content);
        return juce::Result::ok();
    }

    auto v = readBase64String (base64, read);

    if (! v.isValid())
    {
        auto r = juce::Result::fail ("the text is not a compressed processor state: " + read.getErrorMessage());
        ProcessorStateRestorer::refuse (p, r);
        return r;
    }

    auto ownId = p.getId();
    auto storedId = v.getProperty (Ids::ID).toString();

    // p carries the stored id during the restore and gets its own back afterwards, whether or not
    // the restore succeeded. A state without an id leaves the name alone.
    if (storedId.isNotEmpty())
        p.setId (storedId);

    p.restoreFromValueTree (v);
    p.setId (ownId);

    return p.getLastRestoreResult();
}

juce::String exportStateAsBase64 (const Processor& p, bool copyToClipboard, bool contentOnly)
{
    // Asks for the unquoted text, so the clipboard copy gets exactly one pair of quotes and the
    // returned text none.
    auto text = getBase64StateString (p, false, contentOnly);

    if (copyToClipboard)
        Clipboard::copyText ("\"" + text + "\"");

    return text;
}

juce::Result restoreStateFromBase64 (Processor& p, const juce::String& text, bool contentOnly)
{
    return restoreFromBase64String (p, text, contentOnly);
}

void requestRebuild (Processor& p)
{
    p.sendRebuildMessage();
}

} // namespace ProcessorState

} // namespace ovra
