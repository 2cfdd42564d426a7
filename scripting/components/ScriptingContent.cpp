/*
 * Owns the interface components of one script and keeps them matched to a value tree of their
 * properties. Components come in two ways: a script adds them one by one while creation is
 * allowed, or a rebuild makes them from the tree and carries their values across by export and
 * restore. The list is guarded by a read/write lock that readers only try to take, so a lookup can
 * come back empty while another thread changes the list. Control values leave as a Content tree or
 * a preset file, and a preset is checked before any control changes.
 */
#include "scripting/components/ScriptingContent.h"

#include "pools/PoolFileHandler.h"
#include "scripting/components/ScriptComponentSelection.h"
#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/floating_tiles/StoredValueConversions.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/notification/text/RegexFunctions.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/SafeFiles.h"

#include <algorithm>
#include <cmath>

namespace ovra
{
using Content = ScriptingApi::Content;

namespace
{
// The cast gives null when a script method is called on another kind of object or on none, so each
// caller tests the result first.
Content* contentOf (const juce::var::NativeFunctionArgs& a)
{
    return dynamic_cast<Content*> (a.thisObject.getObject());
}

// A missing argument reads as a void var, which converts to 0, false or an empty text, so a method
// can leave trailing arguments optional.
juce::var contentArgument (const juce::var::NativeFunctionArgs& a, int index)
{
    return index < a.numArguments ? a.arguments[index] : juce::var();
}

/** Holds the write side of the component list for a scope (nested scopes hold nothing). */
struct ScopedListWrite
{
    // entered records whether this scope took the lock. An inner scope on the same thread leaves
    // the unlocking to the outer one; releasing it there would open the list to readers in the
    // middle of the outer change.
    explicit ScopedListWrite (SimpleReadWriteLock& l) noexcept : lock (l), entered (l.enterWrite()) {}
    ~ScopedListWrite()
    {
        if (entered)
            lock.exitWrite();
    }

    SimpleReadWriteLock& lock;
    const bool entered;
};
} // namespace

// A null processor is accepted: there is then no main controller, no interface data to load and no
// saved value to look up.
Content::Content (ProcessorWithScriptingContent* p)
    : ScriptingObject (p),
      processor (p),
      updateDispatcher (std::make_unique<UpdateDispatcher> (p != nullptr ? p->getMainControllerForContent() : nullptr))
{
    // Nothing is shown before the processor becomes the front interface.
    updateDispatcher->stopDispatching();

    if (auto* jp = p != nullptr ? p->getScriptSide() : nullptr)
        if (auto tree = jp->getInterfaceDataForDevice (getCurrentDeviceType()); tree.isValid())
            contentPropertyData = tree;

    registerScriptMethods();
}

Content::~Content()
{
    // The edit selection holds components strongly; none of them may outlive the interface.
    clearEditSelection();

    // Weak references are cut before the teardown, so a queued rebuild-state message finds no
    // object to call. The watcher goes before the components and the tree it was made for.
    masterReference.clear();
    updateWatcher.reset();
    resetComponentsForRecompile();

    {
        ScopedListWrite sl (componentLock);
        components.clear();
    }

    popupPanels.clear();
    contentPropertyData = juce::ValueTree();
    rebuildBroadcaster.cancelPendingUpdate();
}

Processor* Content::getOwnerProcessor() const
{
    return processor != nullptr ? processor->getOwnerAsProcessor() : nullptr;
}

// Does not wait: while another thread changes the list the answer is null, as it is for an index
// out of range. A thread that holds the write side itself fails the read attempt too, so that case
// is tested apart and let through. The lock ends with the call, so a caller that needs the
// component across a change of the list takes a reference of its own.
Content::ScriptComponent* Content::getComponent (int index) const
{
    SimpleReadWriteLock::ScopedTryReadLock sl (componentLock);

    if (! sl.locked && ! componentLock.isWriteLockedByCurrentThread())
        return nullptr;

    return components[index].get();
}

// Reports 0 while another thread writes, so loops over the list do nothing at that moment instead
// of waiting.
int Content::getNumComponents() const
{
    SimpleReadWriteLock::ScopedTryReadLock sl (componentLock);
    return sl.locked || componentLock.isWriteLockedByCurrentThread() ? components.size() : 0;
}

// The value is read inside the lock, unlike after getComponent, so the component cannot leave the
// list between the lookup and the read. The fallback covers a busy list and a missing component
// alike.
float Content::getComponentValueAsFloat (int index, float fallback) const
{
    SimpleReadWriteLock::ScopedTryReadLock sl (componentLock);

    if (! sl.locked && ! componentLock.isWriteLockedByCurrentThread())
        return fallback;

    auto* c = components[index].get();
    return c != nullptr ? c->getValueAsFloat() : fallback;
}

// An invalid identifier means either a busy list or an index without a component.
juce::Identifier Content::getComponentName (int index) const
{
    SimpleReadWriteLock::ScopedTryReadLock sl (componentLock);

    if (! sl.locked && ! componentLock.isWriteLockedByCurrentThread())
        return {};

    auto* c = components[index].get();
    return c != nullptr ? c->getName() : juce::Identifier();
}

// Each step takes the lock anew, so the list can change during the search; hence the null test on
// each item. The first match wins.
Content::ScriptComponent* Content::getComponentWithName (const juce::Identifier& componentName) const
{
    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* c = getComponent (i); c != nullptr && c->getName() == componentName)
            return c;

    return nullptr;
}

int Content::getComponentIndex (const juce::Identifier& componentName) const
{
    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* c = getComponent (i); c != nullptr && c->getName() == componentName)
            return i;

    return -1;
}

// The vars hold references, so the components found stay alive even if a rebuild drops them from
// the list.
juce::Array<juce::var> Content::getAllComponents (const juce::String& regex) const
{
    juce::Array<juce::var> found;

    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* c = getComponent (i); c != nullptr && searchRegex (regex, c->getName().toString()))
            found.add (juce::var (c));

    return found;
}

// Compares addresses, so it finds this very object and not another one with the same name.
int Content::getComponentIndex (const ScriptComponent* c) const
{
    for (int i = 0; i < getNumComponents(); ++i)
        if (getComponent (i) == c)
            return i;

    return -1;
}

// Searches depth first and compares a node before its children, so the first match in document
// order is returned. The result shares its data with contentPropertyData: setting a property on it
// changes the interface tree. No match gives an invalid tree.
juce::ValueTree Content::getValueTreeForComponent (const juce::Identifier& componentName) const
{
    // A std::function because the search calls itself by name, which a plain lambda held in an
    // auto variable cannot do.
    std::function<juce::ValueTree (const juce::ValueTree&)> find = [&] (const juce::ValueTree& node) -> juce::ValueTree
    {
        for (auto child : node)
        {
            if (child.getProperty ("id").toString() == componentName.toString())
                return child;

            if (auto found = find (child); found.isValid())
                return found;
        }

        return {};
    };

    return find (contentPropertyData);
}

// Returns an object that nothing owns yet, so the caller puts it into a Ptr at once; adding it to
// the list is the caller's task as well. Only the slider is given the width and height. An unknown
// type name gives null.
Content::ScriptComponent* Content::createComponent (const juce::Identifier& typeName, const juce::Identifier& componentName,
                                                    int xPos, int yPos, int w, int h)
{
    // In the order a rebuild compares the type names.
    if (typeName == juce::Identifier ("ScriptSlider"))
        return new ScriptSlider (processor, this, componentName, xPos, yPos, w, h);
    if (typeName == juce::Identifier ("ScriptButton"))
        return new ScriptButton (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptLabel"))
        return new ScriptLabel (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptComboBox"))
        return new ScriptComboBox (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptTable"))
        return new ScriptTable (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptSliderPack"))
        return new ScriptSliderPack (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptImage"))
        return new ScriptImage (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptPanel"))
        return new ScriptPanel (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptedViewport"))
        return new ScriptedViewport (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptAudioWaveform"))
        return new ScriptAudioWaveform (processor, this, componentName, xPos, yPos);
    if (typeName == juce::Identifier ("ScriptFloatingTile"))
        return new ScriptFloatingTile (processor, this, componentName, xPos, yPos);

    return nullptr;
}

Content::ScriptComponent* Content::addComponent (const juce::Identifier& typeName, const juce::Identifier& componentName,
                                                 int xPos, int yPos)
{
    if (! allowCreation.load() || ! componentName.isValid())
        return nullptr; // "Tried to add a component after onInit()"

    // A name in use makes no second component: the existing one moves to the new position, and the
    // caller gets it only if the type matches. Adding a knob "A" at 10, 20 when a label "A" exists
    // moves the label and returns null.
    if (auto* existing = getComponentWithName (componentName))
    {
        existing->setScriptObjectPropertyByIndex (ScriptComponent::x, xPos, juce::dontSendNotification);
        existing->setScriptObjectPropertyByIndex (ScriptComponent::y, yPos, juce::dontSendNotification);
        return existing->getObjectName() == typeName ? existing : nullptr;
    }

    // The node joins the tree before the component is constructed, so a lookup by name during
    // construction already finds its type and position.
    juce::ValueTree node ("Component");
    node.setProperty ("type", typeName.toString(), nullptr);
    node.setProperty ("id", componentName.toString(), nullptr);
    node.setProperty ("x", xPos, nullptr);
    node.setProperty ("y", yPos, nullptr);

    if (contentPropertyData.isValid())
        contentPropertyData.appendChild (node, nullptr);

    // This reference owns the object until the list holds a second one, which keeps the returned
    // pointer valid after c is gone.
    ScriptComponent::Ptr c (createComponent (typeName, componentName, xPos, yPos));

    if (c == nullptr)
        return nullptr;

    {
        ScopedListWrite sl (componentLock);
        components.add (c);
    }

    // Has to follow the add directly: the restore takes the last component of the list to be the
    // one named.
    restoreSavedValue (componentName);
    return c.get();
}

void Content::restoreSavedValue (const juce::Identifier& componentName)
{
    if (processor == nullptr || getNumComponents() == 0)
        return;

    auto saved = processor->getSavedValue (componentName);

    // Undefined marks a name without a saved value; the component then keeps what its construction
    // gave it.
    if (saved.isUndefined())
        return;

    auto* c = getComponent (getNumComponents() - 1);
    const bool isLabel = c->getObjectName() == juce::Identifier ("ScriptLabel");

    // The converted form of the value is what gets tested. A refusal is reported and returns
    // before setValue, so the component keeps its initial value.
    if (const auto checked = checkRestoredValue (componentName, valueFromSavedState (saved, isLabel)); checked.failed())
    {
        reportScriptError (checked.getErrorMessage());
        return;
    }

    c->setValue (saved);
}

void Content::beginInitialization()
{
    allowCreation.store (true);
    // No watcher is attached while the script adds its nodes; endInitialization makes a new one on
    // the finished tree.
    updateWatcher.reset();

    // The interface lets go of its controls while the script makes them again.
    sendRebuildStateMessage (true);

    // A recompile: the editing views start again from an empty selection.
    clearEditSelection();
}

// Closes the time in which a script may add components or set the size, then attaches the watcher.
// The listeners hear of the end last, so they find the finished state.
void Content::endInitialization()
{
    allowCreation.store (false);
    initialised.store (true);
    updateWatcher = std::make_unique<ValueTreeUpdateWatcher> (contentPropertyData, this);
    sendRebuildStateMessage (false);
}

// Listeners are called on the message thread only: directly when already there, otherwise by a
// queued call, and not at all when no message manager exists.
void Content::sendRebuildStateMessage (bool isRebuilding)
{
    // Takes the object as a parameter instead of capturing this, so that the queued copy works on
    // whatever the weak reference still finds.
    auto tell = [] (Content& c, bool state) {
        // The index moves on only past a live listener, since removing a dead entry shifts the
        // next one into its place. With live, dead, live, the dead entry goes at i = 1 and the
        // third listener is then visited at i = 1 too.
        for (int i = 0; i < c.rebuildListeners.size();)
        {
            if (auto* l = c.rebuildListeners[i].get())
            {
                l->contentRebuildStateChanged (state);
                ++i;
            }
            else
            {
                c.rebuildListeners.remove (i);
            }
        }
    };

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    if (mm->isThisTheMessageThread())
    {
        tell (*this, isRebuilding);
        return;
    }

    // The content may be deleted before the queued call runs; the weak reference then gives null
    // and nothing is called.
    juce::WeakReference<Content> self (this);
    juce::MessageManager::callAsync ([self, isRebuilding, tell]() {
        if (auto* c = self.get())
            tell (*c, isRebuilding);
    });
}

void Content::makeFrontInterface (int newWidth, int newHeight)
{
    // The size is kept even if the processor does not become the front interface. Only the
    // dispatcher, stopped since construction, depends on that.
    width = newWidth;
    height = newHeight;

    // Only a kind that can be the front interface (the MIDI script processor) becomes it.
    if (processor != nullptr && processor->addToFront (true))
        updateDispatcher->startDispatching (30);
}

// A device type outside 0 to 4 gives an empty size.
juce::Point<int> Content::getFullScreenSize (int deviceType)
{
    switch (deviceType)
    {
        case 0:
        case 1:
            return { 1024, 768 };
        case 2:
            return { 1024, 335 };
        case 3:
            return { 568, 320 };
        case 4:
            return { 568, 172 };
        default:
            return { 0, 0 };
    }
}

void Content::addPanelPopup (ScriptPanel* panel, bool closeOthers)
{
    if (closeOthers)
    {
        // Taken out first: closing tells the widgets, which must not find the list half changed.
        auto others = popupPanels;
        popupPanels.clear();

        // The panel being opened is passed over, so opening it again does not close it first; it
        // goes back into the list below.
        for (auto* other : others)
            if (auto* otherPanel = dynamic_cast<ScriptPanel*> (other); otherPanel != nullptr && otherPanel != panel)
                otherPanel->closeAsPopup();
    }

    // A null panel adds nothing, so together with closeOthers it just closes the open popups.
    if (panel != nullptr)
        popupPanels.add (panel);
}

// Marks the content as not initialised, then readies each component to be replaced; panels get a
// further reset of their own. The list itself is left as it is, so emptying it is a separate step
// for the caller.
void Content::resetComponentsForRecompile()
{
    initialised.store (false);

    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* c = getComponent (i))
        {
            c->prepareForRecompile();

            if (c->getObjectName() == juce::Identifier ("ScriptPanel"))
                c->resetForRecompile();
        }
}

// The var holds a reference, so the component lives until prepareComponentForRecompile receives
// it, even if the list changes in between. For an index without a component the var holds no
// object, and the second call skips it.
juce::var Content::getComponentToPrepare (int index) const
{
    return juce::var (getComponent (index));
}

void Content::prepareComponentForRecompile (const juce::var& component)
{
    if (auto* c = dynamic_cast<ScriptComponent*> (component.getObject()))
        c->prepareForRecompile();
}

// Replaces all components by new ones made from contentPropertyData. The values are exported first
// and restored last, because the old components take theirs with them. Controls with saveInPreset
// off are not part of the export and start with what their construction and their node give them.
void Content::rebuildComponentListFromValueTree()
{
    // Queued control jobs resolve their components under the script lock: none of them can see a
    // component while it goes.
    auto* mc = processor != nullptr ? processor->getMainControllerForContent() : nullptr;
    LockHelpers::SafeLock sl (mc, LockHelpers::ScriptLock, mc != nullptr && ! mc->haveWorkerThreadsStopped());

    // The exchange sets the flag and reads its old state in one step, so a rebuild started from
    // within this one returns before it touches the list.
    if (rebuilding.exchange (true))
        return;

    const auto state = exportAsValueTree();
    resetComponentsForRecompile();

    {
        // The components may be the last owners of script values, so they go outside the lock.
        juce::ReferenceCountedArray<ScriptComponent> old;

        {
            // The swap keeps the write short. The old list is declared one scope further out, so
            // it is destroyed after this lock has been released.
            ScopedListWrite sl (componentLock);
            old.swapWith (components);
        }
    }

    {
        ScopedListWrite sl (componentLock);
        // Reserves room for the top-level nodes only; nested components can still make the list
        // grow.
        components.ensureStorageAllocated (contentPropertyData.getNumChildren());
    }

    addComponentsFromValueTree (contentPropertyData);
    restoreFromValueTree (state);
    rebuilding.store (false);

    // Listeners hear of the rebuild on the message thread. When already there, an announcement
    // still waiting is cancelled, so they are not told twice; other threads only queue one.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
    {
        rebuildBroadcaster.cancelPendingUpdate();
        sendRebuildMessage();
    }
    else
    {
        rebuildBroadcaster.triggerAsyncUpdate();
    }
}

void Content::sendRebuildMessage()
{
    for (int i = 0; i < rebuildListeners.size();)
    {
        if (auto* l = rebuildListeners[i].get())
        {
            l->contentWasRebuilt();
            ++i;
        }
        else
        {
            rebuildListeners.remove (i);
        }
    }

    // The selection may name components of the list that was just replaced.
    clearEditSelection();
}

void Content::clearEditSelection()
{
    if (auto* mc = processor != nullptr ? processor->getMainControllerForContent() : nullptr)
        mc->getScriptComponentSelection().clearSelection (true);
}

// Makes the component of this node, if it is one, and then walks its children, so a parent stands
// before its children in the list. A node of another type only passes the walk on.
void Content::addComponentsFromValueTree (const juce::ValueTree& node)
{
    try
    {
        if (node.hasType ("Component"))
        {
            const auto typeName = node.getProperty ("type").toString();
            const auto componentName = node.getProperty ("id").toString();

            // Returning here leaves out the children of the node as well; the same goes for a type
            // that createComponent does not know.
            if (typeName.isEmpty() || componentName.isEmpty())
                return;

            ScriptComponent::Ptr c (createComponent (juce::Identifier (typeName), juce::Identifier (componentName),
                                                     (int) node.getProperty ("x"), (int) node.getProperty ("y"),
                                                     (int) node.getProperty ("width"), (int) node.getProperty ("height")));

            if (c == nullptr)
                return;

            // holder owns the object, so the plain pointer stays usable for as long as holder
            // exists.
            auto* o = new juce::DynamicObject();
            juce::var holder (o);
            // The enclosing node gives the parent by default, and a parentComponent in the node
            // itself overwrites it in the loop below. A knob nested in the node of Panel1 belongs
            // to Panel1 unless it names another parent.
            o->setProperty ("parentComponent", node.getParent().getProperty ("id").toString());

            // The properties are copied out first because applying them can remove some from the
            // node; the copy is also what the write-back below compares with.
            for (int i = 0; i < node.getNumProperties(); ++i)
                o->setProperty (node.getPropertyName (i), node.getProperty (node.getPropertyName (i)));

            // Asked before the apply, which can change the node. A parent known only from the
            // nesting must not be written into the node as a property of its own.
            const bool nodeNamesItsParent = node.hasProperty ("parentComponent");

            {
                ScopedListWrite sl (componentLock);
                components.add (c);
            }

            c->applyJsonProperties (holder);

            // Applying a value equal to its default takes it out of the node, but a rebuilt component
            // keeps the defaults its node carried (a slider's node holds them on purpose), so that the
            // tree, and any state saved from it, stays as it was restored. Only a value the component
            // still reads goes back: one it corrected while applying it (a default value kept inside
            // the range, say) stays out, or the node would hold what the component does not.
            juce::ValueTree stored (node);

            // Suppose a node carries max = 1 and 1 is the default: applying it removes max, the
            // component still reads 1, and max = 1 is put back. If a stored 5 was corrected to 1,
            // the two differ and the 5 stays out. The writes go through a second handle because
            // node is const, but both share the same data.
            for (const auto& property : o->getProperties())
                if (! stored.hasProperty (property.name)
                    && (nodeNamesItsParent || property.name != juce::Identifier ("parentComponent"))
                    && c->getScriptObjectPropertyById (property.name) == property.value)
                    stored.setProperty (property.name, property.value, nullptr);
        }

        // Each level has its own try block, so a string thrown while one child is made ends that
        // child's branch, and the loop goes on with the next sibling.
        for (int i = 0; i < node.getNumChildren(); ++i)
            addComponentsFromValueTree (node.getChild (i));
    }
    catch (const juce::String&)
    {
    }
}

// The tree is passed by value but shares its data with the caller's, so a correction made here
// shows there.
void Content::sanitizeNumberProperties (juce::ValueTree tree)
{
    sanitizeNumericProperties (tree);
}

// The result is flat: components nested inside others become direct children too, so a restore
// finds each by its id without searching in depth. Controls with saveInPreset off are left out.
juce::ValueTree Content::exportAsValueTree() const
{
    juce::ValueTree v ("Content");

    for (int i = 0; i < getNumComponents(); ++i)
        if (auto* c = getComponent (i); c != nullptr && (bool) c->getScriptObjectProperty (ScriptComponent::saveInPreset))
            v.appendChild (c->exportAsValueTree(), nullptr);

    return v;
}

// Matches by id, so the order of the entries does not matter. A child with a type restores its
// component, a child without one leaves the component alone, and a missing child resets it to its
// default.
void Content::restoreFromValueTree (const juce::ValueTree& state)
{
    for (int i = 0; i < getNumComponents(); ++i)
    {
        auto* c = getComponent (i);

        if (c == nullptr || ! (bool) c->getScriptObjectProperty (ScriptComponent::saveInPreset))
            continue;

        auto child = state.getChildWithProperty ("id", c->getName().toString());

        if (child.isValid())
        {
            if (child.getProperty ("type").toString().isNotEmpty())
                c->restoreFromValueTree (child);
        }
        else
        {
            c->resetToDefaultValue();
        }
    }
}

// Parses the values that are stored as text with a JSON prefix and stops at the first failure;
// JSON[1,2] is parsed as [1,2], and other values pass unread. If read is given, it collects the
// parsed values under their ids to spare the caller a second parse. After a failure it holds only
// those that came before it.
juce::Result Content::checkSavedValues (const juce::ValueTree& state, ReadValues* read)
{
    for (const auto& child : state)
    {
        const auto v = child.getProperty ("value");

        if (v.isString() && v.toString().startsWith ("JSON"))
        {
            juce::var parsed;
            const auto r = BoundedJson::parse (v.toString().fromFirstOccurrenceOf ("JSON", false, false), parsed);

            if (r.failed())
                return juce::Result::fail ("The stored value of " + child.getProperty ("id").toString() + " is refused: " + r.getErrorMessage());

            if (read != nullptr)
                read->emplace_back (child.getProperty ("id").toString(), std::move (parsed));
        }
    }

    return juce::Result::ok();
}

// Works in two passes: first the components take their values, then each saved control is passed
// on to the processor and to its macro. A callback in the second pass therefore finds the other
// controls already restored.
void Content::restoreAllControlsFromPreset (const juce::ValueTree& state)
{
    // A value that cannot be read refuses the whole state before any control changes, so the
    // interface keeps the state it had rather than a mix.
    ReadValues read;

    if (const auto checked = checkSavedValues (state, &read); checked.failed())
    {
        reportScriptError ("restoreAllControlsFromPreset: " + checked.getErrorMessage() + "; the controls keep their values");
        return;
    }

    restoreFromValueTree (state);

    if (getNumComponents() == 0 || processor == nullptr)
        return;

    // The macro names come from the first component and serve for all of them, which is one reason
    // for the return on an empty list above.
    const auto macroNames = getComponent (0)->getOptionsFor ("macroControl");
    auto* owner = getOwnerProcessor();

    for (int i = 0; i < getNumComponents(); ++i)
    {
        // The reference keeps the component alive through the callbacks below, even if the list
        // changes meanwhile.
        ScriptComponent::Ptr c (getComponent (i));

        if (c == nullptr || ! (bool) c->getScriptObjectProperty (ScriptComponent::saveInPreset))
            continue;

        const bool isLabel = c->getObjectName() == juce::Identifier ("ScriptLabel");
        auto child = state.getChildWithProperty ("id", c->getName().toString());
        juce::var v;

        if (child.isValid())
        {
            const auto id = c->getName().toString();
            // A value stored as JSON was already parsed by the check and is taken from there; the
            // others go through the conversion for saved state.
            const auto known = std::find_if (read.begin(), read.end(), [&id] (const auto& r) { return r.first == id; });
            v = known != read.end() ? known->second : valueFromSavedState (child.getProperty ("value"), isLabel);

            // Refused by the restore above, which said so: the control and its sound stay as they were.
            if (checkRestoredValue (c->getName(), v).failed())
                continue;
        }
        else
        {
            c->resetToDefaultValue();
            v = c->getValue();
        }

        // A slider pack restores its data from the child itself and hands its own current value to
        // the callback instead of v.
        if (c->getObjectName() == juce::Identifier ("ScriptSliderPack"))
        {
            if (child.isValid())
                c->restoreFromValueTree (child);

            processor->controlCallback (c.get(), c->getValue());
        }
        else if (isLabel || v.isObject() || v.isArray() || owner == nullptr)
        {
            // Attributes are floats, so labels, objects and arrays go to the control callback as
            // they are. Without an owner there are no attributes to set, and plain numbers take
            // this way too.
            processor->controlCallback (c.get(), v);
        }
        else
        {
            // The attribute index is the place in the list shifted by the processor's offset: with
            // an offset of 4, the third control (i = 2) is attribute 6.
            owner->setInternalAttribute (i + processor->getContentAttributeOffset(), (float) v);
            owner->sendChangeMessage();
        }

        // An unknown name gives -1 and the first entry 0; neither drives a macro. The entry at
        // position 1 belongs to macro index 0, hence the subtraction below.
        const int position = macroNames.indexOf (c->getScriptObjectProperty (ScriptComponent::macroControl).toString());

        if (position >= 1 && owner != nullptr)
        {
            const auto lo = (float) (double) c->getScriptObjectProperty (ScriptComponent::min);
            const auto hi = (float) (double) c->getScriptObjectProperty (ScriptComponent::max);
            // An empty range has no position in it: its macro goes to 0.
            const auto position01 = hi != lo ? ((float) (double) c->getValue() - lo) / (hi - lo) : 0.0f;
            // A control with the range 0 to 10 at 2.5 gives 0.25 and sends 31.75. At 12 it is
            // clamped to 1 and sends 127, and a result that is not finite counts as 0.
            const auto n = std::isfinite (position01) ? juce::jlimit (0.0f, 1.0f, position01) : 0.0f;

            if (auto* mc = owner->getMainController())
                if (auto* chain = mc->getMainSynthChain())
                    chain->setMacroControl (position - 1, n * 127.0f, juce::sendNotificationAsync);
        }
    }
}

void Content::restoreAllControlsFromPreset (const juce::String& fileName)
{
    juce::ValueTree state;
    auto* owner = getOwnerProcessor();
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;

    if (mc != nullptr)
    {
        const auto collection = mc->getMainFileHandler().getPresetCollection();

        // The first file with the name ends the search, even if it has no entry for this
        // processor; the state is then invalid, just as if no file had matched.
        for (const auto& file : collection)
        {
            if (file.getProperty ("FileName").toString() == fileName)
            {
                // mc is reached only through owner, so owner cannot be null here.
                state = file.getChildWithProperty ("Processor", owner->getId());
                break;
            }
        }
    }

    // Not found ("Preset ID not found"): the invalid state resets every saved control.
    restoreAllControlsFromPreset (state);
}

// Turns a name given by a script into a file below the user-preset folder. A refusal writes its
// reason to result and returns an empty File. Success leaves result as it was, so the caller has
// to pass in one that is ok.
juce::File Content::getPresetFile (const juce::String& fileName, juce::Result& result) const
{
    // One kind of separator from here on, so the tests and the final path see the same form of the
    // name.
    const auto name = fileName.replaceCharacter ('\\', '/');
    auto* owner = getOwnerProcessor();
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;
    const auto folder = mc != nullptr ? mc->getMainFileHandler().getSubDirectory (PoolFileHandler::UserPresets) : juce::File();

    // The first test that fails gives the message. An absolute name has to be caught before
    // getChildFile, which returns such a path unchanged without regard to the folder. A name like
    // ../a.xml is relative but resolves above the folder, which is what the last test is for.
    // target stays in scope for the final else.
    if (name.isEmpty())
        result = juce::Result::fail ("storeAllControlsAsPreset: the file name is empty");
    else if (juce::File::isAbsolutePath (name))
        result = juce::Result::fail ("storeAllControlsAsPreset: " + fileName + " is an absolute path; presets are stored in the user-preset folder");
    else if (folder == juce::File())
        result = juce::Result::fail ("storeAllControlsAsPreset: there is no user-preset folder");
    else if (const auto target = folder.getChildFile (name); ! SafeFiles::isInside (target, folder))
        result = juce::Result::fail ("storeAllControlsAsPreset: " + fileName + " leaves the user-preset folder");
    else
        return target;

    return {};
}

// Stores the saved controls as this processor's entry in a Preset document and keeps the entries
// of other processors in a file that exists. A failure is reported to the script and also
// returned. The target file itself changes only in the last step, when the finished temporary file
// replaces it.
juce::Result Content::storeAllControlsAsPreset (const juce::String& fileName, const juce::ValueTree& automationData)
{
    auto fail = [this] (const juce::String& message)
    {
        reportScriptError (message);
        return juce::Result::fail (message);
    };

    auto result = juce::Result::ok();
    const auto file = getPresetFile (fileName, result);

    if (result.failed())
        return fail (result.getErrorMessage());

    auto* owner = getOwnerProcessor();
    auto state = exportAsValueTree();
    // The owner's id is the key under which the entry is found again, both when storing over it
    // and when restoring by file name.
    state.setProperty ("Processor", owner != nullptr ? owner->getId() : juce::String(), nullptr);

    juce::ValueTree preset ("Preset");

    if (file.existsAsFile())
    {
        juce::String text;

        if (result = SafeFiles::readText (file, text); result.wasOk())
            preset = BoundedTreeReader::readXml (text, result);

        // An invalid tree from the parser ends the store before anything is written, so the
        // existing file is left as it is.
        if (! preset.isValid())
            return fail (file.getFullPathName() + " is not a valid .xml file");

        // Storing again replaces this processor's entry whole, so that its values are the new ones.
        if (auto entry = preset.getChildWithProperty ("Processor", state.getProperty ("Processor")); entry.isValid())
            entry.copyPropertiesAndChildrenFrom (state, nullptr);
        else
            preset.appendChild (state, nullptr);
    }
    else
    {
        preset.appendChild (state, nullptr);
    }

    // A tree node has one parent at a time, so a copy is added and the caller's tree keeps its
    // own.
    if (automationData.isValid())
        preset.appendChild (automationData.createCopy(), nullptr);

    auto xml = preset.createXml();
    juce::XmlElement::TextFormat format; // the declaration with "UTF-8", no document type, one element per line
    format.newLineChars = "\r\n";

    // Creates missing parent folders as well and succeeds if the folder exists, so a name such as
    // sub/a.xml can be stored before there is a folder sub.
    if (! file.getParentDirectory().createDirectory())
        return fail ("storeAllControlsAsPreset: the folder " + file.getParentDirectory().getFullPathName() + " can't be created");

    // Written beside the target and moved into place: a failed write keeps the old file. A file
    // stream reports neither a short write nor one that fails while it is flushed, so the size
    // of the closed file is what tells.
    juce::TemporaryFile temp (file);
    bool written = false;

    if (xml != nullptr)
    {
        // The text is made once and kept, because the size test below needs the length of exactly
        // what was written.
        const auto document = xml->toString (format);

        {
            juce::FileOutputStream out (temp.getFile());
            // UTF-8 without a byte order mark and with the line ends left alone: any conversion
            // here would make the file size differ from the byte count it is compared with.
            written = out.openedOk() && out.writeText (document, false, false, nullptr);
            out.flush();
            written = written && out.getStatus().wasOk();
        }

        written = written && temp.getFile().getSize() == (juce::int64) document.getNumBytesAsUTF8();
    }

    // If the write failed, the move is not tried. The temporary file is deleted when temp goes out
    // of scope.
    if (! written || ! temp.overwriteTargetFileWithTemporary())
        return fail ("storeAllControlsAsPreset: " + file.getFullPathName() + " can't be written");

    return juce::Result::ok();
}

juce::var Content::valueFromSavedState (const juce::var& v, bool isLabel)
{
    return restoreStoredValue (v, isLabel);
}

// Refuses NaN and the infinities among numbers, so 0.5 passes and NaN fails. Texts, objects,
// arrays and booleans are not tested and pass.
juce::Result Content::checkRestoredValue (const juce::Identifier& controlName, const juce::var& restored)
{
    if ((restored.isDouble() || restored.isInt64() || restored.isInt()) && ! std::isfinite ((double) restored))
        return juce::Result::fail ("The stored value " + restored.toString() + " of " + controlName.toString()
                                   + " is not a finite number and was refused; the control keeps its value");

    return juce::Result::ok();
}

// The registered functions take their Content from the object they are called on and capture none,
// so a function kept by a script holds no pointer that could outlive the content.
void Content::registerScriptMethods()
{
    auto adder = [] (const char* typeName)
    {
        // The type name is captured by value as an Identifier, so the returned function does not
        // depend on the parameter of the outer one.
        return [type = juce::Identifier (typeName)] (const juce::var::NativeFunctionArgs& a) -> juce::var
        {
            auto* c = contentOf (a);

            if (c == nullptr)
                return {};

            // One argument: at 0, 0; two: y = 0 (the missing third argument reads as 0).
            const auto componentName = juce::Identifier (contentArgument (a, 0).toString());
            const int xPos = a.numArguments >= 2 ? (int) contentArgument (a, 1) : 0;
            const int yPos = a.numArguments >= 3 ? (int) contentArgument (a, 2) : 0;

            if (auto* component = c->addComponent (type, componentName, xPos, yPos))
                return juce::var (component);

            return {};
        };
    };

    auto setter = [] (auto f)
    {
        // A setter does nothing when the call is not on a Content, and the script gets undefined
        // in both cases.
        return [f] (const juce::var::NativeFunctionArgs& a) -> juce::var
        {
            if (auto* c = contentOf (a))
                f (*c, a);

            return juce::var::undefined();
        };
    };

    setMethod ("addButton", adder ("ScriptButton"));
    setMethod ("addKnob", adder ("ScriptSlider"));
    setMethod ("addLabel", adder ("ScriptLabel"));
    setMethod ("addComboBox", adder ("ScriptComboBox"));
    setMethod ("addTable", adder ("ScriptTable"));
    setMethod ("addImage", adder ("ScriptImage"));
    setMethod ("addViewport", adder ("ScriptedViewport"));
    setMethod ("addPanel", adder ("ScriptPanel"));
    setMethod ("addAudioWaveform", adder ("ScriptAudioWaveform"));
    setMethod ("addSliderPack", adder ("ScriptSliderPack"));
    setMethod ("addFloatingTile", adder ("ScriptFloatingTile"));

    setMethod ("createPath", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   // The returned var takes ownership of the new path, which lives for as long as
                   // something refers to it.
                   if (auto* c = contentOf (a))
                       return juce::var (new ScriptingObjects::PathObject (c->getScriptingContentProcessor()));

                   return {};
               });

    setMethod ("setContentTooltip", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                            { c.tooltip = contentArgument (a, 0).toString(); }));
    // Registered with an empty body, so a script that calls it carries on without effect.
    setMethod ("setToolbarProperties", setter ([] (Content&, const juce::var::NativeFunctionArgs&) {}));

    setMethod ("setHeight", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                    {
                                        // Refused silently after onInit and above the limit.
                                        if (c.allowCreation.load() && (int) contentArgument (a, 0) <= maxHeight)
                                            c.height = (int) contentArgument (a, 0);
                                    }));
    setMethod ("setWidth", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                   {
                                       if (c.allowCreation.load() && (int) contentArgument (a, 0) <= maxWidth)
                                           c.width = (int) contentArgument (a, 0);
                                   }));
    setMethod ("makeFrontInterface", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                             { c.makeFrontInterface ((int) contentArgument (a, 0), (int) contentArgument (a, 1)); }));
    setMethod ("makeFullScreenInterface", setter ([] (Content& c, const juce::var::NativeFunctionArgs&)
                                                  {
                                                      const auto size = getFullScreenSize (getCurrentDeviceType());
                                                      c.makeFrontInterface (size.x, size.y);
                                                  }));
    setMethod ("setName", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                  { c.name = contentArgument (a, 0).toString(); }));

    setMethod ("getComponent", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   auto* c = contentOf (a);

                   // Exactly one argument with a non-empty name is required; any other call gives
                   // an empty var, the same as an unknown name.
                   if (c == nullptr || a.numArguments != 1 || contentArgument (a, 0).toString().isEmpty())
                       return {};

                   // No such name: "Component with name ... wasn't found."
                   if (auto* component = c->getComponentWithName (juce::Identifier (contentArgument (a, 0).toString())))
                       return juce::var (component);

                   return {};
               });
    setMethod ("getAllComponents", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   auto* c = contentOf (a);

                   if (c == nullptr || a.numArguments != 1)
                       return {};

                   return c->getAllComponents (contentArgument (a, 0).toString());
               });
    setMethod ("setPropertiesFromJSON", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                                {
                                                    const auto n = contentArgument (a, 0).toString();

                                                    if (n.isEmpty())
                                                        return;

                                                    const juce::Identifier componentName (n);
                                                    const auto json = contentArgument (a, 1);

                                                    // Does not stop at the first match as
                                                    // getComponentWithName does: each component with
                                                    // this name gets the properties.
                                                    for (int i = 0; i < c.getNumComponents(); ++i)
                                                        if (auto* component = c.getComponent (i); component != nullptr && component->getName() == componentName)
                                                            component->applyJsonProperties (json);
                                                }));
    setMethod ("setValuePopupData", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                            { c.valuePopupData = contentArgument (a, 0); }));

    // The returned Result can be dropped, since a failure has already been reported to the script
    // by then.
    setMethod ("storeAllControlsAsPreset", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                                   { c.storeAllControlsAsPreset (contentArgument (a, 0).toString()); }));
    setMethod ("restoreAllControlsFromPreset", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                                       { c.restoreAllControlsFromPreset (contentArgument (a, 0).toString()); }));

    setMethod ("setUseHighResolutionForPanels", setter ([] (Content& c, const juce::var::NativeFunctionArgs& a)
                                                        { c.useHighResolutionForPanels = (bool) contentArgument (a, 0); }));
    setMethod ("setColour", setter ([] (Content&, const juce::var::NativeFunctionArgs&) {}));
    // Removes this very method too: nothing captured is touched after the removal.
    setMethod ("clear", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   if (auto* c = contentOf (a))
                       c->clear();

                   return juce::var::undefined();
               });
}
} // namespace ovra
