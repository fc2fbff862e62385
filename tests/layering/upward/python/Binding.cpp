// A binding that reaches for the Qt canvas: the layering must refuse it.
#include "qtgui/QtText.h"
