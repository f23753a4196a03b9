// The hotkey on real desktops, measured from outside as a user meets it: a
// real launcher process on openbox (its own hotkey), on i3 and on sway (the
// window manager's binding of "lorvanta -toggle"; on sway once as a native
// Wayland client, once under XWayland). For each desktop it reports
//   - hotkey to focus: from sending the hotkey until the window manager says
//     a launcher window has the keyboard focus (median, 95th percentile);
//   - keys lost when 20 characters and Enter follow the hotkey at once;
//   - keys lost when they follow at once as soon as the launcher has the focus.
// It asserts nothing. Goal: median under 15 ms, no key lost.
//
//   tools/desktops.sh run build/bin/desktop_bench [ROUNDS]     (50 by default)
//
// LORVANTA_DESKTOP_LAUNCHER=/path/to/lorvanta measures another build.

#include "desktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <vector>

using namespace lorvanta::test;

namespace {

QTextStream out(stdout);

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

struct Bench {
    Desktop desktop;
    std::unique_ptr<DesktopKeyboard> keys;
    std::unique_ptr<DesktopView> view;
    std::unique_ptr<DesktopLauncher> launcher;

    bool start() {
        QString error;
        if ((keys = DesktopKeyboard::open(desktop, &error)) &&
            (view = DesktopView::open(desktop, &error)) &&
            (launcher = std::make_unique<DesktopLauncher>(desktop))->start(&error) &&
            waitFor([&] { return view->focused(launcher->pid()); }, 20000))
            return true;
        out << "  the launcher did not come up: " << error << "\n";
        return false;
    }

    bool hidden() { return view->of(launcher->pid()).count == 0; }

    // Hidden, and past the guard against a show right after a hide. Escape
    // may not reach the input box (a list window took the focus); on i3 and
    // sway the binding's toggle then hides the launcher.
    bool hide() {
        for (int escapes = 0; escapes < 3 && !hidden(); ++escapes) {
            keys->escape();
            keys->sync();
            waitFor([&] { return hidden(); }, 1000);
        }
        if (!hidden() && !desktop.ownHotkey()) {
            keys->hotkey();
            keys->sync();
            waitFor([&] { return hidden(); }, 2000);
        }
        if (!hidden()) {
            out << "  the launcher does not hide: " << view->of(launcher->pid()).described << "\n";
            return false;
        }
        QThread::msleep(300);
        return true;
    }

    // Hidden with an empty input box, whatever the round before left in it.
    bool reset() {
        if (hidden()) {
            QThread::msleep(300);
            keys->hotkey();
            keys->sync();
            waitFor([&] { return view->focused(launcher->pid()); }, 3000);
        }
        keys->clearInput();
        keys->sync();
        return hide();
    }

    void timeTheFocus(int rounds) {
        std::vector<double> ms;
        int never = 0;
        for (int i = 0; i < rounds; ++i) {
            if (!hide()) break;
            QElapsedTimer t;
            t.start();
            keys->hotkey();
            if (waitFor([&] { return view->focused(launcher->pid()); }, 3000))
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            else
                ++never;
            keys->sync();
            // No one presses Escape the very moment the launcher appears.
            QThread::msleep(200);
        }
        if (ms.empty()) {
            out << "  hotkey to focus: the launcher never took the focus\n";
            return;
        }
        out << "  hotkey to focus:            median "
            << QString::number(percentile(ms, 0.5), 'f', 2) << " ms, p95 "
            << QString::number(percentile(ms, 0.95), 'f', 2) << " ms over " << ms.size()
            << " presses"
            << (never ? QStringLiteral(" (%1 never focused it)").arg(never) : QString()) << "\n";
    }

    // "mark " and 15 characters, then Enter. Keys that do not arrive are
    // missing from what "mark" receives; without the whole word "mark "
    // nothing runs, and all 20 count as lost.
    void countLostKeys(int rounds, bool afterTheFocus) {
        const QString word = QStringLiteral("Quick7Brown3Fox");
        int done = 0, lost = 0, whole = 0, nothingRan = 0, garbled = 0, oldText = 0;
        bool clean = false;
        for (; done < rounds; ++done) {
            if (!(clean ? hide() : reset())) break;
            clean = false;
            launcher->clearMarks();
            keys->hotkey();
            if (afterTheFocus) {
                keys->sync();
                waitFor([&] { return view->focused(launcher->pid()); }, 3000);
            }
            keys->type(QStringLiteral("mark ") + word);
            keys->enter();
            keys->sync();
            QString got;
            waitFor(
                [&] {
                    const QStringList m = launcher->marks();
                    got = m.isEmpty() ? QString() : m.first();
                    return !got.isEmpty();
                },
                1500);
            if (got.isEmpty()) {
                ++nothingRan;
                lost += 20;
                if (nothingRan <= 3)
                    out << "    round " << done + 1 << " ran nothing; the launcher shows "
                        << view->of(launcher->pid()).described << "\n";
                continue;
            }
            const QString arrived = got.mid(1, got.size() - 2);
            // Text left from the round before, shown again in front of the new keys.
            if (arrived.size() > word.size() && arrived.endsWith(word)) {
                ++oldText;
                continue;
            }
            // What arrived of the word, in order.
            qsizetype matched = 0;
            for (const QChar c : word)
                if (matched < arrived.size() && arrived.at(matched) == c) ++matched;
            lost += int(word.size() - matched);
            if (arrived != word && ++garbled <= 3)
                out << "    round " << done + 1 << ": \"mark\" received " << got << "\n";
            whole += arrived == word;
            clean = arrived == word;
        }
        out << (afterTheFocus ? "  typed once it has the focus: "
                              : "  typed at once:              ")
            << whole << " of " << done << " rounds whole, " << lost << " of " << done * 20
            << " keys lost";
        if (nothingRan) out << "; " << nothingRan << " rounds ran nothing";
        if (oldText) out << "; " << oldText << " rounds found the last round's text before theirs";
        out << "\n";
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    for (const DesktopKind kind : Desktop::all()) {
        Bench b{Desktop::find(kind), nullptr, nullptr, nullptr};
        out << b.desktop.name
            << (b.desktop.ownHotkey() ? " (the launcher's own hotkey)\n"
                                      : " (the desktop's binding of -toggle)\n");
        out.flush();
        if (!b.desktop.missing.isEmpty()) {
            out << "  skipped: " << b.desktop.missing << "\n";
            continue;
        }
        if (!b.start()) continue;
        b.timeTheFocus(rounds);
        out.flush();
        b.countLostKeys(rounds, false);
        out.flush();
        b.countLostKeys(rounds, true);
        out.flush();
    }
    return 0;
}
