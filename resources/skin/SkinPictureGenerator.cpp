// Draws the skin pictures of the client: flat, clean pictures in the sizes the
// windows expect, written under the names the windows load them by.
//
// Usage: SkinPictureGenerator <picture folder>
//
// To add a picture, add one line to kPictures below.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

enum class Look {
    Flat,          // one colour
    Bar,           // vertical gradient from the first colour to the second
    Button,        // rounded button face with a gradient on the window face
    Close,         // a cross on a title-bar gradient
    MessageBox,    // rounded box with a caption band, transparent corners
};

struct Picture {
    const char* name;  // below the picture folder, "\" or "/" separated
    int width;
    int height;
    Look look;
    QRgb first;
    QRgb second;
};

constexpr QRgb kFace = qRgb(235, 236, 237);
constexpr QRgb kTitleTop = qRgb(62, 88, 128);
constexpr QRgb kTitleBottom = qRgb(36, 56, 90);

// clang-format off
const Picture kPictures[] = {
    // Dialog and sheet skin.
    {"realtime/cu_property_title.jpg",         16, 26, Look::Bar,    kTitleTop, kTitleBottom},
    {"realtime/cu_property_border_left.jpg",    4, 16, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_property_border_right.jpg",   4, 16, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_property_border_bottom.jpg", 16,  4, Look::Flat,   qRgb(48, 72, 108), 0},
    {"realtime/cu_page_title.jpg",             16, 22, Look::Bar,    qRgb(128, 164, 222), qRgb(86, 124, 194)},
    {"realtime/cu_title_close.jpg",            22, 20, Look::Close,  qRgb(210, 214, 222), 0},
    {"realtime/cu_sel_title_close.jpg",        22, 20, Look::Close,  qRgb(255, 255, 255), qRgb(200, 64, 60)},
    {"realtime/cu_property_btn.jpg",           72, 23, Look::Button, qRgb(96, 136, 200), qRgb(54, 90, 160)},
    {"realtime/cu_property_sel_btn.jpg",       72, 23, Look::Button, qRgb(126, 176, 240), qRgb(72, 122, 212)},
    // Message box.
    {"history/cu_message_box.png",            380, 180, Look::MessageBox, kTitleTop, kTitleBottom},
};
// clang-format on

QColor Mix(QRgb a, QRgb b, double t) {
    return QColor::fromRgbF(static_cast<float>(qRed(a) / 255.0 * (1 - t) + qRed(b) / 255.0 * t),
                            static_cast<float>(qGreen(a) / 255.0 * (1 - t) + qGreen(b) / 255.0 * t),
                            static_cast<float>(qBlue(a) / 255.0 * (1 - t) + qBlue(b) / 255.0 * t));
}

void FillBar(QPainter& painter, const QRectF& area, QRgb top, QRgb bottom) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(top));
    gradient.setColorAt(1, QColor(bottom));
    painter.fillRect(area, gradient);
}

void Draw(QImage& image, const Picture& p) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0, 0, p.width, p.height);
    switch (p.look) {
    case Look::Flat:
        painter.fillRect(all, QColor(p.first));
        break;
    case Look::Bar:
        FillBar(painter, all, p.first, p.second);
        break;
    case Look::Button: {
        painter.fillRect(all, QColor(kFace));
        QPainterPath face;
        face.addRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        QLinearGradient gradient(all.topLeft(), all.bottomLeft());
        gradient.setColorAt(0, QColor(p.first));
        gradient.setColorAt(1, QColor(p.second));
        painter.fillPath(face, gradient);
        painter.setPen(QPen(Mix(p.second, qRgb(0, 0, 0), 0.35), 1));
        painter.drawPath(face);
        break;
    }
    case Look::Close: {
        // The title bar shows through: the button sits 2 pixels below its top.
        const double titleHeight = 26;
        QLinearGradient gradient(QPointF(0, -2), QPointF(0, titleHeight - 2));
        gradient.setColorAt(0, QColor(kTitleTop));
        gradient.setColorAt(1, QColor(kTitleBottom));
        painter.fillRect(all, gradient);
        if (p.second) {
            QPainterPath hot;
            hot.addRoundedRect(all.adjusted(1, 1, -1, -1), 3, 3);
            painter.fillPath(hot, QColor(p.second));
        }
        painter.setPen(QPen(QColor(p.first), 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = all.center();
        painter.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        painter.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
        break;
    }
    case Look::MessageBox: {
        image.fill(Qt::transparent);
        QPainterPath box;
        box.addRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), 5, 3);
        painter.fillPath(box, QColor(kFace));
        painter.save();
        painter.setClipPath(box);
        FillBar(painter, QRectF(0, 0, p.width, 22), p.first, p.second);
        painter.restore();
        painter.setPen(QPen(QColor(96, 108, 130), 1));
        painter.drawPath(box);
        break;
    }
    }
}

bool Write(const QString& folder, const Picture& p) {
    const QString path = folder + "/" + QString::fromLatin1(p.name).replace('\\', '/');
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool png = path.endsWith(".png", Qt::CaseInsensitive);
    QImage image(p.width, p.height, png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(kFace);
    Draw(image, p);
    if (!image.save(path, png ? "PNG" : "JPEG", png ? -1 : 95)) {
        std::fprintf(stderr, "SkinPictureGenerator: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: SkinPictureGenerator <picture folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const Picture& picture : kPictures) {
        if (!Write(folder, picture)) {
            return 1;
        }
    }
    return 0;
}
