#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace korvelin {

// The base window: a window with one status bar along its bottom edge that
// shows a single text. Every window of the program but the warning window
// derives from it.
class TBaseForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TBaseForm(QWidget* parent = nullptr);

  // Replaces the status text and repaints it at once, so that it is seen
  // even while a long operation follows on the same thread.
  void ShowStatus(const QString& text);
  QString StatusText() const { return statusText_->text(); }

  QStatusBar* StatusBar1;

 private:
  QLabel* statusText_;
};

}  // namespace korvelin
