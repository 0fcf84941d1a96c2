#include "engine/platform/url.h"

#include <cctype>

namespace engine {
namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool is_port(std::string_view port) {
  // An empty port after ':' means the default one.
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

bool is_name_host(std::string_view host) {
  bool has_label_char = false;
  for (char c : host) {
    auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are the UTF-8 of an international name; the browser encodes it.
    if (std::isalnum(u) || u >= 0x80) {
      has_label_char = true;
    } else if (c != '-' && c != '.' && c != '_') {
      return false;
    }
  }
  return has_label_char;
}

bool is_ipv6_literal(std::string_view inside) {
  if (inside.empty()) return false;
  for (char c : inside) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return true;
}

bool is_authority(std::string_view authority) {
  // The host is what follows the last '@'; what comes before is user info.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string_view::npos || !is_ipv6_literal(authority.substr(1, close - 1))) return false;
    std::string_view rest = authority.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && is_port(rest.substr(1)));
  }
  auto colon = authority.find(':');
  if (colon == std::string_view::npos) return is_name_host(authority);
  return is_name_host(authority.substr(0, colon)) && is_port(authority.substr(colon + 1));
}

}  // namespace

bool is_web_url(std::string_view url) {
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  std::string_view rest;
  if (starts_with_nocase(url, "http://")) {
    rest = url.substr(7);
  } else if (starts_with_nocase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  // Browsers end the authority at a backslash as at a slash, so the host checked here is the host
  // the browser will visit.
  return is_authority(rest.substr(0, rest.find_first_of("/?#\\")));
}

}  // namespace engine
