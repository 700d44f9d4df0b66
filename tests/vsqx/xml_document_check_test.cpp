// The document check that both platforms run before their DOM: one verdict and one reason for every
// document, the limits that keep a load linear, and text the same way on both. The tables run
// unchanged natively and under Wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/complete_song.h"
#include "vsqx/xml_document_check.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

using testing::ConvertText;
using testing::TrackMetatexts;

// The byte offsets in the expected reasons are counted in this text: content after <vVoiceTable>
// starts at 92 and the lyric's text at 756. Adding or dropping a byte ahead of either place shifts
// the offsets of the rows that edit there.
const std::string kComplete = testing::kCompleteSong3;
// Passed to With as the piece to find, so it has to match the opening of kComplete byte for byte.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The complete document with its one `piece` replaced.
std::string With(const std::string& piece, const std::string& replacement) {
  // A copy, so that no row sees another row's edit.
  std::string document = kComplete;
  const std::size_t at = document.find(piece);
  // Not an ASSERT, which can't be used in a function that returns a value. The failure is recorded
  // and the document comes back unedited.
  EXPECT_NE(at, std::string::npos) << piece;
  // Without the guard, replace at npos would throw std::out_of_range. Only the first occurrence is
  // replaced.
  if (at != std::string::npos) document.replace(at, piece.size(), replacement);
  return document;
}

// The text goes in unescaped, so tags, CDATA and broken bytes reach the check as markup. It starts
// at byte 756: in "<p:x>b</q:x>" the end tag comes six bytes later, hence the 762 expected for it.
std::string WithLyric(const std::string& text) { return With("<lyric>a</lyric>", "<lyric>" + text + "</lyric>"); }

// Elements in the voice table, which the conversion does not read.
std::string WithVoiceTable(const std::string& inside) {
  // Inserted as the first child, so `inside` starts at byte 92. A fault in an element's name is
  // then reported at 93, just past the '<', and one in the first attribute of <e> at 95.
  return With("<vVoiceTable>", "<vVoiceTable>" + inside);
}

// One element with `count` attributes a0="1" a1="1" ..., or with `prefix`
// p:a0="1" p:a1="1" ... after the prefix's declaration.
std::string ElementWithAttributes(std::size_t count, const std::string& prefix = "") {
  // The prefix's declaration counts as an attribute too. With a prefix, the declaration and a0 to
  // a254 make 256, so a255 is the one refused, at 2806; without one it is a256, at 2289.
  std::string element = prefix.empty() ? "<e" : "<e xmlns:" + prefix + "=\"urn:p\"";
  const std::string name = prefix.empty() ? " a" : " " + prefix + ":a";
  // The index keeps the names distinct, so that the count is refused and not a repeated name.
  for (std::size_t i = 0; i < count; ++i) element += name + std::to_string(i) + "=\"1\"";
  return element + "/>";
}

// `count` nested elements each declaring one prefix, around a prefixed element.
std::string NestedDeclarations(std::size_t count) {
  std::string opened;
  std::string closed;
  for (std::size_t i = 0; i < count; ++i) {
    // Each level binds a prefix of its own, p0, p1 and so on, so no declaration hides another and
    // the number in scope grows by one per level.
    opened += "<n xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\">";
    closed += "</n>";
  }
  // p0 is bound on the outermost element, so resolving it has to reach past every inner
  // declaration. A count of 0 would leave it unbound.
  return opened + "<p0:x p0:a=\"1\"/>" + closed;
}

// Two prefixes bound to namespaces that differ only in their last byte, and
// `elements` elements each with `pairs` attributes of one local name through
// either prefix: twin candidates that only the namespaces tell apart.
// The namespaces are as long as the limit allows, or `longer` bytes more.
std::string NearTwinNamespaces(std::size_t elements, std::size_t pairs, std::size_t longer = 0) {
  // The 5 is the four bytes of "urn:" and the final digit. With a limit of 256 that leaves 251
  // letters, and 4 + 251 + 1 is exactly 256; `longer` = 1 makes 257, which is refused.
  const std::string shared(kMaxNamespaceNameBytes - 5 + longer, 'a');  // "urn:", then a digit
  // The digit comes last, so a comparison from the front must read the whole name before it finds
  // the difference.
  std::string document = "<n xmlns:p=\"urn:" + shared + "1\" xmlns:q=\"urn:" + shared + "2\">";
  for (std::size_t e = 0; e < elements; ++e) {
    document += "<e";
    for (std::size_t k = 0; k < pairs; ++k) {
      // For k = 0 this writes p:a0="1" q:a0="2". With 50 pairs an element has 100 attributes, well
      // under the limit of 256, so only the namespace comparison is put to the test.
      document += " p:a" + std::to_string(k) + "=\"1\" q:a" + std::to_string(k) + "=\"2\"";
    }
    document += "/>";
  }
  return document + "</n>";
}

// A std::string and not a literal, so that + can join it to the rest of each reason.
const std::string kMalformed = "not a well-formed XML document: ";

// Each refused on both platforms with the same reason.
TEST(XmlDocumentCheck, RefusedAlikeOnBothPlatforms) {
  std::string utf16_after_mark = "\xEF\xBB\xBF";
  // Every byte is followed by a zero byte, which makes ASCII text into little-endian UTF-16. After
  // the mark the check thus meets '<' and then a NUL, and the expected reason is a malformed start
  // tag at offset 0.
  for (const char c : With("UTF-8", "UTF-16")) utf16_after_mark += {c, '\0'};
  std::string root_end_with_nul = kComplete;
  // "</vsq3" is six bytes long, so the NUL lands right after the root's name, before the rest of
  // the tag. rfind picks the last such tag.
  root_end_with_nul.insert(root_end_with_nul.rfind("</vsq3") + 6, 1, '\0');
  const struct {
    const char* what;
    std::string document;
    // Rows without kMalformed are well-formed XML, refused for what the song lacks: a namespace
    // declaration does not count as an attribute of <attr>.
    std::string reason;  // exactly, on both platforms
  } cases[] = {
      {"an encoding only one platform knows", With(kDeclaration, "<?xml version=\"1.0\" encoding=\"gbk\"?>"),
       kMalformed + "the declared encoding gbk is not supported"},
      {"another of them", With(kDeclaration, "<?xml version=\"1.0\" encoding=\"ISO-LATIN-2\"?>"),
       kMalformed + "the declared encoding ISO-LATIN-2 is not supported"},
      {"a UTF-8 mark before UTF-16 text", utf16_after_mark,
       kMalformed + "a malformed start tag at byte offset 0"},
      {"a NUL inside the root's end tag", root_end_with_nul, kMalformed + "a malformed end tag at byte offset 1149"},
      {"no blank between encoding and standalone",
       With(kDeclaration, "<?xml version=\"1.0\" encoding=\"UTF-8\"standalone=\"no\"?>"),
       kMalformed + "a malformed XML declaration at byte offset 0"},
      {"an unbound prefix before a digit", WithVoiceTable("<p:1x/>"),
       kMalformed + "a malformed prefixed name at byte offset 93"},
      {"an empty local part", WithVoiceTable("<p:/>"), kMalformed + "a malformed prefixed name at byte offset 93"},
      {"two colons", WithVoiceTable("<p:a:b/>"), kMalformed + "a malformed prefixed name at byte offset 93"},
      {"an end tag of another name", WithLyric("<p:x>b</q:x>"),
       kMalformed + "an end tag that does not match its start tag at byte offset 762"},
      {"another prefix bound to the XML namespace",
       With("<lyric>a</lyric>",
            "<lyric xmlns:x=\"http://www.w3.org/XML/1998/namespace\" x:space=\"preserve\"> a </lyric>"),
       kMalformed + "a namespace declaration that rebinds xml or xmlns at byte offset 756"},
      {"xml bound elsewhere", WithVoiceTable("<e xmlns:xml=\"urn:x\"/>"),
       kMalformed + "a namespace declaration that rebinds xml or xmlns at byte offset 95"},
      {"twins through a namespace spelled with a reference",
       WithVoiceTable("<e xmlns:p=\"urn:a\" xmlns:q=\"urn:&#97;\" p:x=\"1\" q:x=\"2\"/>"),
       kMalformed + "two attributes of one name in one namespace at byte offset 92"},
      {"twins through prefixes declared on two elements",
       WithVoiceTable("<e xmlns:p=\"urn:a\"><f xmlns:q=\"urn:a\" p:x=\"1\" q:x=\"2\"/></e>"),
       kMalformed + "two attributes of one name in one namespace at byte offset 111"},
      {"a namespace name longer than the limit", WithVoiceTable(NearTwinNamespaces(1, 1, 1)),
       kMalformed + "a namespace name longer than 256 bytes at byte offset 95"},
      {"a name longer than the limit", WithVoiceTable("<" + std::string(kMaxNameBytes + 1, 'n') + "/>"),
       kMalformed + "a name longer than 50000 bytes at byte offset 93"},
      {"CDATA longer than the limit",
       WithLyric("<![CDATA[" + std::string(kMaxMarkupBytes + 1, 'a') + "]]>"),
       kMalformed + "a CDATA section longer than 10000000 bytes at byte offset 756"},
      {"a comment longer than the limit", WithVoiceTable("<!--" + std::string(kMaxMarkupBytes + 1, 'c') + "-->"),
       kMalformed + "a comment longer than 10000000 bytes at byte offset 92"},
      {"a processing instruction longer than the limit",
       WithVoiceTable("<?p " + std::string(kMaxMarkupBytes, 'c') + "?>"),
       kMalformed + "a processing instruction longer than 10000000 bytes at byte offset 92"},
      {"an attribute value longer than the limit",
       WithVoiceTable("<e v=\"" + std::string(kMaxMarkupBytes + 1, 'v') + "\"/>"),
       kMalformed + "an attribute value longer than 10000000 bytes at byte offset 95"},
      {"one attribute more than the limit", WithVoiceTable(ElementWithAttributes(kMaxAttributesPerElement + 1)),
       kMalformed + "more than 256 attributes on one element at byte offset 2289"},
      {"80 000 attributes", WithVoiceTable(ElementWithAttributes(80000)),
       kMalformed + "more than 256 attributes on one element at byte offset 2289"},
      {"80 000 prefixed attributes", WithVoiceTable(ElementWithAttributes(80000, "p")),
       kMalformed + "more than 256 attributes on one element at byte offset 2806"},
      {"one namespace declaration more in scope than the limit",
       WithVoiceTable(NestedDeclarations(kMaxNamespaceDeclarationsInScope)),
       kMalformed + "more than 64 namespace declarations in scope at byte offset 1461"},
      // A surrogate written as UTF-8 is a character XML does not allow; other UTF-8 faults are bytes.
      {"a surrogate written as UTF-8", WithLyric("\xED\xA0\x80"),
       kMalformed + "a character XML does not allow at byte offset 756"},
      {"an overlong", WithLyric("\xE0\x9F\xBF"), kMalformed + "bytes that are not UTF-8 at byte offset 756"},
      {"above U+10FFFF", WithLyric("\xF4\x90\x80\x80"),
       kMalformed + "bytes that are not UTF-8 at byte offset 756"},
      {"a character cut short", WithLyric("\xE3\x81"),
       kMalformed + "bytes that are not UTF-8 at byte offset 756"},
      {"a surrogate ending a name", WithVoiceTable("<e\xED\xA0\x80/>"),
       kMalformed + "a malformed attribute at byte offset 94"},
      {"an overlong in a name", WithVoiceTable("<e\xC0\xAF/>"),
       kMalformed + "bytes that are not UTF-8 at byte offset 94"},
      {"a surrogate in a comment", WithVoiceTable("<!--\xED\xBF\xBF-->"),
       kMalformed + "a character XML does not allow at byte offset 96"},
      {"an attr carrying only a default namespace declaration",
       With("<attr id=\"DYN\">", "<attr xmlns=\"urn:x\">"),
       "<attr> has no attribute of mCtrl 1 of musicalPart 1 of vsTrack 1"},
      {"an attr carrying only namespace declarations, the default first",
       With("<attr id=\"DYN\">", "<attr xmlns=\"urn:x\" xmlns:p=\"urn:y\">"),
       "<attr> has no attribute of mCtrl 1 of musicalPart 1 of vsTrack 1"},
  };
  // The expectations don't stop the loop, so one run reports every row that differs, each named by
  // `what`.
  for (const auto& c : cases) {
    std::string vsq;
    std::string reason;
    EXPECT_FALSE(ConvertText(c.document, &vsq, {}, &reason)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
  }
}

// Each of these converts on both platforms, the lyric read as given.
TEST(XmlDocumentCheck, ReadAlikeOnBothPlatforms) {
  std::string after_nul = With(kDeclaration, "<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>");
  // The NUL is built by count because the literal "\0" would append nothing. Both bytes follow the
  // root's end tag.
  after_nul += std::string(1, '\0') + "\xAA";  // a byte ISO-8859-7 leaves undefined
  const struct {
    const char* what;
    std::string document;
    // A fragment to search for, not the whole metatext. For the longest CDATA, 9999999 letters a
    // and one b, only the tail b" is looked for, which shows that the end of the text was not cut
    // off.
    std::string lyric;  // as the track's metatext holds it
  } cases[] = {
      {"xml:space spelled with a reference",
       With("<lyric>a</lyric>", "<lyric xml:space=\"&#112;reserve\"> a </lyric>"), "L0=\" a \""},
      {"an undefined byte past a NUL after the root", after_nul, "L0=\"a\""},
      {"the longest name", WithVoiceTable("<" + std::string(kMaxNameBytes, 'n') + "/>"), "L0=\"a\""},
      {"the longest CDATA", WithLyric("<![CDATA[" + std::string(kMaxMarkupBytes - 1, 'a') + "b]]>"),
       "b\""},
      {"as many attributes as the limit", WithVoiceTable(ElementWithAttributes(kMaxAttributesPerElement)),
       "L0=\"a\""},
      {"as many declarations in scope as the limit",
       WithVoiceTable(NestedDeclarations(kMaxNamespaceDeclarationsInScope - 1)), "L0=\"a\""},
      {"namespaces told apart by their last byte, on many elements", WithVoiceTable(NearTwinNamespaces(20, 50)),
       "L0=\"a\""},
      {"unbound prefixes on an element and its end tag", WithLyric("<p:x>b</p:x>"), "L0=\"b\""},
      {"a prefix bound twice in nested scopes, twins in neither",
       WithVoiceTable("<e xmlns:p=\"urn:a\" p:x=\"1\"><f xmlns:p=\"urn:b\" xmlns:q=\"urn:a\" p:x=\"1\" q:x=\"2\"/></e>"),
       "L0=\"a\""},
  };
  // The rows at a limit pair with refused ones in the test above: 63 nested declarations convert
  // and 64 do not, so one more already counts as in scope around them.
  for (const auto& c : cases) {
    std::string vsq;
    std::string reason;
    if (!ConvertText(c.document, &vsq, {}, &reason)) {
      ADD_FAILURE() << c.what << ": " << reason;
      // A refused document has no tracks to look at; the next row still runs.
      continue;
    }
    const std::vector<std::string> tracks = TrackMetatexts(vsq);
    // An ASSERT, since tracks[0] below needs an element. Unlike the refusal above, a failure here
    // ends the test and leaves the later rows unchecked.
    ASSERT_EQ(tracks.size(), 1u) << c.what;
    EXPECT_THAT(tracks[0], ::testing::HasSubstr(c.lyric)) << c.what;
  }
}

}  // namespace
}  // namespace quorvane
