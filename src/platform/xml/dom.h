// A thin XML DOM with XPath 1.0: documents loaded from a file or a text, elements and attributes
// read and changed in place, and the document saved in the encoding its declaration names.
//
// A document that cannot be loaded (missing file, text not well formed, unknown encoding) is an
// empty document: DocumentElement() is a null node, nothing raises. Text in memory is UTF-8 whatever
// the file's encoding; a file is decoded by its byte-order mark or its declaration (GB2312 files are
// read as GB18030, their superset), and saved in the declaration's encoding through iconv, with
// characters the encoding cannot hold written as character references.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/object.h"

namespace xml {

struct DocImpl;
class Document;

enum class NodeType {
  None = 0, Element = 1, Attribute = 2, Text = 3, CData = 4, ProcessingInstruction = 7,
  Comment = 8, Document = 9
};

// A node of a document, or the null node (false in a condition). Copies refer to the same node; a
// node keeps its document alive, also across a later Load of that document. A node removed from
// its tree (RemoveChild, SetText on its parent, a replaced document element) is gone: handles to it
// or below it must not be used afterwards.
class Node {
 public:
  Node() = default;
  explicit operator bool() const;
  bool operator==(const Node& other) const;

  NodeType Type() const;
  std::string NodeName() const;  // "#text", "#comment", "#document" for those kinds
  std::string BaseName() const;  // the name without its prefix
  // Element: the text of all descendants; attribute, text, comment: the value.
  std::string Text() const;
  // Element: replaces the children by one text node; attribute, text, comment: the value.
  void SetText(const std::string& text);
  // The node as XML text (an element with its descendants, unindented).
  std::string Xml() const;

  // XPath 1.0 with this node as the context. An expression that does not parse raises com::Error
  // 5 with the parser's message; no match gives a null node or an empty list.
  Node SelectSingleNode(const std::string& xpath) const;
  std::vector<Node> SelectNodes(const std::string& xpath) const;

  // Attributes of an element.
  std::optional<std::string> Attribute(const std::string& name) const;  // nullopt when missing
  std::string GetAttribute(const std::string& name) const;               // "" when missing
  bool HasAttribute(const std::string& name) const;
  void SetAttribute(const std::string& name, const std::string& value);  // adds when missing
  void RemoveAttribute(const std::string& name);  // nothing when missing
  std::vector<std::pair<std::string, std::string>> Attributes() const;

  // Navigation.
  Node ParentNode() const;
  Node FirstChild() const;
  Node LastChild() const;
  Node NextSibling() const;
  Node PreviousSibling() const;
  std::vector<Node> ChildNodes() const;  // every kind of child
  std::vector<Node> ChildElements() const;
  bool HasChildNodes() const;
  Document OwnerDocument() const;

  // Structure. AppendChild moves `child` (created by Document::CreateElement, or a node of this
  // document) to the end of this node's children and returns it; `child` is updated to refer to
  // the appended node. A node of another document is copied. Error 5 for a node that cannot be
  // appended here (a document, or an ancestor of this node).
  Node AppendChild(Node& child);
  Node AppendElement(const std::string& name);  // creates and appends in one step
  // Removes `child` and its descendants; error 5 unless it is a child of this node.
  void RemoveChild(const Node& child);

 private:
  friend class Document;
  friend struct NodeAccess;
  std::shared_ptr<DocImpl> doc_;
  void* node_ = nullptr;  // pugi::xml_node_struct*
  void* attr_ = nullptr;  // pugi::xml_attribute_struct*, for attribute nodes
};

class Document {
 public:
  Document();  // an empty document

  // Each returns whether a document was loaded; on failure the document is empty and ParseError()
  // says why.
  bool Load(const std::string& path);
  bool LoadXml(const std::string& text);  // text in UTF-8; a declared encoding is not applied
  const std::string& ParseError() const;

  Node DocumentElement() const;  // null when empty
  Node AsNode() const;           // the document node, for XPath from the top
  Node SelectSingleNode(const std::string& xpath) const { return AsNode().SelectSingleNode(xpath); }
  std::vector<Node> SelectNodes(const std::string& xpath) const { return AsNode().SelectNodes(xpath); }

  // A new element that belongs to this document but is in no tree until appended.
  Node CreateElement(const std::string& name);
  // Replaces the document element (appends one to an empty document).
  Node SetDocumentElement(Node& element);

  // The whole document as text, declaration included when it has one.
  std::string Xml() const;

  // Writes the file in `encoding`, or in the encoding of the declaration (UTF-8 without one). The
  // file starts with the declaration "<?xml version='1.0' encoding='...'?>" when the document has
  // one or an encoding is given. A file that already holds exactly those bytes is not written
  // again. Returns false (and sets ParseError()) when the file cannot be written or the encoding is
  // unknown.
  bool Save(const std::string& path, const std::string& encoding = "") const;

  // The encoding named by the declaration ("" when none).
  std::string DeclaredEncoding() const;

 private:
  friend class Node;
  friend struct NodeAccess;
  explicit Document(std::shared_ptr<DocImpl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<DocImpl> impl_;
};

// Converts text between encodings through iconv; nullopt when the encoding is unknown or the text
// is not valid in `from`. Characters that `to` cannot hold become "&#N;" when `charRefs`, else fail.
std::optional<std::string> Convert(const std::string& text, const std::string& from,
                                   const std::string& to, bool charRefs = false);

// Late-bound views for scripts that call the DOM by member name (selectSingleNode, selectNodes,
// getAttribute, setAttribute, removeAttribute, text, xml, nodeName, baseName, tagName, parentNode,
// childNodes, firstChild, lastChild, appendChild, removeChild, hasChildNodes, nodeType,
// ownerDocument, attributes; on documents also load, loadXML, save, documentElement, createElement;
// lists answer length and item(i)). getAttribute of a missing attribute is Null. A null node is
// Nothing. The ProgID "Morvane.DOMDocument" creates an empty document object.
com::Variant ToVariant(const Node& node);
com::Variant ToVariant(const Document& document);
// The node or document behind a late-bound view; a null node for anything else.
Node FromVariant(const com::Variant& value);
void RegisterProgIds();  // idempotent; CreateObject calls need it once

}  // namespace xml
