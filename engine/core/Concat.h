#pragma once
// concat: joins pieces of text (anything a std::string_view can view) into one string, sized once.
// Use it instead of `"literal" + std::string(...)`: GCC 12 at -O2 and above inlines that operator
// into an insert at the front and warns (-Wrestrict) of an overlap that cannot happen.

#include <cstddef>
#include <string>
#include <string_view>

namespace otlak {

template <class... Parts>
std::string concat(const Parts&... parts) {
  const std::string_view views[] = {std::string_view(parts)...};
  std::size_t size = 0;
  for (std::string_view v : views) size += v.size();
  std::string out;
  out.reserve(size);
  for (std::string_view v : views) out.append(v);
  return out;
}

}  // namespace otlak
