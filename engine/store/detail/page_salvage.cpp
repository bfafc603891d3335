#include "engine/store/detail/page_salvage.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace engine::store_detail {
namespace {

// The database file format: a 100-byte header on page 1, then b-tree pages.
constexpr std::size_t kHeaderBytes = 100;
constexpr std::uint8_t kIndexLeaf = 0x0a;
constexpr std::size_t kLeafHeaderBytes = 8;

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// A variable-length integer at `at` within [0, end): one to nine bytes, seven bits each but the ninth.
std::optional<std::uint64_t> varint(std::string_view bytes, std::size_t& at, std::size_t end) {
  std::uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= end) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(bytes[at++]);
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) return value;
  }
  return value;
}

struct Layout {
  std::size_t pageSize = 0;
  std::size_t usable = 0;  // page size less the bytes each page reserves
  std::size_t pages = 0;
};

std::optional<Layout> layoutOf(std::string_view file) {
  if (file.size() < kHeaderBytes || file.substr(0, 16) != std::string_view("SQLite format 3\0", 16))
    return std::nullopt;
  Layout l;
  const std::uint32_t size = bigEndian(file, 16, 2);
  l.pageSize = size == 1 ? 65536 : size;
  if (l.pageSize < 512 || (l.pageSize & (l.pageSize - 1)) != 0) return std::nullopt;
  const auto reserved = static_cast<std::uint8_t>(file[20]);
  if (reserved >= l.pageSize - 480) return std::nullopt;
  l.usable = l.pageSize - reserved;
  l.pages = file.size() / l.pageSize;
  return l;
}

// The pages on the free list (trunks and leaves), as far as the list can be followed.
std::unordered_set<std::uint32_t> freePages(std::string_view file, const Layout& l) {
  std::unordered_set<std::uint32_t> free;
  std::uint32_t trunk = bigEndian(file, 32, 4);
  const std::uint32_t listed = bigEndian(file, 36, 4);
  while (trunk >= 1 && trunk <= l.pages && free.size() < listed && free.insert(trunk).second) {
    const std::size_t at = (trunk - 1) * l.pageSize;
    const std::uint32_t leaves = bigEndian(file, at + 4, 4);
    if (leaves > (l.usable - 8) / 4) break;
    for (std::uint32_t i = 0; i < leaves; ++i) free.insert(bigEndian(file, at + 8 + 4 * i, 4));
    trunk = bigEndian(file, at, 4);
  }
  return free;
}

// The whole payload of a cell whose first `local` bytes sit at `at`, the rest on its overflow pages.
std::optional<std::string> payload(std::string_view file, const Layout& l, std::size_t at, std::size_t local,
                                   std::uint64_t total) {
  std::string out(file.substr(at, local));
  if (total == local) return out;
  std::uint32_t next = bigEndian(file, at + local, 4);
  // Each overflow page holds the next page's number and usable - 4 bytes.
  for (std::size_t hops = 0; out.size() < total; ++hops) {
    if (next < 1 || next > l.pages || hops > l.pages) return std::nullopt;
    const std::size_t page = (next - 1) * l.pageSize;
    const std::size_t take = std::min<std::size_t>(l.usable - 4, total - out.size());
    out.append(file.substr(page + 4, take));
    next = bigEndian(file, page, 4);
  }
  return out;
}

// A record of exactly two columns: a text key, and an integer or text value.
std::optional<std::pair<std::string, SalvagedValue>> keyAndValue(std::string_view record,
                                                                 std::size_t maxBytes) {
  std::size_t at = 0;
  const std::optional<std::uint64_t> headerSize = varint(record, at, record.size());
  if (!headerSize || *headerSize > record.size()) return std::nullopt;
  std::vector<std::uint64_t> types;
  while (at < *headerSize) {
    const std::optional<std::uint64_t> type = varint(record, at, *headerSize);
    if (!type) return std::nullopt;
    types.push_back(*type);
  }
  if (types.size() != 2 || types[0] < 13 || types[0] % 2 == 0) return std::nullopt;
  std::size_t body = *headerSize;
  const std::size_t keyBytes = (types[0] - 13) / 2;
  if (keyBytes > maxBytes || body + keyBytes > record.size()) return std::nullopt;
  std::string key(record.substr(body, keyBytes));
  body += keyBytes;
  const std::uint64_t type = types[1];
  // Integers of 1, 2, 3, 4, 6 and 8 bytes, big-endian two's complement; 8 and 9 are the constants 0 and 1.
  static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
  if (type >= 1 && type <= 6) {
    const int n = kIntBytes[type];
    if (body + static_cast<std::size_t>(n) > record.size()) return std::nullopt;
    std::int64_t v = static_cast<std::int8_t>(record[body]);
    for (int i = 1; i < n; ++i) v = v * 256 + static_cast<std::uint8_t>(record[body + i]);
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return std::pair{std::move(key), SalvagedValue(static_cast<int>(v))};
  }
  if (type == 8 || type == 9) return std::pair{std::move(key), SalvagedValue(static_cast<int>(type - 8))};
  if (type >= 13 && type % 2 == 1) {
    const std::size_t textBytes = (type - 13) / 2;
    if (textBytes > maxBytes || body + textBytes > record.size()) return std::nullopt;
    return std::pair{std::move(key), SalvagedValue(std::string(record.substr(body, textBytes)))};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::pair<std::string, SalvagedValue>> rowsFromPages(std::string_view file,
                                                                 std::size_t maxBytes) {
  std::vector<std::pair<std::string, SalvagedValue>> rows;
  const std::optional<Layout> l = layoutOf(file);
  if (!l) return rows;
  const std::unordered_set<std::uint32_t> free = freePages(file, *l);
  // The most of a payload an index cell keeps on its own page, and the least it keeps there when it spills.
  const std::size_t maxLocal = (l->usable - 12) * 64 / 255 - 23;
  const std::size_t minLocal = (l->usable - 12) * 32 / 255 - 23;
  for (std::uint32_t number = 1; number <= l->pages; ++number) {
    if (free.contains(number)) continue;
    const std::size_t page = (number - 1) * l->pageSize;
    const std::size_t header = page + (number == 1 ? kHeaderBytes : 0);
    if (static_cast<std::uint8_t>(file[header]) != kIndexLeaf) continue;
    const std::uint32_t cells = bigEndian(file, header + 3, 2);
    if (header + kLeafHeaderBytes + 2 * cells > page + l->usable) continue;
    for (std::uint32_t c = 0; c < cells; ++c) {
      std::size_t at = page + bigEndian(file, header + kLeafHeaderBytes + 2 * c, 2);
      const std::size_t end = page + l->usable;
      if (at < header + kLeafHeaderBytes || at >= end) continue;
      const std::optional<std::uint64_t> total = varint(file, at, end);
      if (!total || *total > 2 * maxBytes + 64) continue;
      std::size_t local = *total;
      if (*total > maxLocal) {
        local = minLocal + (*total - minLocal) % (l->usable - 4);
        if (local > maxLocal) local = minLocal;
      }
      if (at + local + (local < *total ? 4 : 0) > end) continue;
      const std::optional<std::string> record = payload(file, *l, at, local, *total);
      if (!record) continue;
      if (auto row = keyAndValue(*record, maxBytes)) rows.push_back(std::move(*row));
    }
  }
  return rows;
}

}  // namespace engine::store_detail
