#pragma once

#include "gif/query_client.h"
#include "gif/service_errors.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace pickora {

class DebouncedText;
class GifResults;
class GiphyClient;
class ImageCache;
class TenorClient;

// Where the GIF tab gets its results: the two services' clients, and whether either has a key
// (without one no request can succeed, and the tab says so instead of waiting).
struct GifSources {
    const TenorClient* tenor = nullptr;
    const GiphyClient* giphy = nullptr;
    bool keyed = false;
    ImageCache* images = nullptr;

    // The process's clients with the keys of the build or the environment.
    static GifSources fromEnvironment();
};

enum class GifService { tenor, giphy };

// The GIF tab's search and paging: the four paged queries (each service's search for the
// committed text, and its featured list) read afresh at each build, what they hold put in the
// results (a search's, or the featured ones for an empty or fruitless search), and the next pages
// asked for when the end of the grid comes into view. Screens follow `built`.
class GifSearch : public QObject {
    Q_OBJECT
  public:
    // Reads the committed value of `text`; `results` and `text` outlive the search.
    GifSearch(GifSources sources, const DebouncedText* text, GifResults* results, QObject* parent);

    // The query cache to read from; nothing is asked before it is set.
    void setClient(QueryClient* client) { client_ = client; }

    // Reads the queries afresh for the committed text (which also renews their fetch functions,
    // and with them any page gone stale) and shows what they hold.
    void build();
    // The next page of each service of the shown list, Giphy first. A service still fetching is
    // left alone, so scrolling about the end asks once, not per pixel.
    void loadNextPages();

    // Whether the service's part could not be had at the last build: its query for the search
    // text (or, while the featured list shows, its featured query) failed; and how.
    bool failed(GifService service) const { return bool(failure(service)); }
    std::optional<ServiceFailure> failure(GifService service) const {
        return service == GifService::tenor ? tenorFailure_ : giphyFailure_;
    }
    // Whether both services have answered the committed text, neither failing, with no result
    // (the featured list shows instead).
    bool nothingFound() const { return nothingFound_; }
    // The committed text of the last build.
    const QString& text() const { return builtText_; }
    // Fetches the failed queries of the service again.
    void retry(GifService service);

  signals:
    // A build has put what the queries hold into the results.
    void built();
    // A new text is searched: every page of both searches is fetched again for it, once the
    // screen has gone back to the top.
    void restarting();

  private:
    void scheduleBuild();

    GifSources sources_;
    const DebouncedText* text_;
    GifResults* results_;
    QPointer<QueryClient> client_;
    TenorQuery* tenorSearch_ = nullptr;
    TenorQuery* tenorGet_ = nullptr;
    GiphyQuery* giphySearch_ = nullptr;
    GiphyQuery* giphyGet_ = nullptr;
    std::optional<ServiceFailure> tenorFailure_, giphyFailure_;
    bool nothingFound_ = false;
    QString builtText_;
    // The search queries' tags when the text last changed: only later answers are this text's.
    quint64 tenorSince_ = 0, giphySince_ = 0;
    bool restartPending_ = false; // the refresh for a new text is yet to start
    bool buildPending_ = false;
};

} // namespace pickora
