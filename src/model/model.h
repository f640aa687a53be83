// The radiation model: plot settings, the spectral radiance curve, the Wien
// locus and the curve store.
#pragma once

#include "model/kurve.h"
#include "model/settings.h"
#include "model/store.h"
#include "model/wienkurve.h"
