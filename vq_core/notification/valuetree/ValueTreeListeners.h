#pragma once

// All value-tree listeners.
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/PropertyListener.h"
#include "vq_core/notification/valuetree/PropertySyncer.h"
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"
#include "vq_core/notification/valuetree/RemoveListener.h"
#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"
