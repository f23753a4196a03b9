// Applications as the candidate list offers them, from real desktop entries
// in temporary XDG folders: found by their name, then by their keywords,
// generic name and program; their desktop actions as rows of their own that
// run the action; described by their comment; all of it kept by the cache.

#include "enginefixture.h"
#include "index/buildindex.h"
#include "index/fileindex.h"
#include "index/indexservice.h"
#include "index/scancache.h"

#include <gtest/gtest.h>

using namespace lorvanta;
using lorvanta::test::s;
using lorvanta::test::writeFile;

namespace {

const char kHeader[] = "===== Indexed items =====";

QByteArray entry(const char* name, const char* extra) {
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\n" + extra;
}

struct AppSearch : ::testing::Test {
    AppSearch() {
        const QString apps = share() + s("/applications/");
        writeFile(apps + s("mousepad.desktop"),
                  entry("Mousepad", "GenericName=Text Editor\nComment=Simple Text Editor\n"
                                    "Keywords=text;editor;\nExec=mousepad %F\n"));
        writeFile(apps + s("geany.desktop"),
                  entry("Geany", "GenericName=Integrated Development Environment\n"
                                 "Keywords=programming;editor;\nExec=geany %F\n"));
        writeFile(apps + s("editra.desktop"), entry("Editra", "Exec=editra\n"));
        writeFile(apps + s("galculator.desktop"),
                  entry("Galculator", "GenericName=Scientific calculator\nExec=galculator\n"));
        writeFile(apps + s("xfce4-terminal.desktop"),
                  entry("Xfce Terminal", "Comment=A terminal emulator\nExec=xfce4-terminal\n"));
        writeFile(apps + s("sakura.desktop"),
                  entry("Sakura", "GenericName=Terminal\nExec=sakura\n"));
        writeFile(
            apps + s("firefox.desktop"),
            entry("Firefox",
                  "Comment=Browse the Web\nExec=firefox %u\nActions=new-window;private;\n\n"
                  "[Desktop Action new-window]\nName=New Window\nExec=firefox --new-window\n\n"
                  "[Desktop Action private]\nName=New Private Window\n"
                  "Exec=firefox --private-window\n"));
        f.core.setup.indexuwp = false;
        f.core.setup.indexwinsettings = false;
        f.core.setup.indexextraitems.clear();
        f.core.setup.autoindex = 0;
    }

    QString share() const { return f.dir.root() + s("/share"); }
    QProcessEnvironment env() const {
        QProcessEnvironment e;
        e.insert(s("HOME"), f.dir.root() + s("/home"));
        e.insert(s("XDG_DATA_HOME"), share());
        e.insert(s("XDG_DATA_DIRS"), f.dir.root() + s("/none"));
        return e;
    }
    void scan() {
        IndexPlan plan = makeIndexPlan(f.core.setup, f.folder.path(), f.dir.programFolder(), env());
        plan.exportRoots.clear();
        IndexList list;
        BuildIndex(plan, list);
        std::vector<TMyShellItem> items;
        for (const IndexList::Entry& e : list.entries())
            items.push_back(*e.item);
        index.publish(makeIndexSnapshot(std::move(items)));
    }
    // The indexed rows for `text` under their header, each with its
    // description (the keywords a first run brings are no concern here).
    QStringList rows(const char* text) {
        InputState in;
        in.text = s(text);
        engine.list.BuildListContent(in);
        QStringList out;
        bool indexed = false;
        for (const ListRow& row : engine.list.rows().rows()) {
            if (row.isHeader()) indexed = row.text == s(kHeader);
            const auto* item = dynamic_cast<const TMyShellItem*>(row.object.get());
            if (indexed) out << (item ? row.text + s(" - ") + item->title : row.text);
        }
        return out;
    }

    test::EngineFixture f;
    FileIndex index;
    Engine engine{f.core,      f.folder,           f.dir.fake.platform(), f.host,
                  f.expansion, f.services,         f.scheduler,           f.clock,
                  f.random,    ListSources{&index}};
};

// A table of queries and the rows they give, in the default "match
// anywhere" mode and in the mode that matches at word starts.
void expectRows(AppSearch& t) {
    const struct {
        int searchtype;
        const char* query;
        QStringList rows;
    } cases[] = {
        {1,
         "editor",
         {s(kHeader), s("Geany - Integrated Development Environment"),
          s("Mousepad - Simple Text Editor")}},
        // A name match ranks above a match of other words.
        {1,
         "edit",
         {s(kHeader), s("Editra - Applications"), s("Geany - Integrated Development Environment"),
          s("Mousepad - Simple Text Editor")}},
        {1, "calculator", {s(kHeader), s("Galculator - Scientific calculator")}},
        {1,
         "terminal",
         {s(kHeader), s("Xfce Terminal - A terminal emulator"), s("Sakura - Terminal")}},
        {0,
         "terminal",
         {s(kHeader), s("Xfce Terminal - A terminal emulator"), s("Sakura - Terminal")}},
        {0, "rminal", {}},
        {1,
         "rminal",
         {s(kHeader), s("Xfce Terminal - A terminal emulator"), s("Sakura - Terminal")}},
        {1,
         "fire",
         {s(kHeader), s("Firefox - Browse the Web"), s("Firefox: New Window - Browse the Web"),
          s("Firefox: New Private Window - Browse the Web")}},
        {0, "private", {s(kHeader), s("Firefox: New Private Window - Browse the Web")}},
        // Found by its name, it is not listed again for its program.
        {1, "mousepad", {s(kHeader), s("Mousepad - Simple Text Editor")}},
        {1, "xfce4", {s(kHeader), s("Xfce Terminal - A terminal emulator")}},
    };
    for (const auto& c : cases) {
        t.f.core.setup.searchtype = c.searchtype;
        EXPECT_EQ(t.rows(c.query), c.rows) << c.query << " searchtype " << c.searchtype;
    }
}

TEST_F(AppSearch, OtherWordsActionsAndComments) {
    scan();
    expectRows(*this);
}

// The cache keeps what the entries said: a start from it lists the same.
TEST_F(AppSearch, TheSameFromTheCache) {
    scan();
    std::vector<TMyShellItem> items = index.items();
    IndexList list;
    for (TMyShellItem& item : items)
        list.append(item.name, std::make_unique<TMyShellItem>(std::move(item)));
    ASSERT_TRUE(SaveIndexCache(f.folder.path() + s("scancache.dat"), list).ok());
    index.publish(makeIndexSnapshot({}));
    ASSERT_EQ(index.size(), 0u);

    IndexService::Context context;
    context.dataFolder = f.folder.path();
    context.env = env();
    context.exportRoots = QStringList();
    IndexService service(f.core.setup, index, f.clock, std::move(context));
    service.start();
    ASSERT_FALSE(index.rebuilding()) << "autoindex 0 builds nothing";
    EXPECT_EQ(index.size(), items.size());
    expectRows(*this);
}

// Taking an action's row runs that action of the application's entry.
TEST_F(AppSearch, AnActionRowRunsTheAction) {
    scan();
    f.core.setup.searchtype = 0;
    rows("private");
    const ListRow& row = engine.list.rows().at(1);
    ASSERT_EQ(row.text, s("Firefox: New Private Window"));
    engine.list.setCurrentItem(row.object->Clone());
    f.dir.fake.clearCalls();
    f.host.input = row.text;
    EXPECT_TRUE(engine.execution.DoExecute(row.text));
    f.scheduler.run();
    const QStringList launches = f.dir.fake.calls().filter(s("shellExecute"));
    ASSERT_EQ(launches.size(), 1) << f.dir.fake.calls().join(u'\n').toStdString();
    EXPECT_TRUE(launches[0].startsWith(s("shellExecute file=") + share() +
                                       s("/applications/firefox.desktop ")))
        << launches[0].toStdString();
    EXPECT_TRUE(launches[0].endsWith(s(" action=private"))) << launches[0].toStdString();
}

} // namespace
