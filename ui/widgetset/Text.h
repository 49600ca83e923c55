#pragma once
// Conversions between the engine's byte strings and Qt's texts.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// Engine and catalogue texts are UTF-8.
inline QString Str(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string StdStr(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// File names are bytes as the file system holds them, turned into text and
// back as Qt turns them itself (UTF-8). A name that is not valid UTF-8 never
// comes from Qt: its file dialog leaves such entries out of its lists, and
// typed text can't hold their bytes.
inline QString FileNameToQt(const std::string& name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

inline std::string FileNameFromQt(const QString& name)
{
    const QByteArray b = QFile::encodeName(name);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
