// The XML text writer: nodes, node lists and documents as XML text, in the
// compact layout (owner document keeps whitespace) or the indented one (CR LF
// and one TAB per nesting level). The whole text is built in one growing
// buffer without recursion, so any depth of tree can be written.
#pragma once

#include <string>
#include <string_view>

class TXmlNode;
class TXmlNodeList;

// Text with every '"', '&', '<' and '>' replaced by "&quot;", "&amp;", "&lt;"
// and "&gt;". Returns Text itself, without a copy, when none of them occurs;
// otherwise fills Buffer with the escaped text and returns Buffer.
const std::string& EscapeXmlText(const std::string& Text, std::string& Buffer);
// The same, as a new string.
std::string EscapeXmlText(std::string_view Text);
// Appends the escaped form of Text to Out.
void AppendEscapedXmlText(std::string& Out, std::string_view Text);

// Appends the XML text of Node (and of everything below it) to Out, Node at
// indentation level 0. Errors from value text forms pass through.
void AppendXml(std::string& Out, const TXmlNode& Node);
// Appends the XML text of each item of List in order.
void AppendXml(std::string& Out, const TXmlNodeList& List);

