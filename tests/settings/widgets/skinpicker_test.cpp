// The skin picker on real widgets over real skin files: the shipped skins
// copied into a program folder, a data folder that overrides one of them,
// and files that cannot be used.
#include "appearance/skins/colour.h"
#include "appearance/skins/skinfile.h"
#include "core/settings/setup.h"
#include "settings/widgets/skinpicker.h"
#include "settings/widgets/skinpreview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace lorvanta;

namespace {

// Folder of the shipped skins, fixed at build time; SetUp copies every file in it into the program
// folder and requires scale_dark.skn to be among them.
const QString kShipped = QStringLiteral(LORVANTA_SHIPPED_SKINS);
// The data folder's own "scale_light", told apart by its input background.
constexpr int kOverrideBack = 0x604020; // #204060

// An unreadable file gives an empty array, so the contains check in SetUp fails the test instead
// of editing nothing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// True only when the file opens and every byte is written, so a short write fails the calling
// ASSERT too.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each test gets a fresh temporary tree: program/skins holds copies of the shipped skins, and
// data/skins holds an edited light skin plus two files the picker must refuse.
class SkinPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        programSkins = temp.filePath(QStringLiteral("program/skins"));
        dataSkins = temp.filePath(QStringLiteral("data/skins"));
        ASSERT_TRUE(QDir().mkpath(programSkins));
        ASSERT_TRUE(QDir().mkpath(dataSkins));
        // Only plain files are copied; subfolders of the shipped folder are not listed.
        const QStringList shipped = QDir(kShipped).entryList(QDir::Files);
        ASSERT_TRUE(shipped.contains(QStringLiteral("scale_dark.skn")));
        for (const QString& name : shipped)
            ASSERT_TRUE(QFile::copy(kShipped + u'/' + name, programSkins + u'/' + name));

        // The shipped light skin takes its input background from the palette, so swapping in a
        // fixed colour makes the data folder's copy recognisable by one preview pixel.
        QByteArray light = readAll(kShipped + QStringLiteral("/scale_light.skn"));
        ASSERT_TRUE(light.contains("textbackcolor=palette:Base"));
        light.replace("textbackcolor=palette:Base",
                      QByteArray("textbackcolor=").append(colourText(kOverrideBack).toLatin1()));
        // Another spelling of the same name: still the same skin.
        ASSERT_TRUE(writeAll(dataSkins + QStringLiteral("/Scale_Light.skn"), light));
        // Three NUL bytes follow "#FF", which is what makes this file unusable and gives the
        // expected "NUL characters" reason.
        QByteArray broken("[skinvalues]\r\ntextcolor=#FF");
        broken.append(3, '\0').append("\r\n");
        ASSERT_TRUE(writeAll(dataSkins + QStringLiteral("/broken.skn"), broken));
        // Well-formed text but without a [skinvalues] section, the second kind of unusable file.
        ASSERT_TRUE(
            writeAll(dataSkins + QStringLiteral("/notes.skn"), "[notes]\r\nthis=is no skin\r\n"));
        // The setting names the skin through the $H$ prefix; the first test shows it resolves to
        // the program folder's copy of scale_dark.
        setup.skinname = QStringLiteral("$H$/skins/scale_dark.skn");
    }

    // The default hook records each chosen file and returns the fixture's answer, so a test
    // refuses choices by clearing answer before calling open. Each call replaces the previous
    // picker.
    void open(std::function<bool(const QString&)> choose = {}) {
        if (!choose)
            choose = [this](const QString& file) {
                chosen << file;
                return answer;
            };
        // Folders are passed data first, program second; that order is what lets the data folder's
        // Scale_Light hide the shipped scale_light.
        picker = std::make_unique<SkinPicker>(
            setup, SkinPickerHooks{{dataSkins, programSkins}, std::move(choose)});
        // The window is shown and exposed, and the list focused, so that QTest key clicks reach
        // the list; qWaitFor polls until focus has really arrived.
        picker->resize(800, 400);
        picker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        picker->activateWindow();
        picker->list().setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->list().hasFocus(); }));
    }

    // Names come from the item's UserRole + 1 data, which stays the bare skin name; the item text
    // gains " (in use)" and UserRole holds the file's path.
    QStringList names() const {
        QStringList out;
        for (int i = 0; i < picker->list().count(); ++i)
            out << picker->list().item(i)->data(Qt::UserRole + 1).toString();
        return out;
    }

    // A fatal assertion here only leaves this helper, so a missing name fails the test while the
    // caller goes on.
    void select(const QString& name) {
        const int row = names().indexOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        picker->list().setCurrentRow(row);
    }

    // Returns the first marked item's text, or an empty string when no item carries the mark,
    // which is how the "no skin in use" case is checked.
    QString markedText() const {
        for (int i = 0; i < picker->list().count(); ++i)
            if (picker->list().item(i)->text().endsWith(QStringLiteral(" (in use)")))
                return picker->list().item(i)->text();
        return {};
    }

    // The input box's background, inside the window's border.
    QColor panelColour() const { return picker->preview().picture().toImage().pixelColor(5, 5); }

    // A missing stack counts as no preview; otherwise the preview shows only when it is the
    // stack's current page, with the problem text taking its place.
    bool showsPreview() const {
        const auto* stack = picker->findChild<QStackedWidget*>();
        return stack && stack->currentWidget() == &picker->preview();
    }

    QTemporaryDir temp;
    QString programSkins, dataSkins;
    lorvanta::Setup setup;
    // Declared after setup and temp, so it is destroyed before them and never outlives the Setup
    // it was given or the files it lists.
    std::unique_ptr<SkinPicker> picker;
    QStringList chosen;
    // True by default, so choices are accepted unless a test says otherwise.
    bool answer = true;
};

// Five files give five entries in case-insensitive order, Scale_Light keeping the data folder's
// spelling and path.
TEST_F(SkinPickerTest, ListsEachSkinOnceTheFirstFolderWinningAndMarksTheOneInUse) {
    open();
    EXPECT_EQ(names().join(u','),
              QStringLiteral("broken,notes,scale_aurora,scale_dark,Scale_Light"));
    EXPECT_EQ(picker->list()
                  .item(names().indexOf(QStringLiteral("Scale_Light")))
                  ->data(Qt::UserRole)
                  .toString(),
              QDir(dataSkins).absoluteFilePath(QStringLiteral("Scale_Light.skn")));
    EXPECT_EQ(markedText(), QStringLiteral("scale_dark (in use)"));
    EXPECT_EQ(picker->currentSkin(),
              QDir(programSkins).absoluteFilePath(QStringLiteral("scale_dark.skn")));
    EXPECT_EQ(picker->selectedSkin(), picker->currentSkin());
    ASSERT_TRUE(showsPreview());
    // The shipped dark skin's input background, read at pixel (5, 5) of the preview.
    EXPECT_EQ(panelColour(), QColor(0x17, 0x1B, 0x1D));

    // The data folder's skin of that name is the one previewed.
    select(QStringLiteral("Scale_Light"));
    ASSERT_TRUE(showsPreview());
    EXPECT_EQ(panelColour(), colourFromStored(kOverrideBack));
}

// Each case rebuilds the picker through open so the new setting is read afresh.
TEST_F(SkinPickerTest, MarksTheSkinTheSettingNamesByFileOrByName) {
    const struct {
        QString skinname;
        QString marked;
    } cases[] = {
        {QStringLiteral("$H$/skins/scale_aurora.skn"), QStringLiteral("scale_aurora (in use)")},
        {temp.filePath(QStringLiteral("data/skins/Scale_Light.skn")),
         QStringLiteral("Scale_Light (in use)")},
        // Gone from where it was: the listed skin of that name, as the launcher falls back on.
        {QStringLiteral("/nowhere/scale_light.skn"), QStringLiteral("Scale_Light (in use)")},
        {QStringLiteral("/nowhere/other.skn"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skinname.toStdString());
        setup.skinname = c.skinname;
        open();
        EXPECT_EQ(markedText(), c.marked);
        // A current skin exists exactly when some item is marked, while something is always
        // selected, even with no mark.
        EXPECT_EQ(picker->currentSkin().isEmpty(), c.marked.isEmpty());
        EXPECT_FALSE(picker->selectedSkin().isEmpty());
    }
}

// Starting on scale_dark, Down reaches Scale_Light, two Ups reach scale_aurora, and one Down
// returns to scale_dark.
TEST_F(SkinPickerTest, MovingThroughTheListRedrawsThePreviewInEachSkin) {
    open();
    const QImage dark = picker->preview().grab().toImage();
    QTest::keyClick(&picker->list(), Qt::Key_Down);
    EXPECT_EQ(picker->list().currentItem()->data(Qt::UserRole + 1).toString(),
              QStringLiteral("Scale_Light"));
    const QImage light = picker->preview().grab().toImage();
    EXPECT_NE(dark, light);
    QTest::keyClick(&picker->list(), Qt::Key_Up);
    QTest::keyClick(&picker->list(), Qt::Key_Up);
    EXPECT_EQ(picker->list().currentItem()->data(Qt::UserRole + 1).toString(),
              QStringLiteral("scale_aurora"));
    const QImage aurora = picker->preview().grab().toImage();
    EXPECT_NE(aurora, dark);
    EXPECT_NE(aurora, light);
    // Back on the first: drawn the same again.
    QTest::keyClick(&picker->list(), Qt::Key_Down);
    // Redrawing the same skin must give the identical image, so the preview depends only on the
    // skin shown.
    EXPECT_EQ(picker->preview().grab().toImage(), dark);
    // Nothing was chosen by looking.
    EXPECT_TRUE(chosen.isEmpty());
}

// Every way starts from a fresh picker and moves Down from scale_dark to Scale_Light before
// choosing.
TEST_F(SkinPickerTest, EnterDoubleClickAndTheButtonChooseTheSelectedFile) {
    const QString light = QDir(dataSkins).absoluteFilePath(QStringLiteral("Scale_Light.skn"));
    const struct {
        const char* how;
        std::function<void(SkinPicker&)> act;
    } ways[] = {
        {"Enter", [](SkinPicker& p) { QTest::keyClick(&p.list(), Qt::Key_Return); }},
        {"keypad Enter",
         [](SkinPicker& p) { QTest::keyClick(&p.list(), Qt::Key_Enter, Qt::KeypadModifier); }},
        {"double click",
         [](SkinPicker& p) {
             // A single click at the item's centre, in viewport coordinates, then a double click
             // at the same point.
             const QRect r = p.list().visualItemRect(p.list().currentItem());
             QTest::mouseClick(p.list().viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(p.list().viewport(), Qt::LeftButton, {}, r.center());
         }},
        {"button",
         [](SkinPicker& p) {
             // The button is found by object name; its fatal assertion only leaves this lambda.
             auto* use = p.findChild<QPushButton*>(QStringLiteral("UseSkin"));
             ASSERT_TRUE(use);
             EXPECT_EQ(use->text(), QStringLiteral("&Use this skin"));
             QTest::mouseClick(use, Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        chosen.clear();
        open();
        QTest::keyClick(&picker->list(), Qt::Key_Down);
        way.act(*picker);
        // Exactly one call to the hook, with the data folder's file and not the shipped one.
        EXPECT_EQ(chosen, QStringList{light});
        EXPECT_EQ(markedText(), QStringLiteral("Scale_Light (in use)"));
        EXPECT_EQ(picker->currentSkin(), light);
    }
}

// Up from scale_dark lands on scale_aurora; the hook is asked but answers no.
TEST_F(SkinPickerTest, ARefusedChoiceKeepsTheOldMark) {
    answer = false;
    open();
    QTest::keyClick(&picker->list(), Qt::Key_Up);
    QTest::keyClick(&picker->list(), Qt::Key_Return);
    EXPECT_EQ(chosen,
              QStringList{QDir(programSkins).absoluteFilePath(QStringLiteral("scale_aurora.skn"))});
    EXPECT_EQ(markedText(), QStringLiteral("scale_dark (in use)"));
    EXPECT_EQ(picker->currentSkin(),
              QDir(programSkins).absoluteFilePath(QStringLiteral("scale_dark.skn")));
    // The refused skin's text stays without the " (in use)" suffix.
    EXPECT_EQ(picker->list().item(names().indexOf(QStringLiteral("scale_aurora")))->text(),
              QStringLiteral("scale_aurora"));
}

TEST_F(SkinPickerTest, AFileThatCannotBeUsedSaysWhyInPlaceOfThePreview) {
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"broken", "NUL characters"},
        {"notes", "no [skinvalues] section"},
    };
    // One picker serves both cases, each selected in turn.
    open();
    auto* use = picker->findChild<QPushButton*>(QStringLiteral("UseSkin"));
    ASSERT_TRUE(use);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(QString::fromLatin1(c.name));
        EXPECT_FALSE(showsPreview());
        const QString line = picker->problem().text();
        EXPECT_TRUE(line.startsWith(QStringLiteral("Cannot use the skin file ")))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.name) + QStringLiteral(".skn")));
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.why))) << line.toStdString();
        EXPECT_TRUE(picker->problem().isVisible());
        // The button is disabled and Return does nothing, so the hook is never called and the mark
        // stays on scale_dark.
        EXPECT_FALSE(use->isEnabled());
        QTest::keyClick(&picker->list(), Qt::Key_Return);
        EXPECT_TRUE(chosen.isEmpty());
        EXPECT_EQ(markedText(), QStringLiteral("scale_dark (in use)"));
    }
    // A sound skin after a broken one shows its preview again.
    select(QStringLiteral("scale_dark"));
    EXPECT_TRUE(showsPreview());
    EXPECT_TRUE(use->isEnabled());
}

TEST_F(SkinPickerTest, AFileGoneSinceTheListWasMadeSaysSo) {
    open();
    // The file goes after the list was built, so its entry is still there and selecting it finds
    // the file missing.
    ASSERT_TRUE(QFile::remove(programSkins + QStringLiteral("/scale_aurora.skn")));
    select(QStringLiteral("scale_aurora"));
    EXPECT_FALSE(showsPreview());
    EXPECT_TRUE(picker->problem().text().contains(QStringLiteral("the file is gone")));
}

TEST_F(SkinPickerTest, FollowsTheDesktopPaletteAndNotesWhatASkinCannotGive) {
    // An explicit background plus an unreadable colour value, so the preview can show the one and
    // the notes name the other.
    ASSERT_TRUE(writeAll(programSkins + QStringLiteral("/old.skn"),
                         "[skinvalues]\r\nskintype=medium\r\ntextbackcolor=#102030\r\n"
                         "textcolor=#GG0000\r\n"));
    // Built without open: never shown, only the program folder, no choice hook; selecting and
    // grabbing the preview still work.
    picker = std::make_unique<SkinPicker>(setup, SkinPickerHooks{{programSkins}, {}});
    // The shipped light skin takes the input's background from the palette.
    select(QStringLiteral("scale_light"));
    // Changing the picker's palette redraws the palette-based background, so the pixel follows the
    // new Base colour.
    QPalette palette = picker->palette();
    palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    picker->setPalette(palette);
    EXPECT_EQ(panelColour(), QColor(0x12, 0x34, 0x56));
    const auto* notes = picker->findChild<QLabel*>(QStringLiteral("SkinNotes"));
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->text().isEmpty());

    select(QStringLiteral("old"));
    ASSERT_TRUE(showsPreview());
    EXPECT_EQ(panelColour(), QColor(0x10, 0x20, 0x30));
    // The notes carry the old-design notice and name the key whose value could not be used.
    EXPECT_TRUE(notes->text().contains(QString::fromUtf16(kOldDesignNotice)))
        << notes->text().toStdString();
    EXPECT_TRUE(notes->text().contains(QStringLiteral("textcolor"))) << notes->text().toStdString();
}

TEST_F(SkinPickerTest, EnterInTheListNeverReachesTheDialogsDefaultButton) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // The picker is reparented through the layout, so the dialog on the stack deletes it.
    auto* p = new SkinPicker(setup, {{dataSkins, programSkins}, [this](const QString& file) {
                                         chosen << file;
                                         return true;
                                     }});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(p);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    p->list().setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->list().hasFocus(); }));
    // Return chooses once, and the dialog must stay open with result 0, showing the key never
    // reached the default Ok.
    QTest::keyClick(&p->list(), Qt::Key_Return);
    EXPECT_EQ(chosen.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(SkinPickerTest, EveryControlHasAnAccessibleNameAndNoSkinsSaysWhereItLooked) {
    QTemporaryDir empty;
    picker = std::make_unique<SkinPicker>(setup, SkinPickerHooks{{empty.path()}, {}});
    // Only lists, push buttons and previews count as controls; labels and containers may go
    // unnamed.
    for (QWidget* w : picker->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QListWidget*>(w) || qobject_cast<QPushButton*>(w) ||
                             qobject_cast<SkinPreview*>(w);
        if (control) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        }
    }
    EXPECT_EQ(picker->list().count(), 0);
    // With no skins, the problem text names the searched folder in native separators, nothing is
    // current and the button stays disabled.
    EXPECT_TRUE(picker->problem().text().contains(QDir::toNativeSeparators(empty.path())));
    EXPECT_TRUE(picker->currentSkin().isEmpty());
    auto* use = picker->findChild<QPushButton*>(QStringLiteral("UseSkin"));
    ASSERT_TRUE(use);
    EXPECT_FALSE(use->isEnabled());
}

} // namespace
