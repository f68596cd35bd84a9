// The viewer: opens the file named on the command line and shows it.
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

#include "image/image_record.h"
#include "import/readers.h"
#include "shell/pointer.h"
#include "shell/qt/qt_platform.h"

namespace {

constexpr const char* kTitle = "Lumy 1.7";

class PictureWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!image.imageLoaded) {
            painter.fillRect(rect(), QColor(0xCC, 0xCC, 0xCC));
            return;
        }
        painter.fillRect(rect(), Qt::black);
        const QImage picture = QtBitmapImage(image.dispBitmap);
        if (picture.isNull())
            return;
        QSize fitted = picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, fitted.width() < picture.width());
        painter.drawImage(target, picture);
    }
};

bool OpenPicture(PictureWindow& window, const QString& path)
{
    ReleaseImage();
    image.imageLoaded = 0;
    image.imageFileName = path.toStdString();
    SetWaitPointer(QtWindowHandle(&window));
    const bool ok = LoadImageFile(image.imageFileName) == 0;
    if (ok) {
        image.imageLoaded = 1;
        CreateDisplayBitmap(QtWindowHandle(&window));
    } else {
        ReleaseImage();
    }
    RestorePointer();
    return ok && image.imageLoaded;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PictureWindow window;
    window.setWindowTitle(kTitle);
    window.resize(800, 600);
    window.show();
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        if (OpenPicture(window, path)) {
            const QString name = path.section('/', -1);
            window.setWindowTitle(QString("%1 - %2").arg(kTitle, name));
        } else {
            QMessageBox::warning(&window, path, "Error: The format of the file you indicated is not supported.");
        }
    }
    return app.exec();
}
