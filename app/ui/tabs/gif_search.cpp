#include "ui/tabs/gif_search.h"

#include "gif/env.h"
#include "gif/gif_address.h"
#include "gif/image_cache.h"
#include "gif/query_client.h"
#include "gif/shared_clients.h"
#include "ui/debounced_text.h"
#include "ui/tabs/gif_results.h"

#include <QTimer>

namespace pickora {

namespace {

QStringList tenorAddresses(const TenorQuery& query, quint64 since = 0) {
    QStringList out;
    for (const TenorResponsePage* page : query.pages(since))
        for (const TenorGif& gif : page->results)
            if (auto address = tenorGifAddress(gif)) out.push_back(*address);
    return out;
}

QStringList giphyAddresses(const GiphyQuery& query, quint64 since = 0) {
    QStringList out;
    for (const GiphyCollection* page : query.pages(since)) {
        if (!page->data) continue;
        for (const auto& entry : *page->data)
            if (entry)
                if (auto address = giphyGifAddress(*entry)) out.push_back(*address);
    }
    return out;
}

std::optional<ServiceFailure> failureOf(const PagedQueryBase& query) {
    if (!query.failed()) return std::nullopt;
    return serviceFailure(query.lastFailure());
}

} // namespace

GifSources GifSources::fromEnvironment() {
    return {&sharedTenorClient(), &sharedGiphyClient(), !Env::tenor().isEmpty() || !Env::giphy().isEmpty(),
            &ImageCache::shared()};
}

GifSearch::GifSearch(GifSources sources, const DebouncedText* text, GifResults* results, QObject* parent)
    : QObject(parent), sources_(sources), text_(text), results_(results) {}

void GifSearch::scheduleBuild() {
    // Several queries changing in the same turn of the event loop lead to one build.
    if (buildPending_) return;
    buildPending_ = true;
    QTimer::singleShot(0, this, &GifSearch::build);
}

void GifSearch::build() {
    buildPending_ = false;
    if (!sources_.keyed || !client_) return;
    const QString text = text_->committedValue();
    tenorSearch_ = &Queries::useTenorSearch(*client_, this, text, *sources_.tenor);
    tenorGet_ = &Queries::useTenorGet(*client_, this, *sources_.tenor);
    giphySearch_ = &Queries::useGiphySearch(*client_, this, text, *sources_.giphy);
    giphyGet_ = &Queries::useGiphyGet(*client_, this, *sources_.giphy);
    for (PagedQueryBase* query :
         std::initializer_list<PagedQueryBase*>{tenorSearch_, tenorGet_, giphySearch_, giphyGet_})
        connect(query, &PagedQueryBase::changed, this, &GifSearch::scheduleBuild, Qt::UniqueConnection);

    if (text != builtText_) {
        builtText_ = text;
        // The search queries keep the last text's pages until each is asked again: only the
        // answers to what is asked from now on are this text's.
        tenorSince_ = tenorSearch_->lastTag();
        giphySince_ = giphySearch_->lastTag();
        // A new text: back to the top once this frame is out, then every page of both searches
        // again for it. An empty text just shows the featured list.
        restartPending_ = !text.isEmpty();
        if (restartPending_) {
            QTimer::singleShot(0, this, [this] {
                restartPending_ = false;
                emit restarting();
                giphySearch_->refreshAll();
                tenorSearch_->refreshAll();
            });
        }
    }

    const bool searching = !text.isEmpty();
    const QStringList searchTenor = searching ? tenorAddresses(*tenorSearch_, tenorSince_) : QStringList();
    const QStringList searchGiphy = searching ? giphyAddresses(*giphySearch_, giphySince_) : QStringList();
    const bool found = !(searchTenor.isEmpty() && searchGiphy.isEmpty());
    // Both services have answered the text, or given up on it.
    const bool settled =
        searching && !restartPending_ && tenorSearch_->fetching() == 0 && giphySearch_->fetching() == 0;
    const auto tenorSearchFailure = searching ? failureOf(*tenorSearch_) : std::nullopt;
    const auto giphySearchFailure = searching ? failureOf(*giphySearch_) : std::nullopt;
    const bool searchFailed = tenorSearchFailure || giphySearchFailure;
    nothingFound_ = settled && !found && !searchFailed;
    // The featured list shows while the text is empty and after a search that found nothing.
    const bool featured = !searching || nothingFound_;

    // A service that cannot be had says so in its own line; the other's results still show.
    tenorFailure_ = tenorSearchFailure ? tenorSearchFailure : featured ? failureOf(*tenorGet_) : std::nullopt;
    giphyFailure_ = giphySearchFailure ? giphySearchFailure : featured ? failureOf(*giphyGet_) : std::nullopt;

    if (searching && found) {
        results_->showTiles(searchTenor, searchGiphy, true);
    } else if (searching && !settled) {
        // Until the text's answers come, the grid keeps what it shows (the last results, or the
        // featured list).
    } else if (!featured) {
        results_->showNothing(); // the search failed: no other text's results, nothing coming
    } else {
        const bool hasData = tenorGet_->hasData() || giphyGet_->hasData();
        if (!hasData && tenorGet_->failed() && giphyGet_->failed())
            results_->showNothing(); // nothing is coming: no placeholders
        else if (!hasData)
            results_->showPlaceholders();
        else
            results_->showTiles(tenorAddresses(*tenorGet_), giphyAddresses(*giphyGet_), false);
    }
    emit built();
}

void GifSearch::retry(GifService service) {
    // One build sets all four queries together, so testing one pointer covers them all.
    if (!tenorSearch_) return;
    const bool searching = !builtText_.isEmpty();
    PagedQueryBase* search =
        service == GifService::tenor ? static_cast<PagedQueryBase*>(tenorSearch_) : giphySearch_;
    PagedQueryBase* featured =
        service == GifService::tenor ? static_cast<PagedQueryBase*>(tenorGet_) : giphyGet_;
    if (searching && search->failed()) search->refreshAll();
    if (featured->failed()) featured->refreshAll();
}

void GifSearch::loadNextPages() {
    // Paging follows the list on screen, not the typed text: when a search found nothing, it is
    // the featured list that grows.
    if (results_->loading() || !tenorSearch_) return;
    const bool search = results_->search();
    PagedQueryBase* giphy = search ? static_cast<PagedQueryBase*>(giphySearch_) : giphyGet_;
    PagedQueryBase* tenor = search ? static_cast<PagedQueryBase*>(tenorSearch_) : tenorGet_;
    if (giphy->fetching() == 0 && giphy->hasNextPage()) giphy->loadNextPage();
    if (tenor->fetching() == 0 && tenor->hasNextPage()) tenor->loadNextPage();
}

} // namespace pickora
