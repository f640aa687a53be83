// A lower layer that reaches upwards and into Qt.
#pragma once

#include "high/high.h"

#include <QWidget>
