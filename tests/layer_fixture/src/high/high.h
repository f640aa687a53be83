// A higher layer on the lower one.
#pragma once

#include "low/low.h"
