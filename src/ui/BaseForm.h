#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace korvelin {

// The base window: every window of the program has a one-text status bar.
class TBaseForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TBaseForm(QWidget* parent = nullptr);
  void ShowStatus(const QString& text);

 private:
  QLabel* statusText_;
};

}  // namespace korvelin
