#include "commands/webview/content/html_document.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "commands/webview/content/text_measure.h"

namespace gw::webview {

// The parser makes a great many small allocations and frees most of them
// again; on a large page the C allocator and freeing the tree node by node
// cost a third of the whole compaction. The tree is instead carved out of
// large blocks that go back, all at once, to a small per-thread pool when the
// document is destroyed, so the next page reuses memory that is already
// mapped. Frees during parsing are no-ops.
namespace {

constexpr std::size_t kBlockSize = 1u << 20;
constexpr std::size_t kLargeAllocation = kBlockSize / 4;
constexpr std::size_t kPoolLimit = 32;  // blocks kept per thread between pages

struct BlockPool {
  std::vector<char*> free_blocks;
  ~BlockPool() {
    for (char* block : free_blocks) std::free(block);
  }
};

thread_local BlockPool block_pool;

}  // namespace

class ParseArena {
 public:
  ParseArena() = default;
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  ~ParseArena() {
    for (void* large : large_) std::free(large);
    for (char* block : blocks_) {
      if (block_pool.free_blocks.size() < kPoolLimit)
        block_pool.free_blocks.push_back(block);
      else
        std::free(block);
    }
  }

  void* allocate(std::size_t n) {
    n = (n + 15) & ~static_cast<std::size_t>(15);
    if (n >= kLargeAllocation) {
      void* p = std::malloc(n);
      if (!p) std::abort();  // out of memory inside the parser: nothing to unwind to
      large_.push_back(p);
      return p;
    }
    if (n > left_) {
      char* block;
      if (!block_pool.free_blocks.empty()) {
        block = block_pool.free_blocks.back();
        block_pool.free_blocks.pop_back();
      } else {
        block = static_cast<char*>(std::malloc(kBlockSize));
        if (!block) std::abort();
      }
      blocks_.push_back(block);
      next_ = block;
      left_ = kBlockSize;
    }
    void* p = next_;
    next_ += n;
    left_ -= n;
    return p;
  }

 private:
  std::vector<char*> blocks_;
  std::vector<void*> large_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

namespace {

void* allocate(void* arena, size_t size) { return static_cast<ParseArena*>(arena)->allocate(size); }
void deallocate(void*, void*) {}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

HtmlDocument::HtmlDocument(std::string_view html) : arena_(std::make_unique<ParseArena>()) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = allocate;
  options.deallocator = deallocate;
  options.userdata = arena_.get();
  // Parse errors are never read; recording them costs time on large pages.
  options.max_errors = 0;
  output_ = gumbo_parse_with_options(&options, html.data(), html.size());
}

// The arena frees the whole tree.
HtmlDocument::~HtmlDocument() = default;

bool HtmlDocument::quirks_mode() const {
  return output_->document->v.document.doc_type_quirks_mode != GUMBO_DOCTYPE_NO_QUIRKS;
}

void HtmlDocument::detach(const std::vector<GumboNode*>& nodes) {
  std::unordered_set<const GumboNode*> doomed(nodes.begin(), nodes.end());
  // Each parent once, in the order of the nodes, so the work is the same from run to run.
  std::unordered_set<GumboNode*> seen;
  std::vector<GumboNode*> parents;
  for (GumboNode* node : nodes) {
    if (node->parent && seen.insert(node->parent).second) parents.push_back(node->parent);
  }
  for (GumboNode* parent : parents) {
    auto* kids = const_cast<GumboVector*>(children_of(parent));
    if (!kids) continue;
    unsigned kept = 0;
    for (unsigned i = 0; i < kids->length; ++i) {
      auto* child = static_cast<GumboNode*>(kids->data[i]);
      if (doomed.count(child)) {
        child->parent = nullptr;
        continue;
      }
      child->index_within_parent = kept;
      kids->data[kept++] = child;
    }
    kids->length = kept;
  }
}

bool is_html(const GumboNode* node, GumboTag tag) {
  return is_element(node) && node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool is_unknown_element(const GumboNode* node) { return is_element(node) && node->v.element.tag == GUMBO_TAG_UNKNOWN; }

std::string_view element_name(const GumboNode* element, std::string& scratch) {
  const GumboElement& el = element->v.element;
  if (el.tag != GUMBO_TAG_UNKNOWN && el.tag_namespace != GUMBO_NAMESPACE_SVG) {
    return gumbo_normalized_tagname(el.tag);
  }
  // Unknown tags and SVG names come from the source text, lower-cased as the
  // tokenizer does; SVG then gets its camel-case adjustments back.
  GumboStringPiece piece = el.original_tag;
  if (piece.length > 0) {
    gumbo_tag_from_original_text(&piece);
  }
  if (piece.length == 0) {
    if (el.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(el.tag);
    return "span";  // cannot happen for parsed markup; keeps output well-formed
  }
  scratch.assign(piece.data, piece.length);
  for (char& c : scratch) c = ascii_lower(c);
  // The source slice is raw input; the tokenizer would have replaced bad
  // bytes and NULs in the name.
  replace_invalid_utf8(scratch);
  if (el.tag_namespace == GUMBO_NAMESPACE_SVG) {
    GumboStringPiece lowered{scratch.data(), scratch.size()};
    if (const char* adjusted = gumbo_normalize_svg_tagname(&lowered)) return adjusted;
  }
  return scratch;
}

const char* attribute_value(const GumboNode* element, const char* name) {
  const GumboAttribute* attr = gumbo_get_attribute(&element->v.element.attributes, name);
  return attr ? attr->value : nullptr;
}

}  // namespace gw::webview
