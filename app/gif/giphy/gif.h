#pragma once

#include "gif/giphy/images.h"
#include "gif/giphy/record.h"

namespace pickora {

struct GiphyUser : GiphyRecord<GiphyUser> {
    static constexpr std::string_view kName = "GiphyUser";
    std::optional<QString> avatarUrl, bannerUrl, profileUrl, username, displayName, twitter, guid,
        metadataDescription, attributionDisplayName, name, description, facebookUrl, twitterUrl, instagramUrl,
        tumblrUrl;
    std::optional<bool> suppressChrome;
    std::optional<QString> websiteUrl, websiteDisplayUrl;

    static constexpr auto fields() {
        using R = GiphyUser;
        return std::tuple{
            field("avatar_url", "avatarUrl", &R::avatarUrl),
            field("banner_url", "bannerUrl", &R::bannerUrl),
            field("profile_url", "profileUrl", &R::profileUrl),
            field("username", "username", &R::username),
            field("display_name", "displayName", &R::displayName),
            field("twitter", "twitter", &R::twitter),
            field("guid", "guid", &R::guid),
            field("metadata_description", "metadataDescription", &R::metadataDescription),
            field("attribution_display_name", "attributionDisplayName", &R::attributionDisplayName),
            field("name", "name", &R::name),
            field("description", "description", &R::description),
            field("facebook_url", "facebookUrl", &R::facebookUrl),
            field("twitter_url", "twitterUrl", &R::twitterUrl),
            field("instagram_url", "instagramUrl", &R::instagramUrl),
            field("tumblr_url", "tumblrUrl", &R::tumblrUrl),
            field("suppress_chrome", "suppressChrome", &R::suppressChrome),
            field("website_url", "websiteUrl", &R::websiteUrl),
            field("website_display_url", "websiteDisplayUrl", &R::websiteDisplayUrl)};
    }
};

// One Giphy result.
struct GiphyGif : GiphyRecord<GiphyGif> {
    static constexpr std::string_view kName = "GiphyGif";
    std::optional<QString> title, type, id, slug, url, bitlyGifUrl, bitlyUrl, embedUrl, username, source,
        rating, contentUrl, sourceTld, sourcePostUrl;
    std::optional<qint64> isSticker;
    std::optional<GiphyDateTime> importDatetime, trendingDatetime;
    std::optional<GiphyUser> user;
    std::optional<GiphyImages> images;

    static constexpr auto fields() {
        using R = GiphyGif;
        return std::tuple{field("title", "title", &R::title),
                          field("type", "type", &R::type),
                          field("id", "id", &R::id),
                          field("slug", "slug", &R::slug),
                          field("url", "url", &R::url),
                          field("bitly_gif_url", "bitlyGifUrl", &R::bitlyGifUrl),
                          field("bitly_url", "bitlyUrl", &R::bitlyUrl),
                          field("embed_url", "embedUrl", &R::embedUrl),
                          field("username", "username", &R::username),
                          field("source", "source", &R::source),
                          field("rating", "rating", &R::rating),
                          field("content_url", "contentUrl", &R::contentUrl),
                          field("source_tld", "sourceTld", &R::sourceTld),
                          field("source_post_url", "sourcePostUrl", &R::sourcePostUrl),
                          field("is_sticker", "isSticker", &R::isSticker),
                          field("import_datetime", "importDatetime", &R::importDatetime),
                          field("trending_datetime", "trendingDatetime", &R::trendingDatetime),
                          field("user", "user", &R::user),
                          field("images", "images", &R::images)};
    }
};

} // namespace pickora
