/*
 * Holds no list in memory: a change reads the stored paths from QSettings, edits them and writes
 * the whole list back, so separate objects work on the same entries.
 */
#include "ui/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace korvelin {

namespace {

constexpr const char* kKey = "RecentFiles";

// The program's own settings, whatever the application's display name.
QSettings Settings() { return QSettings(QStringLiteral("korvelin"), QStringLiteral("korvelin")); }

}  // namespace

QStringList TRecentFiles::Files() const {
  QStringList files = Settings().value(QLatin1String(kKey)).toStringList();
  // A null QString equals an empty one, so blank entries go before the cap counts them.
  files.removeAll(QString());
  while (files.size() > kMaxFiles) files.removeLast();
  return files;
}

void TRecentFiles::Add(const QString& path) {
  if (path.isEmpty()) return;
  const QString file = QFileInfo(path).absoluteFilePath();
  QStringList files = Files();
  // Taken out first, so adding a listed file again moves it up without pushing another off the
  // end.
  files.removeAll(file);
  files.prepend(file);
  while (files.size() > kMaxFiles) files.removeLast();
  QSettings settings = Settings();
  settings.setValue(QLatin1String(kKey), files);
  settings.sync();
}

void TRecentFiles::Remove(const QString& path) {
  QStringList files = Files();
  files.removeAll(path);
  // Add stores absolute paths, so a relative argument finds its entry in this form.
  files.removeAll(QFileInfo(path).absoluteFilePath());
  QSettings settings = Settings();
  settings.setValue(QLatin1String(kKey), files);
  settings.sync();
}

}  // namespace korvelin
