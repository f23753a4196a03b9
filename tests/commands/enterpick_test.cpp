// A fuzzy suggestion that is current stands for the input only where the
// launcher knows the text by nothing else, and only as the screen offers it.

#include "enginefixture.h"

using namespace lorvanta;
using lorvanta::test::EngineFixture;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

struct EnterPickTest : ::testing::Test {
    EngineFixture f;
    TMyShellItem editor;

    EnterPickTest() {
        f.core.setup.calcdisplaystyle = 2; // the result into the box, no dialog
        f.keyword("shell", "/bin/sh");
        editor.name = s("Text Editor");
        editor.path = s("/apps/Text Editor");
    }
    // Enter on `line` while the editor is the suggestion; what it launched.
    QStringList enterWithPick(const QString& line) {
        f.dir.fake.clearCalls();
        f.engine.list.setCurrentItem(std::make_unique<TMyFuzzyItem>(editor.name, editor.Clone()));
        f.enter(line);
        return f.dir.fake.calls().filter(s("shellExecute"));
    }
};

QString launch(const QString& file, const QString& folder = {}) {
    return QStringLiteral("shellExecute file=%1 parameters= folder=%2 show=normal")
        .arg(file, folder);
}

} // namespace

TEST_F(EnterPickTest, ASuggestionNeverStandsForWhatTheTextIsByItself) {
    const QString file = f.dir.root() + s("/notes.txt");
    writeFile(file, "x");
    struct Case {
        const char* what;
        QString line;
        QStringList runs;
    };
    const Case cases[] = {
        {"a keyword", s("shell"), {launch(s("/bin/sh"), s("/bin"))}},
        {"a calculation", s("(-3)^2"), {}},
        {"a path", file, {launch(file, f.dir.root())}},
        {"an address", s("https://example.org/x"), {launch(s("https://example.org/x"))}},
        {"text known by nothing else", s("edtor"), {launch(editor.path)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enterWithPick(c.line), c.runs) << c.what;
}

// The input box's owner says whether the list shows the suggestion first.
TEST_F(EnterPickTest, ASuggestionStandsOnlyAsTheScreenOffersIt) {
    bool shown = false;
    QStringList asked;
    f.engine.execution.setFuzzyPickCheck([&](const QString& line) {
        asked << line;
        return shown;
    });
    EXPECT_EQ(enterWithPick(s("edtor")), QStringList{launch(s("edtor"))}) << "runs as it reads";
    EXPECT_EQ(asked, QStringList{s("edtor")});
    shown = true;
    EXPECT_EQ(enterWithPick(s("edtor")), QStringList{launch(editor.path)});
    // Never asked about a text the suggestion could not stand for anyway.
    asked.clear();
    enterWithPick(s("shell"));
    EXPECT_TRUE(asked.isEmpty());
}
