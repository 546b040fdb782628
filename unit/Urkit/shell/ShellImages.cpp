/*
 * Hands out icons that name a built-in picture but hold no pixels yet. Loading registers the
 * resources, checks the size and that the picture exists, and wraps the path in an icon engine.
 * The engine decodes the picture on the first call that needs it and passes that call and later
 * ones to the decoded icon.
 */
#include "ShellImages.h"

#include "Exception.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPixmap>

#include <optional>

// Outside any namespace, as the resource initialiser requires.
static void initShellImagesResource()
{
    Q_INIT_RESOURCE(ShellImages);
}

namespace {
QString resourcePath(const QString &name)
{
    return QStringLiteral(":/glyphs/%1.png").arg(name.toLower());
}

QIcon decodedShellImage(const QString &path, int size)
{
    QImage image(path);
    MX_ASSERT_MSG(!image.isNull(), QStringLiteral("Chybí obrázek %1").arg(path));
    // The proportions are kept, so a 32x16 picture asked for at 16 becomes 16x8.
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(image));
}

// A picture decoded when it is first drawn or asked about: the start loads
// whole image lists of which it shows a few.
class ShellIconEngine : public QIconEngine {
public:
    ShellIconEngine(QString path, int size) : m_path(std::move(path)), m_size(size) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // QIcon::pixmap multiplies by the ratio itself, so size is divided first: 32 at scale 2
        // asks for 16 at ratio 2.
        return icon().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Answered without decoding; LoadShellImage has already checked that the picture exists.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ShellIconEngine"); }
    // The copy takes along an icon that is already decoded.
    QIconEngine *clone() const override { return new ShellIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_icon) m_icon = decodedShellImage(m_path, m_size);
        return *m_icon;
    }

    QString m_path;
    int m_size;
    std::optional<QIcon> m_icon;
};
} // namespace

void InitShellImages()
{
    static const bool done = [] {
        initShellImagesResource();
        return true;
    }();
    (void)done;
}

bool ShellImageExists(const QString &name)
{
    InitShellImages();
    return QFile::exists(resourcePath(name));
}

QIcon LoadShellImage(const QString &name, int size)
{
    MX_ASSERT_MSG(size == 16 || size == 48, QStringLiteral("Nepodporovaná velikost obrázku %1").arg(size));
    InitShellImages();
    const QString path = resourcePath(name);
    // Checked here because decoding comes later: a wrong name fails at the load, not at the first
    // paint.
    MX_ASSERT_MSG(QFile::exists(path), QStringLiteral("Chybí obrázek %1").arg(name));
    return QIcon(new ShellIconEngine(path, size));
}
