// A lower layer that reaches upwards.
#pragma once

#include "high/high.h"
