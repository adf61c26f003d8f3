// tidewick-icons OUTPUT_FOLDER: writes the program's icon into an icon theme
// tree, OUTPUT_FOLDER/hicolor/<N>x<N>/apps/brindlewharf-tidewick.png for the
// usual sizes and OUTPUT_FOLDER/hicolor/scalable/apps/brindlewharf-tidewick.svg,
// drawn by the same code as the window's icon. Run by the build.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

#include "ui/kit/artwork.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: tidewick-icons OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]) + "/hicolor";
    const QString name = "brindlewharf-tidewick";
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder) || !tw::programIconImage(size).save(folder + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon into %s\n", size, size, qPrintable(folder));
            return 1;
        }
    }
    const QString scalable = theme + "/scalable/apps";
    QFile svg(scalable + "/" + name + ".svg");
    if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(tw::programIconSvg().toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write the scalable icon into %s\n", qPrintable(scalable));
        return 1;
    }
    return 0;
}
