#include <QApplication>

#include "ui/BaseForm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  korvelin::TBaseForm w;
  w.show();
  return app.exec();
}
