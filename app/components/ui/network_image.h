#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace pickora {

// The process's client for pictures from the web, with a disk cache beside the program's other
// caches, so a picture shown once comes from the cache afterwards.
QNetworkAccessManager& networkImageClient();

// Fetches the picture at an https address through the image client and decodes it (PNG, GIF,
// SVG and the other formats Qt reads), an SVG at `height` pixels high. Throws std::runtime_error
// for another scheme, a failed request or data that is no picture.
QCoro::Task<QImage> loadNetworkImage(QUrl address, int height);

// A picture from the web at a fixed height, scaled to fit. Until it arrives, and for good when it
// cannot be loaded, its place stays empty.
class NetworkImage : public QWidget {
    Q_OBJECT
  public:
    NetworkImage(QUrl address, int height, QWidget* parent = nullptr);

    bool isLoaded() const { return !image_.isNull(); }
    QSize sizeHint() const override;

  signals:
    // The picture arrived (true) or could not be loaded (false).
    void finished(bool loaded);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QCoro::Task<> load();

    QUrl address_;
    int height_;
    QImage image_;
};

} // namespace pickora
