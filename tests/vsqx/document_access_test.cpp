// Document access: the number rule, lookup by written name, the text rule, and refused documents.
#include "vsqx/document_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/test_support.h"

namespace quorvane {
namespace {

// Owns one loaded document for the length of a scope. Because the destructor releases it, a test
// that a failed ASSERT ends early still gives the document back. The destructor also runs after a
// refused load, and ReleaseSequenceDocument then receives null.
struct LoadedDocument {
  explicit LoadedDocument(const std::string& xml)
      : document(LoadSequenceDocumentFromMemory(xml.data(), xml.size(), &reason)) {}
  ~LoadedDocument() { ReleaseSequenceDocument(document); }
  std::string reason;  // before document: the load writes it
  // Null when the load was refused; reason then holds the cause, which the failure messages print.
  SequenceDocument* document;
};

// The rows spell out the rule: skip leading blanks, tabs and line breaks, take at most one sign,
// then read ASCII digits up to the first other character. Without a digit at that point the result
// is 0, so "+-1" and "abc" give 0 while "12.5" gives 12. Values beyond 32 bits stop at the nearer
// limit: 99999999999 becomes 2147483647. An ideographic space is not skipped as a leading blank,
// and a full-width 1 is not a digit.
TEST(DocumentAccess, NumberRule) {
  const struct {
    const char16_t* text;
    // The rows write the lowest value as -2147483647 - 1 because 2147483648 does not fit a 32-bit
    // int before the minus is applied.
    std::int32_t value;
  } cases[] = {
      {u"480", 480},
      {u"  +12", 12},
      {u"\t\n-3", -3},
      {u"12.5", 12},
      {u"", 0},
      {u"abc", 0},
      {u"-", 0},
      {u"+-1", 0},
      {u"99999999999", 2147483647},
      {u"-99999999999", -2147483647 - 1},
      {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"2147483648", 2147483647},
      {u"00000000000000000000000042", 42},
      {u"7\u30008", 7},
      {u"\uFF11", 0},
      {u"\u30001", 0},
      {u"-0", 0},
      {u"999999999", 999999999},
      {u"-999999999", -999999999},
      {u"1000000000", 1000000000},
      {u"-1234567890x", -1234567890},
      {u"--5", 0},
  };
  int row = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.value) << "row " << row;
    // The same rule on UTF-8, as the native DOM holds text.
    std::string utf8;
    // Encodes one UTF-16 unit at a time into one, two or three bytes: U+3000 becomes E3 80 80.
    // Surrogate pairs are not joined, so the rows must stay with characters below U+10000.
    for (const char16_t* unit = c.text; *unit != 0; ++unit) {
      if (*unit < 0x80) utf8 += static_cast<char>(*unit);
      else if (*unit < 0x800) utf8 += {static_cast<char>(0xC0 | (*unit >> 6)), static_cast<char>(0x80 | (*unit & 0x3F))};
      else utf8 += {static_cast<char>(0xE0 | (*unit >> 12)), static_cast<char>(0x80 | ((*unit >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (*unit & 0x3F))};
    }
    EXPECT_EQ(ParseInteger(utf8.c_str()), c.value) << "row " << row << " as UTF-8";
    ++row;
  }
}

TEST(DocumentAccess, NumberOfAnElementReadsItsText) {
  // However the element's text is made up, the number is the number rule on Text.
  const struct {
    const char* content;
    std::int32_t value;
  } cases[] = {
      {"480", 480},
      {" -12 ", -12},
      {"<![CDATA[ 7]]>", 7},
      {"<![CDATA[]]>", 0},
      {"", 0},
      {"\t\n", 0},
      {" <x>5</x>", 5},
      {"1<x>2</x>", 12},
      {"<x/>3", 3},
      {"<x> </x>6", 6},
      {"<!-- c -->9", 9},
      {"<?p x?>-8", -8},
      {"+<![CDATA[4]]>", 4},
      {"-<![CDATA[ 3]]>", 0},
      {"&#x31;2", 12},
      {"7 8", 7},
      {"99999999999", 2147483647},
      {"\xe3\x80\x80"
       "1",
       0},
      {"\xef\xbc\x91", 0},
  };
  // Three routes to the number have to agree: parsing the result of Text, reading the node, and
  // reading it by name from its parent. Text joins the runs of nested elements with nothing
  // between them, so "1<x>2</x>" is 12. In "-<![CDATA[ 3]]>" a blank follows the sign, no digit is
  // found there, and the result is 0.
  for (const auto& c : cases) {
    LoadedDocument loaded(std::string("<r><n>") + c.content + "</n></r>");
    ASSERT_NE(loaded.document, nullptr) << c.content << ": " << loaded.reason;
    const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
    const Node n = RequireChild(r, "n");
    EXPECT_EQ(ParseInteger(Text(n)), c.value) << c.content;
    EXPECT_EQ(ReadInteger(n), c.value) << c.content;
    EXPECT_EQ(ReadChildInteger(r, "n"), c.value) << c.content;
  }
}

TEST(DocumentAccess, ChildrenMatchByWrittenNameOnly) {
  // The second root puts the elements in a default namespace, and the expectations stay the same,
  // because lookup compares the name as written in the tag. For that reason q:tick does not answer
  // to "tick", and neither do the processing instruction, the comment or the capitalised Tick.
  for (const char* root : {"<r>", "<r xmlns=\"http://example.com/seq/\">"}) {
    LoadedDocument loaded(
        std::string(root) +
        "<?tick 9?><q:tick xmlns:q=\"http://example.com/q/\">8</q:tick><Tick>1</Tick><tick>2</tick>"
        "<deep><tick>3</tick></deep><!-- tick --><tick>4</tick></r>");
    ASSERT_NE(loaded.document, nullptr) << loaded.reason;
    const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
    ASSERT_TRUE(r) << root;
    EXPECT_EQ(ReadChildInteger(r, "tick"), 2) << root;
    EXPECT_EQ(ReadChildInteger(r, "Tick"), 1) << root;
    std::vector<std::u16string> ticks;
    // The tick holding 3 is left out because it is a grandchild, inside <deep>; the walk goes one
    // level down only.
    ForEachChild(r, "tick", [&](const Node& tick) { ticks.push_back(Text(tick)); });
    EXPECT_EQ(ticks, (std::vector<std::u16string>{u"2", u"4"}))
        << "only children, in document order: " << root;
    EXPECT_FALSE(SelectSingleNode(r, "TICK"));
    ForEachChild(r, "none", [](const Node&) { ADD_FAILURE() << "no such child"; });

    // One walk finds the first child of each name; an absent one stays null.
    const char* const names[] = {"deep", "tick", "none", "Tick"};
    Node found[4];
    // Results are stored by position in names, not by position in the document: <deep> comes after
    // the first <tick> here but fills found[0]. Its text is 3, taken from the tick inside it.
    SelectFirstChildren(r, names, 4, found);
    EXPECT_EQ(Text(found[0]), u"3") << root;
    EXPECT_EQ(Text(found[1]), u"2") << root;
    EXPECT_FALSE(found[2]) << root;
    EXPECT_EQ(Text(found[3]), u"1") << root;
  }
}

TEST(DocumentAccess, AFailureInsideAChildWalkNamesThePosition) {
  LoadedDocument loaded("<r><p><n/></p><p><n/></p><p/></r>");
  ASSERT_NE(loaded.document, nullptr) << loaded.reason;
  const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
  try {
    // The first two <p> have an <n>, so the callback throws on the third. RequireChild alone would
    // report "missing element <n> in <p>"; the walk adds " of p 3", counting from 1 among the
    // elements it visits.
    ForEachChild(r, "p", [](const Node& p) { RequireChild(p, "n"); });
    ADD_FAILURE() << "no abandonment";
  } catch (const ConversionAbandoned& failure) {
    EXPECT_STREQ(failure.what(), "missing element <n> in <p> of p 3");
  }
}

TEST(DocumentAccess, PlainTextIsTrimmedCdataKeptWhole) {
  // In <f>, " 1 " loses its leading blank at the outer edge but keeps the trailing one, and the
  // CDATA adds " 2", which gives "1  2" with two blanks. In <h> the inner runs contain letters, so
  // their blanks stay: six before b and five after it. In <i> the run inside <x> is blank only and
  // shrinks to one. In <k> the plain blanks around the CDATA disappear while the blanks inside it
  // stay.
  LoadedDocument loaded(
      "<r><a> 480 </a><b><![CDATA[ k a ]]></b><c>\n\t<![CDATA[x ]]>\n</c><d/><e>&#x3042; &amp;</e>"
      "<f><g> 1 </g><g><![CDATA[ 2]]></g></f><h>  a   <x>   b  </x>   c  </h><i>a<x>   </x>b</i>"
      "<j>a\n\t<x>b</x>\n\tc</j><k> <![CDATA[ a ]]> </k><l>x<!-- c --><y/>z</l></r>");
  ASSERT_NE(loaded.document, nullptr) << loaded.reason;
  const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
  EXPECT_EQ(ReadChildText(r, "a"), u"480");
  EXPECT_EQ(ReadChildText(r, "b"), u" k a ");
  EXPECT_EQ(ReadChildText(r, "c"), u"x ");
  EXPECT_EQ(ReadChildText(r, "d"), u"");
  EXPECT_EQ(ReadChildText(r, "e"), u"\u3042 &");
  // Text around child elements: runs joined as they stand, blank-only runs as one blank.
  EXPECT_EQ(ReadChildText(r, "f"), u"1  2");
  EXPECT_EQ(ReadChildText(r, "h"), u"a      b     c");
  EXPECT_EQ(ReadChildText(r, "i"), u"a b");
  EXPECT_EQ(ReadChildText(r, "j"), u"a\n\tb\n\tc");
  EXPECT_EQ(ReadChildText(r, "k"), u" a ");
  EXPECT_EQ(ReadChildText(r, "l"), u"xz");
}

// Blank runs among other pieces, each a place where the two DOMs' own text rules part ways.
TEST(DocumentAccess, MixedContentJoinedByOneRule) {
  // A blank between two pieces has to survive, or numbers would change: CDATA 1, a blank and CDATA
  // 2 make "1 2", which reads as 1, while a lost blank would make 12. A run with other characters
  // keeps its blanks even when they arrive next to a reference, as in "&  b". An XML parser turns
  // "\r\n" into "\n", so "a\r\n" followed by "b" is expected as "a\nb".
  const struct {
    const char* content;
    const char16_t* text;
    std::int32_t number;
  } cases[] = {
      {"<![CDATA[a]]> <![CDATA[b]]>", u"a b", 0},
      {"<![CDATA[1]]> <![CDATA[2]]>", u"1 2", 1},
      {"<![CDATA[1]]><x> </x><![CDATA[2]]>", u"1 2", 1},
      {"<![CDATA[a]]>  \xe3\x81\x82", u"a  \u3042", 0},
      {"&amp;  <![CDATA[b]]>", u"&  b", 0},
      {"&#x3042;  <x/>b", u"\u3042  b", 0},
      {"a\r\n<x/>b", u"a\nb", 0},
      {"1\r\n<x/>2", u"1\n2", 1},
      {"a&#9;<!-- c -->b", u"a\tb", 0},
      {"&#9;<!-- c -->3", u"3", 3},
      {" <?p?> <![CDATA[ c ]]> <!-- --> ", u" c ", 0},
      {"\t<x>\n</x>\t<y> 4 </y>\n", u"4", 4},
  };
  for (const auto& c : cases) {
    LoadedDocument loaded(std::string("<r><n>") + c.content + "</n></r>");
    ASSERT_NE(loaded.document, nullptr) << c.content << ": " << loaded.reason;
    const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
    EXPECT_EQ(ReadChildText(r, "n"), c.text) << c.content;
    EXPECT_EQ(ReadChildInteger(r, "n"), c.number) << c.content;
  }
}

// Where xml:space says "preserve", plain text is kept whole, however the attribute is spelled.
TEST(DocumentAccess, PreservedSpaceKeepsPlainTextWhole) {
  // The setting is inherited from the parent until a nearer xml:space says "default"; an unknown
  // value such as "other" leaves the inherited one in force. Under "preserve" neither the outer
  // blanks are trimmed nor blank-only runs shortened, so " a ", " " and " b " join to " a   b ". A
  // reference inside the attribute value is resolved before the comparison.
  const struct {
    const char* document;
    const char16_t* text;
  } cases[] = {
      {"<r><n xml:space=\"preserve\"> a <x> </x> b </n></r>", u" a   b "},
      {"<r><n xml:space=\"&#112;reserve\"> a </n></r>", u" a "},
      {"<r xml:space='preserve'><n>\t<x/>\t</n></r>", u"\t\t"},
      {"<r xml:space='preserve'><n xml:space='default'> a <x> </x> b </n></r>", u"a   b"},
      {"<r xml:space='preserve'><n xml:space='other'> a </n></r>", u" a "},
      {"<r><n>a <x xml:space='preserve'> </x> b</n></r>", u"a   b"},
  };
  for (const auto& c : cases) {
    LoadedDocument loaded(c.document);
    ASSERT_NE(loaded.document, nullptr) << c.document << ": " << loaded.reason;
    const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
    EXPECT_EQ(ReadChildText(r, "n"), c.text) << c.document;
  }
}

// The runs beneath an element as they stand, for formats that trim in their own way; both DOMs alike.
TEST(DocumentAccess, CharacterDataAsItStands) {
  const struct {
    const char* document;
    const char16_t* data;
  } cases[] = {
      {"<r><n> a </n></r>", u" a "},
      {"<r><n>\n\t<![CDATA[ k ]]>\n</n></r>", u"\n\t k \n"},
      {"<r><n>a<!-- c --><?p x?> <x> b <y>c</y></x>&amp;&#x3042;\r\n</n></r>", u"a  b c&\u3042\n"},
      {"<r><n>  <x/>  <x>   </x></n></r>", u"       "},
      {"<r><n/></r>", u""},
      {"<r xml:space='preserve'><n> a <x>\t</x> </n></r>", u" a \t "},
  };
  for (const auto& c : cases) {
    LoadedDocument loaded(c.document);
    ASSERT_NE(loaded.document, nullptr) << c.document << ": " << loaded.reason;
    const Node n = RequireChild(SelectSingleNode(DocumentNode(loaded.document), "r"), "n");
    // Starting from "<" shows that AppendCharacterData adds to the string and does not clear it.
    std::u16string data = u"<";
    // Unlike Text, this neither trims nor shortens: "  ", "  " and "   " from three runs give
    // seven blanks. CDATA and plain text are treated alike, and comments and processing
    // instructions add nothing.
    AppendCharacterData(n, &data);
    EXPECT_EQ(data, std::u16string(u"<") + c.data) << c.document;
  }
}

// Kinds that interleave come back in document order, each with its name's index; attributes may be absent.
TEST(DocumentAccess, ChildSequenceAndOptionalAttributes) {
  LoadedDocument loaded("<r><b/><a k='1'/><?a?><c/><a k=' x&#9;y '/><x:a xmlns:x='u'/><b/></r>");
  ASSERT_NE(loaded.document, nullptr) << loaded.reason;
  const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
  const char* const names[] = {"a", "b"};
  std::vector<Node> children;
  std::vector<std::uint8_t> kinds;
  // The two vectors run in parallel, and a kind is an index into names: b, a, a, b yields 1, 0, 0,
  // 1. The processing instruction, <c> and the prefixed x:a match no name and leave no entry.
  SelectChildSequence(r, names, 2, &children, &kinds);
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{1, 0, 0, 1}));
  ASSERT_EQ(children.size(), 4u);
  std::u16string value = u"unchanged";
  // An absent attribute is reported by false and leaves the output string as it was, so a caller
  // can set a default beforehand.
  EXPECT_FALSE(FindAttribute(children[0], "k", &value));
  EXPECT_EQ(value, u"unchanged");
  EXPECT_TRUE(FindAttribute(children[1], "k", &value));
  EXPECT_EQ(value, u"1");
  EXPECT_TRUE(FindAttribute(children[2], "k", &value));
  EXPECT_EQ(value, u" x\ty ");  // a tab by reference stays a tab
}

TEST(DocumentAccess, EncodingsTheDomReads) {
  // The third document is UTF-16, low byte first, and contains NUL bytes, so its length of 18 is
  // given explicitly; built from the literal alone, the string would end at the first NUL. Bytes
  // 42 30 are U+3042, the same character as in the UTF-8 documents.
  const std::string documents[] = {
      "\xef\xbb\xbf<r>\xe3\x81\x82</r>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xe3\x81\x82</r>",
      std::string("\xff\xfe<\0r\0>\0B\x30<\0/\0r\0>\0", 18),
  };
  for (const std::string& xml : documents) {
    LoadedDocument loaded(xml);
    ASSERT_NE(loaded.document, nullptr) << loaded.reason;
    EXPECT_EQ(Text(SelectSingleNode(DocumentNode(loaded.document), "r")), u"\u3042");
  }
}

TEST(DocumentAccess, NestingDepthAsThePlatformDomAllowsIt) {
  // The root, <n> and 255 levels of <a> are 257 levels: the most both DOMs read.
  for (const int levels : {255, 256, 100000}) {
    std::string xml = "<r><n>";
    // The tags are balanced, so depth is the only ground for refusing the two deeper documents.
    // The 7 sits inside the innermost <a>, so reading <n> has to gather text through 255 levels.
    for (int i = 0; i < levels; ++i) xml += "<a>";
    xml += "7";
    for (int i = 0; i < levels; ++i) xml += "</a>";
    xml += "</n></r>";
    LoadedDocument loaded(xml);
    if (levels == 255) {
      ASSERT_NE(loaded.document, nullptr) << loaded.reason;
      EXPECT_EQ(ReadChildInteger(SelectSingleNode(DocumentNode(loaded.document), "r"), "n"), 7);
    } else {
      EXPECT_EQ(loaded.document, nullptr) << levels;
    }
  }
}

TEST(DocumentAccess, MissingElementOrAttributeAbandonsWithItsName) {
  LoadedDocument loaded("<r><singer id=\"s\" b=\"DYN\"><vBS>1</vBS></singer></r>");
  const Node r = SelectSingleNode(DocumentNode(loaded.document), "r");
  const Node singer = RequireChild(r, "singer");
  EXPECT_EQ(GetAttribute(singer, "id"), u"s");
  EXPECT_EQ(FirstAttributeText(singer), u"s");
  // Only the first attribute counts, and only a whole value matches.
  const char* const values[] = {"DYN", "", "S", "s"};
  // The result is an index into values, or -1 when none is equal. The second attribute, b="DYN",
  // would give 0 if it counted. "S" does not match "s", and passing a count of 3 hides the last
  // entry, which gives -1.
  EXPECT_EQ(MatchFirstAttribute(singer, values, 4), 3);
  EXPECT_EQ(MatchFirstAttribute(singer, values, 3), -1);
  try {
    // An element without an attribute is a failure of its own and throws instead of returning -1.
    MatchFirstAttribute(RequireChild(singer, "vBS"), values, 4);
    ADD_FAILURE() << "no abandonment";
  } catch (const ConversionAbandoned& failure) {
    EXPECT_STREQ(failure.what(), "<vBS> has no attribute");
  }
  try {
    ReadChildInteger(singer, "posTick");
    ADD_FAILURE() << "no abandonment";
  } catch (const ConversionAbandoned& failure) {
    EXPECT_STREQ(failure.what(), "missing element <posTick> in <singer>");
  }
  EXPECT_THROW(GetAttribute(singer, "name"), ConversionAbandoned);
  EXPECT_THROW(FirstAttributeText(RequireChild(singer, "vBS")), ConversionAbandoned);
}

TEST(DocumentAccess, RefusedDocuments) {
  // The plain DOCTYPE row shows that a document type is refused even when it declares no entity.
  // In the other rows the cause is broken markup, malformed UTF-8, a forbidden control character
  // or an encoding that is not read.
  const char* documents[] = {
      "",
      "not xml at all",
      "<r><a></r>",
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
      "<?xml version=\"1.0\"?><!DOCTYPE r><r/>",
      "<r>\xff\xfe</r>",
      "<r>\xc0\xaf</r>",      // an overlong '/'
      "<r>\xed\xa0\x80</r>",  // a surrogate written as UTF-8
      "<r>\x01</r>",
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x82\xa0</r>",
  };
  for (const char* xml : documents) {
    LoadedDocument loaded(xml);
    EXPECT_EQ(loaded.document, nullptr) << xml;
    EXPECT_FALSE(loaded.reason.empty()) << xml;
  }
}

// The Windows build refuses, before it reads it, a document larger than its
// 32-bit process can load, and says how large it may be; natively it loads.
// Everything after a NUL that follows the root is ignored, so a document of
// any size can be a small one and NULs, from memory or a sparse file.
TEST(DocumentAccess, TheLargestDocumentTheWindowsBuildLoads) {
  const testing::TempFolder temp;
  const std::string path = temp.File("large.vsqx");
  // The two sizes are the limit itself and one byte more, so a shift of the boundary by a single
  // byte makes the test fail.
  for (const std::size_t size : {kMaxPlatformDomDocumentBytes, kMaxPlatformDomDocumentBytes + 1}) {
    std::string bytes = "<r/>";
    testing::WriteFileBytes(path, bytes);
    // Extending the file fills it with zero bytes, which gives the same content as the resized
    // string below.
    std::filesystem::resize_file(path, size);
    bytes.resize(size, '\0');
    std::string from_file_reason;
    SequenceDocument* const from_file = LoadSequenceDocument(path.c_str(), &from_file_reason);
    const LoadedDocument from_memory(bytes);
#ifdef _WIN32
    if (size > kMaxPlatformDomDocumentBytes) {
      // One byte over the limit is reported as 33 MB, so the size is rounded up; rounded down, the
      // message would claim that 32 MB exceeds 32 MB.
      const char* const refusal = "the document is too large to load on Windows (33 MB; at most 32 MB)";
      EXPECT_EQ(from_file, nullptr);
      EXPECT_EQ(from_file_reason, refusal);
      EXPECT_EQ(from_memory.document, nullptr);
      EXPECT_EQ(from_memory.reason, refusal);
      ReleaseSequenceDocument(from_file);
      // Skips the native expectations below, which on Windows hold only for the document at the
      // limit.
      continue;
    }
#endif
    EXPECT_NE(from_file, nullptr) << size << ": " << from_file_reason;
    EXPECT_NE(from_memory.document, nullptr) << size << ": " << from_memory.reason;
    ReleaseSequenceDocument(from_file);
  }
}

}  // namespace
}  // namespace quorvane
