#pragma once
// Which links the game may hand to the browser.
#include <string_view>

namespace engine {

// True for an http or https address with a host (scheme in any case, optional user info and port)
// and no spaces or control characters anywhere. Everything else, javascript:, file:, mailto: and
// the rest, is refused: link addresses come from scene files and must not reach the system's other
// handlers.
bool is_web_url(std::string_view url);

}  // namespace engine
