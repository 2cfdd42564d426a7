#pragma once

// Every node of the syntax tree.
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/CastNodes.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/syntax/FunctionNode.h"
#include "jit/syntax/ComplexTypeNodes.h"
#include "jit/syntax/LoopNodes.h"
