// korvelin: the desktop program.
#include <QApplication>
#include <QLocale>

#include "platform/Numbers.h"
#include "ui/MainForm.h"
#include "ui/Pictures.h"
#include "ui/Program.h"
#include "ui/QtDialogs.h"
#include "ui/SecondaryForms.h"

int main(int argc, char** argv) {
  using namespace korvelin;
  QApplication app(argc, argv);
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
  return app.exec();
}
