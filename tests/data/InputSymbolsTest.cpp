// The input table against what it describes: the input file's fields, the
// not-applicable rule the data set stores, the Input page's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataRules.h"
#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "data/InputFileText.h"
#include "data/InputSymbols.h"

using namespace korvelin;

namespace {

TDataMod Defaults() {
  TDataMod dm;
  SetInputDefaults(dm);
  return dm;
}

// Sends a data set through the file's text in memory and returns what the reader makes of it. No
// file is opened; t.inp is only the name handed to the reader. The result starts from a new data
// set, not from dm, so it cannot inherit the values being tested.
TDataMod ReadBack(const TDataMod& dm) {
  TDataMod read;
  read.NS = 1;
  std::istringstream in(InputFileText(dm));
  std::vector<std::string> messages;
  ReadInputText(read, in, "t.inp", messages);
  return read;
}

}  // namespace

// Each real input goes through the input file as given: a value with more
// decimals than its field is read back exactly, and one that fits its
// field is written with the field's decimals only.
TEST(InputTable, TheFileKeepsEveryValueAsGiven) {
  for (const InputSymbol& input : InputSymbols()) {
    if (input.kind != InputKind::kReal) continue;
    TDataMod dm = Defaults();
    const double value = InputValue(dm, input) + 0.123456789;
    SetInputValue(dm, input, value);
    EXPECT_EQ(InputValue(ReadBack(dm), input), value) << input.symbol << " with " << input.field.decimals << " decimals";
    const double scale = std::pow(10.0, input.field.decimals);
    const double fits = std::round(value * scale) / scale;
    SetInputValue(dm, input, fits);
    EXPECT_EQ(InputValue(ReadBack(dm), input), fits) << input.symbol;
    EXPECT_EQ(InputFileText(dm).find("23456789"), std::string::npos) << input.symbol;
  }
}

TEST(InputTable, EverySymbolOnceWithAPlaceInTheDataSet) {
  // One set serves both lists, so a title may not reuse the symbol of an input either.
  std::set<std::string_view> seen;
  for (const auto& list : {InputSymbols(), TitleSymbols()})
    for (const InputSymbol& input : list) {
      EXPECT_TRUE(seen.insert(input.symbol).second) << input.symbol;
      // An entry points to its place in the data set through one of five member pointers. Exactly
      // one may be set: with none the value has no home, with two it would be unclear which one
      // counts.
      const int places = (input.seasonReal != nullptr) + (input.real != nullptr) +
                         (input.seasonInt != nullptr) + (input.integer != nullptr) + (input.text != nullptr);
      EXPECT_EQ(places, 1) << input.symbol;
      EXPECT_FALSE(input.description.empty()) << input.symbol;
      // Compares addresses, so the lookup must return the table's own entry and the lists must
      // refer to that table without copying it.
      EXPECT_EQ(FindInputOrTitle(input.symbol), &input);
    }
  // Titles are found by FindInputOrTitle but not by FindInputSymbol.
  EXPECT_EQ(FindInputSymbol("Title1"), nullptr);
}

// Which inputs the data set stores as -1, case by case.
TEST(InputTable, NotApplicableInputsBecomeMinusOne) {
  struct Case {
    const char* name;
    double A, B, Gw;
    int Kd;
    std::set<std::string_view> minusOne;
  };
  const std::vector<Case> cases = {
      {"all land, wells, drains", 0.5, 0.3, 0.1, 1, {}},
      {"no A land", 0, 0.3, 0.1, 1, {"IaA", "EpA", "FsA", "SoA"}},
      {"B covers all", 0, 1, 0.1, 1, {"IaA", "EpA", "FsA", "SoA", "EpU", "FsU", "SiU", "SoU"}},
      {"A and B cover all", 0.5, 0.5, 0.1, 1, {"EpU", "FsU", "SiU", "SoU"}},
      // -1 is no land in the land-use sum: B alone covers the area.
      {"A not applicable, B covers all", -1, 1, 0.1, 1,
       {"IaA", "EpA", "FsA", "SoA", "EpU", "FsU", "SiU", "SoU"}},
      {"A not applicable, B a part", -1, 0.4, 0.1, 1, {"IaA", "EpA", "FsA", "SoA"}},
      {"no pumping", 0.5, 0.3, 0, 1, {"Fw"}},
      {"no drains", 0.5, 0.3, 0.1, 0, {"Dd", "QH1", "QH2", "Frd", "Gu"}},
  };
  for (const Case& c : cases) {
    TDataMod dm = Defaults();
    dm.A[1] = c.A;
    dm.B[1] = c.B;
    dm.Gw[1] = c.Gw;
    dm.Kd = c.Kd;
    // The copy is taken after the case's own values are set, so an A that is already -1 counts as
    // unchanged.
    const TDataMod before = dm;
    SetNotApplicable(dm);
    for (const InputSymbol& input : InputSymbols()) {
      if (input.kind == InputKind::kTimeStep) continue;
      // Inputs outside the case's set must keep their old value, so a rule that clears too much
      // fails as well as one that clears too little.
      const double expected = c.minusOne.count(input.symbol) ? -1 : InputValue(before, input);
      EXPECT_EQ(InputValue(dm, input), expected) << c.name << ": " << input.symbol;
    }
  }
}

TEST(InputTable, AppliesByLandAndDrains) {
  TDataMod dm = Defaults();
  // A of -1 counts as no land and B of 1 fills the area, so nothing is left for U: SoU and CU0 do
  // not apply, while SoB does.
  dm.A[1] = -1;
  dm.B[1] = 1;
  EXPECT_FALSE(Applies(dm, *FindInputSymbol("SoU")));
  EXPECT_FALSE(Applies(dm, *FindInputSymbol("CU0")));
  EXPECT_TRUE(Applies(dm, *FindInputSymbol("SoB")));
  // The changes add up from here. Without drains Cx0 still applies but Cxa0 does not, and a Gi of
  // 0 takes out Ch.
  dm.Kd = 0;
  EXPECT_TRUE(Applies(dm, *FindInputSymbol("Cx0")));
  EXPECT_FALSE(Applies(dm, *FindInputSymbol("Cxa0")));
  dm.Gi[1] = 0;
  EXPECT_FALSE(Applies(dm, *FindInputSymbol("Ch")));
}

TEST(InputTable, RefusalsAreThoseOfTheInputPage) {
  struct Case {
    const char* symbol;
    double value;
    const char* tstep;
    const char* message;  // nullptr: taken
  };
  // The bounds themselves are taken: 0 for Gw, 1 for B, 132 weeks. There is no tolerance, so even
  // -1e-9 is refused for Gi. The upper limit of Ntst depends on the time step, which is why 132
  // passes for weeks but 121 fails for months. Pp shows that not every input refuses a negative
  // value.
  const Case cases[] = {
      {"Gw", -0.1, "Month", "The Pumping from wells cannot be negative"},
      {"Gw", 0, "Month", nullptr},
      {"Gi", -1e-9, "Month", "The ground water inflow cannot be negative"},
      {"A", -0.2, "Month", "The irrigated area fraction cannot be negative"},
      {"B", 1.5, "Month", "The irrigated area fraction cannot be greater than unity"},
      {"B", 1, "Month", nullptr},
      {"Ntst", 121, "Month", "The number of months for calculations cannot be more than 120"},
      {"Ntst", 132, "Week", nullptr},
      {"Ntst", 133, "Week", "The number of weeks for calculations cannot be more than 132"},
      {"Ntst", 366, "Day", "The number of days for calculations cannot be more than 365"},
      {"Pp", -1, "Month", nullptr},
  };
  for (const Case& c : cases) {
    const auto refused = RefuseValue(*FindInputSymbol(c.symbol), c.value, c.tstep);
    if (!c.message) {
      EXPECT_FALSE(refused) << c.symbol << " " << c.value;
      continue;
    }
    ASSERT_TRUE(refused) << c.symbol << " " << c.value;
    EXPECT_EQ(refused->message, c.message);
  }
  // What the page puts into the field: the bound; taken only above it.
  const auto above = RefuseValue(*FindInputSymbol("A"), 1.5, "Month");
  EXPECT_EQ(above->bound, 1);
  EXPECT_TRUE(above->keepsBound);
  // Below the range the bound is still reported, here 0 for a Gw of -2, but keepsBound is false.
  const auto below = RefuseValue(*FindInputSymbol("Gw"), -2, "Month");
  EXPECT_EQ(below->bound, 0);
  EXPECT_FALSE(below->keepsBound);
}

TEST(InputTable, TheDrainageKeyIsZeroOrOne) {
  EXPECT_FALSE(DrainageKeyRefusal("x.inp", 0));
  EXPECT_FALSE(DrainageKeyRefusal("x.inp", 1));
  // The text is built from the file name passed in and the refused key.
  EXPECT_EQ(DrainageKeyRefusal("x.inp", 2).value_or(""), "x.inp: the drainage key Kd is 2, it must be 0 or 1");
}

namespace korvelin {
namespace {

// A value the Input page and the checks take but no soil or water has gets
// a note naming the input, its range and what it means; a value within the
// range, an input that does not apply (-1 or another value) and a value the
// Input page refuses with its own message get none.
TEST(InputTable, ValuesOutsideTheirPhysicalRangeGetANote) {
  struct Case {
    const char* symbol;
    double value;
    int Kd;
    const char* note;  // empty: none
  };
  const Case cases[] = {
      {"Flr", 1.5, 1,
       "Flr = 1.5 lies outside the physical range of Flr, above 0 to 1 (Leaching efficiency of the root zone); "
       "the results may not be physical"},
      {"Flr", 0, 1, "Flr = 0 lies outside the physical range of Flr, above 0 to 1 (Leaching efficiency of the root "
                    "zone); the results may not be physical"},
      {"Flr", 1, 1, ""},
      {"Area", -5, 1, "Area = -5 lies outside the physical range of Area, above 0 (Total area); the results may not "
                      "be physical"},
      {"Dr", 0.05, 1, "Dr = 0.05 lies outside the physical range of Dr, 0.1 or more (Thickness of the root zone); "
                      "the results may not be physical"},
      {"Cic", 2.5, 1, ""},
      {"A", 1.5, 1, ""},     // the Input page refuses it with its own message
      {"Gw", -0.2, 1, ""},   // likewise
      {"Dd", -3, 0, ""},     // no drains: the drain depth does not apply
      {"Frd", 1.2, 1, "Frd = 1.2 lies outside the physical range of Frd, 0 to 1 (Drainage control factor that "
                      "reduces the drain discharge); the results may not be physical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " = " + std::to_string(c.value));
    TDataMod dm;
    SetInputDefaults(dm);
    dm.Kd = c.Kd;
    const InputSymbol& input = *FindInputSymbol(c.symbol);
    SetInputValue(dm, input, c.value);
    const auto note = RangeNote(dm, input);
    EXPECT_EQ(note.value_or(""), c.note);
    const auto all = RangeNotes(dm);
    EXPECT_EQ(all.size(), note ? 1u : 0u);  // the default data set has none of its own
  }
}

}  // namespace
}  // namespace korvelin
