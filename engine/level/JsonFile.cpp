/*
 * Parses JSON text into a document while keeping track of where in the document the parser stands,
 * so that a syntax error can be reported with a JSON pointer. Both entry points, one for files and
 * one for text in memory, end in parseStream, which runs the SAX handler and takes the finished
 * root from it. The handler keeps two stacks in step, the open containers and the current key of
 * each, and derives the pointer from them when an error occurs. Two helpers used by other level
 * code, for pointer escaping and for float range, are here as well.
 */
#include "engine/level/JsonFile.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "engine/level/LevelError.h"

namespace otlak {

namespace {

using json = nlohmann::json;

// Builds the document like nlohmann's own parser, but knows the pointer it is at when it fails.
class PointerTrackingSax {
 public:
  // Keeps a reference to the file name, so the string must outlive the handler.
  explicit PointerTrackingSax(const std::string& file) : file_(file) {}

  // Returning true tells the parser to go on; the callbacks stop it by throwing instead.
  bool null() { return add(json(nullptr)); }
  bool boolean(bool v) { return add(json(v)); }
  bool number_integer(json::number_integer_t v) { return add(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return add(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return add(json(v)); }
  bool string(json::string_t& v) { return add(json(std::move(v))); }
  bool binary(json::binary_t& v) { return add(json(json::binary_t(std::move(v)))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& k) {
    // Stays in place after the value is stored, until the next key replaces it.
    keys_.back() = k;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  // Throws rather than returning false, so a half-built document does not reach take().
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    std::string what = e.what();
    const std::string kind = e.id == 406 ? "number out of range" : "not valid JSON";
    throw LevelError(file_, pointer(),
                     kind + " at byte " + std::to_string(position) + " (" + what + ")");
  }

  json take() { return std::move(root_); }

 private:
  std::string pointer() const {
    std::string p;
    // With {"objects": [{}, {"b": ?}]} the stack holds the root object, an array of size 2 and its
    // open child. The array is not innermost, so its index is 2 - 1, and the result is
    // /objects/1/b. An object that has not met a key yet adds nothing.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      // An array below the innermost holds the open child as its last element; the innermost
      // is reading the element after its last.
      if (stack_[i]->is_array()) {
        p += '/';
        p += std::to_string(stack_[i]->size() - (i + 1 < stack_.size() ? 1 : 0));
      } else if (keys_[i]) {
        p += '/';
        p += escapePointerToken(*keys_[i]);
      }
    }
    return p;
  }
  // Stores a value where the parser stands and returns its address, which open() keeps on the
  // stack. With no container open, the value is the root.
  json* slot(json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // A repeated key finds the existing entry, and the later value replaces it whole.
    json& s = top[*keys_.back()];
    s = std::move(v);
    return &s;
  }
  bool add(json&& v) {
    slot(std::move(v));
    return true;
  }
  bool open(json&& container) {
    stack_.push_back(slot(std::move(container)));
    // An empty key is pushed for arrays too, so that both stacks share their indices.
    keys_.emplace_back();
    return true;
  }
  bool close() {
    stack_.pop_back();
    keys_.pop_back();
    return true;
  }

  const std::string& file_;
  json root_;
  std::vector<json*> stack_;  // open containers; a parent gets no new element while a child is open
  std::vector<std::optional<std::string>> keys_;
};

json parseStream(std::istream& in, const std::string& file) {
  PointerTrackingSax sax(file);
  try {
    // A LevelError thrown by parse_error is not a json::exception, so it passes the handler below
    // unchanged.
    json::sax_parse(in, &sax);
  } catch (const json::exception& e) {
    // Reading errors that come not through parse_error (none known; kept so nothing escapes
    // unnamed).
    throw LevelError(file, "", std::string("not valid JSON (") + e.what() + ")");
  }
  return sax.take();
}

}  // namespace

// Works in a single pass, so the "~" written for a slash is not escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string escapePointerToken(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::optional<float> finiteFloat(const json& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  // The range is checked on the double, before the cast could overflow.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

json readJsonFile(const std::filesystem::path& path, const std::string& what) {
  std::error_code ec;
  // Opening a folder succeeds on some platforms and fails only on reading, so it is ruled out
  // first. With the error code the test does not throw; if it cannot tell, the open below decides.
  if (std::filesystem::is_directory(path, ec))
    throw LevelError(path.string(), "", "is a folder, not the " + what + " file");
  // Binary mode keeps byte positions in messages equal to those in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LevelError(path.string(), "", "no such " + what + " file");
  return parseStream(in, path.string());
}

json parseJsonText(std::string_view text, const std::string& file) {
  std::istringstream in{std::string(text)};
  return parseStream(in, file);
}

}  // namespace otlak
