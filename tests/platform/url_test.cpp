#include "engine/platform/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
  std::string url;
  bool accepted;
};

class WebUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(WebUrl, AcceptsOnlyHttpAndHttpsWithAHost) {
  EXPECT_EQ(engine::is_web_url(GetParam().url), GetParam().accepted) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebUrl,
    testing::Values(
        // Web addresses the scenes use: privacy policy, link buttons, rating page.
        UrlCase{"http://example.com", true}, UrlCase{"https://example.com/privacy.html", true},
        UrlCase{"HTTPS://EXAMPLE.COM/", true}, UrlCase{"Http://example.com", true},
        UrlCase{"https://play.example.com/store/apps/details?id=com.quorvel.citydrive&hl=en#top", true},
        UrlCase{"https://example.com:8443/path", true}, UrlCase{"http://example.com:/", true},
        UrlCase{"http://192.168.1.10/", true}, UrlCase{"http://[2001:db8::1]:8080/", true},
        UrlCase{"https://user:pass@example.com/", true}, UrlCase{"https://bücher.example/", true},
        UrlCase{"https://example.com?q=1", true},
        // Other schemes reach other handlers on the system.
        UrlCase{"ftp://example.com/file", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"mailto:someone@example.com", false},
        UrlCase{"market://details?id=x", false}, UrlCase{"httpx://example.com", false},
        UrlCase{"http:example.com", false}, UrlCase{"http:/example.com", false},
        UrlCase{" https://example.com", false},
        // No host.
        UrlCase{"", false}, UrlCase{"http://", false}, UrlCase{"https://", false},
        UrlCase{"http:///path", false}, UrlCase{"http://:80/", false}, UrlCase{"http://user@/", false},
        UrlCase{"http://?q", false}, UrlCase{"http://...", false}, UrlCase{"http://[]/", false},
        UrlCase{"http://[2001:db8::1/", false},
        // Bad ports.
        UrlCase{"http://example.com:65536/", false}, UrlCase{"http://example.com:80a/", false},
        UrlCase{"http://example.com:123456/", false},
        // Spaces, control characters and odd host characters.
        UrlCase{"https://example.com/a b", false}, UrlCase{"https://exa mple.com", false},
        UrlCase{"https://example.com/\n", false}, UrlCase{"https://example.com/\t", false},
        UrlCase{std::string("https://example.com/\0x", 21), false}, UrlCase{"https://example.com/\x7f", false},
        UrlCase{"https://exa%6dple.com/", false}, UrlCase{"https://exa<mple.com/", false},
        // The browser ends the host at a backslash, so this one visits good.example.
        UrlCase{"https://good.example\\@evil.example/", true}, UrlCase{"https://\\evil.example/", false}));

}  // namespace
