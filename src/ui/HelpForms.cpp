#include "ui/HelpForms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>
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

TManualForm::TManualForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ManualForm"));
  setWindowTitle(QStringLiteral("Korvelin user manual"));
  resize(760, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("ManualBrowser"));
  browser_->setAccessibleName(QStringLiteral("User manual"));
  browser_->setOpenExternalLinks(true);
  browser_->setMarkdown(ManualMarkdown());
  layout->addWidget(browser_);
}

}  // namespace korvelin
