// A window with one text field, for the typing tests: it writes the field's
// text to the file named by its argument at every change, and the line
// "[Enter]" after the text when Enter is pressed in it.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>

namespace {

void save(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text.toUtf8());
    file.commit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("textfield_probe"));
    field.resize(400, 40);
    QObject::connect(&field, &QLineEdit::textChanged, &field,
                     [&](const QString& text) { save(out, text); });
    QObject::connect(&field, &QLineEdit::returnPressed, &field,
                     [&] { save(out, field.text() + QStringLiteral("\n[Enter]")); });
    field.show();
    field.activateWindow();
    save(out + QStringLiteral(".ready"), QString::number(field.winId()));
    return app.exec();
}
