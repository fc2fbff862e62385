// A long desktop session: Save / run again and again on a daily data set, as
// a user who tries one step after another. Nothing may pile up: neither
// memory beyond a few MB nor open files.
#include <QTest>
#include <QTemporaryDir>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "UiTestSupport.h"
#include "data/InputDefaults.h"

namespace korvelin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCycles = 60;  // the sanitizers keep freed memory back for a while
#else
constexpr int kCycles = 200;
#endif

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The open files, pipes and sockets. Event descriptors are left out: Qt's
// shared thread pool starts a worker (each with its event descriptor) now
// and then, up to the number of cores, and lets it go when idle.
int OpenFiles() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string().rfind("anon_inode:", 0) != 0) ++n;
  }
  return n;
}

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT

 private slots:
  void manySaveRunCyclesHoldNothingBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    testing::ProgramUnderTest p;
    QVERIFY(p.Show());  // the start-up state comes with the first page shown
    {
      // The daily year of the examples, written by the program itself.
      TDataMod daily;
      SetInputDefaults(daily);
      daily.Tstep = "Day";
      daily.Ntst = 365;
      for (auto* x : {&daily.IaA, &daily.IaB, &daily.Pp, &daily.EpA, &daily.EpB, &daily.EpU,
                      &daily.Go, &daily.Gw, &daily.Lc})
        (*x)[1] /= 30;
      std::vector<std::string> messages;
      QVERIFY(daily.WriteInputFile(folder + "daily.inp", messages));
    }
    p.dialogs.files.push_back(folder + "daily.inp");
    p.main->InputOpen->trigger();
    QCOMPARE(p.dm().Tstep, std::string("Day"));

    long rssAfterWarmUp = 0;
    int filesAfterWarmUp = 0;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
      // Back on the Input page, save over the same file, calculate, and
      // stop after the step.
      p.ShowInputPage();
      QVERIFY(p.main->InputSave->isEnabled());
      p.dialogs.files.push_back(folder + "daily.inp");
      if (cycle > 1) p.dialogs.answers.push_back(true);  // overwrite
      p.dialogs.answers.push_back(true);                 // do the calculations
      p.dialogs.answers.push_back(false);                // no next step
      p.main->InputSave->trigger();
      if (!p.dialogs.answers.empty()) {
        std::string shown;
        for (const auto& e : p.dialogs.events) shown += e.text + "\n";
        for (const auto& e : p.main->RunState.ErrorLines) shown += "[" + e + "]\n";
        QFAIL(("cycle " + std::to_string(cycle) + ": not every answer was asked for:\n" + shown).c_str());
      }
      QVERIFY(p.run().RunEnded);
      QCoreApplication::processEvents();
      if (cycle == 20) {
        rssAfterWarmUp = ResidentKiB();
        filesAfterWarmUp = OpenFiles();
      }
      p.dialogs.events.clear();
    }
    const long grown = ResidentKiB() - rssAfterWarmUp;
    qInfo("%d Save / run cycles: resident memory grew by %ld KiB after the first 20; open files %d -> %d",
          kCycles, grown, filesAfterWarmUp, OpenFiles());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in its quarantine (and
    // reports every leak at the end), so resident memory says nothing here.
    qInfo("resident memory not compared under AddressSanitizer");
#else
    QVERIFY2(grown < 4 * 1024, std::to_string(grown).c_str());
#endif
    QCOMPARE(OpenFiles(), filesAfterWarmUp);
  }
};

}  // namespace korvelin

QTEST_MAIN(korvelin::SoakTest)
#include "SoakTest.moc"
