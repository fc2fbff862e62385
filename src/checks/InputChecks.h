#pragma once
// The input checks. The quick check guards Save / run: the area fractions and
// the drain depth, each problem in its own message box.
// FullCheck runs before every time step and lists every violated rule in
// Error.lst, so that the user sees all problems of a data set at once.
#include <string>
#include <vector>

#include "data/InputData.h"
#include "platform/Feedback.h"

namespace korvelin {

struct TEngine;

// The messages of the save-time check, each for its own message box, for the
// front to show (empty: the data set may be saved). The drain test is made
// only when the area fractions passed.
std::vector<std::string> QuickCheckMessages(const InputData& data);

// The transition-zone salinities that the full check takes from the engine:
// the values reached so far in the run (all 0 before the first step).
struct TransitionSalinities {
  double Cxf = 0;
  double Cxa = 0;
  double Cxb = 0;
};

// Creates or overwrites Error.lst in `listFolder` ("" = the working folder):
// the header line, an empty line, then one line per violated rule in the
// order of the rules. Never stops early. Throws FileError when the list
// cannot be written.
void FullCheck(const InputData& data, const TransitionSalinities& engine,
               const std::string& listFolder);
// The same with the salinities of the engine state.
void FullCheck(const InputData& data, const TEngine& engine, const std::string& listFolder);

// The most time steps a run of any length may have (korvelin-batch --steps,
// Python's steps=).
inline constexpr int kMaxRunSteps = 1'000'000;

// The errors FullCheck lists, in the order of the rules, each for the
// run's step `step`; none when the data set passes. `runSteps` is the
// length of a run of any length, which stands in place of the data set's
// Ntst: the step-count rules then test it against 1 to kMaxRunSteps (0:
// they test Ntst against the bounds of its unit).
RunMessages FullCheckErrors(const InputData& data, const TransitionSalinities& engine,
                            int runSteps = 0, int step = 0);
// True when the full check finds no error; builds no text (the check of
// every step of every run asks this first).
bool FullCheckPasses(const InputData& data, const TransitionSalinities& engine, int runSteps = 0);
// True when no rule that reads the engine's state (the transition-zone
// salinities reached) is violated: where the data set is the one that
// passed the full check before, the rest of the rules cannot have changed
// their answer.
bool EngineStateRulesPass(const InputData& data, const TransitionSalinities& engine);
// The numbers of the violated rules (1 to 42, as the rule table numbers
// them), one for each line FullCheckErrors gives, in the same order.
std::vector<int> FullCheckViolatedRules(const InputData& data, const TransitionSalinities& engine,
                                        int runSteps = 0);

}  // namespace korvelin
