#include "ui/HelpForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

#include "ui/WindowManners.h"
#include <QtGlobal>

#ifndef KORVELIN_VERSION
#define KORVELIN_VERSION "unknown"
#endif

static void InitManualResource() { Q_INIT_RESOURCE(manual); }

namespace korvelin {

QString ManualMarkdown() {
  const QString installed =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/korvelin/manual.md"));
  for (const QString& path : {installed, QStringLiteral(":/korvelin/manual.md")}) {
    if (path.startsWith(QLatin1Char(':'))) InitManualResource();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
  }
  return QStringLiteral("# Korvelin\n\nThe user manual is missing from this installation.");
}

QString AboutText() {
  return QStringLiteral(
             "Korvelin %1\n"
             "Agro-hydro-salinity calculations: the salinity of soil moisture, ground water and drainage water, "
             "the depth of the water table and the drain discharge of irrigated land, time step by time step.\n\n"
             "Korvelin is free software under the %2.\n\n"
             "It is built with Qt %3 (run with Qt %4), which is available under the GNU Lesser General Public "
             "License, version 3, and linked as shared libraries.\n\n"
             "The user manual is in the Help menu.")
      .arg(QStringLiteral(KORVELIN_VERSION), QString::fromLatin1(kProgramLicence), QStringLiteral(QT_VERSION_STR),
           QString::fromLatin1(qVersion()));
}

TManualText::TManualText(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextBrowserInteraction);
}

void TManualText::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                        : Qt::PointingHandCursor);
}

void TManualText::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QString anchor = anchorAt(event->position().toPoint());
  if (anchor.isEmpty() || textCursor().hasSelection()) return;
  if (anchor.startsWith(QLatin1Char('#'))) scrollToAnchor(anchor.mid(1));
  else QDesktopServices::openUrl(QUrl(anchor));
}

TManualForm::TManualForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ManualForm"));
  setWindowTitle(QStringLiteral("Korvelin user manual"));
  resize(960, 640);
  auto* layout = new QVBoxLayout(this);

  auto* splitter = new QSplitter(this);
  contents_ = new QTreeWidget(splitter);
  contents_->setObjectName(QStringLiteral("ManualContents"));
  contents_->setAccessibleName(QStringLiteral("Contents of the manual"));
  contents_->setHeaderHidden(true);
  browser_ = new TManualText(splitter);
  browser_->setObjectName(QStringLiteral("ManualBrowser"));
  browser_->setAccessibleName(QStringLiteral("User manual"));
  browser_->setMarkdown(ManualMarkdown());
  splitter->addWidget(contents_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 720});
  layout->addWidget(splitter, 1);

  findRow_ = new QWidget(this);
  auto* findLayout = new QHBoxLayout(findRow_);
  findLayout->setContentsMargins(0, 0, 0, 0);
  auto* findLabel = new QLabel(QStringLiteral("&Find:"), findRow_);
  find_ = new QLineEdit(findRow_);
  find_->setObjectName(QStringLiteral("ManualFind"));
  find_->setAccessibleName(QStringLiteral("Find in the manual"));
  findLabel->setBuddy(find_);
  auto* next = new QPushButton(QStringLiteral("Next"), findRow_);
  auto* previous = new QPushButton(QStringLiteral("Previous"), findRow_);
  findState_ = new QLabel(findRow_);
  findState_->setObjectName(QStringLiteral("ManualFindState"));
  findLayout->addWidget(findLabel);
  findLayout->addWidget(find_, 1);
  findLayout->addWidget(previous);
  findLayout->addWidget(next);
  findLayout->addWidget(findState_);
  findRow_->hide();
  layout->addWidget(findRow_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddCloseButton(this, buttons);
  layout->addLayout(buttons);

  FillContents();
  connect(contents_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { JumpToHeading(item->data(0, Qt::UserRole).toInt()); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { JumpToHeading(item->data(0, Qt::UserRole).toInt()); });
  connect(find_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(previous, &QPushButton::clicked, this, [this] { FindNext(true); });
  auto* findKey = new QShortcut(QKeySequence::Find, this);
  findKey->setContext(Qt::WindowShortcut);
  connect(findKey, &QShortcut::activated, this, &TManualForm::StartFind);
  // Escape leaves the find row first, then closes the window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (findRow_->isVisible()) {
      findRow_->hide();
      browser_->setFocus();
    } else {
      close();
    }
  });
}

void TManualForm::FillContents() {
  // One entry per heading of the rendered text, indented by its level.
  std::vector<QTreeWidgetItem*> parents;
  int index = 0;
  for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level <= 0) continue;
    parents.resize(std::size_t(level));
    QTreeWidgetItem* parent = nullptr;
    for (int l = level - 2; l >= 0 && !parent; --l) parent = parents[std::size_t(l)];
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(contents_);
    item->setText(0, b.text());
    item->setData(0, Qt::UserRole, index++);
    item->setData(0, Qt::UserRole + 1, b.position());
    parents[std::size_t(level - 1)] = item;
  }
  contents_->expandAll();
}

void TManualForm::JumpToHeading(int index) {
  for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() != index) continue;
    QTextCursor at(browser_->document());
    at.setPosition((*it)->data(0, Qt::UserRole + 1).toInt());
    // The heading at the top of the view: to the end first, then back.
    browser_->moveCursor(QTextCursor::End);
    browser_->setTextCursor(at);
    browser_->ensureCursorVisible();
    return;
  }
}

bool TManualForm::FindNext(bool backwards) {
  const QString what = find_->text();
  if (what.isEmpty()) return false;
  const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  bool found = browser_->find(what, flags);
  if (!found) {
    // Round from the other end once.
    browser_->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
    found = browser_->find(what, flags);
  }
  findState_->setText(found ? QString() : QStringLiteral("Not found"));
  return found;
}

void TManualForm::StartFind() {
  findRow_->show();
  find_->setFocus();
  find_->selectAll();
}

}  // namespace korvelin
