// Test helpers for the XML text parser and writer: parsing into a fresh
// document and a one-line description of a tree.
#pragma once

#include <string>

#include "platform/Streams.h"
#include "xml/Variants.h"
#include "xml/XmlNodes.h"
#include "xml/XmlValues.h"

namespace xmltest {

// A document on a name table of its own.
inline IXmlDocument NewDocument(bool KeepWhitespace = false)
{
    IXmlDocument Doc = CreateXmlDocument({}, "1.0", "windows-1251", CreateNameTable(64));
    Doc->SetKeepWhitespace(KeepWhitespace);
    return Doc;
}

// Parses Text into a new document (string source).
inline IXmlDocument Parse(const std::string& Text, bool KeepWhitespace = false)
{
    IXmlDocument Doc = NewDocument(KeepWhitespace);
    ParseXmlString(*Doc->GetChildList(), Text, *Doc->GetNameTableObject(), KeepWhitespace);
    return Doc;
}

// Parses Text into a new document through a stream source of that capacity.
inline IXmlDocument ParseStream(const std::string& Text, size_t Capacity, bool KeepWhitespace = false)
{
    IXmlDocument Doc = NewDocument(KeepWhitespace);
    TMemoryStream Stream(Text);
    ParseXmlStream(*Doc->GetChildList(), Stream, Capacity, *Doc->GetNameTableObject(), KeepWhitespace);
    return Doc;
}

void DumpList(std::string& Out, const TXmlNodeList* List);

// One node: elements as name[attr=value,...](children), text as 'text',
// CDATA as <[data]>, comments as <!data>, instructions as <?target[attrs]{data}>.
// Values are their XML text forms, so typed and string values compare equal.
inline void DumpNode(std::string& Out, const TXmlNode& Node)
{
    auto Attrs = [&] {
        if (Node.GetAttributeCount() == 0)
            return;
        Out += '[';
        for (int32_t I = 0; I < Node.GetAttributeCount(); ++I) {
            if (I > 0)
                Out += ',';
            Out += Node.GetAttributeName(I) + "=" + VariantToXmlText(Node.GetAttr(I).Value);
        }
        Out += ']';
    };
    switch (Node.GetNodeType()) {
    case ntElement: {
        Out += Node.GetNodeName();
        Attrs();
        const auto& Element = static_cast<const TXmlElement&>(Node);
        if (Node.HasChildNodes()) {
            Out += '(';
            DumpList(Out, Node.GetExistingChildList());
            Out += ')';
        } else if (!Element.GetOwnValue().IsEmpty()) {
            Out += "('" + VariantToXmlText(Element.GetOwnValue()) + "')";
        }
        break;
    }
    case ntText:
        Out += "'" + VariantToXmlText(static_cast<const TXmlText&>(Node).GetValueRef()) + "'";
        break;
    case ntCDATASection:
        Out += "<[" + std::string(static_cast<const TXmlCDATASection&>(Node).GetData()) + "]>";
        break;
    case ntComment:
        Out += "<!" + std::string(static_cast<const TXmlComment&>(Node).GetData()) + ">";
        break;
    case ntProcessingInstruction:
        Out += "<?" + Node.GetNodeName();
        Attrs();
        Out += "{" + std::string(static_cast<const TXmlProcessingInstruction&>(Node).GetData()) + "}>";
        break;
    default:
        Out += "#?";
    }
}

inline void DumpList(std::string& Out, const TXmlNodeList* List)
{
    if (!List)
        return;
    bool First = true;
    for (const TXmlNode* Item : *List) {
        if (!First)
            Out += ' ';
        First = false;
        DumpNode(Out, *Item);
    }
}

// The children of a document or node, described.
inline std::string Dump(const TXmlNode& Node)
{
    std::string Out;
    DumpList(Out, Node.GetExistingChildList());
    return Out;
}

} // namespace xmltest
