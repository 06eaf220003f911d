/*
 * Takes text through UTF-16 on its way to and from QString, but paths through QFile's file-name
 * encoding, so the code page plays no part in them.
 */
#include "platform/QtText.h"

#include <QFile>

QString ToQString(std::string_view S, TTextEncoding Encoding)
{
    const std::u16string U = DecodeText(S, Encoding);
    // QString copies the units, so U may go.
    return QString(reinterpret_cast<const QChar*>(U.data()), static_cast<qsizetype>(U.size()));
}

std::string FromQString(const QString& S)
{
    return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(S.utf16()), static_cast<size_t>(S.size())));
}

QString PathToQString(const std::string& Path)
{
    return QFile::decodeName(QByteArray(Path.data(), static_cast<qsizetype>(Path.size())));
}

std::string QStringToPath(const QString& Path)
{
    const QByteArray Bytes = QFile::encodeName(Path);
    return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
}
