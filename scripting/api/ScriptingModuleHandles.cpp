#include "scripting/api/ScriptingModuleHandles.h"

#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "vq_core/chains/Chain.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/SuspendHelpers.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
using HandleKillState = MainController::KillStateHandler;

ModuleHandle& handleOf (ApiClass* a) { return static_cast<ModuleHandle&> (*a); }
BuildingModuleHandle& builderOf (ApiClass* a) { return static_cast<BuildingModuleHandle&> (*a); }

int reservedConstantsFor (const Processor* p, ModuleHandle::Constants c)
{
    switch (c)
    {
        case ModuleHandle::Constants::ScriptParametersAndAttributes: return p != nullptr ? ModuleHandle::attributeCountOf (p) + 1 : 1;
        case ModuleHandle::Constants::Attributes: return p != nullptr ? ModuleHandle::attributeCountOf (p) : 0;
        case ModuleHandle::Constants::Own: return ModuleHandle::numOwnConstants;
    }

    return 0;
}

/** Component name -> index, in content order; empty for a module without scripted interface. */
juce::var createScriptParameters (Processor* p)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);

    if (auto* sp = dynamic_cast<ProcessorWithScriptingContent*> (p))
    {
        if (auto* content = sp->getContent())
        {
            for (int i = 0; i < content->getNumComponents(); ++i)
            {
                const auto name = content->getComponentName (i);

                if (name.isValid())
                    object->setProperty (name, i);
            }
        }
    }

    return result;
}

bool handleCalledOnAudioThread (const Processor* p)
{
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    return mc != nullptr && mc->getKillStateHandler().getCurrentThread() == HandleKillState::AudioThread;
}

} // namespace

//============================================================================== shared behaviour

struct ModuleHandle::ScopedAudioSuspension::Ticket
{
    explicit Ticket (MainController* mc) : ticket (mc) {}
    SuspendHelpers::ScopedTicket ticket;
};

ModuleHandle::ScopedAudioSuspension::ScopedAudioSuspension (Processor* module, ScriptObjectOwner* caller)
{
    auto* mc = module != nullptr ? module->getMainController() : nullptr;

    if (mc == nullptr || handleCalledOnAudioThread (module) || ! mc->getKillStateHandler().isActive())
        return;

    ticket = std::make_unique<Ticket> (mc);

    if (auto* sp = dynamic_cast<SuspendableProcessor*> (caller))
        mc->getJavascriptThreadPool().waitForAudioSuspension (sp);
}

ModuleHandle::ScopedAudioSuspension::~ScopedAudioSuspension() = default;

bool ModuleHandle::ScopedAudioSuspension::holdsTicket() const noexcept
{
    return ticket != nullptr && ticket->ticket.getTicket() != 0;
}

bool ModuleHandle::calledOnAudioThread (const Processor* p)
{
    return handleCalledOnAudioThread (p);
}

int ModuleHandle::attributeCountOf (const Processor* p)
{
    if (auto* sp = dynamic_cast<const ProcessorWithScriptingContent*> (p))
        return sp->getNumContentParameters();

    return ovra::getNumAttributes (p);
}

juce::Identifier ModuleHandle::attributeIdOf (const Processor* p, int index)
{
    if (p == nullptr || ! juce::isPositiveAndBelow (index, attributeCountOf (p)))
        return {};

    if (auto* sp = dynamic_cast<const ProcessorWithScriptingContent*> (p))
        return sp->getParameterIdForIndex (index);

    return p->getIdentifierForParameterIndex (index);
}

ModuleHandle::ModuleHandle (ScriptObjectOwner* host, Processor* m, Constants constants, const char* placeholderName)
    : ConstScriptingObject (host, reservedConstantsFor (m, constants)), module (m)
{
    if (m == nullptr)
    {
        if (placeholderName != nullptr)
            name = placeholderName;

        return;
    }

    name = m->getId();

    if (constants == Constants::Own)
        return;

    if (constants == Constants::ScriptParametersAndAttributes)
        addConstant ("ScriptParameters", createScriptParameters (m));

    const int numAttributes = attributeCountOf (m);

    for (int i = 0; i < numAttributes; ++i)
        if (const auto id = attributeIdOf (m, i); id.isValid())
            addConstant (id, i);
}

juce::String ModuleHandle::getDebugName() const
{
    auto* p = getModule();
    return p != nullptr ? p->getId() : juce::String ("Invalid");
}

juce::String ModuleHandle::getId() const
{
    return checkValidObject() ? getModule()->getId() : juce::String();
}

float ModuleHandle::getAttribute (int index) const
{
    return checkValidObject() ? getModule()->getAttribute (index) : 0.0f;
}

void ModuleHandle::setAttribute (int index, float value)
{
    if (! checkValidObject())
        return;

    auto* p = getModule();
    p->setInternalAttribute (index, value);
    p->sendChangeMessage();
}

juce::String ModuleHandle::getAttributeId (int index) const
{
    return checkValidObject() ? attributeIdOf (getModule(), index).toString() : juce::String();
}

int ModuleHandle::getNumAttributes() const
{
    return checkValidObject() ? attributeCountOf (getModule()) : 0;
}

bool ModuleHandle::isBypassed() const
{
    return checkValidObject() && getModule()->isBypassed();
}

void ModuleHandle::setBypassed (bool shouldBeBypassed)
{
    if (! checkValidObject())
        return;

    auto* p = getModule();
    p->setBypassed (shouldBeBypassed, juce::sendNotification);
    p->sendChangeMessage();
}

juce::String ModuleHandle::exportState (bool copyToClipboard) const
{
    return checkValidObject() ? ProcessorState::exportStateAsBase64 (*getModule(), copyToClipboard, false) : juce::String();
}

void ModuleHandle::restoreState (const juce::String& base64State)
{
    if (checkValidObject())
        ProcessorState::restoreStateFromBase64 (*getModule(), base64State, false);
}

juce::String ModuleHandle::exportScriptControls() const
{
    if (dynamic_cast<ProcessorWithScriptingContent*> (getModule()) == nullptr)
    {
        reportScriptError ("exportScriptControls can only be used on Script Processors");
        return {};
    }

    return checkValidObject() ? ProcessorState::exportStateAsBase64 (*getModule(), false, true) : juce::String();
}

void ModuleHandle::restoreScriptControls (const juce::String& base64Controls)
{
    if (dynamic_cast<ProcessorWithScriptingContent*> (getModule()) == nullptr)
    {
        reportScriptError ("restoreScriptControls can only be used on Script Processors");
        return;
    }

    if (checkValidObject())
        ProcessorState::restoreStateFromBase64 (*getModule(), base64Controls, true);
}

float ModuleHandle::getCurrentLevel (bool leftChannel) const
{
    if (! checkValidObject())
        return 0.0f;

    return getModule()->getLevelValue (leftChannel ? Processor::LeftOutput : Processor::RightOutput);
}

int ModuleHandle::resolveAttributeKey (const juce::var& key) const
{
    const auto text = key.toString();

    if (text.isEmpty())
        return -1;

    const juce::Identifier id (text);
    auto* p = getModule();
    const int numAttributes = attributeCountOf (p);

    for (int i = 0; i < numAttributes; ++i)
        if (attributeIdOf (p, i) == id)
            return i;

    return -1;
}

void ModuleHandle::assignAttribute (int index, const juce::var& value)
{
    // A key that named no attribute resolved to -1; no module has an attribute there.
    if (! checkValidObject() || ! juce::isPositiveAndBelow (index, attributeCountOf (getModule())))
        return;

    auto* p = getModule();
    p->setInternalAttribute (index, (float) (double) value);
    p->sendChangeMessage();
}

void ModuleHandle::addShared (Shared method)
{
    switch (method)
    {
        case Shared::getId:
            addFunction ("getId", [] (ApiClass* a) -> juce::var { return handleOf (a).getId(); });
            break;
        case Shared::getAttribute:
            addFunction ("getAttribute", [] (ApiClass* a, juce::var i) -> juce::var { return handleOf (a).getAttribute ((int) i); });
            break;
        case Shared::setAttribute:
            addFunction ("setAttribute", [] (ApiClass* a, juce::var i, juce::var v) -> juce::var
                         {
                             handleOf (a).setAttribute ((int) i, (float) (double) v);
                             return juce::var::undefined();
                         });
            break;
        case Shared::getAttributeId:
            addFunction ("getAttributeId", [] (ApiClass* a, juce::var i) -> juce::var { return handleOf (a).getAttributeId ((int) i); });
            break;
        case Shared::getNumAttributes:
            addFunction ("getNumAttributes", [] (ApiClass* a) -> juce::var { return handleOf (a).getNumAttributes(); });
            break;
        case Shared::isBypassed:
            addFunction ("isBypassed", [] (ApiClass* a) -> juce::var { return handleOf (a).isBypassed(); });
            break;
        case Shared::setBypassed:
            addFunction ("setBypassed", [] (ApiClass* a, juce::var b) -> juce::var
                         {
                             handleOf (a).setBypassed ((bool) b);
                             return juce::var::undefined();
                         });
            break;
        case Shared::exportStateWithClipboard:
            addFunction ("exportState", [] (ApiClass* a) -> juce::var { return handleOf (a).exportState (true); });
            break;
        case Shared::exportStateWithoutClipboard:
            addFunction ("exportState", [] (ApiClass* a) -> juce::var { return handleOf (a).exportState (false); });
            break;
        case Shared::restoreState:
            addFunction ("restoreState", [] (ApiClass* a, juce::var t) -> juce::var
                         {
                             handleOf (a).restoreState (t.toString());
                             return juce::var::undefined();
                         });
            break;
        case Shared::restoreStateSuspended:
            addFunction ("restoreState", [] (ApiClass* a, juce::var t) -> juce::var
                         {
                             auto& h = handleOf (a);

                             if (h.checkValidObject())
                             {
                                 const ScopedAudioSuspension suspension (h.getModule(), h.getScriptProcessor());
                                 h.restoreState (t.toString());
                             }

                             return juce::var::undefined();
                         });
            break;
        case Shared::exportScriptControls:
            addFunction ("exportScriptControls", [] (ApiClass* a) -> juce::var { return handleOf (a).exportScriptControls(); });
            break;
        case Shared::restoreScriptControls:
            addFunction ("restoreScriptControls", [] (ApiClass* a, juce::var t) -> juce::var
                         {
                             handleOf (a).restoreScriptControls (t.toString());
                             return juce::var::undefined();
                         });
            break;
        case Shared::getCurrentLevelOfChannel:
            addFunction ("getCurrentLevel", [] (ApiClass* a, juce::var left) -> juce::var { return handleOf (a).getCurrentLevel ((bool) left); });
            break;
    }
}

//============================================================================== modulator chains

BuildingModuleHandle::BuildingModuleHandle (ScriptObjectOwner* host, Processor* m, const char* placeholderName)
    : ModuleHandle (host, m, Constants::ScriptParametersAndAttributes, placeholderName),
      builder (host != nullptr ? host->getOwnerAsProcessor() : nullptr)
{
}

namespace
{
Processor* chainChild (Processor* p, int chainIndex)
{
    if (p == nullptr || ! juce::isPositiveAndBelow (chainIndex, p->getNumChildProcessors()))
        return nullptr;

    return p->getChildProcessor (chainIndex);
}

juce::String missingChainMessage (int chainIndex)
{
    return "Modulator Chain with index " + juce::String (chainIndex) + " does not exist";
}
} // namespace

juce::var BuildingModuleHandle::getModulatorChain (int chainIndex)
{
    if (! checkValidObject())
        return {};

    auto* m = dynamic_cast<Modulator*> (chainChild (getModule(), chainIndex));

    if (m == nullptr)
        reportScriptError (missingChainMessage (chainIndex));

    return juce::var (new ScriptingModulator (getScriptProcessor(), m));
}

juce::var BuildingModuleHandle::addModulator (int chainIndex, const juce::String& typeName, const juce::String& id)
{
    if (! checkValidObject())
        return {};

    auto* chain = dynamic_cast<ModulatorChain*> (chainChild (getModule(), chainIndex));

    if (chain == nullptr)
    {
        reportScriptError (missingChainMessage (chainIndex));
        return {};
    }

    if (auto* m = dynamic_cast<Modulator*> (builder.addModule (chain, typeName, id, -1)))
        return juce::var (new ScriptingModulator (getScriptProcessor(), m));

    return {};
}

juce::var BuildingModuleHandle::addGlobalModulator (int chainIndex, const juce::var& globalMod, const juce::String& id, bool isStatic)
{
    auto* source = dynamic_cast<ScriptingModulator*> (globalMod.getObject());

    if (source == nullptr || ! checkValidObject())
        return {};

    auto* chain = dynamic_cast<ModulatorChain*> (chainChild (getModule(), chainIndex));

    if (chain == nullptr)
    {
        reportScriptError (missingChainMessage (chainIndex));
        return {};
    }

    if (auto* m = builder.connectToGlobalModulator (chain, source->getModulator(), id, isStatic))
        return juce::var (new ScriptingModulator (getScriptProcessor(), m));

    return {};
}

void BuildingModuleHandle::addChainMethods()
{
    addFunction ("addModulator", [] (ApiClass* a, juce::var c, juce::var type, juce::var id) -> juce::var
                 { return builderOf (a).addModulator ((int) c, type.toString(), id.toString()); });
    addFunction ("getModulatorChain", [] (ApiClass* a, juce::var c) -> juce::var { return builderOf (a).getModulatorChain ((int) c); });
    addFunction ("addGlobalModulator", [] (ApiClass* a, juce::var c, juce::var g, juce::var id) -> juce::var
                 { return builderOf (a).addGlobalModulator ((int) c, g, id.toString(), false); });
    addFunction ("addStaticGlobalModulator", [] (ApiClass* a, juce::var c, juce::var g, juce::var id) -> juce::var
                 { return builderOf (a).addGlobalModulator ((int) c, g, id.toString(), true); });
}

} // namespace ScriptingObjects
} // namespace ovra
