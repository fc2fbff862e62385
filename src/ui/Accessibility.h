#pragma once
// What a screen reader hears of the program's controls. Qt on Linux names a
// selector by its current entry ("day", "no") and gives a plain top-level
// widget the role of a filler; the program's own accessibility interfaces
// name selectors by their accessible name (the label and what it is) with
// the entry as their value, and give the program's windows the role of a
// window.
#include <QString>
#include <string_view>

namespace korvelin {

// Installs the program's accessibility interfaces (once per process; later
// calls do nothing). Call it after the application object exists.
void InstallAccessibility();

// The accessible name of an Input page field: its symbol and, from its
// explanation, what the input is ("Tstep, time step").
QString FieldAccessibleName(std::string_view symbol, std::string_view explanation);

}  // namespace korvelin
