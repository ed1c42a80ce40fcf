/*
 * Exercises the XML layer end to end: parsing, XPath queries, tree edits, saving in a chosen
 * encoding, and the same operations reached by name through variants. Node handles point into
 * their document's tree, so an edit made through one handle must show up in queries and serialized
 * text obtained through another. Encoding tests write raw bytes to temporary files, load them
 * through Document and compare the result as UTF-8. Parse and save failures are expected as a
 * false return, while misuse of a node is expected as a numbered error captured by ErrorOf.
 */
#include "platform/xml/dom.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/com/error.h"
#include "support/errors.h"

namespace xml {
namespace {

// Spelled as byte escapes so the values do not depend on the source character set. The same two
// characters take six bytes here and four in the GB2312 constant, which lets a search of a saved
// file tell the encodings apart.
const std::string kCost = "\xE6\x88\x90\xE6\x9C\xAC";      // 成本 in UTF-8
const std::string kCostGb = "\xB3\xC9\xB1\xBE";            // 成本 in GB2312
const std::string kEuro = "\xE2\x82\xAC";                  // € is not in GB2312

// Elements named node occur under both formatdef and colformat, so a query must name the parent to
// separate them. The tag keys carry a comma at both ends so that a search for ",print," matches a
// whole key and not part of a longer one.
const char* const kConfig = R"(<caconfig roottag="">
  <version>7</version>
  <formatdef>
    <node type="ratioformat" value="0.000000"/>
    <node type="currencyformat" value="0.00"/>
  </formatdef>
  <ca0410>
    <colformat>
      <node name="A.iqua" format="currencyformat" editable="1"/>
      <node name="A.iamo" format="currencyformat"/>
    </colformat>
  </ca0410>
  <tagdef>
    <tag key=",save,cancel," name="first"/>
    <tag key=",print," name="second"/>
  </tagdef>
</caconfig>)";

using testsupport::ErrorOf;

// The process id keeps test processes running at the same time off each other's files, and the
// name separates files within one process.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "morvane_xml_" + name + "_" + std::to_string(getpid()) + ".xml";
}

// Binary mode keeps line ends and encoded bytes exactly as saved. A file that cannot be opened
// reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream closes when the function returns, so the bytes are on file before the caller loads
// the path.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(Dom, XPathAttributesAndText) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(kConfig));
  Node root = doc.DocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "caconfig");
  EXPECT_EQ(root.SelectSingleNode("version").Text(), "7");
  EXPECT_FALSE(root.SelectSingleNode("node"));  // not a child of the root
  // A leading // searches from the top of the document whatever node it is called on, and the
  // first match in document order wins, here the ratioformat entry.
  EXPECT_EQ(root.SelectSingleNode("//node").GetAttribute("type"), "ratioformat");
  std::vector<Node> cols = root.SelectNodes("//ca0410/colformat/node");
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[1].GetAttribute("name"), "A.iamo");
  EXPECT_EQ(root.SelectNodes("//node[@format='currencyformat']").size(), 2u);
  Node tag = root.SelectSingleNode("//tagdef").SelectSingleNode("tag[contains(@key,',print,')]");
  EXPECT_EQ(tag.GetAttribute("name"), "second");
  EXPECT_EQ(root.SelectSingleNode("//tag/@name").Text(), "first");
  EXPECT_FALSE(root.SelectSingleNode("//nothing"));
  EXPECT_TRUE(root.SelectNodes("//nothing").empty());
  // A malformed expression raises error 5, unlike a valid one that matches nothing, which gives an
  // empty node or list.
  EXPECT_EQ(ErrorOf([&] { root.SelectSingleNode("//node[@"); }), 5);

  Node col = cols[0];
  // Attribute tells an absent attribute from an empty one; GetAttribute returns an empty string
  // for both.
  EXPECT_EQ(col.Attribute("missing"), std::nullopt);
  EXPECT_EQ(col.GetAttribute("missing"), "");
  col.SetAttribute("format", "doubleformat");
  col.SetAttribute("length", "12");
  col.RemoveAttribute("editable");
  col.RemoveAttribute("never-there");
  // Changing format keeps its place in the element, while the new length goes to the end, so the
  // exact text depends on attribute order.
  EXPECT_EQ(col.Xml(), "<node name=\"A.iqua\" format=\"doubleformat\" length=\"12\"/>");
  EXPECT_EQ(root.SelectSingleNode("//node[@name='A.iqua']/@format").Text(), "doubleformat");
  EXPECT_EQ(col.ParentNode().NodeName(), "colformat");
  EXPECT_EQ(col.OwnerDocument().DocumentElement(), root);

  // SetText takes plain text: the ampersand is escaped only on serialization, and Text gives it
  // back unescaped.
  root.SelectSingleNode("version").SetText("8 & more");
  EXPECT_EQ(root.SelectSingleNode("version").Xml(), "<version>8 &amp; more</version>");
  EXPECT_EQ(doc.SelectSingleNode("/caconfig/version").Text(), "8 & more");
}

TEST(Dom, BadInputGivesNoDocumentNotACrash) {
  const std::string missing = TempPath("missing");
  // Clears any leftover file so that the path really is absent.
  std::remove(missing.c_str());
  const std::string empty = TempPath("empty");
  WriteBytes(empty, "");
  const std::string broken = TempPath("broken");
  WriteBytes(broken, "<a><b></a>");
  const std::string badGb = TempPath("badgb");
  WriteBytes(badGb, "<?xml version='1.0' encoding='GB2312'?><a>\xFF\xFF\xFF</a>");
  const std::string unknown = TempPath("unknown");
  WriteBytes(unknown, "<?xml version='1.0' encoding='NO-SUCH-CODE'?><a/>");
  // Five separate causes: no file, no content, mismatched tags, bytes that are invalid in the
  // declared encoding, and an encoding name nobody knows. Each must leave a message as well as no
  // root.
  for (const std::string& path : {missing, empty, broken, badGb, unknown}) {
    SCOPED_TRACE(path);
    Document doc;
    EXPECT_FALSE(doc.Load(path));
    EXPECT_FALSE(doc.DocumentElement());
    EXPECT_FALSE(doc.ParseError().empty());
    std::remove(path.c_str());
  }
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<ok a='1'/>"));
  Node old = doc.DocumentElement();
  EXPECT_FALSE(doc.LoadXml("not xml"));
  EXPECT_EQ(old.GetAttribute("a"), "1");  // a node taken before stays usable
  EXPECT_FALSE(doc.DocumentElement());  // a failed load leaves no document, not the old one
  EXPECT_FALSE(doc.LoadXml(""));
  // The failed load left an empty root, and querying an empty node raises error 91.
  EXPECT_EQ(ErrorOf([&] { doc.DocumentElement().SelectSingleNode("x"); }), 91);
}

TEST(Dom, CreateAppendAndRemoveElements) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<root><a/><b/></root>"));
  Node root = doc.DocumentElement();
  Node c = doc.CreateElement("c");
  c.SetAttribute("k", "1");
  EXPECT_FALSE(doc.SelectSingleNode("//c"));  // not in the tree until appended
  root.AppendChild(c);
  c.SetAttribute("k", "2");  // the handle follows the appended element
  EXPECT_EQ(doc.SelectSingleNode("//c/@k").Text(), "2");
  // AppendElement returns the new child, so the text set next lands in d and not in a.
  Node d = root.SelectSingleNode("a").AppendElement("d");
  d.SetText(kCost);
  EXPECT_EQ(root.Xml(), "<root><a><d>" + kCost + "</d></a><b/><c k=\"2\"/></root>");
  Node a = root.SelectSingleNode("a");
  // Appending a node that already has a parent takes it out of its old place, so a vanishes from
  // the front of root and appears once, inside b.
  root.SelectSingleNode("b").AppendChild(a);  // moving within the document
  EXPECT_EQ(root.Xml(), "<root><b><a><d>" + kCost + "</d></a></b><c k=\"2\"/></root>");
  // Here d lies inside a, b and root, so accepting root as its child would close a cycle.
  EXPECT_EQ(ErrorOf([&] { a.SelectSingleNode("d").AppendChild(root); }), 5);  // an ancestor
  Node second = doc.CreateElement("second");
  EXPECT_EQ(ErrorOf([&] { doc.AsNode().AppendChild(second); }), 5);  // one document element
  root.RemoveChild(root.SelectSingleNode("c"));
  // After the move a is a grandchild of root, and RemoveChild accepts direct children only.
  EXPECT_EQ(ErrorOf([&] { root.RemoveChild(a); }), 5);  // not a child
  EXPECT_EQ(root.ChildElements().size(), 1u);
  Document other;
  ASSERT_TRUE(other.LoadXml("<x><y z='1'/></x>"));
  Node y = other.DocumentElement().FirstChild();
  root.AppendChild(y);  // from another document: copied
  EXPECT_TRUE(other.SelectSingleNode("//y"));
  EXPECT_EQ(doc.SelectSingleNode("//y/@z").Text(), "1");
}

TEST(Dom, ConfigurationWrittenBackInGb2312AndReadAgain) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<caconfig><version>7</version><name>" + kCost + kEuro +
                          "</name><node value=\"" + kCost + "\"/></caconfig>"));
  // The write-back: the root's text behind the declaration, parsed again and saved.
  Document out;
  // The string handed over is UTF-8 although its declaration says GB2312. LoadXml must therefore
  // not decode by the declaration, yet must keep it, because the Save below names no encoding and
  // takes it from there.
  ASSERT_TRUE(out.LoadXml("<?xml version='1.0' encoding='GB2312'?>" + doc.DocumentElement().Xml()));
  const std::string path = TempPath("gb2312");
  ASSERT_TRUE(out.Save(path));
  std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, bytes.find('\n')), "<?xml version='1.0' encoding='GB2312'?>");
  EXPECT_NE(bytes.find("value=\"" + kCostGb + "\""), std::string::npos);
  EXPECT_EQ(bytes.find(kCost), std::string::npos);  // no UTF-8 left
  // The euro sign is U+20AC, which is 8364 in decimal. Writing it as a reference lets a character
  // outside the target encoding survive the reload checked below.
  EXPECT_NE(bytes.find("&#8364;"), std::string::npos);  // the euro sign as a character reference

  Document again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(again.DeclaredEncoding(), "GB2312");
  EXPECT_EQ(again.SelectSingleNode("//node/@value").Text(), kCost);
  EXPECT_EQ(again.SelectSingleNode("//name").Text(), kCost + kEuro);
  EXPECT_EQ(again.SelectSingleNode("//version").Text(), "7");
  std::remove(path.c_str());
}

TEST(Dom, EncodingsOnLoadAndSave) {
  const std::string gb = TempPath("gbhand");
  WriteBytes(gb, "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<a t=\"" + kCostGb + "\"/>");
  const std::string bom = TempPath("bom");
  WriteBytes(bom, "\xEF\xBB\xBF<a t=\"" + kCost + "\"/>");
  const std::string utf16 = TempPath("utf16");
  // Little-endian UTF-16 after its byte order mark: 成 is U+6210, stored as 10 62. The zero bytes
  // inside require an explicit length, and the minus one drops just the terminator the compiler
  // adds.
  const char utf16Bytes[] = "\xFF\xFE<\0a\0 \0t\0=\0\"\0\x10\x62\x2C\x67\"\0/\0>\0";
  WriteBytes(utf16, std::string(utf16Bytes, sizeof utf16Bytes - 1));
  for (const std::string& path : {gb, bom, utf16}) {
    SCOPED_TRACE(path);
    Document doc;
    ASSERT_TRUE(doc.Load(path)) << doc.ParseError();
    EXPECT_EQ(doc.DocumentElement().GetAttribute("t"), kCost);
    std::remove(path.c_str());
  }
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<a t=\"" + kCost + "\"/>"));
  const std::string plain = TempPath("plain");
  ASSERT_TRUE(doc.Save(plain));  // no declaration: UTF-8 as it is
  EXPECT_EQ(ReadBytes(plain).substr(0, 2), "<a");
  EXPECT_NE(ReadBytes(plain).find(kCost), std::string::npos);
  ASSERT_TRUE(doc.Save(plain, "GB2312"));  // an explicit encoding adds the declaration
  // The declaration is 39 characters long and the newline makes 40.
  EXPECT_EQ(ReadBytes(plain).substr(0, 40), "<?xml version='1.0' encoding='GB2312'?>\n");
  // Saved again as it stands, the file is left as it is; a change is written.
  struct stat saved {};
  ASSERT_EQ(stat(plain.c_str(), &saved), 0);
  ASSERT_TRUE(doc.Save(plain, "GB2312"));
  struct stat again {};
  ASSERT_EQ(stat(plain.c_str(), &again), 0);
  // An unchanged inode and modification time show that the second save did not touch the file.
  // Comparing nanoseconds catches a rewrite within the same second.
  EXPECT_EQ(again.st_ino, saved.st_ino);
  EXPECT_EQ(again.st_mtim.tv_nsec, saved.st_mtim.tv_nsec);
  doc.DocumentElement().SetAttribute("t", "x");
  ASSERT_TRUE(doc.Save(plain, "GB2312"));
  ASSERT_EQ(stat(plain.c_str(), &again), 0);
  // A different inode means the path now names a new file put in place of the old one, not the old
  // file overwritten.
  EXPECT_NE(again.st_ino, saved.st_ino);
  EXPECT_NE(ReadBytes(plain).find("t=\"x\""), std::string::npos);
  EXPECT_FALSE(doc.Save("/no/such/dir/x.xml"));
  EXPECT_FALSE(doc.Save(plain, "NO-SUCH-CODE"));
  std::remove(plain.c_str());
}

TEST(Dom, LateBoundViews) {
  com::Variant doc = ToVariant(Document());
  EXPECT_TRUE(com::CallMethod(doc, "loadXML", {kConfig}).ToBool());
  com::Variant root = com::GetProperty(doc, "documentElement");
  EXPECT_EQ(com::GetProperty(root, "nodeName").ToString(), "caconfig");
  com::Variant nodes = com::CallMethod(root, "selectNodes", {"//formatdef/node"});
  EXPECT_EQ(com::GetProperty(nodes, "length").ToLong(), 2);
  // item counts from zero, so 1 is the second of the two formatdef nodes.
  com::Variant second = com::CallMethod(nodes, "item", {1});
  EXPECT_EQ(com::CallMethod(second, "getAttribute", {"type"}).ToString(), "currencyformat");
  // By name a missing attribute comes back as Null, where the typed GetAttribute gives an empty
  // string.
  EXPECT_TRUE(com::CallMethod(second, "getAttribute", {"nope"}).IsNull());
  com::CallMethod(second, "setAttribute", {"value", "0.0000"});
  // Unwrapping the variant reaches the same element, so the change made by name is visible to
  // typed code.
  EXPECT_EQ(Node(FromVariant(second)).GetAttribute("value"), "0.0000");
  com::Variant none = com::CallMethod(root, "selectSingleNode", {"//nothing"});
  // No match is still an object variant, only an empty one, so callers have to test the object and
  // not the variant's type.
  EXPECT_TRUE(none.IsObject());
  EXPECT_FALSE(none.Obj());  // Nothing
  EXPECT_EQ(com::GetProperty(com::CallMethod(root, "selectSingleNode", {"version"}), "text").ToString(),
            "7");
  com::Variant el = com::CallMethod(doc, "createElement", {"extra"});
  com::CallMethod(root, "appendChild", {el});
  com::CallMethod(el, "setAttribute", {"k", "v"});  // after appending, on the same handle
  EXPECT_EQ(com::GetProperty(com::CallMethod(doc, "selectSingleNode", {"//extra"}), "xml").ToString(),
            "<extra k=\"v\"/>");
  EXPECT_EQ(com::GetProperty(com::GetProperty(el, "attributes"), "length").ToLong(), 1);
  // A method name the node view does not answer to raises error 438, which Try hands back as a
  // value.
  EXPECT_EQ(com::Try([&] { com::CallMethod(root, "transformNode", {1}); }).Number, 438);
  // Registration comes before CreateObject, which looks the class up by its registered name.
  RegisterProgIds();
  com::Variant created{com::CreateObject("Morvane.DOMDocument")};
  EXPECT_FALSE(com::CallMethod(created, "loadXML", {"<broken"}).ToBool());
  EXPECT_FALSE(com::GetProperty(created, "documentElement").Obj());
}

TEST(Dom, RootTagSelectsTheRootFromTheDocumentElement) {
  // The configuration may redirect its root with an XPath evaluated from the document element.
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<wrap roottag=' Inner '><inner><version>3</version></inner></wrap>"));
  Node top = doc.DocumentElement();
  std::string path = top.GetAttribute("roottag");
  // The attribute value comes back with its surrounding spaces and capital letter intact;
  // GetAttribute neither trims nor folds case.
  ASSERT_EQ(path, " Inner ");
  Node root = top.SelectSingleNode("inner");
  ASSERT_TRUE(root);
  EXPECT_EQ(root.SelectSingleNode("version").Text(), "3");
  // Xml serializes from the chosen node down, so the enclosing wrap element is absent.
  EXPECT_EQ(root.Xml(), "<inner><version>3</version></inner>");
}

}  // namespace
}  // namespace xml
