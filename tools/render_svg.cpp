// Renders an SVG picture to a PNG: the program's icons and logo, and the GIF services' wordmarks,
// are drawn from their SVG sources at build time. A size N gives a square of N pixels; xN gives a
// height of N pixels and the width that keeps the picture's own proportions.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: render_svg <picture.svg> <size | xheight> <output.png>\n";
        return 2;
    }
    const QByteArray sizeArgument(argv[2]);
    const bool byHeight = sizeArgument.startsWith('x');
    const int size = (byHeight ? sizeArgument.mid(1) : sizeArgument).toInt();
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const QSize natural = svg.defaultSize();
    if (!svg.isValid() || size <= 0 || natural.isEmpty()) {
        std::cerr << "render_svg: cannot read " << argv[1] << "\n";
        return 1;
    }
    const int width = byHeight ? qRound(double(size) * natural.width() / natural.height()) : size;
    QImage image(width, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::cerr << "render_svg: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
