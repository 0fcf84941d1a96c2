#include "engine/prefs/prefs_salvage.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/prefs/prefs_row.h"

namespace engine {

namespace {

// SQLite's page layout (https://sqlite.org/fileformat2.html): big-endian numbers, index b-tree
// pages of type 2 (interior) and 10 (leaf); a WITHOUT ROWID table is such a tree whose entries are
// the whole rows.
constexpr unsigned char interior_index_page = 0x02;
constexpr unsigned char leaf_index_page = 0x0a;
constexpr std::string_view magic{"SQLite format 3\0", 16};

struct Reader {
  std::string_view bytes;

  bool has(std::size_t pos, std::size_t n) const { return pos <= bytes.size() && n <= bytes.size() - pos; }
  std::uint64_t be(std::size_t pos, int n) const {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return v;
  }
  // A varint of at most 9 bytes within [pos, end); nothing when it runs past end.
  std::optional<std::uint64_t> varint(std::size_t& pos, std::size_t end) const {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
      if (pos >= end || pos >= bytes.size()) return std::nullopt;
      const auto b = static_cast<unsigned char>(bytes[pos++]);
      if (i == 8) return (v << 8) | b;
      v = (v << 7) | (b & 0x7f);
      if (!(b & 0x80)) return v;
    }
    return v;
  }
};

struct Layout {
  std::size_t page_size = 0;
  std::size_t usable = 0;
  std::size_t pages = 0;
};

// A record of three columns (key, kind, value) as one entry; nothing when it does not decode.
std::optional<PrefsStore::Entry> decode_record(std::string_view record) {
  const Reader r{record};
  std::size_t pos = 0;
  const auto header_size = r.varint(pos, record.size());
  if (!header_size || *header_size > record.size() || *header_size < pos) return std::nullopt;
  std::uint64_t types[3];
  for (auto& t : types) {
    const auto v = r.varint(pos, *header_size);
    if (!v) return std::nullopt;
    t = *v;
  }
  if (pos != *header_size) return std::nullopt;  // more (or fewer) columns than a row has

  std::size_t body = *header_size;
  StoredColumn columns[3];
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t t = types[i];
    StoredColumn& c = columns[i];
    static constexpr int int_sizes[] = {0, 1, 2, 3, 4, 6, 8};
    if (t == 0) {
      c.type = StoredType::null;
    } else if (t <= 6) {
      const int n = int_sizes[t];
      if (!r.has(body, n)) return std::nullopt;
      std::uint64_t v = r.be(body, n);
      if (n < 8 && (v >> (n * 8 - 1)) & 1) v |= ~std::uint64_t{0} << (n * 8);  // sign-extend
      c.type = StoredType::integer;
      c.integer = static_cast<std::int64_t>(v);
      body += n;
    } else if (t == 7) {
      if (!r.has(body, 8)) return std::nullopt;
      const std::uint64_t v = r.be(body, 8);
      std::memcpy(&c.real, &v, sizeof v);
      c.type = StoredType::real;
      body += 8;
    } else if (t == 8 || t == 9) {
      c.type = StoredType::integer;
      c.integer = t == 9 ? 1 : 0;
    } else if (t >= 12) {
      const std::uint64_t n = (t - 12) / 2;
      if (!r.has(body, n)) return std::nullopt;
      c.type = StoredType::bytes;
      c.bytes = record.substr(body, n);
      body += n;
    } else {
      return std::nullopt;
    }
  }
  if (body != record.size() || columns[0].type != StoredType::bytes || columns[1].type != StoredType::integer)
    return std::nullopt;
  auto value = row_value(columns[1].integer, columns[2]);
  if (!value) return std::nullopt;
  return PrefsStore::Entry{std::string(columns[0].bytes), std::move(*value)};
}

class PageWalk {
 public:
  PageWalk(std::string_view bytes, Layout layout) : r_{bytes}, layout_(layout) {}

  std::size_t offset(std::uint64_t page) const { return (page - 1) * layout_.page_size; }
  bool valid_page(std::uint64_t page) const { return page >= 1 && page <= layout_.pages; }

  unsigned char type_of(std::uint64_t page) const {
    const std::size_t at = offset(page) + (page == 1 ? 100 : 0);
    return r_.has(at, 1) ? static_cast<unsigned char>(r_.bytes[at]) : 0;
  }

  // Pages on the free list hold deleted rows; walking it is bounded by the page count.
  std::unordered_set<std::uint64_t> free_pages(bool header_ok) const {
    std::unordered_set<std::uint64_t> out;
    if (!header_ok || !r_.has(32, 8)) return out;
    std::uint64_t trunk = r_.be(32, 4);
    while (valid_page(trunk) && out.insert(trunk).second) {
      const std::size_t at = offset(trunk);
      if (!r_.has(at, 8)) break;
      const std::uint64_t count = r_.be(at + 4, 4);
      for (std::uint64_t i = 0; i < count && r_.has(at + 8 + 4 * i, 4) && 8 + 4 * i < layout_.usable; ++i)
        out.insert(r_.be(at + 8 + 4 * i, 4));
      trunk = r_.be(at, 4);
    }
    return out;
  }

  // The payload of one cell starting at `pos` of `page`, following overflow pages as needed.
  std::optional<std::string> payload(std::size_t pos, std::size_t page_end, std::size_t& hops) const {
    const auto size = r_.varint(pos, page_end);
    if (!size) return std::nullopt;
    const std::size_t u = layout_.usable;
    const std::size_t max_local = (u - 12) * 64 / 255 - 23;
    const std::size_t min_local = (u - 12) * 32 / 255 - 23;
    std::size_t local = *size;
    if (*size > max_local) {
      local = min_local + (*size - min_local) % (u - 4);
      if (local > max_local) local = min_local;
    }
    if (!r_.has(pos, local) || pos + local > page_end) return std::nullopt;
    std::string out(r_.bytes.substr(pos, local));
    if (local == *size) return out;
    if (!r_.has(pos + local, 4)) return std::nullopt;
    std::uint64_t next = r_.be(pos + local, 4);
    const std::size_t first_hop = hops;
    while (out.size() < *size) {
      if (!valid_page(next) || ++hops - first_hop > layout_.pages) return std::nullopt;
      const std::size_t at = offset(next);
      const std::size_t take = std::min(u - 4, static_cast<std::size_t>(*size - out.size()));
      if (!r_.has(at, 4 + take)) return std::nullopt;
      out.append(r_.bytes.substr(at + 4, take));
      next = r_.be(at, 4);
    }
    return out;
  }

  SalvagedRows run(bool header_ok) const {
    SalvagedRows result;
    const auto skipped = free_pages(header_ok);
    std::unordered_set<std::string> seen;
    std::unordered_set<std::uint64_t> children;
    std::size_t pages_read = 0;  // tree pages and the overflow pages of rows read
    for (std::uint64_t page = 1; page <= layout_.pages; ++page) {
      const unsigned char type = type_of(page);
      if ((type != interior_index_page && type != leaf_index_page) || skipped.count(page)) continue;
      const std::size_t start = offset(page);
      const std::size_t header = start + (page == 1 ? 100 : 0);
      const std::size_t header_size = type == interior_index_page ? 12 : 8;
      const std::size_t page_end = std::min(start + layout_.usable, r_.bytes.size());
      if (!r_.has(header, header_size)) continue;
      const std::uint64_t cells = r_.be(header + 3, 2);
      if (header + header_size + 2 * cells > page_end) continue;  // not really a tree page
      if (type == interior_index_page) children.insert(r_.be(header + 8, 4));
      ++pages_read;
      for (std::uint64_t i = 0; i < cells; ++i) {
        std::size_t pos = start + r_.be(header + header_size + 2 * i, 2);
        if (pos < header + header_size || pos >= page_end) {
          ++result.unreadable;
          continue;
        }
        if (type == interior_index_page) {
          if (!r_.has(pos, 4)) continue;
          children.insert(r_.be(pos, 4));
          pos += 4;
        }
        std::size_t hops = 0;
        const auto record = payload(pos, page_end, hops);
        auto entry = record ? decode_record(*record) : std::nullopt;
        if (entry) pages_read += hops;
        if (!entry) {
          ++result.unreadable;
        } else if (seen.insert(entry->key).second) {
          result.rows.push_back(std::move(*entry));
        }
      }
    }
    // Pages gone: those cut off the end (the header knows how many there were) and those still
    // there that a tree page points to but that are no longer tree pages. Each is taken to have
    // held as many rows as the pages that were read held on average.
    std::uint64_t missing = 0;
    if (header_ok && r_.has(28, 4) && r_.be(28, 4) > layout_.pages) missing = r_.be(28, 4) - layout_.pages;
    for (const std::uint64_t child : children)
      if (valid_page(child) && type_of(child) != interior_index_page && type_of(child) != leaf_index_page) ++missing;
    const double rows_per_page = pages_read > 0 ? static_cast<double>(result.rows.size()) / pages_read : 0.0;
    result.lost = result.unreadable + static_cast<int>(std::min(1e9, static_cast<double>(missing) * rows_per_page + 0.5));
    return result;
  }

 private:
  Reader r_;
  Layout layout_;
};

}  // namespace

SalvagedRows salvage_pages(std::string_view bytes) {
  const Reader r{bytes};
  std::size_t stated = 0;
  std::size_t reserved = 0;
  if (bytes.substr(0, 16) == magic && r.has(16, 6)) {
    stated = r.be(16, 2) == 1 ? 65536 : r.be(16, 2);
    reserved = static_cast<unsigned char>(bytes[20]);
  }
  const bool header_ok = stated >= 512 && stated <= 65536 && (stated & (stated - 1)) == 0 && stated - reserved >= 480;
  // A header too damaged to give the page size: try every size SQLite allows and keep the one
  // that reads the most rows.
  SalvagedRows best;
  for (std::size_t size = 512; size <= 65536; size *= 2) {
    const bool stated_size = header_ok && size == stated;
    if (header_ok && !stated_size) continue;
    Layout layout;
    layout.page_size = size;
    layout.usable = size - (stated_size ? reserved : 0);
    if (layout.usable < 480) continue;
    layout.pages = (bytes.size() + size - 1) / size;
    SalvagedRows found = PageWalk(bytes, layout).run(stated_size);
    if (found.rows.size() > best.rows.size() || (best.rows.empty() && found.lost > best.lost)) best = std::move(found);
  }
  return best;
}

}  // namespace engine
