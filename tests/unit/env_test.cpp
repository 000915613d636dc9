// The service settings: built-in keys and hosts, and the run-time overrides.
#include "gif/env.h"

#include <gtest/gtest.h>

using namespace pickora;

namespace {
// Starts from an empty environment, so variables set on the machine running the tests cannot
// change a result.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    QProcessEnvironment env;
    for (const auto& [k, v] : values)
        env.insert(QString::fromLatin1(k), QString::fromUtf8(v));
    return env;
}
} // namespace

// The hosts are only required to be present, while scheme and path are fixed: Tenor's base carries
// its version path and Giphy's has none.
TEST(Env, DefaultsAreTheBuildSettings) {
    const auto v = Env::load(environment({}));
    EXPECT_EQ(v.tenor, Env::builtInTenorKey());
    EXPECT_EQ(v.giphy, Env::builtInGiphyKey());
    EXPECT_EQ(v.tenorBase.scheme(), "https");
    EXPECT_EQ(v.tenorBase.path(), "/v2");
    EXPECT_EQ(v.giphyBase.scheme(), "https");
    EXPECT_EQ(v.giphyBase.path(), "");
    EXPECT_FALSE(v.tenorBase.host().isEmpty());
    EXPECT_FALSE(v.giphyBase.host().isEmpty());
}

// Both base addresses are plain http, which is accepted here because they point at the loopback
// interface, once as IPv4 and once as IPv6.
TEST(Env, Overrides) {
    const auto v = Env::load(environment({{"PICKORA_TENOR_KEY", "tenor-key"},
                                          {"PICKORA_GIPHY_KEY", "giphy-key"},
                                          {"PICKORA_TENOR_BASE_URL", "http://127.0.0.1:8080/v2"},
                                          {"PICKORA_GIPHY_BASE_URL", "http://[::1]:8081"}}));
    EXPECT_EQ(v.tenor, "tenor-key");
    EXPECT_EQ(v.giphy, "giphy-key");
    EXPECT_EQ(v.tenorBase, QUrl("http://127.0.0.1:8080/v2"));
    EXPECT_EQ(v.giphyBase, QUrl("http://[::1]:8081"));
}

// The flag tells which path is expected: true goes with Tenor's version path, false with no path
// at all. Each refused address breaks one rule: plain http beyond loopback (a private network
// address counts as beyond), another scheme even on loopback, a user name and password, a query
// string, or the wrong path.
TEST(Env, PlainHttpOnlyOnLoopback) {
    EXPECT_TRUE(Env::acceptableBase(QUrl("https://example.com/v2"), true));
    EXPECT_TRUE(Env::acceptableBase(QUrl("http://localhost:1/v2"), true));
    EXPECT_TRUE(Env::acceptableBase(QUrl("http://127.1.2.3:1"), false));
    EXPECT_FALSE(Env::acceptableBase(QUrl("http://example.com/v2"), true));
    EXPECT_FALSE(Env::acceptableBase(QUrl("http://10.0.0.1/v2"), true));
    EXPECT_FALSE(Env::acceptableBase(QUrl("ftp://127.0.0.1/v2"), true));
    EXPECT_FALSE(Env::acceptableBase(QUrl("https://u:p@example.com/v2"), true));
    EXPECT_FALSE(Env::acceptableBase(QUrl("https://example.com/v2?x=1"), true));
    EXPECT_FALSE(Env::acceptableBase(QUrl("https://example.com/v1"), false)); // Giphy: no path
    // A refused override does not make loading fail. The override was http, so seeing https shows
    // that the built-in address took its place.
    const auto refused = Env::load(environment({{"PICKORA_TENOR_BASE_URL", "http://example.com/v2"}}));
    EXPECT_EQ(refused.tenorBase.scheme(), "https"); // the built-in one
}
