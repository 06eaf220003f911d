#include "platform/QtText.h"

QString ToQString(std::string_view S, TTextEncoding Encoding)
{
    const std::u16string U = DecodeText(S, Encoding);
    return QString(reinterpret_cast<const QChar*>(U.data()), static_cast<qsizetype>(U.size()));
}

std::string FromQString(const QString& S)
{
    return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(S.utf16()), static_cast<size_t>(S.size())));
}
