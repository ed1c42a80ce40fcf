/*
 * Wraps pugixml in a DOM of Node and Document handles, and offers the same DOM to late-bound
 * callers by member name. Handles share one DocImpl, which owns the trees, so a Node keeps its
 * document alive. Loading turns the bytes into UTF-8 before parsing, and saving converts back to
 * the declared or requested encoding. A created element waits in a scratch tree until it is
 * appended, which copies it into place and redirects the caller's handle. Misuse raises numbered
 * com errors, while loading and saving report failure by returning false and leaving a message.
 */
#include "platform/xml/dom.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>

#include "platform/com/error.h"
#include "platform/com/ascii.h"
#include "platform/com/utf8.h"

namespace xml {

// The state behind a document, held by shared pointer from its Nodes and Document handles.
struct DocImpl {
  // Held by pointer so that a whole tree can be set aside without its nodes changing address.
  std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
  pugi::xml_document scratch;  // elements created but not yet appended anywhere
  std::string error;
  // Trees replaced by a later load stay allocated: nodes taken from them remain valid.
  std::vector<std::unique_ptr<pugi::xml_document>> retired;
  // Gives the document an empty tree. One that had content is retired, so memory grows with each
  // reload until the DocImpl itself goes. The scratch tree is left alone.
  void Fresh() {
    if (doc->first_child()) retired.push_back(std::move(doc));
    doc = std::make_unique<pugi::xml_document>();
  }
};

namespace {

// The default flags drop the declaration, comments, processing instructions and doctype; they are
// kept here so that Save can write them back. Text made only of white space is still dropped, so
// the indentation Save adds does not pile up over reloads.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration |
                                 pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

// No name counts as UTF-8, which is XML's default.
bool IsUtf8Name(const std::string& enc) {
  std::string u = com::AsciiUpper(enc);
  return u.empty() || u == "UTF-8" || u == "UTF8";
}

// The Chinese encodings files are labelled with are read as their common superset.
std::string DecodingName(const std::string& enc) {
  std::string u = com::AsciiUpper(enc);
  if (u == "GB2312" || u == "GBK" || u == "CP936" || u == "GB_2312-80" || u == "EUC-CN") return "GB18030";
  return enc;
}

// The encoding named by a leading declaration of raw bytes ("" when none).
std::string SniffEncoding(const std::string& bytes) {
  // The declaration has to be the very first bytes, in an encoding that writes these letters as
  // ASCII does.
  if (bytes.compare(0, 5, "<?xml") != 0) return "";
  size_t end = bytes.find("?>");
  if (end == std::string::npos) return "";
  std::string decl = bytes.substr(0, end);
  size_t p = decl.find("encoding");
  if (p == std::string::npos) return "";
  p = decl.find_first_of("\"'", p);
  if (p == std::string::npos) return "";
  // Looks for the same quote that opened the value, so encoding='GBK' and encoding="GBK" both give
  // GBK.
  size_t q = decl.find(decl[p], p + 1);
  if (q == std::string::npos) return "";
  return decl.substr(p + 1, q - p - 1);
}

}  // namespace

// Converts through iconv in pieces of up to 4096 bytes. Gives nullopt when the pair of encodings
// is unknown or the text does not convert. With charRefs and UTF-8 input, a character the target
// lacks becomes a numeric reference instead of a failure: a euro sign, U+20AC, comes out as
// &#8364;.
std::optional<std::string> Convert(const std::string& text, const std::string& from,
                                   const std::string& to, bool charRefs) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  char buf[4096];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  bool ok = true;
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
    // Kept before the result is looked at, because iconv may have converted part of the input
    // before it stopped.
    out.append(buf, static_cast<size_t>(o - buf));
    if (rc != static_cast<size_t>(-1)) continue;
    // The buffer was full; in and inLeft already stand at the rest, so the next round goes on from
    // there.
    if (errno == E2BIG) continue;
    // Stays 0, which leads to failure below, unless references are wanted and the input is UTF-8,
    // the one form decoded here.
    size_t n = charRefs && IsUtf8Name(from) ? com::utf8::WellFormedLength(std::string_view(in, inLeft), 0) : 0;
    if (errno == EILSEQ && n > 0) {
      out += "&#" + std::to_string(static_cast<uint32_t>(com::utf8::DecodeAt(std::string_view(in, n), 0))) + ";";
      in += n;
      inLeft -= n;
      continue;
    }
    // Reached for malformed input, for a sequence cut off at the end, and for an unmappable
    // character without charRefs.
    ok = false;
    break;
  }
  if (ok) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    // A call without input writes the bytes that return a stateful encoding to its initial state;
    // other encodings add nothing.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

// ---- Node ----

struct NodeAccess {
  // Rebuilds the pugi handle from the pointer in the Node. Such a handle is a plain view: it owns
  // nothing and costs nothing to make.
  static pugi::xml_node N(const Node& n) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n.node_));
  }
  static pugi::xml_attribute A(const Node& n) {
    return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(n.attr_));
  }
  static Node Make(const std::shared_ptr<DocImpl>& doc, pugi::xml_node node,
                   pugi::xml_attribute attr = pugi::xml_attribute()) {
    Node r;
    // Nothing found becomes an empty Node that holds no document either.
    if (!node && !attr) return r;
    r.doc_ = doc;
    r.node_ = node.internal_object();
    r.attr_ = attr.internal_object();
    return r;
  }
  static Node Make(const std::shared_ptr<DocImpl>& doc, const pugi::xpath_node& x) {
    // An attribute Node carries its owner element as well. That is why the methods below test
    // attr_ first: node_ alone would make them act on the element.
    return Make(doc, x.attribute() ? x.parent() : x.node(), x.attribute());
  }
  static const std::shared_ptr<DocImpl>& Doc(const Node& n) { return n.doc_; }
  // Points an existing handle at the place where its node now lives, after a move or a copy.
  static void Redirect(Node& n, const std::shared_ptr<DocImpl>& doc, pugi::xml_node node) {
    n.doc_ = doc;
    n.node_ = node.internal_object();
    n.attr_ = nullptr;
  }
  static std::shared_ptr<DocImpl> Impl(const Document& d) { return d.impl_; }
  static Document MakeDoc(std::shared_ptr<DocImpl> impl) { return Document(std::move(impl)); }
};

namespace {

using A = NodeAccess;

// Error 91 (object variable not set) is what a late-bound caller expects from using Nothing.
void RequireNode(const Node& n) {
  if (!n) com::Raise(91);
}

// Joins text and CDATA in document order, going down into elements and passing over comments and
// processing instructions: <a>x<b>y</b><!--c-->z</a> gives xyz.
void CollectText(pugi::xml_node n, std::string& out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    else if (c.type() == pugi::node_element) CollectText(c, out);
  }
}

// For attribute values between double quotes, so an apostrophe may stay. Working one character at
// a time keeps the ampersands it adds from being escaped again.
std::string Escape(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

// Runs an XPath from the given node. A malformed expression, or one that yields a number or string
// instead of nodes, raises error 5 with pugixml's message.
pugi::xpath_node_set Evaluate(const Node& context, const std::string& xpath) {
  try {
    pugi::xpath_query q(xpath.c_str());
    // pugixml needs an attribute's owner as well to step from it to its parent.
    pugi::xpath_node ctx = A::A(context) ? pugi::xpath_node(A::A(context), A::N(context))
                                         : pugi::xpath_node(A::N(context));
    pugi::xpath_node_set set = q.evaluate_node_set(ctx);
    // Puts the nodes in document order, so that the first of the set is the first in the document.
    set.sort();
    return set;
  } catch (const pugi::xpath_exception& e) {
    com::Raise(5, std::string("Invalid XPath expression \"") + xpath + "\": " + e.what());
  }
}

}  // namespace

Node::operator bool() const { return node_ != nullptr || attr_ != nullptr; }

// Identity and not content: two elements that read the same are different nodes.
bool Node::operator==(const Node& other) const {
  return node_ == other.node_ && attr_ == other.attr_;
}

// A doctype has no type of its own here and reports None, and the XML declaration counts as a
// processing instruction.
NodeType Node::Type() const {
  if (attr_) return NodeType::Attribute;
  if (!node_) return NodeType::None;
  switch (A::N(*this).type()) {
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_comment: return NodeType::Comment;
    case pugi::node_pi:
    case pugi::node_declaration: return NodeType::ProcessingInstruction;
    case pugi::node_document: return NodeType::Document;
    default: return NodeType::None;
  }
}

std::string Node::NodeName() const {
  RequireNode(*this);
  if (attr_) return A::A(*this).name();
  pugi::xml_node n = A::N(*this);
  switch (n.type()) {
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_document: return "#document";
    case pugi::node_doctype: return "#doctype";
    case pugi::node_declaration: return "xml";
    default: return n.name();
  }
}

// Drops a namespace prefix, so a:row gives row. Names such as #text are not real names and give an
// empty string.
std::string Node::BaseName() const {
  std::string n = NodeName();
  if (n.empty() || n[0] == '#') return "";
  size_t colon = n.find(':');
  return colon == std::string::npos ? n : n.substr(colon + 1);
}

// Elements and documents give the joined text of everything below them, other nodes their own
// value.
std::string Node::Text() const {
  RequireNode(*this);
  if (attr_) return A::A(*this).value();
  pugi::xml_node n = A::N(*this);
  if (n.type() == pugi::node_element || n.type() == pugi::node_document) {
    std::string out;
    CollectText(n, out);
    return out;
  }
  return n.value();
}

void Node::SetText(const std::string& text) {
  RequireNode(*this);
  if (attr_) {
    A::A(*this).set_value(text.c_str());
    return;
  }
  pugi::xml_node n = A::N(*this);
  // Replaces the whole content, child elements included. The removed nodes are destroyed, so
  // handles on them must not be used afterwards. An empty text leaves the element with no child at
  // all.
  if (n.type() == pugi::node_element) {
    while (n.first_child()) n.remove_child(n.first_child());
    if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(text.c_str());
    return;
  }
  // Text beside the top element would not be well-formed, so a document refuses it.
  if (n.type() == pugi::node_document) com::Raise(5);
  n.set_value(text.c_str());
}

std::string Node::Xml() const {
  RequireNode(*this);
  // Written by hand because pugixml prints nodes, not single attributes.
  if (attr_) return std::string(A::A(*this).name()) + "=\"" + Escape(A::A(*this).value()) + "\"";
  std::ostringstream os;
  // Raw format adds no line breaks or indentation.
  A::N(*this).print(os, "", pugi::format_raw, pugi::encoding_utf8);
  return os.str();
}

Node Node::SelectSingleNode(const std::string& xpath) const {
  RequireNode(*this);
  pugi::xpath_node_set set = Evaluate(*this, xpath);
  // No match is an ordinary outcome, an empty Node; only a faulty expression raises.
  if (set.empty()) return Node();
  return A::Make(doc_, set.first());
}

std::vector<Node> Node::SelectNodes(const std::string& xpath) const {
  RequireNode(*this);
  std::vector<Node> out;
  for (const pugi::xpath_node& x : Evaluate(*this, xpath)) out.push_back(A::Make(doc_, x));
  return out;
}

// Tells a missing attribute (nullopt) from one that is present but empty; GetAttribute below gives
// an empty string for both.
std::optional<std::string> Node::Attribute(const std::string& name) const {
  RequireNode(*this);
  if (attr_) return std::nullopt;
  pugi::xml_attribute a = A::N(*this).attribute(name.c_str());
  if (!a) return std::nullopt;
  return std::string(a.value());
}

std::string Node::GetAttribute(const std::string& name) const {
  return Attribute(name).value_or("");
}

bool Node::HasAttribute(const std::string& name) const { return Attribute(name).has_value(); }

void Node::SetAttribute(const std::string& name, const std::string& value) {
  RequireNode(*this);
  if (Type() != NodeType::Element || name.empty()) com::Raise(5);
  pugi::xml_node n = A::N(*this);
  pugi::xml_attribute a = n.attribute(name.c_str());
  // A new attribute goes last, while an existing one keeps its position and changes only its
  // value.
  if (!a) a = n.append_attribute(name.c_str());
  a.set_value(value.c_str());
}

void Node::RemoveAttribute(const std::string& name) {
  RequireNode(*this);
  if (Type() != NodeType::Element) com::Raise(5);
  A::N(*this).remove_attribute(name.c_str());
}

std::vector<std::pair<std::string, std::string>> Node::Attributes() const {
  RequireNode(*this);
  std::vector<std::pair<std::string, std::string>> out;
  if (attr_) return out;
  for (pugi::xml_attribute a : A::N(*this).attributes()) out.emplace_back(a.name(), a.value());
  return out;
}

Node Node::ParentNode() const {
  RequireNode(*this);
  if (attr_) return Node();  // as the DOM: an attribute has no parent
  pugi::xml_node p = A::N(*this).parent();
  // The scratch tree is internal, so a created element reports no parent until it is appended.
  if (p && p == doc_->scratch) return Node();
  return A::Make(doc_, p);
}

Node Node::FirstChild() const {
  RequireNode(*this);
  // Without the attribute test this would answer with the children of the owner element; the
  // methods that follow guard against the same.
  return attr_ ? Node() : A::Make(doc_, A::N(*this).first_child());
}

Node Node::LastChild() const {
  RequireNode(*this);
  return attr_ ? Node() : A::Make(doc_, A::N(*this).last_child());
}

Node Node::NextSibling() const {
  RequireNode(*this);
  return attr_ ? Node() : A::Make(doc_, A::N(*this).next_sibling());
}

Node Node::PreviousSibling() const {
  RequireNode(*this);
  return attr_ ? Node() : A::Make(doc_, A::N(*this).previous_sibling());
}

std::vector<Node> Node::ChildNodes() const {
  RequireNode(*this);
  std::vector<Node> out;
  if (attr_) return out;
  for (pugi::xml_node c : A::N(*this).children()) out.push_back(A::Make(doc_, c));
  return out;
}

std::vector<Node> Node::ChildElements() const {
  RequireNode(*this);
  std::vector<Node> out;
  if (attr_) return out;
  for (pugi::xml_node c : A::N(*this).children())
    if (c.type() == pugi::node_element) out.push_back(A::Make(doc_, c));
  return out;
}

bool Node::HasChildNodes() const {
  RequireNode(*this);
  return !attr_ && A::N(*this).first_child();
}

Document Node::OwnerDocument() const {
  RequireNode(*this);
  // Shares this node's DocImpl, so changes made through the result show in every handle on it.
  return A::MakeDoc(doc_);
}

// Appends child as the last child and redirects the caller's handle to the node in its new place,
// which is why child is not const. Within the document's tree the node is moved; from elsewhere it
// is copied. Only elements and documents take children, and neither an attribute nor a document
// can be one; both cases raise error 5.
Node Node::AppendChild(Node& child) {
  RequireNode(*this);
  RequireNode(child);
  NodeType here = Type();
  if (here != NodeType::Element && here != NodeType::Document) com::Raise(5);
  if (child.attr_ || child.Type() == NodeType::Document) com::Raise(5);
  pugi::xml_node target = A::N(*this);
  pugi::xml_node c = A::N(child);
  // Checked even when the element is already the top one, so appending the root to its own
  // document raises as well.
  if (here == NodeType::Document && c.type() == pugi::node_element &&
      target.find_child([](pugi::xml_node x) { return x.type() == pugi::node_element; }))
    com::Raise(5, "Only one top level element is allowed in an XML document.");
  if (child.doc_ == doc_ && c.root() == *doc_->doc) {
    // Climbs from the target to the root. The target itself is tested too, since a node can no
    // more go inside itself than inside its descendant.
    for (pugi::xml_node p = target; p; p = p.parent())
      if (p == c) com::Raise(5, "This operation cannot be performed with a node of type ancestor.");
    // A move keeps the node's storage, so other handles on it or on its descendants stay valid.
    pugi::xml_node moved = target.append_move(c);
    A::Redirect(child, doc_, moved);
    return child;
  }
  // From the scratch area or from another document: copy, then drop the original if unattached.
  pugi::xml_node copy = target.append_copy(c);
  if (!copy) com::Raise(5);
  // Only a top node of the scratch tree is dropped; a node taken from another document stays
  // there. Other handles on the dropped original do not follow it to the copy.
  if (c.parent() && c.parent() == child.doc_->scratch) child.doc_->scratch.remove_child(c);
  A::Redirect(child, doc_, copy);
  return child;
}

Node Node::AppendElement(const std::string& name) {
  RequireNode(*this);
  // Created in scratch and copied into place by AppendChild, so the Node returned is the one in
  // the tree.
  Node e = OwnerDocument().CreateElement(name);
  return AppendChild(e);
}

void Node::RemoveChild(const Node& child) {
  RequireNode(*this);
  RequireNode(child);
  pugi::xml_node c = A::N(child);
  // Takes direct children only: an attribute, a deeper descendant or a node of another document
  // raises error 5. The node is then destroyed with all below it.
  if (child.attr_ || child.doc_ != doc_ || c.parent() != A::N(*this)) com::Raise(5);
  A::N(*this).remove_child(c);
}

// ---- Document ----

Document::Document() : impl_(std::make_shared<DocImpl>()) {}

namespace {

// Replaces the tree with the parsed text. The old one is set aside first, so a failed load leaves
// an empty document and not the previous content.
bool Parse(DocImpl& impl, const std::string& utf8) {
  impl.Fresh();
  // Skips a UTF-8 byte order mark; the offset in the error message is counted from after it.
  size_t skip = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  pugi::xml_parse_result r =
      impl.doc->load_buffer(utf8.data() + skip, utf8.size() - skip, kParseFlags, pugi::encoding_utf8);
  if (!r) {
    // pugixml keeps what it had parsed before the error; this clears that partial tree.
    impl.Fresh();
    impl.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return false;
  }
  if (!impl.doc->document_element()) {
    impl.Fresh();
    impl.error = "No document element";
    return false;
  }
  impl.error.clear();
  return true;
}

}  // namespace

// Reads the whole file as bytes and settles the encoding in this order: a UTF-16 mark, a UTF-8
// mark, the declaration, then UTF-8.
bool Document::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    impl_->Fresh();
    impl_->error = "The system cannot locate the file " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  // Comes before the declaration is looked for, since in UTF-16 its bytes would not match.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                            (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    std::optional<std::string> utf8 =
        Convert(bytes.substr(2), bytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE", "UTF-8");
    if (!utf8) {
      impl_->Fresh();
      impl_->error = "Invalid UTF-16 text";
      return false;
    }
    return Parse(*impl_, *utf8);
  }
  bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // A UTF-8 mark outranks whatever the declaration says.
  std::string enc = bom ? "" : SniffEncoding(bytes);
  if (!IsUtf8Name(enc)) {
    // Only the bytes change. The declaration in the tree keeps its encoding name, which Save later
    // uses to write the file back as it came.
    std::optional<std::string> utf8 = Convert(bytes, DecodingName(enc), "UTF-8");
    if (!utf8) {
      impl_->Fresh();
      impl_->error = "Text not valid in the declared encoding " + enc;
      return false;
    }
    return Parse(*impl_, *utf8);
  }
  return Parse(*impl_, bytes);
}

// The text must be UTF-8 already; an encoding named in its declaration is not applied.
bool Document::LoadXml(const std::string& text) { return Parse(*impl_, text); }

// Also carries the message of a failed Save. Only a successful load clears it, so it is meaningful
// right after a call that returned false.
const std::string& Document::ParseError() const { return impl_->error; }

Node Document::DocumentElement() const { return A::Make(impl_, impl_->doc->document_element()); }

Node Document::AsNode() const { return A::Make(impl_, *impl_->doc); }

// The element belongs to no place in the document until AppendChild or SetDocumentElement takes
// it.
Node Document::CreateElement(const std::string& name) {
  if (name.empty()) com::Raise(5);
  return A::Make(impl_, impl_->scratch.append_child(name.c_str()));
}

Node Document::SetDocumentElement(Node& element) {
  pugi::xml_node old = impl_->doc->document_element();
  // The old top element goes first, because AppendChild refuses a second one. Passing the current
  // one changes nothing.
  if (old && !(A::N(element) == old)) impl_->doc->remove_child(old);
  if (A::N(element) == old && old) return element;
  return AsNode().AppendChild(element);
}

std::string Document::Xml() const {
  std::ostringstream os;
  // Leaves the declaration out, since the string is UTF-8 whatever encoding the document declares.
  impl_->doc->save(os, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return os.str();
}

std::string Document::DeclaredEncoding() const {
  for (pugi::xml_node c : impl_->doc->children())
    if (c.type() == pugi::node_declaration) return c.attribute("encoding").value();
  return "";
}

// Writes the document indented with tabs, in the encoding asked for, else the declared one, else
// UTF-8. The text is built in memory and converted first, so a failed conversion touches no file.
bool Document::Save(const std::string& path, const std::string& encoding) const {
  pugi::xml_node decl;
  for (pugi::xml_node c : impl_->doc->children())
    if (c.type() == pugi::node_declaration) decl = c;
  // With no declaration decl is a null handle, whose attributes read as empty strings, so no test
  // is needed here or below.
  std::string enc = encoding.empty() ? std::string(decl.attribute("encoding").value()) : encoding;
  std::string text;
  // A document without a declaration gets one only when an encoding is asked for. One declared as
  // GB2312 and saved without an argument starts with <?xml version='1.0' encoding='GB2312'?>.
  if (decl || !encoding.empty()) {
    std::string version = decl.attribute("version").value();
    if (version.empty()) version = "1.0";
    text = "<?xml version='" + version + "'";
    if (!enc.empty()) text += " encoding='" + enc + "'";
    if (decl.attribute("standalone")) text += std::string(" standalone='") + decl.attribute("standalone").value() + "'";
    text += "?>\n";
  }
  std::ostringstream os;
  for (pugi::xml_node c : impl_->doc->children()) {
    // Written above already, with the encoding that is really used.
    if (c.type() == pugi::node_declaration) continue;
    c.print(os, "\t", pugi::format_indent, pugi::encoding_utf8);
  }
  text += os.str();
  if (!IsUtf8Name(enc)) {
    // Converts to the named encoding itself, not to the wider one Load reads with, so that the
    // label stays true. Characters outside it are written as numeric references, which a parser
    // turns back.
    std::optional<std::string> bytes = Convert(text, "UTF-8", enc, true);
    if (!bytes) {
      impl_->error = "Cannot write the encoding " + enc;
      return false;
    }
    text = *bytes;
  }
  // A file that holds these very bytes already is left as it is (the module writes its settings
  // back at every session's end, most often unchanged).
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream now;
    if (in && now << in.rdbuf() && now.str() == text) return true;
  }
  // Written beside the target and renamed over it, so the old file stays whole until the new one
  // is complete.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // Forces the buffered bytes out so that a full disk, for one, shows in the stream's state
    // before the rename. The block then closes the file.
    out.flush();
    if (!out) {
      impl_->error = "Cannot write " + path;
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    impl_->error = "Cannot write " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// ---- late-bound views ----

namespace {

using com::CallKind;
using com::Variant;

// Error 449 (argument not optional) for too few arguments; extra ones are ignored.
void Need(const std::vector<Variant>& args, size_t n) {
  if (args.size() < n) com::Raise(449);
}

// A fixed snapshot of nodes with a cursor for NEXTNODE. Nodes added to the document later do not
// join a list already handed out.
class NodeListObject : public com::Object {
 public:
  explicit NodeListObject(std::vector<Node> nodes) : nodes_(std::move(nodes)) {}
  std::string ClassName() const override { return "XmlNodeList"; }
  Variant Invoke(const std::string& name, CallKind, std::vector<Variant>& args) override {
    std::string n = com::AsciiUpper(name);
    if (n == "LENGTH") return Variant(static_cast<int>(nodes_.size()));
    // An empty name is the default member, so list(0) works like list.item(0).
    if (n == "ITEM" || n.empty()) {
      Need(args, 1);
      long i = args[0].ToLong();
      // Indexes start at 0, and one outside the list gives Nothing instead of an error.
      if (i < 0 || i >= static_cast<long>(nodes_.size())) return com::Nothing();
      return ToVariant(nodes_[static_cast<size_t>(i)]);
    }
    // At the end it keeps returning Nothing until RESET puts the cursor back at the first node.
    if (n == "NEXTNODE") return next_ < nodes_.size() ? ToVariant(nodes_[next_++]) : com::Nothing();
    if (n == "RESET") {
      next_ = 0;
      return Variant();
    }
    if (n == "GETNAMEDITEM") {
      Need(args, 1);
      for (const Node& x : nodes_)
        if (x.NodeName() == args[0].ToString()) return ToVariant(x);
      return com::Nothing();
    }
    com::Raise(438);
  }

 private:
  std::vector<Node> nodes_;
  size_t next_ = 0;
};

std::vector<Node> AttributeNodes(const Node& n) {
  std::vector<Node> out;
  if (n.Type() != NodeType::Element) return out;
  // Each attribute Node is given its owner element too, the same shape an XPath result has.
  for (pugi::xml_attribute a : A::N(n).attributes()) out.push_back(A::Make(A::Doc(n), A::N(n), a));
  return out;
}

Variant List(std::vector<Node> nodes) {
  return Variant(com::ObjectPtr(std::make_shared<NodeListObject>(std::move(nodes))));
}

// The members common to nodes and documents.
bool NodeMember(Node& node, const std::string& n, CallKind kind, std::vector<Variant>& args,
                Variant& result) {
  // False at the end means the name is unknown, and the caller then raises 438. Names must arrive
  // in upper case.
  bool put = kind == CallKind::PropertyLet || kind == CallKind::PropertySet;
  if (n == "SELECTSINGLENODE") {
    Need(args, 1);
    result = ToVariant(node.SelectSingleNode(args[0].ToString()));
  } else if (n == "SELECTNODES") {
    Need(args, 1);
    result = List(node.SelectNodes(args[0].ToString()));
  } else if (n == "GETATTRIBUTE") {
    Need(args, 1);
    std::optional<std::string> v = node.Attribute(args[0].ToString());
    // A missing attribute is Null, which a script can tell from an empty value.
    result = v ? Variant(*v) : Variant::Null();
  } else if (n == "SETATTRIBUTE") {
    Need(args, 2);
    node.SetAttribute(args[0].ToString(), args[1].ToString());
    result = Variant();
  } else if (n == "REMOVEATTRIBUTE") {
    Need(args, 1);
    node.RemoveAttribute(args[0].ToString());
    result = Variant();
  } else if (n == "TEXT" || n == "NODEVALUE") {
    if (put) {
      Need(args, 1);
      // In a property assignment the new value is the last argument.
      node.SetText(args.back().ToString());
      result = Variant();
    } else if (n == "NODEVALUE" && (node.Type() == NodeType::Element || node.Type() == NodeType::Document)) {
      // As in the DOM, elements and documents have no value of their own; TEXT gives their
      // content.
      result = Variant::Null();
    } else {
      result = Variant(node.Text());
    }
  } else if (n == "XML") {
    result = Variant(node.Type() == NodeType::Document ? node.OwnerDocument().Xml() : node.Xml());
  } else if (n == "NODENAME" || n == "TAGNAME" || n == "NAME") {
    result = Variant(node.NodeName());
  } else if (n == "BASENAME") {
    result = Variant(node.BaseName());
  } else if (n == "NODETYPE") {
    result = Variant(static_cast<int>(node.Type()));
  } else if (n == "PARENTNODE") {
    result = ToVariant(node.ParentNode());
  } else if (n == "FIRSTCHILD") {
    result = ToVariant(node.FirstChild());
  } else if (n == "LASTCHILD") {
    result = ToVariant(node.LastChild());
  } else if (n == "NEXTSIBLING") {
    result = ToVariant(node.NextSibling());
  } else if (n == "PREVIOUSSIBLING") {
    result = ToVariant(node.PreviousSibling());
  } else if (n == "CHILDNODES") {
    result = List(node.ChildNodes());
  } else if (n == "HASCHILDNODES") {
    result = Variant(node.HasChildNodes());
  } else if (n == "ATTRIBUTES") {
    result = List(AttributeNodes(node));
  } else if (n == "OWNERDOCUMENT") {
    result = ToVariant(node.OwnerDocument());
  } else if (n == "REMOVECHILD") {
    Need(args, 1);
    node.RemoveChild(FromVariant(args[0]));
    result = args[0];
  } else {
    return false;
  }
  return true;
}

class NodeObject : public com::Object {
 public:
  explicit NodeObject(Node node) : node_(std::move(node)) {}
  std::string ClassName() const override {
    switch (node_.Type()) {
      case NodeType::Element: return "XmlElement";
      case NodeType::Attribute: return "XmlAttribute";
      default: return "XmlNode";
    }
  }
  Variant Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) override;
  Node node_;
};

class DocumentObject : public com::Object {
 public:
  explicit DocumentObject(Document doc) : doc_(std::move(doc)) {}
  std::string ClassName() const override { return "XmlDocument"; }
  Variant Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) override;
  Document doc_;
};

// Returns the node inside the view and not a copy, so that a redirect by AppendChild reaches the
// object the script holds. A document view gives null.
Node* ViewNode(const Variant& v) {
  if (!v.IsObject() || !v.Obj()) return nullptr;
  if (auto* n = dynamic_cast<NodeObject*>(v.Obj().get())) return &n->node_;
  return nullptr;
}

Variant AppendVia(Node& parent, std::vector<Variant>& args) {
  Need(args, 1);
  // Nothing raises 91 and any other value that is not a node view raises 13, as a typed call
  // would.
  if (args[0].IsObject() && !args[0].Obj()) com::Raise(91);
  Node* child = ViewNode(args[0]);
  if (!child) com::Raise(13);
  parent.AppendChild(*child);
  // The very object passed in, whose node now stands in the parent's tree.
  return args[0];
}

Variant NodeObject::Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) {
  std::string n = com::AsciiUpper(name);
  // Kept out of NodeMember because the child must be changed through its own view.
  if (n == "APPENDCHILD") return AppendVia(node_, args);
  Variant result;
  if (NodeMember(node_, n, kind, args, result)) return result;
  com::Raise(438);
}

Variant DocumentObject::Invoke(const std::string& name, CallKind kind, std::vector<Variant>& args) {
  std::string n = com::AsciiUpper(name);
  bool put = kind == CallKind::PropertyLet || kind == CallKind::PropertySet;
  if (n == "LOAD") {
    Need(args, 1);
    return Variant(doc_.Load(args[0].ToString()));
  }
  if (n == "LOADXML") {
    Need(args, 1);
    return Variant(doc_.LoadXml(args[0].ToString()));
  }
  if (n == "SAVE") {
    Need(args, 1);
    // A script has no result to test here, so failure is raised as error 75, while LOAD returns
    // False.
    if (!doc_.Save(args[0].ToString())) com::Raise(75, doc_.ParseError());
    return Variant();
  }
  if (n == "DOCUMENTELEMENT") {
    if (put) {
      Need(args, 1);
      Node* e = ViewNode(args.back());
      if (!e) com::Raise(13);
      doc_.SetDocumentElement(*e);
      return Variant();
    }
    return ToVariant(doc_.DocumentElement());
  }
  if (n == "CREATEELEMENT") {
    Need(args, 1);
    return ToVariant(doc_.CreateElement(args[0].ToString()));
  }
  // Setting it is accepted and has no effect.
  if (n == "ASYNC") return put ? Variant() : Variant(false);  // loading is always synchronous
  if (n == "XML") return Variant(doc_.Xml());
  // What the document does not handle itself is answered by its root node, through the members
  // shared with ordinary nodes.
  Node self = doc_.AsNode();
  if (n == "APPENDCHILD") return AppendVia(self, args);
  Variant result;
  if (NodeMember(self, n, kind, args, result)) return result;
  com::Raise(438);
}

}  // namespace

com::Variant ToVariant(const Node& node) {
  if (!node) return com::Nothing();
  // A document node gets a document view, so members such as LOAD and CREATEELEMENT work on it
  // too.
  if (node.Type() == NodeType::Document) return ToVariant(node.OwnerDocument());
  // Each call makes a new view, so two views of one node are separate objects.
  return com::Variant(com::ObjectPtr(std::make_shared<NodeObject>(node)));
}

com::Variant ToVariant(const Document& document) {
  return com::Variant(com::ObjectPtr(std::make_shared<DocumentObject>(document)));
}

// Anything that is not a view from this library gives an empty Node; the method that uses it then
// raises 91.
Node FromVariant(const com::Variant& value) {
  if (!value.IsObject() || !value.Obj()) return Node();
  if (auto* n = dynamic_cast<NodeObject*>(value.Obj().get())) return n->node_;
  if (auto* d = dynamic_cast<DocumentObject*>(value.Obj().get())) return d->doc_.AsNode();
  return Node();
}

void RegisterProgIds() {
  // Repeated calls, from several threads too, register the factory once. Each object it creates
  // starts with a new empty document.
  static std::once_flag once;
  std::call_once(once, [] {
    com::RegisterProgId("Morvane.DOMDocument", [] { return ToVariant(Document()).Obj(); });
  });
}

}  // namespace xml
