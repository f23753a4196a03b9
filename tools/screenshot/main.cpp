// Takes the README's screenshot: the launcher window with a typed input and
// its candidate list, on a demo data folder, grabbed from the X screen.
// Usage (under an X server): lorvanta-screenshot OUTPUT.png [TEXT [SKIN]]
// SKIN names a skin file of the "skins" folder beside this program.

#include "app/launcherwindow.h"
#include "commands/engine.h"
#include "core/exec/recording.h"
#include "pane/icons/iconthemefiles.h"
#include "pane/resultpane.h"
#include "platform/fake/fakeplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace lorvanta;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    IconThemeFiles::chooseThemeWhenNoneIsSet();
    // lorvanta-screenshot FILE [TEXT [SKIN]]: TEXT is typed instead of "gi".
    if (argc < 2 || argc > 4) return 2;
    QTemporaryDir dir;
    platform::FakePlatform fake;
    const DataFolder folder = DataFolder::at(dir.path());
    CoreState core(folder, fake.platform());
    core.file.ReadSettings(true);
    // The skins lie beside the program, as they do when it is installed.
    fake.programFolder = QCoreApplication::applicationDirPath() + u'/';
    core.setup.skinname =
        fake.programFolder + QStringLiteral("skins/") +
        (argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("scale_dark.skn"));
    core.setup.hide = false;
    const auto add = [&](const char* names, const char* command, const char* comment) {
        auto w = std::make_unique<TExeWord>();
        w->keywords = QString::fromUtf8(names);
        w->command = QString::fromUtf8(command);
        w->comment = QString::fromUtf8(comment);
        core.store.append(std::move(w));
    };
    add("google,g", "https://www.google.com/search?q=$U$", "Search the web");
    add("gimp", "gimp", "Image editor");
    add("git-gui", "git gui", "Git");
    add("github", "https://github.com/search?q=$U$", "Code search");
    // Real files and a folder, so that their rows show the icons of their types.
    const QString home = dir.path() + QStringLiteral("/home/");
    QDir().mkpath(home + QStringLiteral("Gig photos"));
    for (const char* name : {"Gifts 2026.ods", "git-cheatsheet.txt"}) {
        QFile file(home + QString::fromUtf8(name));
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write("Lorvanta\n");
    }
    const QByteArray photos = (home + QStringLiteral("Gig photos")).toUtf8();
    const QByteArray gifts = (home + QStringLiteral("Gifts 2026.ods")).toUtf8();
    const QByteArray cheats = (home + QStringLiteral("git-cheatsheet.txt")).toUtf8();
    add("gig", photos.constData(), "Concert pictures");
    add("gifts", gifts.constData(), "Who gets what");
    add("gitcheat", cheats.constData(), "Git commands");
    for (const char* h :
         {"#2*(3+4)", "google weather oslo", "gimp ~/Pictures/holiday.jpg", "git-gui"})
        core.history.AddToHistory(QString::fromUtf8(h), nullptr, false, core.setup);

    RecordingExpansionServices expansion;
    ExecutionServices services;
    ManualScheduler scheduler;
    SystemClock clock;
    SystemRandom random;
    LauncherWindow window(core, folder, fake.platform(), expansion, services, scheduler, clock,
                          random, ListSources{});
    // Chosen as the user chooses it: its colours and rows go into the settings.
    window.applyDesign(core.setup.skinname);
    window.move(80, 60);
    window.showAndFocus();
    QTest::qWait(300);
    QTest::keyClicks(&window.input(),
                     argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("gi"));
    QTest::qWait(500);
    // The list is part of the window.
    const QRect area = window.frameGeometry().adjusted(-20, -20, 20, 20);
    const QPixmap shot =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
