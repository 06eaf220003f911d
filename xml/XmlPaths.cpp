// Selection of child elements by a one-name path, and path values.
#include "xml/XmlChars.h"
#include "xml/XmlNodes.h"

namespace {

// "Ансаппортед ИксПуть экспрешшэн"
const char* const SUnsupportedXPath = "\xC0\xED\xF1\xE0\xEF\xEF\xEE\xF0\xF2\xE5\xE4 \xC8\xEA\xF1\xCF\xF3\xF2\xFC "
                                      "\xFD\xEA\xF1\xEF\xF0\xE5\xF8\xF8\xFD\xED";

// Only a single XML name passes, so a path with a step such as "a/b" ends in the error here,
// before the callers look up or change a child.
void CheckPath(std::string_view Path)
{
    if (!IsXmlName(Path))
        throw EXmlError(SUnsupportedXPath);
}

} // namespace

// Looks at direct children only, not deeper descendants, and returns the matches in child order.
// Names are compared by their ID from the name table, so no text is compared per child. Without a
// match the list is empty, not null.
IXmlNodeList TXmlNode::SelectNodes(std::string_view Path)
{
    CheckPath(Path);
    IXmlNodeList Result(new TXmlNodeList(nullptr));
    const int32_t NameID = FNameTable->GetNameID(Path);
    for (TXmlNode* Child : *GetChildList())
        if (Child && Child->GetNodeType() == ntElement && Child->GetNodeNameID() == NameID)
            Result->Add(Child);
    return Result;
}

// Same match as SelectNodes, but stops at the first hit; null means that no child element has the
// name.
IXmlNode TXmlNode::SelectSingleNode(std::string_view Path)
{
    CheckPath(Path);
    const int32_t NameID = FNameTable->GetNameID(Path);
    for (TXmlNode* Child : *GetChildList())
        if (Child && Child->GetNodeType() == ntElement && Child->GetNodeNameID() == NameID)
            return Child;
    return nullptr;
}

// Returns the first child element that has both the name and an attribute equal to Value. The
// names are not run through CheckPath, so an odd name does not raise the path error.
IXmlElement TXmlNode::FindChildElement(std::string_view ElementName, std::string_view AttrName, const Variant& Value)
{
    if (!FChildList)
        return nullptr;
    const int32_t ElementID = FNameTable->GetNameID(ElementName);
    const int32_t AttrID = FNameTable->GetNameID(AttrName);
    for (TXmlNode* Child : *FChildList) {
        if (!Child || Child->GetNodeType() != ntElement || Child->GetNodeNameID() != ElementID)
            continue;
        // An element lacking the attribute is passed over before any comparison, so it does not
        // match even an empty Value.
        const TXmlAttrData* Attr = Child->FindAttribute(AttrID);
        if (!Attr)
            continue;
        try {
            if (Attr->Value.SameValue(Value))
                return static_cast<TXmlElement*>(Child);
        } catch (const EXmlError&) {
            // A value that cannot be compared is no match.
        }
    }
    return nullptr;
}

// Three forms of path: "" reads this node's own value, "@id" the attribute id, and "id" the first
// child element of that name. A missing child gives an empty string, not a null variant.
Variant TXmlNode::GetPathValue(std::string_view Path)
{
    if (Path.empty())
        return GetValue();
    if (Path.front() == '@')
        return GetVariantAttribute(Path.substr(1), Variant(std::string()));
    const IXmlNode Node = SelectSingleNode(Path);
    return Node ? Node->GetValue() : Variant(std::string());
}

// Takes the same three forms as GetPathValue. Where several children share the name, only the
// first is changed.
void TXmlNode::SetPathValue(std::string_view Path, const Variant& Value)
{
    if (Path.empty()) {
        SetValue(Value);
        return;
    }
    if (Path.front() == '@') {
        // An attribute without a proper name could not be written as XML.
        CheckPath(Path.substr(1));
        SetVariantAttribute(Path.substr(1), Value);
        return;
    }
    // The lookup also checks the path, so an unsupported one throws before AppendElement can add a
    // child.
    IXmlNode Node = SelectSingleNode(Path);
    if (!Node)
        Node = AppendElement(Path);
    Node->SetValue(Value);
}
