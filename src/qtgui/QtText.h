#pragma once
// The one place where the program's texts cross into Qt and back.
//
// The rule: the model's own texts (input fields and titles, the lines and
// cells of the result, group and step-series files, the clipboard's copy of
// a table) are single-byte text, read and written as Latin-1: one byte per
// character, so that a field's width in characters is its width in the file
// and every byte read comes back unchanged. File names, and the messages,
// labels and drawings that show them, are the system's: its local 8-bit
// encoding, as the file system spells the names.
#include <QString>

#include <string>
#include <string_view>

namespace korvelin {

// The model's texts (Latin-1).
inline QString Q(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
inline std::string S(const QString& s) { return s.toLatin1().toStdString(); }

// File names and what shows them (the local 8-bit encoding).
inline QString FromLocal(std::string_view s) { return QString::fromLocal8Bit(s.data(), qsizetype(s.size())); }
inline std::string ToLocal(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace korvelin
