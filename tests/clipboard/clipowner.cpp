// A second X client for the capture tests: takes the CLIPBOARD selection
// with one kind of offer and serves it until its standard input closes.
//
//   clipowner text TEXT     text/plain
//   clipowner secret TEXT   text/plain marked as a password manager's secret
//   clipowner image         image/png only
//   clipowner big N         text/plain of N characters
//
// Prints "owned" once the offer is set.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    auto* data = new QMimeData;
    const QString mode = args.at(1);
    if (mode == u"image") {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        data->setImageData(image);
    } else if (mode == u"big") {
        data->setText(QString(args.value(2).toLongLong(), u'b'));
    } else {
        data->setText(args.value(2));
        if (mode == u"secret") data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    }
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    std::puts("owned");
    std::fflush(stdout);
    // Stays the owner until the test closes our input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}
