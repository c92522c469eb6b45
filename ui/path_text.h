#pragma once
// Paths between the dialogs' text and the program's bytes.

#include <filesystem>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <mervick/files/native_path.h>

namespace mervick::ui {

/// Paths are bytes on disk; the dialogs hand them over as text. Windows
/// names are UTF-16 already: they go to the path as they are (Qt's encodeName
/// would pass them through the ANSI code page), and bytes come back through
/// the program's one mapping of names (native_path.h). Qt writes every path
/// with '/'; a Windows player reads and types them with '\\', so messages
/// and the settings file show the system's own form.
inline std::filesystem::path ToPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

/// A path's bytes (PathBytes) as a dialog's text.
inline QString FromPath(const std::string& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(PathFromBytes(path).native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

}  // namespace mervick::ui
