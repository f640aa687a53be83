// The radiation model: plot settings, the spectral radiance curve, the Wien
// locus, and the program-wide state with the curve store.
#pragma once

#include "model/kurve.h"
#include "model/settings.h"
#include "model/state.h"
#include "model/wienkurve.h"
