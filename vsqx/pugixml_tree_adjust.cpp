// Adjustments to a freshly parsed tree, each made only where the load check saw a need: blank runs and
// xml:space, namespace declarations, unbound prefixes, attributes duplicated through namespaces.
#include "vsqx/pugixml_tree_adjust.h"

#include <cstring>  // std::strcmp, std::strncmp, std::strchr
#include <string>
#include <vector>

namespace quorvane {
namespace {

bool DeclaresNamespace(const char* name) {
  return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

// The namespace a prefix stands for at `element`, or null when none is declared.
const char* NamespaceOf(pugi::xml_node element, const std::string& prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  const std::string declaration = "xmlns:" + prefix;
  for (; element; element = element.parent()) {
    const pugi::xml_attribute bound = element.attribute(declaration.c_str());
    if (bound) return bound.value();
  }
  return nullptr;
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

bool HasAttributeTwins(const pugi::xml_document& document) {
  for (pugi::xml_node node = document.first_child(); node;) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      const char* a_local = std::strchr(a.name(), ':');
      if (a_local == nullptr || DeclaresNamespace(a.name())) continue;
      for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute()) {
        const char* b_local = std::strchr(b.name(), ':');
        if (b_local == nullptr || DeclaresNamespace(b.name()) || std::strcmp(a_local, b_local) != 0) continue;
        const char* a_space = NamespaceOf(node, std::string(a.name(), a_local));
        const char* b_space = NamespaceOf(node, std::string(b.name(), b_local));
        if (a_space != nullptr && b_space != nullptr && std::strcmp(a_space, b_space) == 0) return true;
      }
    }
    node = NextInDocumentOrder(node, document);
  }
  return false;
}

void DropUnboundPrefixes(pugi::xml_document& document) {
  // The name without its prefix when that prefix is bound by nothing; empty otherwise.
  const auto unbound = [](pugi::xml_node element, const char* name) {
    const char* colon = std::strchr(name, ':');
    if (colon == nullptr || colon == name || DeclaresNamespace(name)) return std::string();
    if (NamespaceOf(element, std::string(name, colon)) != nullptr) return std::string();
    return std::string(colon + 1);
  };
  for (pugi::xml_node node = document.first_child(); node;) {
    if (node.type() == pugi::node_element) {
      // Copied first: the new name may be written over the old one.
      for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
           attribute = attribute.next_attribute()) {
        const std::string local = unbound(node, attribute.name());
        if (!local.empty()) attribute.set_name(local.c_str());
      }
      const std::string local = unbound(node, node.name());
      if (!local.empty()) node.set_name(local.c_str());
    }
    node = NextInDocumentOrder(node, document);
  }
}

}  // namespace quorvane
