// Draws the program's pictures: the 519 x 270 product logo (a capture box with
// the "Vexon+" lettering) and the five 32 x 32 icons of the pages, each once at
// its size and once at twice its size ("@2x"), which Qt takes on displays
// scaled by 2 or more. Usage: draw-images FONT_DIR OUTPUT_DIR
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPair>
#include <QRadialGradient>
#include <QTextStream>

#include <functional>

namespace {

const QColor iconInk(0x44, 0x48, 0x4f);
const QColor accent(0xf2, 0x8c, 0x28);

// Every face of the family reports the family "Open Sans"; the weight picks the face.
QString loadFamily(const QString &fontDir, const QString &face)
{
    const int id = QFontDatabase::addApplicationFont(fontDir + QStringLiteral("/") + face);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QStringLiteral("Sans") : families.first();
}

// An image of width x height logical pixels with scale device pixels to each;
// painters draw on it in logical pixels.
QImage blankImage(int width, int height, int scale)
{
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

void drawBoxBody(QPainter &p)
{
    // Front face, top face and right side of the box in a simple oblique view.
    const QRectF front(70, 140, 340, 90);
    const QPointF depth(40, -45);

    QPainterPath top;
    top.moveTo(front.topLeft());
    top.lineTo(front.topRight());
    top.lineTo(front.topRight() + depth);
    top.lineTo(front.topLeft() + depth);
    top.closeSubpath();
    QLinearGradient topShade(0, 95, 0, 140);
    topShade.setColorAt(0, QColor(0x6b, 0x72, 0x7c));
    topShade.setColorAt(1, QColor(0x4a, 0x50, 0x59));
    p.fillPath(top, topShade);

    QPainterPath side;
    side.moveTo(front.topRight());
    side.lineTo(front.topRight() + depth);
    side.lineTo(front.bottomRight() + depth);
    side.lineTo(front.bottomRight());
    side.closeSubpath();
    p.fillPath(side, QColor(0x2b, 0x2f, 0x35));

    QLinearGradient frontShade(0, front.top(), 0, front.bottom());
    frontShade.setColorAt(0, QColor(0x3d, 0x43, 0x4b));
    frontShade.setColorAt(1, QColor(0x22, 0x26, 0x2b));
    p.fillRect(front, frontShade);

    // A thin highlight along the front edge makes the box read as solid metal.
    p.setPen(QPen(QColor(0x8a, 0x92, 0x9c), 1.5));
    p.drawLine(front.topLeft(), front.topRight());
    p.drawLine(front.topRight(), front.topRight() + depth);

    // Connectors on the side face: a video input and the USB port.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0e, 0x10, 0x12));
    // Ports are drawn as parallelograms that follow the slant of the side face.
    const qreal slant = depth.y() / depth.x();
    for (const QRectF &port : {QRectF(415, 172, 12, 16), QRectF(432, 150, 9, 11)}) {
        const qreal drop = (port.width()) * slant;
        p.drawPolygon(QPolygonF({port.topLeft(), port.topRight() + QPointF(0, drop),
                                 port.bottomRight() + QPointF(0, drop), port.bottomLeft()}));
    }

    // Status light.
    QRadialGradient led(388, 214, 5);
    led.setColorAt(0, QColor(0xb8, 0xff, 0xa8));
    led.setColorAt(1, QColor(0x2f, 0xb3, 0x3c));
    p.setBrush(led);
    p.drawEllipse(QPointF(388, 214), 4, 4);
}

void drawLettering(QPainter &p, const QString &boldFamily, const QString &regularFamily)
{
    QFont big(boldFamily);
    big.setPixelSize(52);
    big.setWeight(QFont::ExtraBold);
    p.setFont(big);
    const QFontMetricsF metrics(big);
    const QString name = QStringLiteral("Vexon");
    const QString plus = QStringLiteral("+");
    const qreal width = metrics.horizontalAdvance(name) + metrics.horizontalAdvance(plus);
    const qreal left = 70 + (340 - width) / 2;
    const qreal baseline = 198;
    p.setPen(Qt::white);
    p.drawText(QPointF(left, baseline), name);
    p.setPen(accent);
    p.drawText(QPointF(left + metrics.horizontalAdvance(name), baseline), plus);

    QFont caption(regularFamily);
    caption.setPixelSize(11);
    caption.setWeight(QFont::DemiBold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    p.setFont(caption);
    p.setPen(QColor(0xb0, 0xb6, 0xbe));
    p.drawText(QRectF(70, 200, 340, 22), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("USB VIDEO CAPTURE"));
}

QImage drawLogo(const QString &boldFamily, const QString &regularFamily, int scale)
{
    QImage image = blankImage(519, 270, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A soft floor shadow: a radial gradient squashed into a flat ellipse.
    p.save();
    p.translate(262, 232);
    p.scale(1.0, 0.12);
    QRadialGradient shadow(QPointF(0, 0), 240);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(0, 0), 240, 240);
    p.restore();

    // The box sits a little above the middle, leaving the floor for the shadow.
    p.translate(0, -22);

    drawBoxBody(p);
    drawLettering(p, boldFamily, regularFamily);
    return image;
}

using IconPainter = std::function<void(QPainter &)>;

QImage drawIcon(const IconPainter &paint, int scale)
{
    QImage image = blankImage(32, 32, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

void paintSearch(QPainter &p)
{
    p.setPen(QPen(iconInk, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
    p.setPen(QPen(iconInk, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
}

void paintFolder(QPainter &p)
{
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.setPen(QPen(QColor(0xb0, 0x74, 0x12), 1.2));
    p.setBrush(QColor(0xe0, 0x9b, 0x2d));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(7, 15);
    front.lineTo(31, 15);
    front.lineTo(28, 26);
    front.closeSubpath();
    p.setBrush(QColor(0xf6, 0xc2, 0x5c));
    p.drawPath(front);
}

void paintSpeaker(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(iconInk);
    p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(9, 12), QPointF(16, 5), QPointF(16, 27),
                             QPointF(9, 20), QPointF(3, 20)}));
}

void paintWaves(QPainter &p, int count)
{
    p.setPen(QPen(iconInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int wave = 0; wave < count; ++wave) {
        const qreal radius = 5 + wave * 5;
        p.drawArc(QRectF(14 - radius, 16 - radius, 2 * radius, 2 * radius), -50 * 16, 100 * 16);
    }
}

void paintMute(QPainter &p)
{
    paintSpeaker(p);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 12), QPointF(28, 20));
    p.drawLine(QPointF(28, 12), QPointF(20, 20));
}

bool save(const QImage &image, const QDir &out, const QString &name)
{
    const QString path = out.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: draw-images FONT_DIR OUTPUT_DIR\n";
        return 2;
    }
    const QString fontDir = args.at(1);
    const QDir out(args.at(2));

    const QString bold = loadFamily(fontDir, QStringLiteral("OpenSans-ExtraBold.ttf"));
    const QString regular = loadFamily(fontDir, QStringLiteral("OpenSans-SemiBold.ttf"));

    const QList<QPair<QString, IconPainter>> icons{
        {QStringLiteral("search"), paintSearch},
        {QStringLiteral("folder"), paintFolder},
        {QStringLiteral("mute-volume"), paintMute},
        {QStringLiteral("low-volume"),
         [](QPainter &p) {
             paintSpeaker(p);
             paintWaves(p, 1);
         }},
        {QStringLiteral("high-volume"),
         [](QPainter &p) {
             paintSpeaker(p);
             paintWaves(p, 3);
         }},
    };
    bool ok = true;
    for (const int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
        ok &= save(drawLogo(bold, regular, scale), out, QStringLiteral("logo") + suffix);
        for (const auto &[name, paint] : icons)
            ok &= save(drawIcon(paint, scale), out, name + suffix);
    }
    return ok ? 0 : 1;
}
