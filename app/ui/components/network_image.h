#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QObject;

namespace pickora {

// Fetches the picture at an https address through the process's picture cache (one download
// shared with every other reader of the address, kept on disk) and decodes it. `requester` is
// the widget that shows it: once it is gone, a download that no one else waits for stops. Throws
// std::runtime_error for another scheme, a failed download or data that is no picture.
QCoro::Task<QImage> loadNetworkImage(QUrl address, int height, QObject* requester = nullptr);

// Decodes a picture file (PNG, GIF, SVG and the other formats Qt reads, told by content, not by
// name), an SVG at `height` pixels high. Throws std::runtime_error when the file cannot be read
// or holds no picture.
QImage readImageFile(const QString& path, int height);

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
