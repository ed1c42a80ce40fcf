// Loading the configuration document and reading it.
#pragma once

#include <string>

#include "platform/xml/dom.h"

namespace ca {

// The root element of a document loaded from a file (isFile) or from XML text; a null node when
// nothing could be loaded or the root tag selects nothing.
xml::Node LoadXmlRoot(const std::string& source, bool isFile);

// The element that the document element's "roottag" (lower-cased XPath from the document
// element) selects, or the document element itself without one; a null node on any failure or
// for no document.
xml::Node GetRootElement(const xml::Document* document);

// The lower-cased "roottag" of the document element. No document: error 91.
std::string GetRootTag(const xml::Document* document);

// The trimmed attribute, "" for a null element or a missing attribute. A node that is no element
// raises error 438.
std::string GetXmlAttribute(const std::string& name, const xml::Node& element);

// & < > ' " as entities, the ampersand first.
std::string XmlEscape(const std::string& text);

}  // namespace ca
