#pragma once

#include "tests/support/MessageLoop.h"
