// Reading an SVG document's root element and resizing a copy of it: a small scanner of the XML
// prologue and of one start tag, which is all the runtime needs of a picture to check and place it.
#include "platform/Svg.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace platform::svg {

namespace {

// True for the white space XML allows between the parts of a tag.
bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True for a character that may start an XML name, and for one that may continue it.
bool nameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool nameChar(char c) {
  return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Text cut to a length a message can show.
std::string shown(std::string_view text) {
  return std::string(text.substr(0, 40)) + (text.size() > 40 ? "…" : "");
}

// Reads one number ("12", "-3.5", "+1e2") from the start of text; advances text past it.
std::optional<double> number(std::string_view& text) {
  size_t at = 0;
  if (!text.empty() && text[0] == '+') at = 1;
  double value = 0;
  const char* begin = text.data() + at;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || end == begin || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

// Skips white space, and commas when allowed, at the start of text.
void skipSeparators(std::string_view& text, bool commas) {
  while (!text.empty() && (space(text[0]) || (commas && text[0] == ','))) text.remove_prefix(1);
}

// A width or height: a positive number, plain or in px.
double length(std::string_view name, std::string_view value) {
  std::string_view rest = value;
  skipSeparators(rest, false);
  const std::optional<double> n = number(rest);
  if (n && rest.substr(0, 2) == "px") rest.remove_prefix(2);
  skipSeparators(rest, false);
  if (!n || !rest.empty()) {
    throw std::invalid_argument("the root <svg> has " + std::string(name) + " \"" + shown(value) +
                                "\": give it in plain numbers (or px)");
  }
  if (*n <= 0) {
    throw std::invalid_argument("the root <svg> has " + std::string(name) + " \"" + shown(value) +
                                "\": it must be above 0");
  }
  return *n;
}

// A viewBox: four numbers, its width and height positive.
void viewBox(std::string_view value, Root& root) {
  std::string_view rest = value;
  double parts[4];
  for (double& part : parts) {
    skipSeparators(rest, true);
    const std::optional<double> n = number(rest);
    if (!n) {
      throw std::invalid_argument("the root <svg> has the viewBox \"" + shown(value) +
                                  "\": expected four numbers");
    }
    part = *n;
  }
  skipSeparators(rest, true);
  if (!rest.empty())
    throw std::invalid_argument("the root <svg> has the viewBox \"" + shown(value) +
                                "\": expected four numbers");
  if (parts[2] <= 0 || parts[3] <= 0) {
    throw std::invalid_argument("the root <svg> has the viewBox \"" + shown(value) +
                                "\": its width and height must be above 0");
  }
  root.x = parts[0];
  root.y = parts[1];
  root.w = parts[2];
  root.h = parts[3];
}

// Skips the prologue: a byte-order mark, white space, the XML declaration, processing instructions,
// comments and a doctype (with its internal subset). Returns where the first element starts.
size_t skipPrologue(std::string_view text) {
  size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (true) {
    while (at < text.size() && space(text[at])) ++at;
    const std::string_view rest = text.substr(at);
    size_t end = std::string_view::npos;
    if (rest.substr(0, 2) == "<?") {
      end = rest.find("?>");
      if (end != std::string_view::npos) end += 2;
    } else if (rest.substr(0, 4) == "<!--") {
      end = rest.find("-->", 4);
      if (end != std::string_view::npos) end += 3;
    } else if (rest.substr(0, 9) == "<!DOCTYPE") {
      // The doctype ends at the first ">" outside its internal subset [ ... ].
      bool subset = false;
      for (size_t i = 9; i < rest.size() && end == std::string_view::npos; ++i) {
        if (rest[i] == '[') subset = true;
        if (rest[i] == ']') subset = false;
        if (rest[i] == '>' && !subset) end = i + 1;
      }
    } else {
      return at;
    }
    if (end == std::string_view::npos) {
      throw std::invalid_argument("not an SVG document: its prologue never ends");
    }
    at += end;
  }
}

// A number as an attribute value: short, exact enough for any pixel, and the same in every locale.
std::string decimal(double value) {
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

Root readRoot(std::string_view text) {
  size_t at = skipPrologue(text);
  if (at >= text.size() || text[at] != '<' || at + 1 >= text.size() || !nameStart(text[at + 1])) {
    throw std::invalid_argument("not an SVG document: it does not start with an element");
  }
  size_t nameEnd = at + 1;
  while (nameEnd < text.size() && nameChar(text[nameEnd])) ++nameEnd;
  const std::string_view name = text.substr(at + 1, nameEnd - at - 1);
  if (name != "svg") {
    throw std::invalid_argument("not an SVG document: the root element is <" + shown(name) + ">, not <svg>");
  }
  Root root;
  root.attributesBegin = nameEnd;
  const auto broken = [](const char* what) {
    throw std::invalid_argument(std::string("the root <svg> tag is broken: ") + what);
  };
  std::optional<double> width, height;
  bool hasViewBox = false;
  at = nameEnd;
  while (true) {
    const size_t before = at;
    while (at < text.size() && space(text[at])) ++at;
    if (at >= text.size()) broken("it never ends");
    if (text[at] == '>' || text.substr(at, 2) == "/>") {
      root.tagEnd = at;
      break;
    }
    if (at == before) broken("its attributes are not separated by spaces");
    if (!nameStart(text[at])) broken("an attribute has no name");
    const size_t attrBegin = at;
    while (at < text.size() && nameChar(text[at])) ++at;
    const std::string_view attr = text.substr(attrBegin, at - attrBegin);
    while (at < text.size() && space(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') broken("an attribute has no value");
    ++at;
    while (at < text.size() && space(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) broken("a value is not in quotes");
    const size_t close = text.find(text[at], at + 1);
    if (close == std::string_view::npos) broken("a value's quotes never close");
    const std::string_view value = text.substr(at + 1, close - at - 1);
    at = close + 1;
    if (attr == "width") {
      width = length(attr, value);
    } else if (attr == "height") {
      height = length(attr, value);
    } else if (attr == "viewBox") {
      viewBox(value, root);
      hasViewBox = true;
    } else if (attr != "preserveAspectRatio") {
      root.kept.emplace_back(attrBegin, at);
    }
  }
  if (!hasViewBox) {
    if (!width || !height) {
      throw std::invalid_argument(
          "the root <svg> has no usable size: give it a width and a height, or a viewBox");
    }
    root.w = *width;
    root.h = *height;
  }
  return root;
}

std::string resized(std::string_view text, const Root& root, double x, double y, double w, double h,
                    int width, int height) {
  std::string out(text.substr(0, root.attributesBegin));
  out.reserve(text.size() + 120);
  for (const auto& [begin, end] : root.kept) out.append(" ").append(text.substr(begin, end - begin));
  out += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"" +
         decimal(x) + " " + decimal(y) + " " + decimal(w) + " " + decimal(h) +
         "\" preserveAspectRatio=\"none\"";
  out.append(text.substr(root.tagEnd));
  return out;
}

}  // namespace platform::svg
