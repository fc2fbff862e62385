#pragma once
// A file of the engine that reaches up into the run: the layering check must
// refuse it.
#include "run/Run.h"
