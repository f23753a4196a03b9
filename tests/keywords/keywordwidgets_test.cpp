// The widgets of keyword import and export, on Qt's offscreen platform: the
// merge's question box, the address box, the file dialogs and the selection
// page as a dialog, driven by clicks and keys.

#include "core/keywords/keywordstore.h"
#include "keywords/keywordfile.h"
#include "keywords/keywordmerge.h"
#include "keywords/widgets/keywordprompts.h"
#include "keywords/widgets/selectiondialog.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace lorvanta;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

std::unique_ptr<TExeWord> word(const char* names, const char* comment = "") {
    auto w = std::make_unique<TExeWord>();
    w->keywords = s(names);
    w->command = s("/usr/bin/") + s(names).section(u',', 0, 0);
    w->comment = s(comment);
    return w;
}

// Runs `step` on the modal dialog once the event loop shows it.
void onModal(std::function<void(QWidget&)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        ASSERT_TRUE(test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        step(*QApplication::activeModalWidget());
    });
}

QString plain(QString text) {
    return text.remove(u'&');
}

// Checks two things: that the box shows the question text and offers five answers with No as the
// default, and that each way of closing the box maps to a MergeAnswer.
TEST(MergeQuestionBox, ShowsTheQuestionWithFiveAnswersAndMapsEachClick) {
    TExeWord imported, existing;
    imported.keywords = s("g,gl");
    existing.keywords = s("g,google");
    // Both records share the name "g", so this call yields a question that names the imported
    // "g,gl" and the existing "g,google".
    const QString question = replaceQuestion(imported, existing);
    auto box = mergeQuestionBox(question, nullptr);
    QString shown = question;
    // The box shows the question with each CRLF turned into LF, so the expected text makes the
    // same replacement on a copy.
    EXPECT_EQ(box->text(), shown.replace(s("\r\n"), s("\n")));
    EXPECT_TRUE(box->text().startsWith(s("The keyword \"g,gl\" that you're importing already "
                                         "exists as \"g,google\". Replace it?")));
    // The texts are sorted before comparing, so the check does not depend on the order in which
    // the box lays out its buttons.
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << plain(b->text());
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList{s("Ignore"), s("No"), s("No to All"), s("Yes"), s("Yes to All")}));
    // Return presses this default button, so a hasty Enter keeps the existing keyword.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No)) << "Enter replaces nothing";

    // Each standard button should map to exactly one MergeAnswer.
    const struct {
        QMessageBox::StandardButton button;
        MergeAnswer answer;
    } cases[] = {{QMessageBox::Yes, MergeAnswer::Yes},
                 {QMessageBox::No, MergeAnswer::No},
                 {QMessageBox::Ignore, MergeAnswer::Ignore},
                 {QMessageBox::NoToAll, MergeAnswer::NoToAll},
                 {QMessageBox::YesToAll, MergeAnswer::YesToAll}};
    // Each case gets a fresh box, so the answer from one click cannot carry over into the next
    // case.
    for (const auto& c : cases) {
        auto b = mergeQuestionBox(question, nullptr);
        b->show();
        QTest::mouseClick(b->button(c.button), Qt::LeftButton);
        EXPECT_EQ(mergeAnswerOf(*b), c.answer) << plain(b->button(c.button)->text()).toStdString();
    }
    // Escape and a plain close both come out as No, the same answer as the default button.
    auto escaped = mergeQuestionBox(question, nullptr);
    escaped->show();
    QTest::keyClick(escaped.get(), Qt::Key_Escape);
    EXPECT_EQ(mergeAnswerOf(*escaped), MergeAnswer::No);
    auto closed = mergeQuestionBox(question, nullptr);
    closed->show();
    closed->close();
    EXPECT_EQ(mergeAnswerOf(*closed), MergeAnswer::No) << "closing the box counts as No";
}

TEST(MergeQuestionBox, ThePromptRunsTheBoxAndEnterAnswersNo) {
    TExeWord w;
    w.keywords = s("g");
    // askReplace blocks inside the box's modal loop, so the click is queued with onModal before
    // each call and runs inside that loop.
    MessageBoxMergePrompt prompt(nullptr);
    onModal([](QWidget& w) {
        auto* box = qobject_cast<QMessageBox*>(&w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::YesToAll)->click();
    });
    EXPECT_EQ(prompt.askReplace(replaceQuestion(w, w), w, w), MergeAnswer::YesToAll);
    // Return presses the default button, so the prompt returns No.
    onModal([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(prompt.askReplace(replaceQuestion(w, w), w, w), MergeAnswer::No);
}

TEST(ImportUrlBox, AsksWithItsCaptionAndPrompt) {
    onModal([](QWidget& w) {
        auto* d = qobject_cast<QInputDialog*>(&w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), s("Import keywords from url"));
        EXPECT_EQ(d->labelText(), s("Enter import url:"));
        // Only a lower bound is checked, because the exact width depends on the style and font of
        // the offscreen platform.
        EXPECT_GE(d->minimumSizeHint().width(), 100);
        d->setTextValue(s("example.org/k.exc"));
        d->accept();
    });
    EXPECT_EQ(askImportUrl(nullptr), std::optional<QString>(s("example.org/k.exc")));
    // Escape cancels the dialog, and a cancelled dialog yields nullopt rather than an empty
    // string.
    onModal([](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_EQ(askImportUrl(nullptr), std::nullopt) << "cancelled: nothing to import";
}

TEST(KeywordFileDialog, FiltersExcFilesAndStartsAtHome) {
    // The save and open dialogs share the same filter, default suffix and start folder; only the
    // accept mode and the file mode depend on the flag.
    for (const bool save : {true, false}) {
        QFileDialog d;
        prepareKeywordFileDialog(d, save);
        EXPECT_EQ(d.nameFilters(), QStringList{s("*.exc")});
        EXPECT_EQ(d.defaultSuffix(), s("exc"));
        // Both sides are made canonical, so a home folder reached through a symlink still compares
        // equal.
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir::home().canonicalPath());
        EXPECT_EQ(d.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(d.fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
}

// The store holds the keywords that already exist, and the page is the model that each
// SelectionDialog reads from and writes its marks back into.
struct SelectionDialogTest : ::testing::Test {
    KeywordStore store;
    SelectionPage page;

    // An import page for records in the reader's order.
    void importPage(std::initializer_list<std::pair<const char*, const char*>> records,
                    bool alwaysHide = false) {
        KeywordFileRead read;
        read.description = s("Team keywords");
        for (const auto& [names, comment] : records)
            read.words.push_back(word(names, comment));
        // The ASSERT ends only this helper, so a test goes on after a failed showImport and fails
        // on its later checks.
        ASSERT_TRUE(page.showImport(std::move(read), store, alwaysHide));
    }
    // Renders the rows of the list widget as "text [x]" or "text [ ]", in the same form as
    // model(), so the two can be compared directly.
    static QStringList shown(const SelectionDialog& d) {
        QStringList out;
        for (int i = 0; i < d.list().count(); ++i)
            out << d.list().item(i)->text() +
                       (d.list().item(i)->checkState() == Qt::Checked ? s(" [x]") : s(" [ ]"));
        return out;
    }
    // Renders the page's own entries, so a test can check that a click on the widget also reached
    // the page.
    QStringList model() const {
        QStringList out;
        for (const SelectionEntry& e : page.entries())
            out << e.text + (e.checked ? s(" [x]") : s(" [ ]"));
        return out;
    }
};

TEST_F(SelectionDialogTest, ImportPageShowsMarksHintsAndItsControls) {
    store.append(word("g,google"));
    // "g,gl" shares "g" with the stored "g,google", so it is listed with "* " and starts
    // unchecked; "w,wiki" is new, so it starts checked.
    importPage({{"g,gl", "Search"}, {"w,wiki", "Wikipedia"}});
    SelectionDialog d(page, store);
    d.show();
    EXPECT_EQ(d.modeLabel().text(), s("Import"));
    EXPECT_EQ(d.okButton().text(), s("Import"));
    EXPECT_EQ(d.cancelButton().text(), s("Cancel"));
    EXPECT_EQ(d.contextLabel().text(), s("Team keywords"));
    EXPECT_EQ(shown(d), (QStringList{s("* g,gl [ ]"), s("w,wiki [x]")}));
    EXPECT_EQ(d.list().item(1)->toolTip(), s("Wikipedia"));
    EXPECT_TRUE(d.noteLabel().isVisible());
    EXPECT_EQ(d.noteLabel().text(), s("Note: Only import keywords from trusted sources."));
    EXPECT_EQ(d.hideExistingButton().text(), s("Hide Existing"));
    EXPECT_EQ(d.alwaysHideCheck().text(), s("Always hide existing keywords on open"));
    EXPECT_TRUE(d.legendLabel().isVisible());
    EXPECT_EQ(d.legendLabel().text(), s("* = Existing keyword, @ = Browser-integrated"));
    // The description edit and the export checks belong to the export mode and stay hidden on an
    // import page.
    EXPECT_FALSE(d.descriptionEdit().isVisible());
    EXPECT_FALSE(d.dontExportTags().isVisible());
}

TEST_F(SelectionDialogTest, MarkButtonsChangeTheListAndThePageAlike) {
    store.append(word("a"));
    importPage({{"a", ""}, {"b", ""}, {"c", ""}});
    SelectionDialog d(page, store);
    d.show();
    // Each step starts from the state the step before it left. Invert turns [ ],[x],[x] into [x],[
    // ],[ ]; Select All and Deselect All then apply to every row, including the existing "a".
    const struct {
        QPushButton* button;
        QStringList after;
    } steps[] = {
        {&d.invertButton(), {s("* a [x]"), s("b [ ]"), s("c [ ]")}},
        {&d.selectAllButton(), {s("* a [x]"), s("b [x]"), s("c [x]")}},
        {&d.deselectAllButton(), {s("* a [ ]"), s("b [ ]"), s("c [ ]")}},
    };
    EXPECT_EQ(d.selectAllButton().text(), s("Select All"));
    EXPECT_EQ(d.deselectAllButton().text(), s("Deselect All"));
    EXPECT_EQ(d.invertButton().text(), s("Invert Selection"));
    for (const auto& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(shown(d), step.after) << step.button->text().toStdString();
        EXPECT_EQ(model(), step.after) << "the page holds what the list shows";
    }
}

TEST_F(SelectionDialogTest, HideExistingAndAlwaysHide) {
    store.append(word("a"));
    store.append(word("b"));
    importPage({{"a", ""}, {"b", ""}, {"c", ""}});
    SelectionDialog d(page, store);
    d.show();
    // Two of the three records are already in the store, so hiding leaves only "c", and the legend
    // reports how many were hidden: 2.
    QTest::mouseClick(&d.hideExistingButton(), Qt::LeftButton);
    EXPECT_EQ(shown(d), QStringList{s("c [x]")});
    EXPECT_EQ(d.legendLabel().text(),
              s("* = Existing keyword, @ = Browser-integrated. Existing keywords hidden: 2"));

    // A second page is built with alwaysHide false, so its existing "a" is still listed and the
    // button starts enabled.
    SelectionPage again;
    KeywordFileRead read;
    read.words.push_back(word("a"));
    read.words.push_back(word("d"));
    ASSERT_TRUE(again.showImport(std::move(read), store, false));
    SelectionDialog d2(again, store);
    d2.show();
    EXPECT_TRUE(d2.hideExistingButton().isEnabled());
    // Clicking the check writes the setting into the page and hides "a" at once, which leaves the
    // button nothing to do.
    d2.alwaysHideCheck().click();
    EXPECT_TRUE(again.alwaysHideExisting());
    EXPECT_FALSE(d2.hideExistingButton().isEnabled()) << "nothing left to hide by hand";
    EXPECT_EQ(shown(d2), QStringList{s("d [x]")}) << "checking it hides them at once";
}

TEST_F(SelectionDialogTest, ExportChecksFollowTheListedKeywords) {
    // "t" has a group and "i" has an icon path, but no record has a hotkey, so only the hotkeys
    // check is disabled.
    auto tagged = word("t");
    tagged->group = s("work");
    store.append(std::move(tagged));
    auto icon = word("i");
    icon->iconpath = s("/icons/i.png");
    store.append(std::move(icon));
    page.showExport(store);
    SelectionDialog d(page, store);
    d.show();
    EXPECT_EQ(d.modeLabel().text(), s("Export"));
    EXPECT_EQ(d.okButton().text(), s("Export"));
    EXPECT_EQ(d.contextLabel().text(), s("Select the keywords to export."));
    for (QCheckBox* c : {&d.dontExportTags(), &d.dontExportHotkeys(), &d.dontExportIcons()})
        EXPECT_TRUE(c->isVisible()) << c->text().toStdString();
    EXPECT_EQ(d.dontExportTags().text(), s("Don't export tags"));
    EXPECT_EQ(d.dontExportHotkeys().text(), s("Don't export hotkeys"));
    EXPECT_EQ(d.dontExportIcons().text(), s("Don't export icons"));
    EXPECT_TRUE(d.dontExportTags().isEnabled());
    EXPECT_FALSE(d.dontExportHotkeys().isEnabled()) << "no listed keyword has a hotkey";
    EXPECT_TRUE(d.dontExportIcons().isEnabled());
    EXPECT_FALSE(d.noteLabel().isVisible());
    EXPECT_FALSE(d.legendLabel().isVisible());
    EXPECT_FALSE(d.hideExistingButton().isVisible());
    // The export page lists every stored keyword in store order, checked and without a mark.
    EXPECT_EQ(shown(d), (QStringList{s("t [x]"), s("i [x]")}));

    // Each export check is an opt-out, so clicking the tags check clears only includeTags; the
    // typed text becomes the description.
    d.dontExportTags().click();
    QTest::keyClicks(&d.descriptionEdit(), s("Mine"));
    KeywordExportOptions o = d.exportOptions();
    EXPECT_EQ(o.description, s("Mine"));
    EXPECT_FALSE(o.includeTags);
    EXPECT_TRUE(o.includeHotkeys);
    EXPECT_TRUE(o.includeIcons);
}

TEST_F(SelectionDialogTest, InvalidPageRemoves) {
    store.append(word("gone", "A comment"));
    // Every stored record is passed as invalid, so the single entry "gone" is listed with its
    // comment as the tooltip.
    const std::vector<const TExeWord*> invalid = store.all();
    page.showInvalid(invalid);
    SelectionDialog d(page, store);
    d.show();
    EXPECT_EQ(d.modeLabel().text(), s("Invalid keywords."));
    EXPECT_EQ(d.okButton().text(), s("Remove"));
    EXPECT_EQ(d.contextLabel().text(), s("Mark those that should be removed."));
    EXPECT_EQ(d.list().item(0)->toolTip(), s("A comment"));
    EXPECT_FALSE(d.legendLabel().isVisible());
    EXPECT_FALSE(d.noteLabel().isVisible());
    EXPECT_FALSE(d.dontExportTags().isVisible());
}

// Space toggles the current entry, the arrows move, Enter is OK and Escape
// Cancel, wherever in the list the focus is.
TEST_F(SelectionDialogTest, KeyboardFirst) {
    importPage({{"a", ""}, {"b", ""}, {"c", ""}});
    // Each closing key gets a fresh dialog over the same page. Calling selectAll followed by
    // refresh resets every entry to checked, so each round starts alike whatever the round before
    // it left.
    for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SelectionDialog d(page, store);
        d.show();
        QApplication::setActiveWindow(&d);
        // Key clicks go to the widget under test only after the window is active and the list has
        // focus; the wait allows up to 5000 ms for that.
        ASSERT_TRUE(test::waitUntil([&] { return d.list().hasFocus(); }, 5000));
        page.selectAll();
        d.refresh();
        d.list().setCurrentRow(0);
        // Space on row 0 unchecks "a", two Downs move to row 2, and Space unchecks "c", so only
        // "b" stays checked.
        QTest::keyClick(&d.list(), Qt::Key_Space);
        QTest::keyClick(&d.list(), Qt::Key_Down);
        QTest::keyClick(&d.list(), Qt::Key_Down);
        QTest::keyClick(&d.list(), Qt::Key_Space);
        EXPECT_EQ(model(), (QStringList{s("a [ ]"), s("b [x]"), s("c [ ]")}));
        QTest::keyClick(&d.list(), closing);
        // Return and Enter accept the dialog and Escape rejects it; in all three cases the dialog
        // hides.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), closing == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
}

} // namespace
