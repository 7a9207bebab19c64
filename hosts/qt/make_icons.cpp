// Writes the application icon for a desktop's icon theme:
//   make_icons OUT_DIR NAME  ->  OUT_DIR/hicolor/<n>x<n>/apps/NAME.png for each
//   size the menus ask for, and OUT_DIR/hicolor/scalable/apps/NAME.svg.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

#include "res/art.h"

// Exits with 2 for a wrong argument count and 1 when any file cannot be written; the PNG sizes are
// written first, then the SVG.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUT_DIR NAME\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const res::Image icon = res::RenderIcon(size);
        // Wraps the rendered pixels without copying them, at four bytes a pixel, so a 48 px row
        // spans 192 bytes.
        const QImage image(reinterpret_cast<const uchar*>(icon.argb.data()), icon.width,
                           icon.height, icon.width * 4, QImage::Format_ARGB32);
        // Both %2 take the size: an OUT_DIR of icons at size 48 gives icons/hicolor/48x48/apps.
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        // mkpath also succeeds on a folder that already exists; quality 0 asks for PNG's strongest
        // compression.
        if (!QDir().mkpath(folder) || !image.save(folder + "/" + name + ".png", "PNG", 0)) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    const QString folder = out + "/hicolor/scalable/apps";
    QFile svg(folder + "/" + name + ".svg");
    if (!QDir().mkpath(folder) || !svg.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return 1;
    }
    const std::string text = res::IconSvg();
    svg.write(text.data(), static_cast<qint64>(text.size()));
    return 0;
}
