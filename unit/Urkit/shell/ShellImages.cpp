#include "ShellImages.h"

#include "Exception.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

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
    QImage image(resourcePath(name));
    MX_ASSERT_MSG(!image.isNull(), QStringLiteral("Chybí obrázek %1").arg(name));
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(image));
}
