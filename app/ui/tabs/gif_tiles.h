#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <unordered_map>

class QMovie;

namespace pickora {

class ImageCache;

// The moving pictures of the GIF tab's tiles, by address. Pictures are downloaded through the
// image cache as their tiles come near the view; only the tiles on screen play, the others
// stand still, and those far from the view let go of their decoder until they come back.
class GifTiles : public QObject {
    Q_OBJECT
  public:
    enum class State { none, loading, ready, failed };
    static constexpr int kFadeMs = 500;

    explicit GifTiles(ImageCache& cache, QObject* parent = nullptr);
    ~GifTiles() override;

    // Loads the pictures of `near` and plays those of `onScreen`.
    void follow(const QStringList& near, const QSet<QString>& onScreen);
    // Stops every picture: the tab is out of sight.
    void pauseAll();

    State state(const QString& address) const;
    // The frame to show now; null until the picture is ready.
    QImage frame(const QString& address) const;
    // 0 to 1 over the first half second after the picture arrived.
    qreal opacity(const QString& address) const;
    // Whether a picture on screen is still fading in.
    bool fading() const;
    // Addresses whose picture plays now.
    QSet<QString> playing() const;

  signals:
    // The picture of `address` changed: it arrived, failed or moved on a frame.
    void updated(const QString& address);

  private:
    struct Tile {
        State state = State::none;
        std::unique_ptr<QMovie> movie;
        QElapsedTimer arrived;
        QImage still; // the frame at the time the decoder was let go
    };

    QCoro::Task<> load(QString address);
    bool open(const QString& address, Tile& tile);
    void openNext();

    ImageCache& cache_;
    std::unordered_map<QString, Tile> tiles_; // decoders are not copied
    QSet<QString> onScreen_;
    // Ready pictures near the view whose decoders are made in idle time, one at a time, so
    // that no scrolling frame pays for several at once.
    QStringList toOpen_;
    bool opening_ = false;
};

} // namespace pickora
