#pragma once

#include "gif/giphy/gif.h"
#include "gif/giphy/record.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace pickora {

struct GiphyPagination : GiphyRecord<GiphyPagination> {
    static constexpr std::string_view kName = "GiphyPagination";
    std::optional<qint64> totalCount, count, offset;
    static constexpr auto fields() {
        using R = GiphyPagination;
        return std::tuple{field("total_count", "totalCount", &R::totalCount),
                          field("count", "count", &R::count), field("offset", "offset", &R::offset)};
    }
};

struct GiphyMeta : GiphyRecord<GiphyMeta> {
    static constexpr std::string_view kName = "GiphyMeta";
    std::optional<qint64> status;
    std::optional<QString> msg, responseId;
    static constexpr auto fields() {
        using R = GiphyMeta;
        return std::tuple{field("status", "status", &R::status), field("msg", "msg", &R::msg),
                          field("response_id", "responseId", &R::responseId)};
    }
};

// The "data" list of a page: results in the service's order, a null element as an empty entry.
// An immutable shared list; two lists are equal only when they are the
// same list, and the hash is the list's identity.
class GiphyGifList {
  public:
    using Entries = std::vector<std::optional<GiphyGif>>;

    GiphyGifList() : entries_(std::make_shared<const Entries>()) {}
    explicit GiphyGifList(Entries entries) : entries_(std::make_shared<const Entries>(std::move(entries))) {}

    const Entries& entries() const { return *entries_; }
    size_t size() const { return entries_->size(); }
    auto begin() const { return entries_->begin(); }
    auto end() const { return entries_->end(); }
    const std::optional<GiphyGif>& operator[](size_t i) const { return (*entries_)[i]; }

    static GiphyGifList fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;
    size_t hashCode() const { return std::hash<const void*>{}(entries_.get()); }

    friend bool operator==(const GiphyGifList& a, const GiphyGifList& b) { return a.entries_ == b.entries_; }

  private:
    std::shared_ptr<const Entries> entries_;
};

// One page of Giphy results.
struct GiphyCollection : GiphyRecord<GiphyCollection> {
    static constexpr std::string_view kName = "GiphyCollection";
    std::optional<GiphyGifList> data;
    std::optional<GiphyPagination> pagination;
    std::optional<GiphyMeta> meta;
    static constexpr auto fields() {
        using R = GiphyCollection;
        return std::tuple{field("data", "data", &R::data), field("pagination", "pagination", &R::pagination),
                          field("meta", "meta", &R::meta)};
    }

    // The number of entries of "data"; 0 when absent.
    size_t entryCount() const { return data ? data->size() : 0; }

    // Decodes a body: JSON whose top level is an object holding a page. Throws FormatError.
    static GiphyCollection parse(const QByteArray& body);
};

} // namespace pickora
