// The desktop program's real boxes, choosers and pauses, answered by a timer
// as a person would answer them.
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/Program.h"
#include "ui/QtDialogs.h"

using namespace korvelin;

namespace {

// Runs `answer` on the modal window as soon as it is up.
void WhenModal(std::function<void(QWidget*)> answer) {
  // A zero timer fires only from a running event loop, here the one a dialog starts while it
  // blocks its caller. So WhenModal must be called before the dialog is opened. The lambda holds
  // its own copy of `answer`, which outlives this call.
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      // No modal window is up yet, so a new one-shot timer is queued and the next pass of the
      // event loop looks again.
      WhenModal(answer);
      return;
    }
    answer(modal);
  });
}

}  // namespace

// Each dialog test queues its answer first and then makes the blocking call. The answers may
// capture locals by reference because the test's frame stays alive until that call returns.
class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the first test, so the title is set before a box is opened.
  void initTestCase() { SetApplicationTitle(); }

  void messageHasOneOkButton() {
    QtDialogs dialogs;
    QStringList seen;
    int buttons = 0;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      seen << box->windowTitle() << box->text();
      buttons = int(box->buttons().size());
      // The click ends the box's modal loop and lets Message return, so title, text and button
      // count are read before it.
      box->button(QMessageBox::Ok)->click();
    });
    dialogs.Message("The input data were not saved");
    QCOMPARE(seen, (QStringList{"Agro-Hydro-Salinity model", "The input data were not saved"}));
    QCOMPARE(buttons, 1);
  }

  void questionIsYesOnlyForYes_data() {
    QTest::addColumn<int>("how");  // 0 Yes, 1 No, 2 Escape / close box
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << 0 << true;
    QTest::newRow("No") << 1 << false;
    // Escape must count as a refusal, just like No.
    QTest::newRow("closed") << 2 << false;
  }
  void questionIsYesOnlyForYes() {
    QFETCH(int, how);
    QFETCH(bool, answer);
    QtDialogs dialogs;
    WhenModal([how](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      QCOMPARE(box->icon(), QMessageBox::Question);
      if (how == 0) box->button(QMessageBox::Yes)->click();
      else if (how == 1) box->button(QMessageBox::No)->click();
      else QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(dialogs.AskYesNo("The file already exists, overwrite?"), answer);
  }

  void saveChooserOpensInTheFolderAndAddsTheExtension() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs;
    QStringList filters;
    // Starts as true so that the check below fails unless the answer really ran and found the
    // option set.
    bool confirms = true;
    QString folder;
    WhenModal([&](QWidget* w) {
      auto* chooser = qobject_cast<QFileDialog*>(w);
      QVERIFY(chooser);
      filters = chooser->nameFilters();
      // With DontConfirmOverwrite set, Qt's chooser does not ask about an existing file itself.
      confirms = !chooser->testOption(QFileDialog::DontConfirmOverwrite);
      folder = chooser->directory().absolutePath();
      chooser->selectFile(QStringLiteral("run1"));
      // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
      QMetaObject::invokeMethod(chooser, "accept");
    });
    const auto chosen =
        dialogs.SaveFile({"Save the input data", "Input files (*.inp)|*.inp", "inp", dir.path().toStdString(), ""});
    // The part before the bar is the label and the part after it the pattern; the chooser's filter
    // also lists the upper-case pattern.
    QCOMPARE(filters, QStringList{"Input files (*.inp *.INP)"});
    QVERIFY(!confirms);
    QCOMPARE(folder, QDir(dir.path()).absolutePath());
    QVERIFY(chosen);
    QCOMPARE(QString::fromStdString(*chosen), QDir(dir.path()).absoluteFilePath(QStringLiteral("run1.inp")));
  }

  // The graph's chooser: a bare name takes the extension of the kind the
  // user chose in it, the bitmap's when none was chosen.
  void saveChooserAddsTheExtensionOfTheChosenKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("saved");
    // -1 leaves the filter untouched, so "graph" gets the request's default "bmp"; 1 and 2 are
    // zero-based positions in the filter list.
    QTest::newRow("bitmap") << -1 << "graph.bmp";
    QTest::newRow("PNG") << 1 << "graph.png";
    QTest::newRow("SVG") << 2 << "graph.svg";
  }
  void saveChooserAddsTheExtensionOfTheChosenKind() {
    QFETCH(int, kind);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QtDialogs dialogs;
    WhenModal([&](QWidget* w) {
      auto* chooser = qobject_cast<QFileDialog*>(w);
      QVERIFY(chooser);
      if (kind >= 0) {
        const QString filter = chooser->nameFilters().at(kind);
        chooser->selectNameFilter(filter);
        // selectNameFilter does not send the signal that a user's choice sends, so the test emits
        // it.
        emit chooser->filterSelected(filter);
      }
      chooser->selectFile(QStringLiteral("graph"));
      QMetaObject::invokeMethod(chooser, "accept");
    });
    const auto chosen = dialogs.SaveFile({"Save the graph",
                                          "Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg",
                                          "bmp", dir.path().toStdString(), ""});
    QVERIFY(chosen);
    QCOMPARE(QString::fromStdString(*chosen), QDir(dir.path()).absoluteFilePath(saved));
  }

  void cancelledChooserGivesNothing() {
    QtDialogs dialogs;
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QVERIFY(!dialogs.OpenFile({"Open a result file", "Result files (*.res)|*.res", "res", "", ""}));
  }

  void pauseWaitsWhileTimersAndPaintingGoOn() {
    // (Input from the window system is held back by the pause's event
    // loop; the offscreen platform offers no way to inject such input.)
    QtDialogs dialogs;
    QElapsedTimer clock;
    bool timerRan = false;
    // Due well inside the 300 ms pause, this timer can fire only if Pause keeps processing events.
    QTimer::singleShot(50, [&] { timerRan = true; });
    clock.start();
    dialogs.Pause(300);
    // Only a lower bound is checked, since a busy machine may take longer.
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(timerRan);
  }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
