#pragma once
// Reads key-value rows straight from the pages of a damaged store file, one
// page at a time, without SQLite's tree walk: a page SQLite stops at costs only
// the rows on that page. Internal to the store.

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::store_detail {

using SalvagedValue = std::variant<int, std::string>;

/// Every (key, value) row of two columns, a text key and an integer or text value, found on the leaf pages
/// of the index trees in `file` (the bytes of a database file), skipping pages the file lists as free and any
/// cell that does not parse. Keys and texts longer than `maxBytes` are skipped. A key found on several pages
/// appears several times, in page order.
std::vector<std::pair<std::string, SalvagedValue>> rowsFromPages(std::string_view file, std::size_t maxBytes);

}  // namespace engine::store_detail
