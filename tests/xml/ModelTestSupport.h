// Small helpers shared by the node-model tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "xml/XmlNodes.h"

// A document on a name table of its own, so tests do not share names.
inline IXmlDocument NewTestDocument(int32_t Buckets = 64)
{
    const IXmlNameTable Table = CreateNameTable(Buckets);
    return new TXmlDocument(Table.Get());
}

// Depth elements named Name, each inside the one before, around Inner.
inline std::string NestedXml(int Depth, std::string_view Name, std::string_view Inner)
{
    std::string Text;
    for (int I = 0; I < Depth; ++I)
        Text.append("<").append(Name).append(">");
    Text.append(Inner);
    for (int I = 0; I < Depth; ++I)
        Text.append("</").append(Name).append(">");
    return Text;
}

// The Windows-1251 bytes of a UTF-8 literal.
inline std::string Ansi(const char* Utf8) { return Utf8ToAnsi(Utf8); }

// The message of the EXmlError that Action throws; fails when none is thrown.
inline std::string XmlErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EXmlError& E) {
        return E.Message();
    }
    ADD_FAILURE() << "no EXmlError was thrown";
    return {};
}
