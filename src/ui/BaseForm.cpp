#include "ui/BaseForm.h"

namespace korvelin {

TBaseForm::TBaseForm(QWidget* parent) : QMainWindow(parent), statusText_(new QLabel(this)) {
  statusBar()->addWidget(statusText_, 1);
}

void TBaseForm::ShowStatus(const QString& text) { statusText_->setText(text); }

}  // namespace korvelin
