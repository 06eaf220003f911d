// Conversions between the program's 8-bit text and QString, the one place
// where text crosses into Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

// Bytes decoded by the given encoding (Windows-1251 by default).
QString ToQString(std::string_view S, TTextEncoding Encoding = TTextEncoding::teAnsi);
// A QString as Windows-1251 bytes ('?' for characters the code page lacks).
std::string FromQString(const QString& S);

// Paths are file-system byte strings: the name a path stands for, and the
// bytes of a name.
QString PathToQString(const std::string& Path);
std::string QStringToPath(const QString& Path);
