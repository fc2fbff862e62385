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
  // even while a long operation follows on the same thread. A text wider
  // than the window is shown cut at a word's end with "…", the whole of it
  // in the line's tooltip and accessible description.
  void ShowStatus(const QString& text);
  // The whole status text, as shown or not.
  QString StatusText() const { return statusFull_; }
  // The part of it the line shows now.
  QString ShownStatusText() const { return statusText_->text(); }

  QStatusBar* StatusBar1;

 private:
  QLabel* statusText_;
  QString statusFull_;
};

}  // namespace korvelin
