/*
 * Reads four paged queries, flattens their pages into address lists and decides which pair the
 * results model shows. A change in a query schedules another build through the event loop, so the
 * screen is derived afresh from the queries rather than patched. A build needs a key and a client,
 * and retrying or paging does nothing until one build has obtained the queries.
 */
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

// A GIF without a usable address is left out, so the list can be shorter than the pages it comes
// from.
QStringList tenorAddresses(const TenorQuery& query) {
    QStringList out;
    for (const TenorResponsePage* page : query.pages())
        for (const TenorGif& gif : page->results)
            if (auto address = tenorGifAddress(gif)) out.push_back(*address);
    return out;
}

QStringList giphyAddresses(const GiphyQuery& query) {
    QStringList out;
    for (const GiphyCollection* page : query.pages()) {
        if (!page->data) continue;
        for (const auto& entry : *page->data)
            if (entry)
                if (auto address = giphyGifAddress(*entry)) out.push_back(*address);
    }
    return out;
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
    // Cleared first, so that a change signalled while this build runs can schedule the next one.
    buildPending_ = false;
    if (!sources_.keyed || !client_) return;
    const QString text = text_->committedValue();
    tenorSearch_ = &Queries::useTenorSearch(*client_, this, text, *sources_.tenor);
    tenorGet_ = &Queries::useTenorGet(*client_, this, *sources_.tenor);
    giphySearch_ = &Queries::useGiphySearch(*client_, this, text, *sources_.giphy);
    giphyGet_ = &Queries::useGiphyGet(*client_, this, *sources_.giphy);
    // Repeated builds can get the same query object again; the unique connection keeps its signal
    // from being connected once more each time.
    for (PagedQueryBase* query :
         std::initializer_list<PagedQueryBase*>{tenorSearch_, tenorGet_, giphySearch_, giphyGet_})
        connect(query, &PagedQueryBase::changed, this, &GifSearch::scheduleBuild, Qt::UniqueConnection);

    const QStringList searchTenor = tenorAddresses(*tenorSearch_);
    const QStringList searchGiphy = giphyAddresses(*giphySearch_);
    // A search counts only once it has found an address. While "cat" is still being fetched, or
    // when it finds nothing, this is false and the featured lists are used.
    const bool search = !text.isEmpty() && !(searchTenor.isEmpty() && searchGiphy.isEmpty());
    const bool hasData = search ? tenorSearch_->hasData() || giphySearch_->hasData()
                                : tenorGet_->hasData() || giphyGet_->hasData();
    // A service that cannot be reached says so in its own line; the other's results still show.
    const bool searching = !text.isEmpty();
    // With the featured lists standing in for a search, a failure of either query counts; once
    // search results show, only the search query matters.
    tenorFailed_ = (searching && tenorSearch_->failed()) || (!search && tenorGet_->failed());
    giphyFailed_ = (searching && giphySearch_->failed()) || (!search && giphyGet_->failed());
    const bool bothFailed = search ? tenorSearch_->failed() && giphySearch_->failed()
                                   : tenorGet_->failed() && giphyGet_->failed();
    if (!hasData && bothFailed)
        results_->showNothing(); // nothing is coming: no placeholders
    else if (!hasData)
        results_->showPlaceholders();
    else if (search)
        results_->showTiles(searchTenor, searchGiphy, true);
    else
        results_->showTiles(tenorAddresses(*tenorGet_), giphyAddresses(*giphyGet_), false);

    if (text != builtText_) {
        // Noted before the refresh is queued, so that later builds for the same text do not start
        // it over.
        builtText_ = text;
        // A new text: back to the top once this frame is out, then every page of both searches
        // again for it. An empty text just shows the featured list.
        if (!text.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                emit restarting();
                giphySearch_->refreshAll();
                tenorSearch_->refreshAll();
            });
        }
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
