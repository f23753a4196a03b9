// The settings dialog on real widgets: its pages generated from the settings
// table, what each kind of control stores, the search, "Default settings"
// and a round trip through the settings file.
#include "core/keywords/keywordstore.h"
#include "core/settings/settingsfile.h"
#include "settings/pages/settingsmodel.h"
#include "settings/widgets/settingcontrols.h"
#include "settings/widgets/settingsdialog.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::TempDataFolder;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Runs `act` on the next modal dialog of type T once it is up (the code
// under test opens it with exec(), which does not return until it closes).
template <typename T> void whenModal(std::function<void(T&)> act) {
    // Polls every 5 ms. The exec() of the dialog keeps the event loop running, so the timer still
    // fires. whenModal must be called before the step that opens the dialog, because that step
    // blocks until the dialog closes. The timer has no parent and deletes itself once it finds a
    // dialog; until then it keeps polling.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The active modal may be of a different type. The cast then yields null and polling goes
        // on.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before `act` runs, so `act` is done once even if it processes events.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

// Queues the answer for the next colour dialog: it selects `colour` and accepts.
void answerColour(QColor colour) {
    whenModal<QColorDialog>([colour](QColorDialog& d) {
        d.setCurrentColor(colour);
        d.accept();
    });
}

// Clicks `answer` in the next message box. That box must offer the button.
void answerQuestion(QMessageBox::StandardButton answer) {
    whenModal<QMessageBox>([answer](QMessageBox& box) { box.button(answer)->click(); });
}

class SettingsDialogTest : public ::testing::Test {
protected:
    // dialog is declared last, so setup, writes and applied exist before it is built. hooks() is
    // called during construction and captures this.
    SettingsDialogTest() : dialog(setup, hooks()) {}

    // The first hook stands in for writing the settings file: it counts the call and reports
    // success. The second records the name of each key as it is applied.
    SettingsDialogHooks hooks() {
        return {[this] {
                    ++writes;
                    return true;
                },
                [this](const SetupKeyDef& key) { applied.append(QString::fromUtf16(key.name)); }};
    }

    // The dialog is shown and activated so that focus changes and key clicks reach its widgets.
    void SetUp() override {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }));
    }

    // A control's object name is its setting key. A missing control throws, so the test fails with
    // that key named.
    SettingControl& control(const QString& key) {
        auto* c = dialog.findChild<SettingControl*>(key);
        if (!c) throw std::runtime_error("no control for " + key.toStdString());
        return *c;
    }
    // focusTarget is the inner widget the user edits. The cast checks that the control is of the
    // expected kind.
    template <typename T> T& part(const QString& key) {
        auto* w = qobject_cast<T*>(control(key).focusTarget());
        if (!w) throw std::runtime_error("unexpected control for " + key.toStdString());
        return *w;
    }
    // The live value held in setup, turned into text the same way the controls' values are
    // compared.
    QString value(const QString& key) { return setupValueText(setup, *findSetupKey(key)); }
    QString status() { return dialog.findChild<QLabel*>(s("status"))->text(); }
    QString shownPage() {
        auto* list = dialog.findChild<QListWidget*>(s("pages"));
        return list->currentItem() ? list->currentItem()->text() : QString();
    }
    // The results list is visible only while a search is under way.
    bool resultsShown() {
        auto* results = dialog.findChild<QListWidget*>(s("results"));
        return results->isVisible();
    }

    // Gives the part the focus, types `text` over what it holds and leaves
    // it with Tab, as a user finishes typing.
    void typeInto(QWidget& field, const QString& text) {
        // The offscreen platform does not hand the activation back when a
        // dialog opened from this one (a colour or file dialog) closes.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }));
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
        // Ctrl+A selects the old contents so the typing replaces them. An empty text is entered as
        // Delete.
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(&field, Qt::Key_Delete);
        else
            QTest::keyClicks(&field, text);
        // Tab moves the focus away, which is when a field stores its value.
        QTest::keyClick(&field, Qt::Key_Tab);
    }

    lorvanta::Setup setup;
    int writes = 0;
    QStringList applied;
    SettingsDialog dialog;
};

// Legacy keys get no control. Every other key has one whose editability, shown value, accessible
// name and tooltip follow its definition. The widget kind follows from the limits, checked in this
// order: read-only line edit, combo box for choices, spin box for a range, check box for Bool,
// font combo box.
TEST_F(SettingsDialogTest, EveryEditableKeyHasTheControlItsLimitsAskFor) {
    for (const SetupKeyDef& key : setupKeys()) {
        const QString name = QString::fromUtf16(key.name);
        SCOPED_TRACE(name.toStdString());
        auto* c = dialog.findChild<SettingControl*>(name);
        if (key.flag == SetupFlag::Legacy) {
            EXPECT_EQ(c, nullptr) << "keys read only from old files are on no page";
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->editable(), isEditableSetting(key));
        EXPECT_EQ(c->value(), value(name)) << "shows the live value";
        EXPECT_EQ(c->focusTarget()->accessibleName(), QString::fromUtf16(key.caption));
        // The tooltip may sit on the inner widget or on the control itself, but at least one of
        // them carries it.
        EXPECT_FALSE(c->focusTarget()->toolTip().isEmpty() && c->toolTip().isEmpty());
        if (!isEditableSetting(key)) {
            auto* field = qobject_cast<QLineEdit*>(c->focusTarget());
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->isReadOnly());
        } else if (key.limits.kind == SetupLimitKind::Choices) {
            auto* combo = qobject_cast<QComboBox*>(c->focusTarget());
            ASSERT_NE(combo, nullptr);
            // The combo holds at least one entry for each choice.
            EXPECT_GE(combo->count(), setupChoices(key).size());
        } else if (key.limits.kind == SetupLimitKind::Range) {
            auto* spin = qobject_cast<QSpinBox*>(c->focusTarget());
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->minimum(), key.limits.min);
            EXPECT_EQ(spin->maximum(), key.limits.max);
        } else if (key.type == SetupType::Bool) {
            EXPECT_NE(qobject_cast<QCheckBox*>(c->focusTarget()), nullptr);
        } else if (key.limits.kind == SetupLimitKind::Font) {
            EXPECT_NE(qobject_cast<QFontComboBox*>(c->focusTarget()), nullptr);
        }
    }
}

TEST_F(SettingsDialogTest, EachKindOfControlStoresItsValueAndAppliesItOnce) {
    // The temporary wav file exists, so both the typed path and the path chosen in the dialog name
    // a real file.
    QTemporaryDir sounds;
    const QString ding = sounds.filePath(s("ding.wav"));
    QFile(ding).open(QIODevice::WriteOnly);
    struct Case {
        const char* key;
        std::function<void()> act;
        QString stored;
    };
    // Each case pairs one user action with the stored text it must produce. maxvisible starts at
    // 12, so Key_Up gives 13.
    const Case cases[] = {
        {"stayontop", [&] { part<QCheckBox>(s("stayontop")).click(); }, s("1")},
        {"maxvisible", [&] { QTest::keyClick(&part<QSpinBox>(s("maxvisible")), Qt::Key_Up); },
         s("13")},
        {"maxdropdown", [&] { typeInto(part<QSpinBox>(s("maxdropdown")), s("250")); }, s("250")},
        {"inputassistsorting",
         [&] { QTest::keyClick(&part<QComboBox>(s("inputassistsorting")), Qt::Key_Down); }, s("1")},
        {"textcolor",
         [&] {
             answerColour(QColor(0x11, 0x22, 0x33));
             part<QPushButton>(s("textcolor")).click();
         },
         QString::number(0x332211)},
        {"expandfontcolor",
         [&] {
             answerColour(QColor(0xAB, 0xCD, 0xEF));
             part<QPushButton>(s("expandfontcolor")).click();
         },
         s("ABCDEF")},
        {"successsound", [&] { typeInto(part<QLineEdit>(s("successsound")), ding); }, ding},
        {"failsound",
         [&] {
             whenModal<QFileDialog>([&](QFileDialog& d) {
                 d.selectFile(ding);
                 // accept is called by name through the meta-object system rather than directly.
                 QMetaObject::invokeMethod(&d, "accept");
             });
             // The first push button inside the control is the one that opens the file dialog.
             control(s("failsound")).findChild<QPushButton*>()->click();
         },
         ding},
        {"fontname",
         [&] { typeInto(*part<QFontComboBox>(s("fontname")).lineEdit(), s("DejaVu Sans")); },
         s("DejaVu Sans")},
        {"calcformat", [&] { typeInto(part<QLineEdit>(s("calcformat")), s("%.4f")); }, s("%.4f")},
    };
    for (const Case& c : cases) {
        const QString key = s(c.key);
        SCOPED_TRACE(c.key);
        applied.clear();
        // Guards each case: an action that left the value unchanged would pass the checks below
        // without proving anything.
        ASSERT_NE(value(key), c.stored) << "the case must change the value";
        c.act();
        EXPECT_EQ(value(key), c.stored);
        EXPECT_EQ(control(key).value(), c.stored);
        // The apply hook runs exactly once per change, and only for the key that changed.
        EXPECT_EQ(applied, QStringList{key});
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(writes, 0) << "changes are written when the dialog closes";
}

TEST_F(SettingsDialogTest, ARefusedValueLeavesTheSetupAndShowsWhy) {
    struct Case {
        const char* key;
        const char* typed;
    };
    // Each typed value here is refused by the control.
    const Case cases[] = {{"separator", ""}, {"calcchar", " #"}, {"calcformat", ""}};
    for (const Case& c : cases) {
        const QString key = s(c.key);
        SCOPED_TRACE(c.key);
        const QString before = value(key);
        typeInto(part<QLineEdit>(key), s(c.typed));
        EXPECT_EQ(value(key), before);
        // After a refusal the control shows the stored value again, and the status line names the
        // setting by its caption.
        EXPECT_EQ(control(key).value(), before) << "the old value shows again";
        EXPECT_TRUE(status().contains(QString::fromUtf16(findSetupKey(key)->caption)))
            << status().toStdString();
        EXPECT_TRUE(applied.isEmpty());
    }
}

// noalttab takes effect only after a restart, so the status line says so.
TEST_F(SettingsDialogTest, ARestartKeySaysSo) {
    part<QCheckBox>(s("noalttab")).click();
    EXPECT_EQ(value(s("noalttab")), s("1"));
    EXPECT_TRUE(status().contains(s("restart"))) << status().toStdString();
    // A key that applies at once clears the note again.
    part<QCheckBox>(s("stayontop")).click();
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
}

TEST_F(SettingsDialogTest, SearchFindsBySettingCaptionKeyNameAndHelpAndFocusesIt) {
    struct Case {
        const char* query;
        const char* key;
        SetupGroup page;
    };
    // The queries match, in turn, a caption phrase, a key name and a word from the help text.
    const Case cases[] = {
        {"visible list rows", "maxvisible", SetupGroup::List},
        {"popatcursor", "popatcursor", SetupGroup::General},
        {"wheel", "listnoscrollbar", SetupGroup::Appearance},
    };
    QLineEdit& search = dialog.searchBox();
    EXPECT_EQ(search.accessibleName(), s("Search settings"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // Each search starts from the Browser page, so the page switch to the result's page can be
        // seen.
        dialog.showPage(SetupGroup::Browser);
        QTest::keyClick(&dialog, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return search.hasFocus(); }));
        search.clear();
        QTest::keyClicks(&search, s(c.query));
        ASSERT_TRUE(resultsShown());
        auto* results = dialog.findChild<QListWidget*>(s("results"));
        ASSERT_GE(results->count(), 1);
        // A result item keeps the key name in its UserRole data and shows the page caption in its
        // text.
        EXPECT_EQ(results->item(0)->data(Qt::UserRole).toString(), s(c.key));
        EXPECT_TRUE(results->item(0)->text().contains(setupGroupCaption(c.page)));
        // Enter opens the first result: the list hides, the result's page is shown, its control
        // takes the focus and exactly one widget gets the "found" property.
        QTest::keyClick(&search, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter opens the result, not the default button";
        EXPECT_FALSE(resultsShown());
        EXPECT_EQ(shownPage(), setupGroupCaption(c.page));
        SettingControl& found = control(s(c.key));
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.focusTarget()->hasFocus(); }));
        EXPECT_TRUE(found.focusTarget()->isVisible());
        const QList<QWidget*> marked = dialog.findChildren<QWidget*>();
        EXPECT_EQ(std::count_if(marked.begin(), marked.end(),
                                [](QWidget* w) { return w->property("found").toBool(); }),
                  1)
            << "one setting is highlighted";
    }
}

TEST_F(SettingsDialogTest, ClearingTheSearchReturnsToThePageShownBefore) {
    dialog.showPage(SetupGroup::Clipboard);
    QLineEdit& search = dialog.searchBox();
    search.setFocus();
    QTest::keyClicks(&search, s("no such setting anywhere"));
    ASSERT_TRUE(resultsShown());
    auto* results = dialog.findChild<QListWidget*>(s("results"));
    // A search with no match shows a single line that cannot be selected. Enter on it opens
    // nothing and does not close the dialog.
    ASSERT_EQ(results->count(), 1);
    EXPECT_EQ(results->item(0)->flags(), Qt::NoItemFlags) << "a 'nothing found' line only";
    QTest::keyClick(&search, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // Escape in a search with text clears it rather than closing the dialog.
    QTest::keyClick(&search, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_FALSE(resultsShown());
    EXPECT_EQ(shownPage(), setupGroupCaption(SetupGroup::Clipboard));
    EXPECT_EQ(writes, 0);
}

// reload brings the controls up to date with setup but does not call the apply hook.
TEST_F(SettingsDialogTest, ReloadShowsTheSetupWithoutApplyingIt) {
    setup.maxvisible = 30;
    setup.stayontop = true;
    setup.fontname = s("Liberation Mono");
    dialog.reload();
    EXPECT_EQ(control(s("maxvisible")).value(), s("30"));
    EXPECT_EQ(control(s("stayontop")).value(), s("1"));
    EXPECT_EQ(control(s("fontname")).value(), s("Liberation Mono"));
    EXPECT_TRUE(applied.isEmpty());
}

// posx is not an editable setting, so "Default settings" keeps it. Answering No leaves everything
// as it was. Yes resets every editable key to the value a default-constructed Setup holds. Only
// the three keys that differed from their defaults are applied.
TEST_F(SettingsDialogTest, DefaultSettingsAsksThenRestoresEveryEditableKey) {
    setup.maxvisible = 30;
    setup.stayontop = true;
    setup.calcformat = s("%.2f");
    setup.posx = 500; // kept by the program, not a setting to reset
    dialog.reload();
    auto* defaults = dialog.findChild<QPushButton*>(s("defaults"));

    answerQuestion(QMessageBox::No);
    defaults->click();
    EXPECT_EQ(setup.maxvisible, 30) << "nothing changes without a yes";
    EXPECT_TRUE(applied.isEmpty());

    answerQuestion(QMessageBox::Yes);
    defaults->click();
    const lorvanta::Setup fresh;
    for (const SetupKeyDef& key : setupKeys()) {
        if (!isEditableSetting(key)) continue;
        EXPECT_EQ(setupValueText(setup, key), setupValueText(fresh, key))
            << QString::fromUtf16(key.name).toStdString();
    }
    EXPECT_EQ(setup.posx, 500);
    applied.sort();
    EXPECT_EQ(applied, (QStringList{s("calcformat"), s("maxvisible"), s("stayontop")}));
    // Defaults: maxvisible 12 and calcformat "%.10g".
    EXPECT_EQ(control(s("maxvisible")).value(), s("12"));
    EXPECT_EQ(control(s("calcformat")).value(), s("%.10g"));
    EXPECT_TRUE(dialog.isVisible());
}

// Each way of closing hides the dialog and calls the write hook exactly once. The dialog is shown
// again for each round.
TEST_F(SettingsDialogTest, EveryWayOfClosingWritesOnce) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Close", [&] { dialog.findChild<QPushButton*>(s("close"))->click(); }},
        {"Escape", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"title bar", [&] { dialog.close(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        writes = 0;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }));
        close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(writes, 1);
    }
}

// Text still being typed when Escape closes the dialog is stored and applied before the single
// write.
TEST_F(SettingsDialogTest, TextTypedButNotLeftIsKeptWhenTheDialogCloses) {
    QLineEdit& field = part<QLineEdit>(s("startup"));
    field.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    QTest::keyClicks(&field, s("notes"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(setup.startup, s("notes"));
    EXPECT_EQ(applied, QStringList{s("startup")});
    EXPECT_EQ(writes, 1);
}

// setPageWidget places a custom widget on the Hotkeys page and takes over hotkey and hotkeyadd,
// hiding their controls. Other keys on that page, such as hotkeyhide, keep their own controls.
// setKeywordsPage puts Keywords first in the page list. A search hit on a taken-over key opens its
// page and focuses the custom widget.
TEST_F(SettingsDialogTest, APageWidgetTakesTheKeysItEdits) {
    auto* hotkeys = new QLineEdit;
    hotkeys->setAccessibleName(s("Main hotkey"));
    dialog.setPageWidget(SetupGroup::Hotkeys, hotkeys, {s("hotkey"), s("hotkeyadd")});
    auto* keywords = new QWidget;
    dialog.setKeywordsPage(keywords);
    auto* list = dialog.findChild<QListWidget*>(s("pages"));
    EXPECT_EQ(list->item(0)->text(), s("Keywords"));
    dialog.showKeywords();
    EXPECT_TRUE(keywords->isVisible());

    dialog.showPage(SetupGroup::Hotkeys);
    EXPECT_TRUE(hotkeys->isVisible());
    EXPECT_FALSE(control(s("hotkey")).isVisible()) << "the widget edits it";
    EXPECT_TRUE(control(s("hotkeyhide")).isVisible());

    dialog.showKeywords();
    dialog.searchBox().setFocus();
    QTest::keyClicks(&dialog.searchBox(), s("hotkey modifiers"));
    QTest::keyClick(&dialog.searchBox(), Qt::Key_Return);
    EXPECT_EQ(shownPage(), setupGroupCaption(SetupGroup::Hotkeys));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hotkeys->hasFocus(); }));
}

// Change, write, start again, read back: through the real settings file.
TEST(SettingsDialogRoundTrip, ChangesReachTheFileAndKeywordsSurviveDefaults) {
    TempDataFolder dir;
    const DataFolder folder = DataFolder::at(dir.path());
    QStringList appliedKeys;
    {
        KeywordStore store;
        lorvanta::Setup setup;
        SettingsFile file(folder, dir.fake.platform(), store, setup);
        // With the first-run keywords turned off, the store holds only the one word added below.
        file.setLoadFirstRunKeywords(false);
        ASSERT_EQ(file.ReadSettings(false), SettingsFile::ReadResult::FirstRun);
        auto word = std::make_unique<TExeWord>();
        word->keywords = s("mail");
        word->command = s("thunderbird");
        store.append(std::move(word));

        int writes = 0;
        // Here the write hook really writes the settings file.
        SettingsDialog dialog(
            setup, {[&] {
                        ++writes;
                        return file.WriteSettings(false).ok();
                    },
                    [&](const SetupKeyDef& k) { appliedKeys.append(QString::fromUtf16(k.name)); }});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto control = [&](const char* key) { return dialog.findChild<SettingControl*>(s(key)); };

        // Changed, then undone by "Default settings".
        qobject_cast<QCheckBox*>(control("close")->focusTarget())->click();
        answerQuestion(QMessageBox::Yes);
        dialog.findChild<QPushButton*>(s("defaults"))->click();
        ASSERT_FALSE(setup.close);

        qobject_cast<QCheckBox*>(control("stayontop")->focusTarget())->click();
        qobject_cast<QSpinBox*>(control("maxhistory")->focusTarget())->setValue(250);
        qobject_cast<QComboBox*>(control("inputassistsorting")->focusTarget())->setCurrentIndex(1);
        answerColour(QColor(0x10, 0x20, 0x30));
        qobject_cast<QPushButton*>(control("windowcolor")->focusTarget())->click();
        auto* search = qobject_cast<QLineEdit*>(control("fastsearch")->focusTarget());
        search->setText(s("duckduckgo"));
        // setText does not emit editingFinished, so the signal is sent by hand for the line edit
        // to store its value.
        Q_EMIT search->editingFinished();
        dialog.close();
        EXPECT_EQ(writes, 1);
        EXPECT_TRUE(QFileInfo::exists(file.settingsPath()));
    }

    // Fresh objects read the file back. Loaded, rather than FirstRun, proves the close wrote it.
    KeywordStore store;
    lorvanta::Setup setup;
    SettingsFile file(folder, dir.fake.platform(), store, setup);
    ASSERT_EQ(file.ReadSettings(false), SettingsFile::ReadResult::Loaded);
    EXPECT_FALSE(setup.close);
    EXPECT_TRUE(setup.stayontop);
    EXPECT_EQ(setup.maxhistory, 250);
    EXPECT_EQ(setup.inputassistsorting, 1);
    // Red 0x10, green 0x20, blue 0x30 are stored with red in the lowest byte, giving 0x302010.
    EXPECT_EQ(setup.windowcolor, 0x302010);
    EXPECT_EQ(setup.fastsearch, s("duckduckgo"));
    // "Default settings" changed only setup, so the keyword added before the write is read back
    // intact.
    ASSERT_EQ(store.size(), 1) << "Default settings left the keywords alone";
    EXPECT_EQ(store.at(0).keywords, s("mail"));
    EXPECT_EQ(store.at(0).command, s("thunderbird"));
}

} // namespace

namespace {

// A key's own button (the import address's "Test") acts on the value the
// field holds, even one typed but not yet left.
TEST_F(SettingsDialogTest, AKeyButtonSeesTheValueTypedBesideIt) {
    QString seen;
    // addKeyButton returns the new button, or nullptr for a key that has no control.
    QPushButton* test =
        dialog.addKeyButton(s("importurl"), s("Test"), [&] { seen = setup.importurl; });
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(dialog.addKeyButton(s("nosuchkey"), s("Test"), [] {}), nullptr);
    dialog.showPage(SetupGroup::General);
    auto& field = part<QLineEdit>(s("importurl"));
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, s("/tmp/words.exc"));
    // The click stores the typed text, and applies the key, before the button's action runs.
    test->click();
    EXPECT_EQ(seen, s("/tmp/words.exc"));
    EXPECT_TRUE(applied.contains(s("importurl")));
    EXPECT_EQ(test->accessibleName(), s("Test"));
}

} // namespace
