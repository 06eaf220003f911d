// The XML text parser: turns XML text from a source into nodes of a list.
#pragma once

#include "xml/XmlSources.h"

class TXmlNodeList;
class TXmlNameTable;

// Deepest element nesting the parser accepts. Far beyond any real document;
// chosen so that the node model's recursive work on a parsed tree (releasing
// it, joining its text) stays well inside the stack, sanitizers included.
// The parser itself keeps open elements on a heap stack, not on the call stack.
inline constexpr int CMaxXmlNesting = 10000;

// Parses from the source's current character, appending each node to the end
// of List, until the input is exhausted or "</" of an end tag is reached (the
// source is then left on the "/"). Names are interned in NameTable; with
// KeepWhitespace off, text made of blanks only gives no node (with it on, such
// text gives a text node, but an empty run gives none). Throws the library's
// error with the message of the syntax fault; nodes appended before the error
// stay in the list.
void ParseContent(TXmlNodeList& List, TXmlSource& Source, TXmlNameTable& NameTable, bool KeepWhitespace);
