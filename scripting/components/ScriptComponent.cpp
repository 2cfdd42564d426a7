/*
 * Holds the behaviour that script components share: properties, value, links, callbacks and saved
 * state. A property is read from propertyTree if it was stored and from defaultValues otherwise;
 * applyScriptObjectProperty first carries out what a property means, such as a link or a new
 * parent, and then stores it. The value is kept apart from the properties, under valueLock, and
 * setValue passes it to the followers before it asks for an update. changed() starts the control
 * callback, at once on the scripting thread and otherwise through the dispatcher. Links between
 * components are weak, so code that follows one has to check for null.
 */
#include "scripting/components/ScriptComponent.h"

#include "scripting/components/ScriptComponentSelection.h"
#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/engine/ScriptFunctions.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

namespace ovra
{
using ScriptComponentClass = ScriptingApi::Content::ScriptComponent;

namespace
{
// Indexed by the base property constants, so the order has to match them. The colours must stay
// next to each other, since "setColour" adds 0 to 3 to bgColour.
const juce::Identifier baseIds[] = { "text", "visible", "enabled", "x", "y", "width", "height", "min", "max",
                                     "defaultValue", "tooltip", "bgColour", "itemColour", "itemColour2",
                                     "textColour", "macroControl", "saveInPreset", "isPluginParameter",
                                     "pluginParameterName", "isMetaParameter", "linkedTo", "useUndoManager",
                                     "parentComponent", "processorId", "parameterId" };

/** The editor kind of each base property (-1: edited as text). */
const int baseEditorKinds[] = { -1, ScriptComponentClass::ToggleEditor, ScriptComponentClass::ToggleEditor,
                                ScriptComponentClass::SliderEditor, ScriptComponentClass::SliderEditor,
                                ScriptComponentClass::SliderEditor, ScriptComponentClass::SliderEditor,
                                -1, -1, -1, -1,
                                ScriptComponentClass::ColourEditor, ScriptComponentClass::ColourEditor,
                                ScriptComponentClass::ColourEditor, ScriptComponentClass::ColourEditor,
                                ScriptComponentClass::ChoiceEditor, ScriptComponentClass::ToggleEditor,
                                ScriptComponentClass::ToggleEditor, -1, ScriptComponentClass::ToggleEditor,
                                ScriptComponentClass::ChoiceEditor, ScriptComponentClass::ToggleEditor,
                                ScriptComponentClass::ChoiceEditor, ScriptComponentClass::ChoiceEditor,
                                ScriptComponentClass::ChoiceEditor };

// These catch a missing entry in either table, but not two entries that changed places.
static_assert (std::size (baseIds) == ScriptComponentClass::numBaseProperties);
static_assert (std::size (baseEditorKinds) == ScriptComponentClass::numBaseProperties);

// The position in this list is the level that setZLevel stores: "Back" is 0 and "AlwaysOnTop" is
// 3.
const char* const zLevelNames[] = { "Back", "Default", "Front", "AlwaysOnTop" };

/** The process-wide property-editor lists: filled by component constructors, never emptied. */
struct PropertyEditorTypes
{
    struct Entry
    {
        juce::Identifier id;
        double min = 0.0, max = 1.0, step = 0.01;
    };

    // Guards the lists, which all components in the process share.
    juce::CriticalSection lock;
    // One list per editor kind. The functions below check a kind against the same 8 before they
    // use it as an index.
    juce::Array<Entry> lists[8];
};

PropertyEditorTypes& getEditorTypes()
{
    // Made on first use, which C++ guarantees to happen once even if several threads arrive
    // together.
    static PropertyEditorTypes types;
    return types;
}

// Walks from the node up to the root. The node itself counts, so a component cannot become its own
// parent either.
bool isDescendantOrSelf (const juce::ValueTree& node, const juce::ValueTree& ancestor)
{
    for (auto t = node; t.isValid(); t = t.getParent())
        if (t == ancestor)
            return true;

    return false;
}

// Searches depth first, the root before its children, and returns the first match or an invalid
// tree.
juce::ValueTree findNodeWithId (const juce::ValueTree& root, const juce::var& id)
{
    if (root.hasProperty ("id") && root.getProperty ("id") == id)
        return root;

    for (auto c : root)
        if (auto found = findNodeWithId (c, id); found.isValid())
            return found;

    return {};
}

// The cast is unchecked: it holds because registerScriptMethods adds these functions to script
// components.
ScriptComponentClass* componentOf (ApiClass* a) { return static_cast<ScriptComponentClass*> (a); }

juce::var undefinedResult() { return juce::var::undefined(); }
} // namespace

// ------------------------------------------------------------------------------------ editor types

void ScriptComponentClass::registerPropertyEditorType (int kind, const juce::Identifier& id, double minValue, double maxValue,
                                                       double step)
{
    if (! juce::isPositiveAndBelow (kind, 8) || kind == NoEditor || ! id.isValid())
        return;

    auto& types = getEditorTypes();
    const juce::ScopedLock sl (types.lock);
    auto& list = types.lists[kind];

    // A property has one entry per kind. Registering a slider again replaces its range for all
    // components with a property of that name, while the other kinds carry no range and keep their
    // first entry.
    for (auto& e : list)
    {
        if (e.id == id)
        {
            if (kind == SliderEditor)
                e = { id, minValue, maxValue, step };

            return;
        }
    }

    list.add ({ id, minValue, maxValue, step });
}

bool ScriptComponentClass::hasPropertyEditorType (int kind, const juce::Identifier& id)
{
    if (! juce::isPositiveAndBelow (kind, 8))
        return false;

    auto& types = getEditorTypes();
    const juce::ScopedLock sl (types.lock);

    for (auto& e : types.lists[kind])
        if (e.id == id)
            return true;

    return false;
}

juce::Range<double> ScriptComponentClass::getSliderEditorRange (const juce::Identifier& id, double* step)
{
    auto& types = getEditorTypes();
    const juce::ScopedLock sl (types.lock);

    for (auto& e : types.lists[SliderEditor])
    {
        if (e.id == id)
        {
            if (step != nullptr)
                *step = e.step;

            return { e.min, e.max };
        }
    }

    // A property without a slider entry gives the empty range 0 to 0 and leaves the caller's step
    // as it was.
    return {};
}

// ------------------------------------------------------------------------------------ construction

ScriptComponentClass::ScriptComponent (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos,
                                       int yPos, int w, int h, int numConstants)
    : ConstScriptingObject (p, numConstants),
      UpdateDispatcher::Listener (c != nullptr ? c->getUpdateDispatcher() : nullptr),
      componentName (n),
      content (c),
      callbackSender (c != nullptr ? c->getUpdateDispatcher() : nullptr, *this)
{
    // Made here, so that taking a weak reference later on any thread allocates nothing.
    WeakPtr init (this);

    // Without a valid name or a content the component gets a tree of its own, so that its
    // properties can still be stored.
    propertyTree = n.isValid() && content != nullptr ? content->getValueTreeForComponent (n) : juce::ValueTree ("Component");

    for (int i = 0; i < numBaseProperties; ++i)
    {
        propertyIds.add (baseIds[i]);

        // Horizontal properties reach 900 and vertical ones 700, in steps of 1.
        if (baseEditorKinds[i] == SliderEditor)
            registerPropertyEditorType (SliderEditor, baseIds[i], 0.0, (i == x || i == width) ? 900.0 : 700.0, 1.0);
        else if (baseEditorKinds[i] >= 0)
            registerPropertyEditorType (baseEditorKinds[i], baseIds[i]);
    }

    // Named with its class because a virtual call would not reach a derived version here. A type
    // with its own list calls its version in its own constructor.
    ScriptComponent::deactivateUnsupportedProperties();

    // A new component shows its own name until a text is set.
    defaultValues.set (baseIds[text], n.toString());
    defaultValues.set (baseIds[visible], true);
    defaultValues.set (baseIds[enabled], true);
    defaultValues.set (baseIds[min], 0.0);
    defaultValues.set (baseIds[max], 1.0);
    defaultValues.set (baseIds[defaultValue], 0);
    defaultValues.set (baseIds[tooltip], "");
    // Colours are kept as 64-bit integers, since a value such as 0xffffffff does not fit a signed
    // 32-bit one.
    defaultValues.set (baseIds[bgColour], (juce::int64) 0x55ffffff);
    defaultValues.set (baseIds[itemColour], (juce::int64) 0x66333333);
    defaultValues.set (baseIds[itemColour2], (juce::int64) 0xfb111111);
    defaultValues.set (baseIds[textColour], (juce::int64) 0xffffffff);
    defaultValues.set (baseIds[macroControl], -1);
    defaultValues.set (baseIds[saveInPreset], true);
    defaultValues.set (baseIds[isPluginParameter], false);
    defaultValues.set (baseIds[pluginParameterName], "");
    defaultValues.set (baseIds[isMetaParameter], false);
    defaultValues.set (baseIds[linkedTo], "");
    defaultValues.set (baseIds[useUndoManager], false);
    defaultValues.set (baseIds[parentComponent], "");
    // A single space means no processor, just as empty text does when the property is applied.
    defaultValues.set (baseIds[processorId], " ");
    defaultValues.set (baseIds[parameterId], "");

    // Every type gives its position and size a default (so that "set" accepts them).
    defaultValues.set (baseIds[x], xPos);
    defaultValues.set (baseIds[y], yPos);
    defaultValues.set (baseIds[width], w);
    defaultValues.set (baseIds[height], h);

    registerScriptMethods();
}

ScriptComponentClass::~ScriptComponent()
{
    // Otherwise the target would keep a dead entry in its list of followers.
    removeFromLinkTarget();
}

// ------------------------------------------------------------------------------------ properties

bool ScriptComponentClass::isPositionProperty (const juce::Identifier& id)
{
    // Used to exempt position and size from the removal of default values, so these four are
    // written even when they equal their default.
    return id == baseIds[x] || id == baseIds[y] || id == baseIds[width] || id == baseIds[height];
}

juce::Identifier ScriptComponentClass::getPropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, propertyIds.size()) ? propertyIds.getReference (index) : juce::Identifier();
}

void ScriptComponentClass::addProperty (const juce::Identifier& id, const juce::var& defaultVal, int editorKind,
                                        double minValue, double maxValue, double step)
{
    // An id that exists already keeps its index and merely gets a new default. Indexes of derived
    // types rely on the order of these calls.
    propertyIds.addIfNotAlreadyThere (id);
    defaultValues.set (id, defaultVal);

    if (editorKind != NoEditor)
        registerPropertyEditorType (editorKind, id, minValue, maxValue, step);
}

void ScriptComponentClass::setDefaultValue (int index, const juce::var& v)
{
    // An index out of range gives an invalid id and changes nothing.
    if (auto id = getPropertyId (index); id.isValid())
        defaultValues.set (id, v);
}

// A stored value wins over the default, and an unknown name gives void. The pointer tells a stored
// void from a property that is not stored at all.
juce::var ScriptComponentClass::getScriptObjectPropertyById (const juce::Identifier& id) const
{
    if (! id.isValid())
        return {};

    if (propertyTree.isValid())
        if (auto* v = propertyTree.getPropertyPointer (id))
            return *v;

    if (auto* v = defaultValues.getVarPointer (id))
        return *v;

    return {};
}

juce::Rectangle<int> ScriptComponentClass::getPosition() const
{
    return { (int) getScriptObjectProperty (x), (int) getScriptObjectProperty (y), (int) getScriptObjectProperty (width),
             (int) getScriptObjectProperty (height) };
}

void ScriptComponentClass::setScriptObjectPropertyByIndex (int index, const juce::var& v, juce::NotificationType notify)
{
    const auto id = getPropertyId (index);

    // Reached also with index -1, which applyScriptObjectProperty passes on for an id this
    // component does not have.
    if (! id.isValid() || ! propertyTree.isValid())
        return;

    // With removeDefaults set, the tree holds just what differs from the defaults: setting
    // "enabled" to true removes the property, and a read then finds true in defaultValues.
    if (removeDefaults && ! isPositionProperty (id))
    {
        const auto* d = defaultValues.getVarPointer (id);
        // A var compares the text "1" equal to the number 1, so the string test keeps a change of
        // type from being taken for the default. A property without a default is removed when it
        // is set to void.
        const bool isDefault = d != nullptr ? (*d == v && d->isString() == v.isString()) : v.isVoid();

        if (isDefault)
        {
            propertyTree.removeProperty (id, nullptr);

            // Removing a property that was not stored tells nobody, so the message is sent
            // explicitly.
            if (notify == juce::sendNotification)
                propertyTree.sendPropertyChangeMessage (id);

            return;
        }
    }

    if (notify == juce::sendNotification)
    {
        propertyTree.setProperty (id, v, nullptr);
        return;
    }

    // A value tree tells its listeners of every change it makes; a quiet replacement writes the
    // stored value in place (the tree's own storage, which is never shared as constant data).
    if (auto* existing = propertyTree.getPropertyPointer (id))
        *const_cast<juce::var*> (existing) = v;
    else
        propertyTree.setProperty (id, v, nullptr);
}

// Follows the links from the target onwards. If B follows A and A now wants to follow B, the walk
// goes from B to A and finds this component. A component that names itself is found at the first
// step. The walk ends because links that would close a circle are refused before they are made.
bool ScriptComponentClass::wouldCloseLinkCycle (const ScriptComponent* target) const
{
    for (auto* t = target; t != nullptr; t = t->getLinkedComponent())
        if (t == this)
            return true;

    return false;
}

// Effects come first and the store comes last, so a branch that returns early leaves the old
// property in place. Derived types do their own part and then call this version, which does the
// storing.
void ScriptComponentClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    // Objects and arrays ("You must specify the unique component name, not the object itself")
    // are stored as they are.

    if (id == baseIds[macroControl])
    {
        // Any text that is no entry of the list (a ninth macro, a number) means no macro too.
        const int position = ScriptComponent::getOptionsFor (id).indexOf (v.toString());
        // "No MacroControl" is entry 0 and gives -1, "Macro 1" gives 0 and "Macro 8" gives 7. Text
        // that is not in the list gives -2.
        macroIndex.store (position < 0 ? -2 : position - 1);
    }
    else if (id == baseIds[linkedTo])
    {
        ScriptComponent* target = nullptr;

        if (v.toString().isNotEmpty() && content != nullptr)
        {
            target = content->getComponentWithName (juce::Identifier (v.toString()));

            // Checked before anything is changed, so a refused link leaves the current one
            // working.
            if (target != nullptr && wouldCloseLinkCycle (target))
            {
                // Following a component that follows this one would pass every value round forever.
                reportScriptError ("linkedTo: " + v.toString() + " follows " + componentName.toString()
                                   + " already; a circular link is refused");
                return;
            }

            // No such component: "Component with name ... wasn't found"; the link is null.
        }

        // Has to run while linkedComponent still names the old target, since that is where the
        // follower entry is found.
        removeFromLinkTarget();
        linkedComponent = nullptr;

        if (target != nullptr)
        {
            linkedComponent = target->getWeakReference();
            // Both directions are weak references, so two linked components do not keep each other
            // alive.
            target->linkedFollowers.addIfNotAlreadyThere (getWeakReference());
        }

        // Needs the new link in place: it copies the target's properties, or frees the linked
        // properties again if there is no target.
        updateLinkedProperties();

        // A new follower takes over the target's value at once instead of waiting for its next
        // change.
        if (auto* l = getLinkedComponent())
            setValue (l->getValue());
    }
    else if (id == baseIds[parentComponent])
    {
        if (content == nullptr || ! propertyTree.isValid())
            return;

        auto root = content->getContentProperties();

        if (v.toString().isNotEmpty())
        {
            auto node = findNodeWithId (root, v.toString());

            // Unknown ("parentComponent ... can't be found") or inside this component ("... is a
            // child component of ..."): the property and the tree stay as they are.
            if (! node.isValid() || isDescendantOrSelf (node, propertyTree))
                return;

            // Moving the node only when the parent differs keeps its place among its siblings when
            // the same parent is applied again.
            if (propertyTree.getParent() != node)
            {
                // A value tree node has one parent at a time, so it leaves the old one first. The
                // handle in propertyTree keeps the node alive in between.
                propertyTree.getParent().removeChild (propertyTree, nullptr);
                node.appendChild (propertyTree, nullptr);
            }
        }
        else if (propertyTree.getParent() != root)
        {
            propertyTree.getParent().removeChild (propertyTree, nullptr);
            root.appendChild (propertyTree, nullptr);
        }
    }
    else if (id == baseIds[processorId])
    {
        const auto processorName = v.toString();

        if (processorName.isEmpty() || processorName == " ")
        {
            connectedProcessor = nullptr;
            // A parameter means nothing without its processor, so it is cleared as well.
            applyScriptObjectProperty (baseIds[parameterId], "", juce::sendNotification);
        }
        else
        {
            auto* owner = content != nullptr ? content->getOwnerProcessor() : nullptr;
            auto* mc = owner != nullptr ? owner->getMainController() : nullptr;
            auto* found = mc != nullptr ? ProcessorTreeOperations::findProcessorWithId (mc->getTreeRoot(), processorName) : nullptr;
            // The id is stored below whatever the search finds.
            connectedProcessor = found;
        }
    }
    else if (id == baseIds[parameterId])
    {
        const auto parameterName = v.toString();

        // Three names stand for states of the processor itself and get special indexes. Other
        // names are looked up in the connected processor, so "processorId" has to be applied
        // before "parameterId".
        if (parameterName.isEmpty())
            connectedParameterIndex.store (noParameter);
        else if (parameterName == "Intensity")
            connectedParameterIndex.store (intensityParameter);
        else if (parameterName == "Bypass")
            connectedParameterIndex.store (bypassedParameter);
        else if (parameterName == "Enabled")
            connectedParameterIndex.store (enabledParameter);
        else
            connectedParameterIndex.store (ProcessorTreeOperations::getParameterIndexForIdentifier (
                getConnectedProcessor(), juce::Identifier (parameterName)));
    }

    // Reached by id rather than by base constant, so properties that derived types added are
    // stored here too.
    setScriptObjectPropertyByIndex (getPropertyIndex (id), v, notify);
}

void ScriptComponentClass::setScriptObjectProperty (const juce::Identifier& id, const juce::var& v)
{
    // Having a default is what makes a property known; the constructors therefore give one to each
    // property they add.
    if (! id.isValid() || ! defaultValues.contains (id))
        return; // "the property does not exist"

    // While the content still allows components to be created, the change is stored quietly;
    // afterwards the listeners of the tree are told.
    const bool duringInit = content != nullptr && content->allowsCreation();
    applyScriptObjectProperty (id, v, duringInit ? juce::dontSendNotification : juce::sendNotification);
}

void ScriptComponentClass::applyJsonProperties (const juce::var& object)
{
    auto* o = object.getDynamicObject();

    // Anything but a plain script object is ignored.
    if (o == nullptr)
        return;

    // These go first, whatever the order in the object. A combo box puts "items" here: applying it
    // sets "max" to the number of items, and a "max" in the same object comes later and wins.
    for (auto& id : priorityProperties)
        if (o->hasProperty (id))
            applyScriptObjectProperty (id, o->getProperty (id), juce::sendNotification);

    // Follows the order of the property ids, not that of the object, so "processorId" comes before
    // "parameterId" and both come before the properties of derived types. Names that are no
    // property are skipped.
    for (int i = 0; i < propertyIds.size(); ++i)
    {
        const auto id = propertyIds[i];

        if (! priorityProperties.contains (id) && o->hasProperty (id))
            applyScriptObjectProperty (id, o->getProperty (id), juce::sendNotification);
    }
}

void ScriptComponentClass::initPropertyFromTreeOrDefault (int index, bool onlyMark)
{
    // With onlyMark the call does nothing.
    if (onlyMark)
        return;

    const auto id = getPropertyId (index);
    // Applies the value the component already has, so that its effects, such as loading an image,
    // happen for a property that came with the tree.
    applyScriptObjectProperty (id, getScriptObjectPropertyById (id), juce::dontSendNotification);
}

juce::StringArray ScriptComponentClass::getOptionsFor (const juce::Identifier& id) const
{
    juce::StringArray options;

    if (id == baseIds[macroControl])
    {
        // Has to stay the first entry, because applyScriptObjectProperty turns the position in
        // this list into the macro index.
        options.add ("No MacroControl");

        for (int i = 1; i <= 8; ++i)
            options.add ("Macro " + juce::String (i));
    }
    else if (id == baseIds[parentComponent] || id == baseIds[linkedTo])
    {
        // The empty choice stands for no parent or no link.
        options.add ("");

        if (content != nullptr)
        {
            for (int i = 0; i < content->getNumComponents(); ++i)
            {
                auto* c = content->getComponent (i);

                // The list stops at the component itself, so only those before it in the content
                // are offered.
                if (c == this)
                    break;

                // A parent may be of any type, but a link is offered only between components of
                // the same type.
                if (c != nullptr && (id == baseIds[parentComponent] || c->getObjectName() == getObjectName()))
                    options.add (c->getName().toString());
            }
        }
    }
    else if (id == baseIds[processorId])
    {
        auto* owner = content != nullptr ? content->getOwnerProcessor() : nullptr;

        if (owner != nullptr)
            options = ProcessorTreeOperations::getAllProcessorIds (owner);
        else
            options.add (" ");
    }
    else if (id == baseIds[parameterId])
    {
        if (auto* p = getConnectedProcessor())
            options = ProcessorTreeOperations::getAttributeNames (p);
    }

    return options;
}

juce::StringArray ScriptComponentClass::getAllPropertyNames() const
{
    juce::StringArray names;

    // Deactivated properties are left out of the names but can still be read by id.
    for (auto& id : propertyIds)
        if (! deactivatedProperties.contains (id))
            names.add (id.toString());

    return names;
}

// Says what a linked component takes over. An undefined value means that the target's property is
// copied; any other value is set as it stands, which switches off the follower's own saving, macro
// and host parameter. Derived types add their entries to these.
juce::Array<std::pair<int, juce::var>> ScriptComponentClass::getLinkedPropertyValues() const
{
    using Entry = std::pair<int, juce::var>;
    juce::Array<Entry> entries;
    entries.add (Entry (min, juce::var::undefined()));
    entries.add (Entry (max, juce::var::undefined()));
    entries.add (Entry (saveInPreset, false));
    entries.add (Entry (macroControl, -1));
    entries.add (Entry (isPluginParameter, false));
    entries.add (Entry (pluginParameterName, ""));
    entries.add (Entry (isMetaParameter, false));
    entries.add (Entry (processorId, ""));
    entries.add (Entry (parameterId, ""));
    return entries;
}

void ScriptComponentClass::updateLinkedProperties()
{
    const auto entries = getLinkedPropertyValues();

    if (auto* l = getLinkedComponent())
    {
        auto* o = new juce::DynamicObject();
        // Holds the object by reference count, so it is freed when this block ends.
        juce::var holder (o);

        for (auto& [index, v] : entries)
        {
            const auto id = getPropertyId (index);
            // "min" is undefined in the list and is read from the target, while "macroControl" is
            // set to -1, which is no entry of the macro choices and so gives the macro index -2.
            o->setProperty (id, v.isUndefined() ? l->getScriptObjectPropertyById (id) : v);
        }

        applyJsonProperties (holder);

        // Once copied, the properties are closed to script subscripts and left out of the property
        // names, so the follower stays in step with its target.
        for (auto& e : entries)
            deactivatedProperties.addIfNotAlreadyThere (getPropertyId (e.first));
    }
    else
    {
        // This also frees properties that the type itself does not support, which is why the
        // type's own list is applied again afterwards.
        for (auto& e : entries)
            deactivatedProperties.removeAllInstancesOf (getPropertyId (e.first));

        deactivateUnsupportedProperties();
    }
}

void ScriptComponentClass::removeFromLinkTarget()
{
    // Without a living target there is no list to leave.
    if (auto* l = getLinkedComponent())
        l->linkedFollowers.removeAllInstancesOf (getWeakReference());
}

// ------------------------------------------------------------------------------------ subscripts

int ScriptComponentClass::getCachedIndex (const juce::var& key) const
{
    // An Identifier must not be made from empty text, so an empty key becomes the invalid one.
    const juce::Identifier id (key.toString().isNotEmpty() ? juce::Identifier (key.toString()) : juce::Identifier());

    // An unknown or deactivated property gives -1, and assign ignores negative indexes.
    if (! id.isValid() || deactivatedProperties.contains (id))
        return -1;

    return propertyIds.indexOf (id);
}

void ScriptComponentClass::assign (int index, juce::var newValue)
{
    if (index < 0)
        return;

    // A subscript write stores the value quietly and carries out none of the effects of
    // applyScriptObjectProperty.
    setScriptObjectPropertyByIndex (index, newValue, juce::dontSendNotification);
}

juce::var ScriptComponentClass::getAssignedValue (int index) const
{
    return getScriptObjectProperty (index);
}

// ------------------------------------------------------------------------------------ value

juce::var ScriptComponentClass::getValue() const
{
    // The copy is made while the lock is held, so a write on another thread cannot change the
    // value halfway through.
    SimpleReadWriteLock::ScopedReadLock sl (valueLock);
    return value;
}

void ScriptComponentClass::setValue (const juce::var& newValue)
{
    {
        // The old value goes outside the lock: releasing it may free memory.
        juce::var old;
        // Tells whether the lock was taken here; only then is it given back below.
        const bool entered = valueLock.enterWrite();
        old = std::move (value);
        value = newValue;

        if (entered)
            valueLock.exitWrite();
    }

    // Outside the lock, as each follower takes its own. Followers can have followers, so a value
    // runs down the whole chain; it ends because circular links are refused.
    for (auto& f : linkedFollowers)
        if (auto* follower = fromWeak (f))
            follower->setValue (newValue);

    // Asks for the update after the value is in place, so whoever handles it reads the new one.
    triggerAsyncUpdate();
}

float ScriptComponentClass::getValueAsFloat() const
{
    const auto v = getValue();
    // Text, objects, arrays and an undefined value give 1.0; a bool gives 0 or 1.
    return v.isDouble() || v.isInt() || v.isInt64() || v.isBool() ? (float) v : 1.0f;
}

void ScriptComponentClass::setValueWithUndo (const juce::var& newValue)
{
    auto* owner = content != nullptr ? content->getOwnerProcessor() : nullptr;
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;

    // Without a main controller there is no undo manager, so the value is set directly.
    if (mc == nullptr)
    {
        setValue (newValue);
        return;
    }

    // The processor numbers its controls after its other attributes: with an offset of 10, the
    // component at index 2 is attribute 12.
    const int index = content->getComponentIndex (this) + content->getScriptingContentProcessor()->getContentAttributeOffset();
    // Read before the event runs, since performing it replaces the value. Both values travel as
    // floats.
    const float oldValue = (float) getValue();
    const MainController::ScopedControlUndo undo (mc);
    // The undo manager takes over the event and performs it right away, which is what sets the new
    // value.
    undo.undoManager->perform (new UndoableControlEvent (owner, index, (float) newValue, oldValue));
}

ScriptComponentClass::UndoableControlEvent::UndoableControlEvent (Processor* p, int index, float newV, float oldV)
    : processor (p), parameterIndex (index), newValue (newV), oldValue (oldV)
{
}

bool ScriptComponentClass::UndoableControlEvent::apply (float v)
{
    auto* p = processor.get();

    // The processor may be gone by the time of an undo; false tells the undo manager that the step
    // failed.
    if (p == nullptr)
        return false;

    // Goes through the processor's attribute rather than the component, so the event needs no
    // pointer to a component that a recompile may have replaced.
    p->setAttribute (parameterIndex, v, juce::sendNotificationAsync);
    p->sendChangeMessage();
    return true;
}

// ------------------------------------------------------------------------------------ callbacks

void ScriptComponentClass::changed()
{
    // Calls made before the content is initialised start no callback.
    if (content == nullptr || ! content->isInitialised())
        return;

    // One callback waits at a time. If changed() is called three times before it runs, the script
    // gets one call, with the value at that moment.
    if (callbackSender.pending.exchange (true))
        return;

    auto* owner = content->getOwnerProcessor();
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;
    const bool onScriptingThread = mc != nullptr
                                   && mc->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::TargetThread::ScriptingThread;

    // On the scripting thread the callback runs inside this call. Without a dispatcher it does
    // too, as nothing could deliver it later.
    if (onScriptingThread || content->getUpdateDispatcher() == nullptr)
        callbackSender.send();
    else
        callbackSender.triggerAsyncUpdate();
}

void ScriptComponentClass::AsyncControlCallbackSender::send()
{
    // Cleared by a recompile in the meantime: the waiting callback was dropped.
    if (! pending.load())
        return;

    // Reads the value now, not as it was when changed() was called.
    if (auto* p = owner.content != nullptr ? owner.content->getScriptingContentProcessor() : nullptr)
        p->controlCallback (&owner, owner.getValue());

    // A panel draws what its callback may have changed, so it is repainted afterwards.
    if (auto* panel = dynamic_cast<ScriptPanel*> (&owner))
        panel->repaint();

    // Cleared last: a changed() on the same component from within its callback still finds the
    // flag set and returns, which prevents endless recursion.
    pending.store (false);
}

void ScriptComponentClass::setControlCallback (const juce::var& f)
{
    using Inline = OvraJavascriptEngine::RootObject::InlineFunction::Object;

    if (auto* inlineFunction = dynamic_cast<Inline*> (f.getObject()))
    {
        // A function with another number of parameters leaves the callback set before in place.
        if (inlineFunction->parameterNames.size() == 2)
            customControlCallback = f;

        // Otherwise: "Control Callback function must have 2 parameters: component and value".
        return;
    }

    // Undefined or void removes the callback, so the component no longer has one of its own.
    if (f.isUndefined() || f.isVoid())
        customControlCallback = juce::var();

    // Anything else: "Control Callback function must be a inline function".
}

void ScriptComponentClass::prepareForRecompile()
{
    // A callback that is still queued finds this flag cleared and returns without calling the
    // script.
    callbackSender.pending.store (false);
    // Drops the function of the old script, which would otherwise stay alive through this
    // reference.
    setControlCallback (juce::var());
}

// ------------------------------------------------------------------------------------ connections

Processor* ScriptComponentClass::getConnectedProcessor() const
{
    // Null when nothing is connected, so callers have to check.
    return dynamic_cast<Processor*> (connectedProcessor.get());
}

ScriptComponentClass* ScriptComponentClass::getLinkedComponent() const
{
    return fromWeak (linkedComponent);
}

bool ScriptComponentClass::hasParentComponent() const
{
    // The parent of a top-level component is the root of the content's properties, which does not
    // count as a component. A tree without a parent gives false too.
    return propertyTree.getParent().hasType ("Component");
}

ScriptComponentClass* ScriptComponentClass::getParentScriptComponent() const
{
    if (! hasParentComponent() || content == nullptr)
        return nullptr;

    // The tree knows the parent only by id, so the component is looked up. The result can be null
    // even if the node exists.
    return content->getComponentWithName (juce::Identifier (propertyTree.getParent().getProperty ("id").toString()));
}

bool ScriptComponentClass::isVisibleWithParents (bool checkParents) const
{
    if (! (bool) getScriptObjectProperty (visible))
        return false;

    // One invisible parent hides the component, however far up it is.
    if (auto* parent = checkParents ? getParentScriptComponent() : nullptr)
        return parent->isVisibleWithParents (true);

    return true;
}

int ScriptComponentClass::getGlobalPositionX() const
{
    auto* parent = getParentScriptComponent();
    // Adds up the positions along the parents: x 10 in a parent at 100 that lies in one at 5 gives
    // 115.
    return (int) getScriptObjectProperty (x) + (parent != nullptr ? parent->getGlobalPositionX() : 0);
}

int ScriptComponentClass::getGlobalPositionY() const
{
    auto* parent = getParentScriptComponent();
    return (int) getScriptObjectProperty (y) + (parent != nullptr ? parent->getGlobalPositionY() : 0);
}

void ScriptComponentClass::sendSubComponentChangeMessage (ScriptComponent* child, bool wasAdded)
{
    // The message runs later, when either component may be gone, so it carries weak references
    // instead of pointers.
    WeakPtr self (this), other (child != nullptr ? child->getWeakReference() : WeakPtr());

    juce::MessageManager::callAsync ([self, other, wasAdded]
                                     {
                                         auto* parent = fromWeak (self);
                                         auto* c = fromWeak (other);

                                         if (parent == nullptr || c == nullptr)
                                             return;

                                         // Listeners are called on the message thread, and an
                                         // entry whose listener no longer exists is skipped.
                                         for (auto& l : parent->subComponentListeners)
                                         {
                                             if (auto* listener = l.get())
                                             {
                                                 if (wasAdded)
                                                     listener->subComponentAdded (c);
                                                 else
                                                     listener->subComponentRemoved (c);
                                             }
                                         }
                                     });
}

void ScriptComponentClass::setZLevel (const juce::String& levelName)
{
    // Stays -1 if the name is not in the list; "Front" gives 2.
    int level = -1;

    for (int i = 0; i < (int) std::size (zLevelNames); ++i)
        if (levelName == zLevelNames[i])
            level = i;

    // level -1: "Invalid z-Index: " + the name.

    if (level == zLevel)
        return;

    // Stored before the listeners are called, so one that asks for the level gets the new one.
    zLevel = level;

    for (auto& l : zLevelListeners)
        if (auto* listener = l.get())
            listener->zLevelChanged (level);
}

// ------------------------------------------------------------------------------------ state

juce::ValueTree ScriptComponentClass::exportAsValueTree() const
{
    juce::ValueTree v ("Control");
    v.setProperty ("type", getObjectName().toString(), nullptr);
    v.setProperty ("id", componentName.toString(), nullptr);

    const auto current = getValue();

    // Objects and arrays are written as text after the word JSON, which sets them apart from a
    // value that is plain text.
    if (current.isObject() || current.isArray())
    {
        // A value that holds itself (or nests too deeply) cannot be stored: the state is saved
        // without it, so the control reads 0 when the state comes back, and the console says why.
        juce::String text;

        if (const auto written = BoundedJson::write (current, text, true, 15); written.wasOk())
            v.setProperty ("value", "JSON" + text, nullptr);
        else
            reportScriptError (componentName.toString() + ": " + written.getErrorMessage() + "; the value is not saved");
    }
    else if (current.isInt() || current.isInt64() || current.isBool())
    {
        // A restore hands the value back through the processor's attribute, as a double: stored
        // as one, a state reads the same whether or not a host has set the control since.
        v.setProperty ("value", (double) current, nullptr);
    }
    else
        v.setProperty ("value", current, nullptr);

    return v;
}

void ScriptComponentClass::restoreFromValueTree (const juce::ValueTree& v)
{
    // A state without a value passes on undefined, which is kept apart from a stored 0 or empty
    // text.
    const auto stored = v.hasProperty ("value") ? v.getProperty ("value") : juce::var::undefined();

    const auto restored = Content::valueFromSavedState (stored, getObjectName() == juce::Identifier ("ScriptLabel"));

    // Checked before anything is written: a refused value is reported and the current one stays.
    if (const auto checked = Content::checkRestoredValue (componentName, restored); checked.failed())
    {
        reportScriptError (checked.getErrorMessage());
        return;
    }

    // The value only: no widget message, no linked component, no callback.
    setValueQuietly (restored);
}

void ScriptComponentClass::setValueQuietly (const juce::var& newValue)
{
    // The old value goes outside the lock: releasing it may free memory.
    juce::var old;
    // The same exchange as in setValue, without telling followers or asking for an update.
    const bool entered = valueLock.enterWrite();
    old = std::move (value);
    value = newValue;

    if (entered)
        valueLock.exitWrite();
}

// ------------------------------------------------------------------------------------ debugging and shared lists

void ScriptComponentClass::doubleClickCallback (const juce::MouseEvent&, juce::Component*)
{
    if (auto* mc = getMainControllerOfContent())
    {
        auto& selection = mc->getScriptComponentSelection();
        // Cleared first, so that this component ends up as the only one selected.
        selection.clearSelection (false);
        selection.addToSelection (this);
    }
}

// Null without a content, an owner or a controller; callers have to check.
MainController* ScriptComponentClass::getMainControllerOfContent() const
{
    auto* owner = content != nullptr ? content->getOwnerProcessor() : nullptr;
    return owner != nullptr ? owner->getMainController() : nullptr;
}

juce::StringArray ScriptComponentClass::getLineList (const juce::String& text)
{
    juce::StringArray lines;

    if (text.isEmpty())
        return lines;

    // Empty lines become empty tokens here and are dropped below: a line feed followed by "Sine",
    // a blank line and "Saw" gives the two lines "Sine" and "Saw".
    lines.addTokens (text, "\n", "");

    // Runs backwards, so that removing a line does not shift those still to be looked at.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].trim().isEmpty()) // trim() takes spaces and the control characters 9 to 13
            lines.remove (i);

    return lines;
}

const juce::StringArray& ScriptComponentClass::getMouseCallbackLevelNames()
{
    // Built once and shared, so the reference returned stays valid.
    static const juce::StringArray levels { "No Callbacks", "Context Menu", "Clicks Only", "Clicks & Hover",
                                            "Clicks, Hover & Dragging", "All Callbacks" };
    return levels;
}

juce::StringArray ScriptComponentClass::getFontNameOptions() const
{
    // The fixed names come first, then those of the main controller, then the typefaces installed
    // on the system.
    juce::StringArray names { "Default", "Oxygen", "Source Code Pro" };

    if (auto* mc = getMainControllerOfContent())
        mc->getAllFontNames (names);

    names.addArray (juce::Font::findAllTypefaceNames());
    return names;
}

juce::StringArray ScriptComponentClass::getFontStyleOptions()
{
    // The styles are those of one fixed font, so the choices do not depend on "fontName".
    return juce::Font ("Arial", 13.0f, juce::Font::plain).getAvailableStyles();
}

// ------------------------------------------------------------------------------------ script methods

void ScriptComponentClass::registerScriptMethods()
{
    addFunction ("set", [] (ApiClass* a, juce::var id, juce::var v) -> juce::var
                 {
                     // An Identifier cannot be empty, so an empty name becomes "_", which is
                     // refused as unknown unless a property has that name.
                     componentOf (a)->setScriptObjectProperty (juce::Identifier (id.toString().isEmpty() ? "_" : id.toString()), v);
                     return undefinedResult();
                 });
    addFunction ("get", [] (ApiClass* a, juce::var id) -> juce::var
                 {
                     // A name that is no property: "Property ... not found." and void.
                     if (id.toString().isEmpty())
                         return {};

                     return componentOf (a)->getScriptObjectPropertyById (juce::Identifier (id.toString()));
                 });
    addFunction ("getValue", [] (ApiClass* a) -> juce::var { return componentOf (a)->getValue(); });
    addFunction ("setValue", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     componentOf (a)->setValue (v);
                     return undefinedResult();
                 });
    addFunction ("setValueNormalized", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     componentOf (a)->setValueNormalized ((double) v);
                     return undefinedResult();
                 });
    addFunction ("setValueWithUndo", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     componentOf (a)->setValueWithUndo (v);
                     return undefinedResult();
                 });
    addFunction ("getValueNormalized", [] (ApiClass* a) -> juce::var { return componentOf (a)->getValueNormalized(); });
    addFunction ("setColour", [] (ApiClass* a, juce::var id, juce::var colour) -> juce::var
                 {
                     const int i = (int) id;

                     // The numbers 0 to 3 stand for bgColour, itemColour, itemColour2 and
                     // textColour; others are ignored. The casts keep the low 32 bits as a signed
                     // number: 0xff000000, which is 4278190080, is stored as -16777216, with the
                     // same colour bits.
                     if (juce::isPositiveAndBelow (i, 4))
                         componentOf (a)->propertyTree.setProperty (baseIds[bgColour + i], (juce::int64) (juce::int32) (juce::int64) colour, nullptr);

                     return undefinedResult();
                 });
    addFunction ("setPosition", [] (ApiClass* a, juce::var px, juce::var py, juce::var pw, juce::var ph) -> juce::var
                 {
                     // Written straight into the tree, so listeners hear of each of the four that
                     // changes, also during initialisation.
                     auto& t = componentOf (a)->propertyTree;
                     t.setProperty (baseIds[x], (int) px, nullptr);
                     t.setProperty (baseIds[y], (int) py, nullptr);
                     t.setProperty (baseIds[width], (int) pw, nullptr);
                     t.setProperty (baseIds[height], (int) ph, nullptr);
                     return undefinedResult();
                 });
    addFunction ("setTooltip", [] (ApiClass* a, juce::var t) -> juce::var
                 {
                     // Stored quietly, so listeners of the tree are not called for a new tooltip.
                     componentOf (a)->setScriptObjectPropertyByIndex (tooltip, t.toString(), juce::dontSendNotification);
                     return undefinedResult();
                 });
    addFunction ("showControl", [] (ApiClass* a, juce::var b) -> juce::var
                 {
                     // Sends its notification in any case, unlike "set", which is quiet while
                     // components may still be created.
                     componentOf (a)->applyScriptObjectProperty (baseIds[visible], (bool) b, juce::sendNotification);
                     return undefinedResult();
                 });
    addFunction ("addToMacroControl", [] (ApiClass* a, juce::var i) -> juce::var
                 {
                     componentOf (a)->setMacroIndex ((int) i);
                     return undefinedResult();
                 });
    addFunction ("getWidth", [] (ApiClass* a) -> juce::var { return (int) componentOf (a)->getScriptObjectProperty (width); });
    addFunction ("getHeight", [] (ApiClass* a) -> juce::var { return (int) componentOf (a)->getScriptObjectProperty (height); });
    addFunction ("changed", [] (ApiClass* a) -> juce::var
                 {
                     componentOf (a)->changed();
                     return undefinedResult();
                 });
    addFunction ("getGlobalPositionX", [] (ApiClass* a) -> juce::var { return componentOf (a)->getGlobalPositionX(); });
    addFunction ("getGlobalPositionY", [] (ApiClass* a) -> juce::var { return componentOf (a)->getGlobalPositionY(); });
    addFunction ("setControlCallback", [] (ApiClass* a, juce::var f) -> juce::var
                 {
                     componentOf (a)->setControlCallback (f);
                     return undefinedResult();
                 });
    addFunction ("getAllProperties", [] (ApiClass* a) -> juce::var
                 {
                     juce::Array<juce::var> names;

                     // The names are copied into an array of vars, the form in which a script
                     // receives a list.
                     for (auto& n : componentOf (a)->getAllPropertyNames())
                         names.add (n);

                     return names;
                 });
    addFunction ("setZLevel", [] (ApiClass* a, juce::var level) -> juce::var
                 {
                     componentOf (a)->setZLevel (level.toString());
                     return undefinedResult();
                 });
}
} // namespace ovra
