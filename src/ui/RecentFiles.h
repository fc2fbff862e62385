#pragma once
// The recent files of the File menu: the last eight input and result files
// opened or saved, newest first, kept between sessions in the user's
// settings (QSettings: ~/.config/korvelin/korvelin.conf).
#include <QString>
#include <QStringList>

namespace korvelin {

class TRecentFiles {
 public:
  static constexpr int kMaxFiles = 8;

  // The list as the settings hold it now.
  QStringList Files() const;
  // Puts the file first (its absolute path), dropping an older entry of the
  // same file and the ninth.
  void Add(const QString& path);
  void Remove(const QString& path);
};

}  // namespace korvelin
