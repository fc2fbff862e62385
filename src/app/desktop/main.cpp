// korvelin [FILE]: the desktop program; FILE is an input file or a result
// file (from the file manager's "Open with").
#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <cstdio>

#include "platform/Numbers.h"
#include "ui/MainForm.h"
#include "ui/Pictures.h"
#include "ui/Program.h"
#include "ui/QtDialogs.h"
#include "ui/SecondaryForms.h"

namespace {

// --help and --version answer on standard output and end the program; they
// need no display, so they are answered before Qt starts when given alone.
bool AnsweredOption(const QString& option) {
  if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
    std::printf("Usage: korvelin [FILE]\n  FILE: an input file (opened on the Input page) or a result file\n"
                "  (opened on the Output page), told apart by their content.\n\n"
                "Options:\n"
                "  -h, --help     show this help and exit\n"
                "  --version      show the version and exit\n\n"
                "The headless runner for scripts is korvelin-batch (korvelin-batch --help).\n");
    return true;
  }
  if (option == QLatin1String("--version")) {
    std::printf("korvelin %s\n", KORVELIN_VERSION);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvelin;
  if (argc == 2 && AnsweredOption(QString::fromLocal8Bit(argv[1]))) return 0;
  QApplication app(argc, argv);
  // Qt has taken its own options (-platform, -style ...) out of the list.
  const QStringList files = app.arguments().mid(1);
  if (files.size() == 1 && AnsweredOption(files[0])) return 0;
  SetApplicationTitle();
  QGuiApplication::setDesktopFileName(QStringLiteral("korvelin"));
  QApplication::setWindowIcon(QIcon(LogoPicture(64)));
  // The decimal separator in force starts as the desktop's.
  const QString point = QLocale::system().decimalPoint();
  SetDecimalSeparator(point == QLatin1String(",") ? ',' : '.');

  QtDialogs dialogs;
  TProgram program(dialogs);
  dialogs.setParent(program.MainForm.get());
  EndProgramWhenAsked(program);
  program.MainForm->show();
  // The file opens once the window is up, so its messages have a window.
  QTimer::singleShot(0, program.MainForm.get(), [&program, files] { program.MainForm->OpenArguments(files); });
  return app.exec();
}
