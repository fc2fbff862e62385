// TMainForm: files from outside (command line, drops), the recent files and
// the Help menu.
#include "ui/DesktopFiles.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "data/DataMod.h"
#include "data/FileKind.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "ui/HelpForms.h"
#include "ui/WindowManners.h"
#include "ui/CalibrationForm.h"
#include "ui/MainForm.h"
#include "ui/OutputPage.h"
#include "qtgui/QtText.h"

namespace korvelin {

namespace {


// The local files of a drag, or nothing when it carries anything else.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    files << url.toLocalFile();
  }
  return files;
}

// Takes drags of files away from every control of the main window (a line
// edit would take the file's name as text) and hands the drop to the
// window, after the drop has ended: a message box during the drop would
// keep the file manager waiting.
class FileDropFilter : public QObject {
 public:
  explicit FileDropFilter(TMainForm* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (LocalFiles(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = LocalFiles(drop->mimeData());
        if (files.isEmpty()) return false;
        drop->acceptProposedAction();
        QMetaObject::invokeMethod(form_, [form = form_, files] { form->DropFiles(files); }, Qt::QueuedConnection);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TMainForm* form_;
};

}  // namespace

std::string ForeignFileMessage(const std::string& path) {
  return "The file " + path + " is neither an input file nor a result file of this program. It was not opened.";
}

std::string UnreadableFileMessage(const std::string& reason) { return "The file cannot be opened: " + reason; }

std::string GoneRecentFileMessage(const std::string& path) {
  return "The file " + path + " no longer exists. It is taken off the recent files.";
}

void TMainForm::CreateDesktopMenus() {
  RecentMenu = new QMenu(QStringLiteral("&Recent files"), this);
  RecentMenu->setObjectName(QStringLiteral("RecentFiles1"));
  FileMenu->addMenu(RecentMenu);
  connect(RecentMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateRecentMenu);
  UpdateRecentMenu();

  CreateToolsMenu();
  HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
  HelpMenu->setObjectName(QStringLiteral("Help1"));
  HelpManual = HelpMenu->addAction(QStringLiteral("User &manual"));
  HelpManual->setObjectName(QStringLiteral("HelpManual"));
  HelpManual->setShortcut(QKeySequence::HelpContents);
  HelpAbout = HelpMenu->addAction(QStringLiteral("&About"));
  HelpAbout->setObjectName(QStringLiteral("HelpAbout"));
  connect(HelpManual, &QAction::triggered, this, &TMainForm::ShowManual);
  connect(HelpAbout, &QAction::triggered, this, &TMainForm::ShowAbout);
}

void TMainForm::AcceptFileDrops() {
  setAcceptDrops(true);
  auto* filter = new FileDropFilter(this);
  installEventFilter(filter);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(filter);
}

void TMainForm::UpdateRecentMenu() {
  RecentMenu->clear();
  const QStringList files = Recent.Files();
  for (int i = 0; i < files.size(); ++i) {
    // "&1 run.inp" with the full path as hint; && shows a literal ampersand.
    QString caption = QFileInfo(files[i]).fileName();
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    QAction* a = RecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
    a->setToolTip(files[i]);
    a->setStatusTip(files[i]);
    a->setData(files[i]);
    const QString path = files[i];
    connect(a, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  RecentMenu->setToolTipsVisible(true);
  RecentMenu->setEnabled(!files.isEmpty());
}

void TMainForm::NoteRecent(const std::string& path) {
  if (path.empty() || !FileExists(path)) return;
  Recent.Add(FromLocal(path));
  UpdateRecentMenu();
}

void TMainForm::OpenRecent(const QString& path) {
  if (!QFileInfo::exists(path)) {
    dialogs_->Message(GoneRecentFileMessage(ToLocal(path)));
    Recent.Remove(path);
    UpdateRecentMenu();
    return;
  }
  OpenFileFromOutside(ToLocal(path));
}

bool TMainForm::OpenFileFromOutside(const std::string& path) {
  if (!runControl_ || !outputPage_) return false;
  FileKind kind;
  try {
    kind = FileKindOf(path);
  } catch (const FileError& e) {
    dialogs_->Message(UnreadableFileMessage(e.what()));
    return false;
  }
  switch (kind) {
    case FileKind::kInput:
      // What "Open input file" allows at this moment, the file does.
      if (!InputOpen->isEnabled()) return false;
      if (!runControl_->OpenInputPath(path)) return false;
      NoteRecent(dataMod_->FileName);
      OpenSeriesBesideInput();
      ClearCalibratedMarks();
      if (calibrationForm_) calibrationForm_->MarkStale(QStringLiteral("another input file was opened"));
      ShowContinuation();
      ShowPage(Input_TabSheet);
      return true;
    case FileKind::kResult:
      if (!OutputOpen->isEnabled()) return false;
      // The Output page shows itself and notes the file.
      return outputPage_->OpenOutputPath(path);
    case FileKind::kOther:
      break;
  }
  dialogs_->Message(ForeignFileMessage(path));
  return false;
}

void TMainForm::OpenArguments(const QStringList& arguments) {
  if (arguments.isEmpty()) return;
  if (arguments.size() > 1) {
    dialogs_->Message(kOneFileAtATime);
    return;
  }
  OpenFileFromOutside(ToLocal(QFileInfo(arguments.front()).absoluteFilePath()));
}

void TMainForm::DropFiles(const QStringList& files) {
  if (files.size() != 1) {
    dialogs_->Message(kOneFileAtATime);
    return;
  }
  OpenFileFromOutside(ToLocal(files.front()));
}

void TMainForm::ShowManual() {
  if (!manualForm_) manualForm_ = new TManualForm(this);
  ShowOverCentre(manualForm_, this);
}

void TMainForm::ShowAbout() {
  QMessageBox box(QMessageBox::Information, QStringLiteral("About Korvelin"), AboutText(), QMessageBox::Close,
                  this);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace korvelin
