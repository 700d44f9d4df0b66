// Adjustments to a freshly parsed tree, each made only where the load check saw a need: blank runs and
// xml:space, namespace declarations.
#include "vsqx/pugixml_tree_adjust.h"

#include <cstring>  // std::strcmp, std::strncmp
#include <vector>

namespace quorvane {
namespace {

bool DeclaresNamespace(const char* name) {
  return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

// The node after node in document order, or a null node after the last.
pugi::xml_node NextInDocumentOrder(pugi::xml_node node, const pugi::xml_node& document) {
  if (node.first_child()) return node.first_child();
  while (node != document && !node.next_sibling()) node = node.parent();
  return node == document ? pugi::xml_node() : node.next_sibling();
}

}  // namespace

unsigned BlankRunParseOptions(unsigned options) {
  return (options & ~pugi::parse_ws_pcdata_single) | pugi::parse_ws_pcdata | pugi::parse_comments |
         pugi::parse_pi;
}

void ReadBlankRunsAsThePlatform(pugi::xml_document& document) {
  // Whether each open element preserves space, innermost last: "preserve"
  // starts it, "default" ends it, any other value inherits it.
  std::vector<bool> preserving;
  std::vector<pugi::xml_node> asides;  // comments and processing instructions, to go at the end
  // The node after `node` once its subtree is done, closing elements on the way up.
  const auto after = [&](pugi::xml_node node) {
    while (!node.next_sibling()) {
      node = node.parent();
      if (node == document) return pugi::xml_node();
      preserving.pop_back();
    }
    return node.next_sibling();
  };
  pugi::xml_node node = document.first_child();
  while (node) {
    const bool scope = !preserving.empty() && preserving.back();
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_element && node.first_child()) {
      bool keeps = scope;
      const pugi::xml_attribute space = node.attribute("xml:space");
      if (space && std::strcmp(space.value(), "preserve") == 0) keeps = true;
      if (space && std::strcmp(space.value(), "default") == 0) keeps = false;
      preserving.push_back(keeps);
      node = node.first_child();
      continue;
    }
    if (type == pugi::node_comment || type == pugi::node_pi) asides.push_back(node);
    // Outside preserve every run stays as parsed: reading the text decides.
    if (type != pugi::node_pcdata || !scope) {
      node = after(node);
      continue;
    }
    pugi::xml_node parent = node.parent();
    parent.insert_child_before(pugi::node_cdata, node).set_value(node.value());
    const pugi::xml_node next = after(node);
    parent.remove_child(node);
    node = next;
  }
  for (pugi::xml_node aside : asides) aside.parent().remove_child(aside);
}

void PutNamespaceDeclarationsLast(pugi::xml_document& document, std::size_t elements) {
  std::vector<pugi::xml_attribute> declarations;
  for (pugi::xml_node node = document.first_child(); node && elements > 0;) {
    const pugi::xml_attribute first = node.first_attribute();
    if (node.type() == pugi::node_element && first && DeclaresNamespace(first.name())) {
      --elements;
      declarations.clear();
      bool plain = false;
      for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute()) {
        if (DeclaresNamespace(attribute.name())) {
          declarations.push_back(attribute);
        } else {
          plain = true;
        }
      }
      const bool unreadable_first = !plain && first.name()[5] == '\0';
      for (const pugi::xml_attribute& declaration : declarations) {
        if (plain) node.append_copy(declaration);
        if (plain || unreadable_first) node.remove_attribute(declaration);
      }
    }
    node = NextInDocumentOrder(node, document);
  }
}

}  // namespace quorvane
