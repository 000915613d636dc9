#pragma once

#include "gif/giphy/record.h"

namespace pickora {

// The rendition records of a Giphy result. Every field is text, sizes and counts
// included; the kind decides which keys are read.

struct GiphyFullImage : GiphyRecord<GiphyFullImage> {
    static constexpr std::string_view kName = "GiphyFullImage";
    std::optional<QString> url, width, height, size, mp4, mp4Size, webp, webpSize;
    static constexpr auto fields() {
        using R = GiphyFullImage;
        return std::tuple{
            field("url", "url", &R::url),          field("width", "width", &R::width),
            field("height", "height", &R::height), field("size", "size", &R::size),
            field("mp4", "mp4", &R::mp4),          field("mp4_size", "mp4Size", &R::mp4Size),
            field("webp", "webp", &R::webp),       field("webp_size", "webpSize", &R::webpSize)};
    }
};

struct GiphyOriginalImage : GiphyRecord<GiphyOriginalImage> {
    static constexpr std::string_view kName = "GiphyOriginalImage";
    std::optional<QString> url, width, height, size, frames, mp4, mp4Size, webp, webpSize, hash;
    static constexpr auto fields() {
        using R = GiphyOriginalImage;
        return std::tuple{field("url", "url", &R::url),
                          field("width", "width", &R::width),
                          field("height", "height", &R::height),
                          field("size", "size", &R::size),
                          field("frames", "frames", &R::frames),
                          field("mp4", "mp4", &R::mp4),
                          field("mp4_size", "mp4Size", &R::mp4Size),
                          field("webp", "webp", &R::webp),
                          field("webp_size", "webpSize", &R::webpSize),
                          field("hash", "hash", &R::hash)};
    }
};

struct GiphyStillImage : GiphyRecord<GiphyStillImage> {
    static constexpr std::string_view kName = "GiphyStillImage";
    std::optional<QString> url, width, height, size;
    static constexpr auto fields() {
        using R = GiphyStillImage;
        return std::tuple{field("url", "url", &R::url), field("width", "width", &R::width),
                          field("height", "height", &R::height), field("size", "size", &R::size)};
    }
};

struct GiphyDownsampledImage : GiphyRecord<GiphyDownsampledImage> {
    static constexpr std::string_view kName = "GiphyDownsampledImage";
    std::optional<QString> url, width, height, size, webp, webpSize;
    static constexpr auto fields() {
        using R = GiphyDownsampledImage;
        return std::tuple{
            field("url", "url", &R::url),          field("width", "width", &R::width),
            field("height", "height", &R::height), field("size", "size", &R::size),
            field("webp", "webp", &R::webp),       field("webp_size", "webpSize", &R::webpSize)};
    }
};

struct GiphyLoopingImage : GiphyRecord<GiphyLoopingImage> {
    static constexpr std::string_view kName = "GiphyLoopingImage";
    std::optional<QString> mp4, mp4Size;
    static constexpr auto fields() {
        using R = GiphyLoopingImage;
        return std::tuple{field("mp4", "mp4", &R::mp4), field("mp4_size", "mp4Size", &R::mp4Size)};
    }
};

struct GiphyPreviewImage : GiphyRecord<GiphyPreviewImage> {
    static constexpr std::string_view kName = "GiphyPreviewImage";
    std::optional<QString> width, height, mp4, mp4Size;
    static constexpr auto fields() {
        using R = GiphyPreviewImage;
        return std::tuple{field("width", "width", &R::width), field("height", "height", &R::height),
                          field("mp4", "mp4", &R::mp4), field("mp4_size", "mp4Size", &R::mp4Size)};
    }
};

struct GiphyDownsizedImage : GiphyRecord<GiphyDownsizedImage> {
    static constexpr std::string_view kName = "GiphyDownsizedImage";
    std::optional<QString> url, width, height, size;
    static constexpr auto fields() {
        using R = GiphyDownsizedImage;
        return std::tuple{field("url", "url", &R::url), field("width", "width", &R::width),
                          field("height", "height", &R::height), field("size", "size", &R::size)};
    }
};

struct GiphyWebPImage : GiphyRecord<GiphyWebPImage> {
    static constexpr std::string_view kName = "GiphyWebPImage";
    std::optional<QString> url, width, height, size;
    static constexpr auto fields() {
        using R = GiphyWebPImage;
        return std::tuple{field("url", "url", &R::url), field("width", "width", &R::width),
                          field("height", "height", &R::height), field("size", "size", &R::size)};
    }
};

// The 24 renditions of one result, in the service's documented order.
struct GiphyImages : GiphyRecord<GiphyImages> {
    static constexpr std::string_view kName = "GiphyImages";
    std::optional<GiphyStillImage> fixedHeightStill, originalStill;
    std::optional<GiphyFullImage> fixedWidth;
    std::optional<GiphyStillImage> fixedHeightSmallStill;
    std::optional<GiphyDownsampledImage> fixedHeightDownsampled;
    std::optional<GiphyPreviewImage> preview;
    std::optional<GiphyFullImage> fixedHeightSmall;
    std::optional<GiphyStillImage> downsizedStill;
    std::optional<GiphyDownsizedImage> downsized, downsizedLarge;
    std::optional<GiphyStillImage> fixedWidthSmallStill;
    std::optional<GiphyWebPImage> previewWebp;
    std::optional<GiphyStillImage> fixedWidthStill;
    std::optional<GiphyFullImage> fixedWidthSmall;
    std::optional<GiphyPreviewImage> downsizedSmall;
    std::optional<GiphyDownsampledImage> fixedWidthDownsampled;
    std::optional<GiphyPreviewImage> downsizedMedium;
    std::optional<GiphyOriginalImage> original;
    std::optional<GiphyFullImage> fixedHeight;
    std::optional<GiphyPreviewImage> hd;
    std::optional<GiphyLoopingImage> looping;
    std::optional<GiphyPreviewImage> originalMp4;
    std::optional<GiphyDownsizedImage> previewGif;
    std::optional<GiphyStillImage> w480Still;

    static constexpr auto fields() {
        using R = GiphyImages;
        return std::tuple{
            field("fixed_height_still", "fixedHeightStill", &R::fixedHeightStill),
            field("original_still", "originalStill", &R::originalStill),
            field("fixed_width", "fixedWidth", &R::fixedWidth),
            field("fixed_height_small_still", "fixedHeightSmallStill", &R::fixedHeightSmallStill),
            field("fixed_height_downsampled", "fixedHeightDownsampled", &R::fixedHeightDownsampled),
            field("preview", "preview", &R::preview),
            field("fixed_height_small", "fixedHeightSmall", &R::fixedHeightSmall),
            field("downsized_still", "downsizedStill", &R::downsizedStill),
            field("downsized", "downsized", &R::downsized),
            field("downsized_large", "downsizedLarge", &R::downsizedLarge),
            field("fixed_width_small_still", "fixedWidthSmallStill", &R::fixedWidthSmallStill),
            field("preview_webp", "previewWebp", &R::previewWebp),
            field("fixed_width_still", "fixedWidthStill", &R::fixedWidthStill),
            field("fixed_width_small", "fixedWidthSmall", &R::fixedWidthSmall),
            field("downsized_small", "downsizedSmall", &R::downsizedSmall),
            field("fixed_width_downsampled", "fixedWidthDownsampled", &R::fixedWidthDownsampled),
            field("downsized_medium", "downsizedMedium", &R::downsizedMedium),
            field("original", "original", &R::original),
            field("fixed_height", "fixedHeight", &R::fixedHeight),
            field("hd", "hd", &R::hd),
            field("looping", "looping", &R::looping),
            field("original_mp4", "originalMp4", &R::originalMp4),
            field("preview_gif", "previewGif", &R::previewGif),
            field("480w_still", "w480Still", &R::w480Still)};
    }
};

} // namespace pickora
