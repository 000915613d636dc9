// Records the drawing of an SVG picture as a QPicture: the painter calls that draw it, which the
// program replays as vector shapes at whatever size it needs (the shell's icons), so that it keeps
// SVG sources without carrying Qt's SVG module. The picture's view box is recorded onto the square
// or rectangle of its own size from 0,0.
#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: record_svg <picture.svg> <output.pic>\n";
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const QSize natural = svg.defaultSize();
    if (!svg.isValid() || natural.isEmpty()) {
        std::cerr << "record_svg: cannot read " << argv[1] << "\n";
        return 1;
    }
    QPicture picture;
    QPainter painter(&picture);
    svg.render(&painter, QRectF(QPointF(0, 0), natural));
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
        std::cerr << "record_svg: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
