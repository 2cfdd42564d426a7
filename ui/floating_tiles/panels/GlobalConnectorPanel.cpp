/*
 * Holds a connection to a processor of type T and hands it on to other panels, while showing only
 * an empty component itself. Whenever its content changes, it calls connectOtherPanels with T's
 * type. It listens for finished preset loads and then connects to the first T in the tree.
 */
#include "ui/floating_tiles/panels/GlobalConnectorPanel.h"

#include "sampler/ModulatorSampler.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
template <class T>
GlobalConnectorPanel<T>::GlobalConnectorPanel (FloatingTile* parent) : PanelWithProcessorConnection (parent)
{
    if (auto* mc = getMainController())
        mc->getLockFreeDispatcher().addPresetLoadListener (this);
}

template <class T>
GlobalConnectorPanel<T>::~GlobalConnectorPanel()
{
    if (auto* mc = getMainController())
        mc->getLockFreeDispatcher().removePresetLoadListener (this);
}

template <class T>
juce::Identifier GlobalConnectorPanel<T>::getPanelId()
{
    // Each T has its own static, so the id is built once per instantiation.
    static const juce::Identifier id ("GlobalConnector" + T::getClassType().toString());
    return id;
}

template <class T>
void GlobalConnectorPanel<T>::fillModuleList (juce::StringArray& moduleList)
{
    PanelWithProcessorConnection::fillModuleList<T> (getMainController(), moduleList);
}

template <class T>
juce::Component* GlobalConnectorPanel<T>::createContentComponent (int)
{
    return new juce::Component();
}

template <class T>
void GlobalConnectorPanel<T>::contentChanged()
{
    connectOtherPanels (T::getClassType());
}

template <class T>
void GlobalConnectorPanel<T>::presetLoadFinished()
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    // The iterator collects the tree under the iterator lock, root first, then depth first.
    Processor::Iterator<T> it (mc->getMainSynthChain());

    // If the tree holds no T, the existing connection is left as it is.
    if (auto* first = it.getNextProcessor())
        connectTo (first, 0);
}

// The member definitions are in this source file, so another T needs its own instantiation here to
// link.
template class GlobalConnectorPanel<ModulatorSampler>;
} // namespace ovra
