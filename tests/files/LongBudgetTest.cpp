// The budget of a long run goes to its file step by step: a run of any
// length with --budget stays in the memory of a few steps.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>

#include "../reliability/ScratchFolder.h"
#include "../support/Process.h"
#include "data/DataMod.h"
#include "data/DataRules.h"
#include "data/InputDefaults.h"
#include "data/InputFileText.h"

namespace korvelin {
namespace {

TEST(LongBudget, AHundredThousandDailyStepsWithTheirBudgetStayWithin50MB) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory and quarantine are no part of the program's own peak";
#endif
  testing::ScratchFolder dir;
  TDataMod d;
  SetInputDefaults(d);
  d.Tstep = "Day";
  d.Ntst = 365;
  for (auto* x : {&d.IaA, &d.IaB, &d.Pp, &d.EpA, &d.EpB, &d.EpU, &d.Go, &d.Gw, &d.Lc}) (*x)[1] = (*x)[1] / 30;
  SetNotApplicable(d);
  testing::WriteBytes(dir.file("big.inp"), InputFileText(d));
  const pid_t pid = korvelin::testing::Start(
      {KORVELIN_BATCH, "run", "big.inp", "--steps", "100000", "--budget", "b.csv", "--quiet"}, dir.path(),
      dir.file("out"), dir.file("err"));
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << korvelin::testing::ReadAll(dir.file("err"));
  // Kept whole, the 100,000 budgets took some 870 MB.
  EXPECT_LT(usage.ru_maxrss, 50 * 1024) << "kB";
  // Every step's row is there, after the header.
  std::ifstream in(dir.file("b.csv"), std::ios::binary);
  std::size_t lines = 0;
  std::string last;
  for (std::string line; std::getline(in, line); ++lines) last = line;
  EXPECT_EQ(lines, 100001u);
  EXPECT_EQ(last.rfind("100000,", 0), 0u);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

}  // namespace
}  // namespace korvelin
