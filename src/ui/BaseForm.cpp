#include "ui/BaseForm.h"

namespace korvelin {

TBaseForm::TBaseForm(QWidget* parent) : QMainWindow(parent), StatusBar1(statusBar()) {
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  statusText_ = new QLabel(StatusBar1);
  statusText_->setObjectName(QStringLiteral("StatusText"));
  statusText_->setAccessibleName(tr("Status"));
  statusText_->setTextFormat(Qt::PlainText);
  // A long text must not widen the window: let the label shrink and cut it.
  statusText_->setMinimumWidth(1);
  statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar1->addWidget(statusText_, 1);
}

void TBaseForm::ShowStatus(const QString& text) {
  statusText_->setText(text);
  statusText_->setToolTip(text);
  if (isVisible()) StatusBar1->repaint();
}

}  // namespace korvelin
