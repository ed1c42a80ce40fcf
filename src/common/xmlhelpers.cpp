/*
 * Parses XML and picks the element its readers start from. LoadXmlRoot passes the parsed document
 * to GetRootElement, which gets the roottag through GetRootTag and GetXmlAttribute. Errors raised
 * during that selection stay inside com::Try and show up as a null node.
 */
#include "common/xmlhelpers.h"

#include "common/textutil.h"
#include "platform/com/error.h"

namespace ca {

xml::Node LoadXmlRoot(const std::string& source, bool isFile) {
  auto document = std::make_shared<xml::Document>();
  if (isFile)
    document->Load(text::NativePath(source));
  else
    document->LoadXml(source);
  if (document->Xml().empty() || !document->DocumentElement()) return xml::Node();
  return GetRootElement(document.get());
}

xml::Node GetRootElement(const xml::Document* document) {
  xml::Node root;
  if (!document) return root;
  com::Try([&] {
    std::string tag = GetRootTag(document);
    xml::Node element = document->DocumentElement();
    if (tag.empty()) {
      root = element;
    } else {
      // XPath names are case-sensitive, so a roottag of "Config" arrives here as "config" and does
      // not match an element <Config>.
      xml::Node selected = element.SelectSingleNode(tag);
      if (selected && selected.Type() != xml::NodeType::Element) com::Raise(13);
      root = selected;
    }
  });
  return root;
}

std::string GetRootTag(const xml::Document* document) {
  if (!document) com::Raise(91);
  return text::Lower(GetXmlAttribute("roottag", document->DocumentElement()));
}

std::string GetXmlAttribute(const std::string& name, const xml::Node& element) {
  if (!element) return "";
  if (element.Type() != xml::NodeType::Element) com::Raise(438);
  auto value = element.Attribute(name);
  return value ? text::Trim(*value) : "";
}

std::string XmlEscape(const std::string& s) {
  // Were the ampersand replaced later, the "&lt;" made from "<" would become "&amp;lt;".
  std::string r = text::ReplaceAll(s, "&", "&amp;");
  r = text::ReplaceAll(r, "<", "&lt;");
  r = text::ReplaceAll(r, ">", "&gt;");
  r = text::ReplaceAll(r, "'", "&apos;");
  return text::ReplaceAll(r, "\"", "&quot;");
}

}  // namespace ca
