#include "cli_gif.h"

#include "gif/env.h"
#include "gif/gif_address.h"
#include "gif/giphy_client.h"
#include "gif/service_errors.h"
#include "gif/shared_clients.h"
#include "gif/tenor_client.h"
#include "printable.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <optional>
#include <vector>

namespace {

struct Item {
    const char* service;
    QString id, url, description;
};

struct Outcome {
    std::vector<Item> items;
    std::optional<QString> failure;
};

// One line, bounded: a failure's text form may hold a line break and a long body.
QString oneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    if (text.size() > 400) text = text.left(400) + QStringLiteral("…");
    return text;
}

// What the services sent, with no key of ours in any form.
QString redacted(const QString& text) {
    return pickora::redactKeys(pickora::redactKeys(text, pickora::Env::tenor()), pickora::Env::giphy());
}

// The same made safe for a terminal: one answer can then neither forge lines nor send the
// terminal commands. QString's UTF-8 is always valid (a lone surrogate becomes '?').
std::string printable(const QString& text) {
    return pickora::printable(redacted(text).toStdString());
}

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return oneLine(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Without a key the service is not asked: its answer would only be a refusal, or a failed host
// lookup where the services cannot be reached, neither of which says what is wrong.
Outcome unkeyed(const char* service, const char* variable) {
    return {{},
            QStringLiteral("%1: no key is set (%2)").arg(QLatin1String(service), QLatin1String(variable))};
}

QCoro::Task<Outcome> fromTenor(QString query) {
    if (pickora::Env::tenor().isEmpty()) co_return unkeyed("tenor", "PICKORA_TENOR_KEY");
    Outcome out;
    std::exception_ptr error;
    try {
        // One co_await per statement: GCC 12 miscompiles co_await inside a conditional expression.
        auto request = query.isEmpty() ? pickora::sharedTenorClient().featured(QString())
                                       : pickora::sharedTenorClient().search(query, QString());
        const auto page = co_await std::move(request);
        for (const auto& gif : page.results)
            if (auto url = pickora::tenorGifAddress(gif))
                out.items.push_back({"tenor", gif.id, *url, gif.content_description});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) out.failure = QStringLiteral("tenor: ") + describe(error);
    co_return out;
}

QCoro::Task<Outcome> fromGiphy(QString query) {
    if (pickora::Env::giphy().isEmpty()) co_return unkeyed("giphy", "PICKORA_GIPHY_KEY");
    Outcome out;
    std::exception_ptr error;
    try {
        auto request = query.isEmpty() ? pickora::sharedGiphyClient().trending(0)
                                       : pickora::sharedGiphyClient().search(query, 0);
        const auto page = co_await std::move(request);
        if (page.data)
            for (const auto& gif : *page.data)
                if (gif)
                    if (auto url = pickora::giphyGifAddress(*gif))
                        out.items.push_back(
                            {"giphy", gif->id.value_or(QString()), *url, gif->title.value_or(QString())});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) out.failure = QStringLiteral("giphy: ") + describe(error);
    co_return out;
}

QCoro::Task<std::vector<Outcome>> both(QString query) {
    // Both requests are in flight at once; the Tenor results come first.
    auto tenor = fromTenor(query);
    auto giphy = fromGiphy(query);
    std::vector<Outcome> out;
    out.push_back(co_await std::move(tenor));
    out.push_back(co_await std::move(giphy));
    co_return out;
}

} // namespace

int gifCommand(bool json, const std::u16string& query) {
    int argc = 1;
    char name[] = "pickora-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const auto outcomes = QCoro::waitFor(both(QString::fromStdU16String(query)));
    int status = 0;
    auto list = nlohmann::ordered_json::array();
    for (const auto& o : outcomes) {
        for (const auto& item : o.items) {
            // JSON carries the real text, escaped by JSON's own rules.
            if (json)
                list.push_back({{"service", item.service},
                                {"id", redacted(item.id).toStdString()},
                                {"url", redacted(item.url).toStdString()},
                                {"description", redacted(item.description).toStdString()}});
            else
                std::cout << printable(item.url) << '\n';
        }
    }
    // Whatever a text holds, the dump writes it rather than throw (QString's UTF-8 is valid anyway).
    if (json)
        std::cout << list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    std::cout.flush();
    for (const auto& o : outcomes) {
        if (!o.failure) continue;
        std::cerr << "pickora-cli: " << printable(*o.failure) << '\n';
        status = 1;
    }
    return status;
}
