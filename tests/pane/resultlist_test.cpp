/*
 * Tests the ResultList widget's drawing, its key, mouse and wheel handling, and the menu it builds
 * for a row. Rows builds a ListDisplayModel from a RowList and a subtitle table, and the
 * ResultListTest fixture hands that model to the list and sizes the widget. The fixture then grabs
 * the widget's image or sends it key, wheel and help events. Drawing checks compare pixels against
 * the distinct colours of testLook; behaviour checks count signals with QSignalSpy. Each test must
 * call show before taking pixels or row rectangles, because show sets the look, the rows and the
 * size, then lets the events settle.
 */
#include "core/list/listitems.h"
#include "core/list/rowlist.h"
#include "pane/icons/iconcache.h"
#include "pane/icons/iconthemefiles.h"
#include "pane/list/resultlist.h"
#include "pane/list/rowpainter.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace lorvanta {
namespace {

using test::s;

// Each colour differs from the others in at least one channel, so a single pixel tells background,
// text, focus, subtitle and arrow apart.
const QColor kBack(0, 0, 0);
const QColor kText(255, 255, 255);
const QColor kFocusBack(0, 0, 255);
const QColor kFocusText(255, 255, 0);
const QColor kTitle(0, 200, 0);
const QColor kArrow(255, 0, 0);

// The base look for every test: a fixed font at 10 points, no icons, subtitles on, numbers off and
// rows asked to be 20 pixels high. Tests copy it and change single fields.
ListLook testLook() {
    ListLook l;
    l.back = kBack;
    l.text = kText;
    l.focusBack = kFocusBack;
    l.focusText = kFocusText;
    l.title = kTitle;
    l.arrowFill = kArrow;
    l.arrowEdge = kArrow;
    l.font = QFont(s("DejaVu Sans"));
    l.font.setPointSize(10);
    l.icons = false;
    l.titles = true;
    l.numbers = false;
    l.rowHeight = 20;
    return l;
}

// The rows as the window hands them over: numbered by the display model,
// described by a table of subtitles.
class Rows {
public:
    // Returns *this so calls chain; the object may be left null for a row that is plain text.
    Rows& add(const QString& text, std::unique_ptr<TListObject> object = nullptr) {
        rows_.append(text, std::move(object));
        return *this;
    }
    // Replaces the whole table rather than merging into it. A row whose text is not a key gets an
    // empty subtitle, because QHash::value returns a default QString.
    Rows& describe(QHash<QString, QString> subtitles) {
        subtitles_ = std::move(subtitles);
        return *this;
    }
    // Clears and rebuilds the model on every call, so rows added after an earlier call are
    // included. The describer captures this, so subtitles are looked up from the current table at
    // update time.
    const ListDisplayModel& model() {
        model_.clear();
        model_.setDescriber([this](const ListRow& r) { return subtitles_.value(r.text); });
        model_.update(rows_);
        return model_;
    }

private:
    RowList rows_;
    QHash<QString, QString> subtitles_;
    ListDisplayModel model_;
};

// A fresh fixture, and so a fresh ResultList, is made for each TEST_F.
class ResultListTest : public ::testing::Test {
protected:
    // The look is set before the rows, so the row metrics the rows are laid out with are already
    // current. visibleRows 0 makes the widget tall enough for every row. The height uses
    // metrics().rowHeight, the height after RowMetrics may have raised it: 5 rows of 20 pixels
    // give 100.
    void show(Rows& rows, const ListLook& look, int width = 300, int visibleRows = 0) {
        list.setLook(look);
        list.setRows(rows.model());
        const int shown = visibleRows > 0 ? visibleRows : list.count();
        list.resize(width, shown * list.metrics().rowHeight);
        list.show();
        QCoreApplication::processEvents();
    }
    // Converting to RGB32 makes pixelColor return opaque colours that compare equal to the plain
    // QColor constants.
    QImage image() { return list.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // In viewport coordinates, the same ones image() and the mouse helpers use.
    QRect rowRect(int row) { return list.visualItemRect(list.item(row)); }
    // Sends press and release straight to the widget, so the handler runs before key returns and
    // spies can be read at once.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(&list, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(&list, &release);
    }
    // The vertical angle delta is in eighths of a degree, where 120 is one notch of a mouse wheel.
    // Smaller deltas stand for a touchpad's partial steps.
    void wheel(int delta) {
        const QPointF at(10, 10);
        QWheelEvent e(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &e);
    }
    // The row under the viewport's top-left pixel, i.e. the first row that is visible.
    int topRow() { return list.indexAt(QPoint(1, 1)).row(); }

    ResultList list;
};

// Every pixel of `area` has `colour`.
bool only(const QImage& img, const QRect& area, const QColor& colour) {
    // QRect's right() and bottom() are inclusive, hence the <= comparisons. An empty area has no
    // pixels and yields true.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) != colour) return false;
    return true;
}

// The tolerance absorbs rounding in blending and antialiasing. Tests pass a larger one where only
// part of a glyph's edge is expected to reach the colour.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Separators appear as empty strings, which lets the expected lists mark where they stand.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions())
        texts << a->text();
    return texts;
}

// The first action with exactly this text, or nullptr; tests use the null result to assert that an
// entry is absent.
QAction* action(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

// ---- drawing

TEST_F(ResultListTest, NumbersStandAtTheRightEdgeAndTextsStopBeforeThem) {
    // One header, then ten rows whose text is far wider than the 300-pixel widget. Only the first
    // nine get a single-digit number.
    Rows rows;
    rows.add(s("===== Files ====="));
    const QString long_ = s(" with a text much too long for the list, running past its right edge");
    for (int i = 1; i <= 10; ++i)
        rows.add(s("Row ") + QString::number(i) + long_);
    ListLook look = testLook();
    look.numbers = true;
    show(rows, look);
    const QImage img = image();
    const RowPainter painter(list.look(), list.metrics());
    for (int row = 0; row <= 10; ++row) {
        const QRect r = rowRect(row);
        SCOPED_TRACE(row);
        // The geometry comes from a RowPainter built with the list's own look and metrics. The
        // test therefore checks the painted result against the painter's own layout rather than
        // against hard-coded offsets.
        const int numberLeft = painter.numberLeft(r, list.viewport()->width(), list.height());
        const int clip = painter.clipRight(r, true, list.height());
        // numberColumn runs from where the number starts to the row's right edge. gap lies between
        // the clip edge of the text and the number's left edge.
        const QRect numberColumn(numberLeft, r.top(), r.right() - numberLeft, r.height());
        const QRect gap(clip, r.top(), numberLeft - clip, r.height());
        // For rows 1 to 9, the number must leave ink in its column, and the long text must have
        // been clipped before the gap.
        if (row >= 1 && row <= 9) {
            // "1" to "9": ink in the number column, nothing between text and number.
            EXPECT_FALSE(only(img, numberColumn, kBack));
            EXPECT_TRUE(only(img, gap, kBack));
        } else {
            // The header and the tenth row have no number; the tenth's text
            // runs on to the edge.
            EXPECT_EQ(row == 10, !only(img, gap.united(numberColumn), kBack));
        }
    }
    // The header's item carries an empty string in role Qt::UserRole + 2, so no number is drawn
    // for it.
    EXPECT_EQ(list.item(0)->data(Qt::UserRole + 2).toString(), QString());
}

// Each case paints the selected row over either the plain background or a red picture. The blend
// is traced as focus back (0,0,255) over red (255,0,0) at opacity 128: red gives 255·127/255 =
// 127, and blue gives 255·128/255 = 128, hence (127,0,128).
TEST_F(ResultListTest, SelectionIsSolidOrBlendedOverThePicture) {
    struct Case {
        const char* name;
        bool picture;
        bool translucent;
        int opacity;
        QColor expected;
    };
    const Case cases[] = {
        {"no picture", false, true, 128, kFocusBack},
        {"picture, skin blends", true, true, 128, QColor(127, 0, 128)},
        {"picture, skin does not blend", true, false, 128, kFocusBack},
        {"picture, opacity 255 is solid", true, true, 255, kFocusBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        rows.add(s("one")).add(s("two")).add(s("three"));
        ListLook look = testLook();
        if (c.picture) {
            look.picture = QImage(8, 8, QImage::Format_RGB32);
            look.picture.fill(QColor(255, 0, 0));
        }
        look.translucentSelection = c.translucent;
        look.selectOpacity = c.opacity;
        show(rows, look);
        list.setCurrentRow(1);
        const QImage img = image();
        // The sample point is 5 pixels in from the right edge, where the short row text does not
        // reach, so it reads the selection fill alone.
        const QPoint inside(rowRect(1).right() - 5, rowRect(1).center().y());
        EXPECT_TRUE(near(img.pixelColor(inside), c.expected))
            << img.pixelColor(inside).name().toStdString();
        // An unselected row must show exactly the picture or the background, with no blending.
        const QPoint other(rowRect(2).right() - 5, rowRect(2).center().y());
        EXPECT_EQ(img.pixelColor(other), c.picture ? QColor(255, 0, 0) : kBack);
    }
}

// The skin's placement decides where the list picture lands: its tile
// offset, its stretch, or none.
TEST_F(ResultListTest, ThePictureIsPlacedAsTheSkinSays) {
    // The left half (x 0 to 4) is red and the right half (x 5 to 9) is blue. Whichever half lands
    // at x 0 and x 5 therefore reveals the placement.
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    // Builds a placement function that always tiles with the given offset and ignores both sizes.
    const auto tiled = [](QPoint offset) {
        return [offset](QSize, QSize) {
            return PicturePlacement{true, PictureFill::Tile, offset, {}};
        };
    };
    QSize askedList, askedPicture;
    // An empty std::function leaves the list to its own placement, which the first case shows as
    // tiling from the corner. A shift of 5 swaps the halves. A shift of -5 is the same as 5,
    // because the tile repeats every 10 pixels, and the vertical 3 changes nothing since each
    // column is one colour. Stretching to the list widens the red half past x 5.
    const struct {
        const char* name;
        std::function<PicturePlacement(QSize, QSize)> place;
        QColor at0, at5; // at x 0 and 5 below the rows
    } cases[] = {
        {"tiled from the corner", {}, Qt::red, Qt::blue},
        {"tiled, moved by half", tiled(QPoint(5, 0)), Qt::blue, Qt::red},
        {"tiled, moved the other way", tiled(QPoint(-5, 3)), Qt::blue, Qt::red},
        {"stretched over the list",
         [&](QSize list, QSize pic) {
             askedList = list;
             askedPicture = pic;
             return PicturePlacement{true, PictureFill::Stretch, {}, QRect(QPoint(), list)};
         },
         Qt::red, Qt::red},
        {"not shown", [](QSize, QSize) { return PicturePlacement{}; }, kBack, kBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        rows.add(s("one"));
        ListLook look = testLook();
        look.picture = picture;
        look.placePicture = c.place;
        show(rows, look);
        const QImage img = image();
        // With one row shown the viewport is one row high, so this reads 3 pixels above its bottom
        // edge.
        const int y = list.viewport()->height() - 3;
        EXPECT_EQ(img.pixelColor(0, y), c.at0);
        EXPECT_EQ(img.pixelColor(5, y), c.at5);
    }
    // The sizes come from the stretch case: the placement function is given the viewport's size
    // and the picture's size.
    EXPECT_EQ(askedList, list.viewport()->size());
    EXPECT_EQ(askedPicture, picture.size());
}

TEST_F(ResultListTest, MultiLineRowIsOneLineWithMarkedSubtitle) {
    // Two row heights, so the check covers both the 20-pixel layout and a taller one.
    for (const int rowHeight : {20, 40}) {
        SCOPED_TRACE(rowHeight);
        // Row 0 holds a line break; row 1 is drawn as row 0 should look.
        Rows rows;
        // Row 1 holds row 0's text with the breaks removed, and its subtitle carries the "[=] "
        // mark. Equal images mean the painter joins the lines of a multi-line row and prefixes the
        // mark to its subtitle.
        rows.add(s("first line\r\nsecond line")).add(s("first linesecond line"));
        rows.describe({{s("first line\r\nsecond line"), s("History")},
                       {s("first linesecond line"), s("[=] History")}});
        ListLook look = testLook();
        look.rowHeight = rowHeight;
        show(rows, look, 400);
        const QImage img = image();
        const QImage first = img.copy(rowRect(0));
        EXPECT_EQ(first, img.copy(rowRect(1)));
        // The subtitle is there, in its own colour.
        bool titled = false;
        // Tolerance 40, because subtitle glyphs are antialiased and few pixels, if any, reach the
        // exact title colour.
        for (int y = 0; y < first.height() && !titled; ++y)
            for (int x = 0; x < first.width() && !titled; ++x)
                titled = near(first.pixelColor(x, y), kTitle, 40);
        EXPECT_TRUE(titled);
    }
}

TEST_F(ResultListTest, ArrowsShowWhereRowsAreHidden) {
    Rows rows;
    for (int i = 0; i < 30; ++i)
        rows.add(s("row ") + QString::number(i));
    // Thirty rows with room for five, so rows are hidden below at first.
    show(rows, testLook(), 300, 5);
    // Scale 1: the arrows are 6 pixels wide, 11 from the right edge.
    const int x = list.width() - 11 + 3;
    const QPoint top(x, 7), bottom(x, list.height() - 9 + 1);
    QImage img = image();
    // At the top no rows are hidden above, so only the lower arrow is drawn.
    EXPECT_NE(img.pixelColor(top), kArrow);
    EXPECT_EQ(img.pixelColor(bottom), kArrow);
    // With row 12 at the top, rows are hidden both above and below, so both arrows show.
    list.scrollToItem(list.item(12), QAbstractItemView::PositionAtTop);
    img = image();
    EXPECT_EQ(img.pixelColor(top), kArrow);
    EXPECT_EQ(img.pixelColor(bottom), kArrow);
    list.scrollToBottom();
    img = image();
    EXPECT_EQ(img.pixelColor(top), kArrow);
    EXPECT_NE(img.pixelColor(bottom), kArrow);
    // With scroll bars there are no arrows.
    ListLook bars = testLook();
    // Turning noScrollBar off gives the list scroll bars, and the arrows give way to them.
    bars.noScrollBar = false;
    list.setLook(bars);
    img = image();
    EXPECT_NE(img.pixelColor(top), kArrow);
}

// RowMetrics::compute may raise the requested height but never lowers it below that request or
// below the font's height plus 2 pixels.
TEST_F(ResultListTest, RowsAreTallEnoughForTheirText) {
    struct Case {
        int rowHeight, rowMode, pointSize;
        bool titles;
    };
    // The cases mix small and large fonts in single-line mode, and two-line mode with subtitles
    // both on and off.
    const Case cases[] = {{17, 0, 8, true},  {17, 0, 16, true}, {40, 1, 24, true},
                          {34, 0, 10, true}, {34, 0, 20, true}, {34, 0, 20, false}};
    for (const Case& c : cases) {
        // Encodes both numbers in one trace value, e.g. 17 and 16 give 1716.
        SCOPED_TRACE(c.rowHeight * 100 + c.pointSize);
        ListLook look = testLook();
        look.rowHeight = c.rowHeight;
        look.rowMode = c.rowMode;
        look.font.setPointSize(c.pointSize);
        look.titles = c.titles;
        const RowMetrics m = RowMetrics::compute(look);
        const int text = QFontMetrics(look.font).height();
        EXPECT_GE(m.rowHeight, c.rowHeight);
        EXPECT_GE(m.rowHeight, text + 2);
        // In a two-line layout, the subtitle line starts at line2 and must fit with an 8-point
        // font below it.
        if (m.twoLine && c.titles) {
            QFont small = look.font;
            small.setPointSize(8);
            EXPECT_GE(m.rowHeight, m.line2 + QFontMetrics(small).height());
        }
    }
}

TEST(RowPainterText, ShownTextAndFittedSubtitle) {
    // Carriage returns and line feeds are dropped, not turned into spaces.
    EXPECT_EQ(RowPainter::shownText(s("a\r\nb\nc")), s("abc"));
    // Only the contents of a folder whose path is too long are shortened,
    // to the folder, its parent and the name.
    const struct {
        const char* text;
        const char* folder;
        int limit;
        const char* shown;
    } cases[] = {
        {"/home/ann/projects/deep/folder/file.txt", "/home/ann/projects/deep/folder/", 20,
         "... deep/folder/file.txt"},
        {"/home/ann/projects/deep/folder/sub", "/home/ann/projects/deep/folder/", 31,
         "/home/ann/projects/deep/folder/sub"},
        {"/home/ann/projects/deep/folder/sub", "/home/ann/projects/deep/folder/", 30,
         "... deep/folder/sub"},
        {"~/projects/deep/folder/file.txt", "~/projects/deep/folder/", 10,
         "... deep/folder/file.txt"},
        {"https://example.org/repo/issues/123", "", 20, "https://example.org/repo/issues/123"},
        {"/home/ann/projects/deep/folder/file.txt", "", 20,
         "/home/ann/projects/deep/folder/file.txt"},
        {"/home/ann/projects/deep/folder/file.txt", "/home/ann/projects/deep/folder/", 0,
         "/home/ann/projects/deep/folder/file.txt"},
        {"/a/b/file", "/a/b/", 2, "... a/b/file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowPainter::shownText(s(c.text), s(c.folder), c.limit), s(c.shown))
            << c.text << " in " << c.folder;

    QFont font(s("DejaVu Sans"));
    font.setPointSize(10);
    const QFontMetrics fm(font);
    const QString dashed = s(" - /home/ann/projects/launcher/src/pane/list/resultlist.cpp");
    // A 120-pixel room is far too narrow for the whole path, so the head is cut away and the end
    // is kept.
    const QString fitted = RowPainter::fitSubtitle(dashed, fm, 120);
    EXPECT_TRUE(fitted.startsWith(s(" - ..."))) << fitted.toStdString();
    // mid(6) skips " - ...", which shows that the kept part is a tail of the original text.
    EXPECT_TRUE(dashed.endsWith(fitted.mid(6)));
    EXPECT_LE(fm.horizontalAdvance(fitted), 120);
    // One more character would not have fitted.
    const QString longer = s(" - ...") + dashed.right(fitted.size() - 5);
    EXPECT_GT(fm.horizontalAdvance(longer), 120);
    // Without a leading " - ", the result starts directly with "...".
    EXPECT_TRUE(
        RowPainter::fitSubtitle(s("/a/very/long/path/indeed"), fm, 60).startsWith(s("...")));
    EXPECT_EQ(RowPainter::fitSubtitle(s("short"), fm, 200), s("short"));
}

// A subtitle too wide for its row ends with "..." after a whole word; only a
// path shown in full keeps its end instead.
TEST(RowPainterText, CutSubtitlesEndAtAWordUnlessTheyArePaths) {
    QFont font(s("DejaVu Sans"));
    font.setPointSize(10);
    const QFontMetrics fm(font);
    // The room stops one character short of the full time. A cut at "20:0" is thus possible by
    // width, but the cut instead falls back to the end of the word "set:".
    const int room = fm.horizontalAdvance(s(" - Reminder set: 20:0"));
    // Setting fullPath alone does not keep the end: text that is not a path is still cut at a
    // word. The "[=] " prefix is handled like " - ".
    const struct {
        const char* subtitle;
        bool fullPath;
        const char* shown;
    } cases[] = {
        {" - Reminder set: 20:01 tomorrow", false, " - Reminder set:..."},
        {" - Reminder set: 20:01 tomorrow", true, " - Reminder set:..."},
        {" - Short", true, " - Short"},
        {"[=] Reminder set: 20:01 tomorrow", true, "[=] Reminder set:..."},
    };
    for (const auto& c : cases) {
        const QString shown = RowPainter::cutSubtitle(s(c.subtitle), fm, room, c.fullPath);
        EXPECT_EQ(shown, s(c.shown)) << c.subtitle;
        EXPECT_LE(fm.horizontalAdvance(shown), room);
    }
    const QString path = s(" - /home/ann/projects/launcher/report.txt");
    // For a real path shown in full, cutSubtitle gives the same result as fitSubtitle, so the file
    // name at the end survives.
    EXPECT_EQ(RowPainter::cutSubtitle(path, fm, room, true),
              RowPainter::fitSubtitle(path, fm, room))
        << "a full path keeps its file name";
    // Without fullPath, the same path is cut at a word like any other text.
    EXPECT_TRUE(RowPainter::cutSubtitle(path, fm, room, false).endsWith(s("...")));
}

// A description cut in its row shows whole in the row's tooltip.
TEST_F(ResultListTest, ACutDescriptionShowsWholeInATooltip) {
    const QString whole = s("Unapproved plugin: it runs with your rights once you approve it");
    Rows rows;
    rows.add(s("units")).describe({{s("units"), whole}});
    // 200 pixels leaves too little room for the description, so the row shows it cut.
    show(rows, testLook(), 200);
    const QPoint at = rowRect(0).center();
    // The help event is sent to the viewport, where the list handles tooltips, at the row's
    // centre.
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), whole);
    // Hides the tooltip so its text does not carry over into later tests.
    QToolTip::hideText();
}

// A red picture for every row, through the icon cache: a placeholder first,
// the picture once the cache's worker made it.
TEST_F(ResultListTest, IconsArriveAndTheirRowsRepaint) {
    QTemporaryDir dir;
    const QString file = dir.path() + s("/red.png");
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file, "PNG"));
    // The theme name and the search folders all point into the temporary folder, so the only file
    // the cache can load is red.png.
    IconCache cache(std::make_unique<IconThemeFiles>(s("none"), QStringList{dir.path()},
                                                     QStringList{dir.path()}));
    int asked = 0;
    // The resolver counts its calls and checks that only small icons are asked for. It answers
    // every row with the same file.
    list.setIcons(&cache, [&](const QString&, const TListObject*, bool large) {
        ++asked;
        EXPECT_FALSE(large);
        return IconRef::fromFile(file);
    });
    Rows rows;
    rows.add(s("one")).add(s("two"));
    ListLook look = testLook();
    look.icons = true;
    show(rows, look);
    // x 9 falls inside the 16-pixel icon area at the row's left, at the row's vertical middle.
    const QPoint icon(1 + 8, rowRect(1).top() + rowRect(1).height() / 2);
    // The first paint happens before the cache has loaded the file, so the placeholder leaves the
    // background showing.
    EXPECT_EQ(image().pixelColor(icon), kBack);
    // waitUntil polls until the cache reports the 16-pixel icon at scale 1.0. processEvents then
    // runs the repaint the list scheduled when the icon arrived.
    ASSERT_TRUE(test::waitUntil([&] { return cache.isReady(IconRef::fromFile(file), 16, 1.0); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(image().pixelColor(icon), QColor(Qt::red));
    // Each row asked once, however often it was drawn.
    EXPECT_EQ(asked, 2);
}

// ---- keys and mouse

TEST_F(ResultListTest, UpAndDownPassOverHeaders) {
    Rows rows;
    rows.add(s("===== Keywords =====")).add(s("a1")).add(s("a2"));
    rows.add(s("===== History =====")).add(s("b1"));
    show(rows, testLook());
    QSignalSpy moved(&list, &ResultList::moved);
    struct Step {
        int from, key, to;
    };
    // Headers sit at rows 0 and 3. Down from 2 skips the header to reach 4; Up from 1 stays, since
    // only a header is above; Down from 4 stays at the end. Home and End go to the first and last
    // rows that are not headers.
    const Step steps[] = {
        {2, Qt::Key_Down, 4}, {4, Qt::Key_Up, 2},   {1, Qt::Key_Up, 1},
        {4, Qt::Key_Down, 4}, {4, Qt::Key_Home, 1}, {1, Qt::Key_End, 4},
    };
    for (const Step& st : steps) {
        // Encodes the start row and the key in one trace value.
        SCOPED_TRACE(st.from * 1000 + st.key);
        list.setCurrentRow(st.from);
        moved.clear();
        key(st.key);
        EXPECT_EQ(list.currentRow(), st.to);
        // moved fires only when the current row actually changes.
        EXPECT_EQ(moved.size(), st.from == st.to ? 0 : 1);
    }
}

TEST_F(ResultListTest, DeleteKeepsTheSelectionWhereItWas) {
    struct Case {
        QStringList before;
        int selected;
        QStringList after;
        int expected;
    };
    // Case one keeps index 1, which is now "c". In case two, index 1 is past the end of the new
    // rows, so no row is current (−1). In case three, index 1 is now a header, so the selection
    // moves on to the next row, 2.
    const Case cases[] = {
        {{s("a"), s("b"), s("c"), s("d")}, 1, {s("a"), s("c"), s("d")}, 1},
        {{s("a"), s("b")}, 1, {s("a")}, -1},
        {{s("a"), s("b"), s("===== H ====="), s("c")}, 1, {s("a"), s("===== H ====="), s("c")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.join(u',').toStdString());
        Rows before, after;
        for (const QString& t : c.before)
            before.add(t);
        for (const QString& t : c.after)
            after.add(t);
        show(before, testLook());
        list.setCurrentRow(c.selected);
        // Delete only reports the row through deleteRow. The rows change only when the test hands
        // the list a new model.
        QSignalSpy deleted(&list, &ResultList::deleteRow);
        QSignalSpy killed(&list, &ResultList::command);
        key(Qt::Key_Delete);
        ASSERT_EQ(deleted.size(), 1);
        EXPECT_EQ(deleted.at(0).at(0).toInt(), c.selected);
        EXPECT_EQ(killed.size(), 0);
        // The new model decides where the selection lands, using the index the row had before.
        list.setRows(after.model());
        EXPECT_EQ(list.currentRow(), c.expected);
    }
    // Shift+Delete asks for the window's process to end instead.
    Rows rows;
    rows.add(s("x")).add(s("y"));
    show(rows, testLook());
    list.setCurrentRow(1);
    QSignalSpy deleted(&list, &ResultList::deleteRow);
    QSignalSpy command(&list, &ResultList::command);
    // With Shift held, Delete emits KillProcess through command and no deleteRow at all.
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(deleted.size(), 0);
    ASSERT_EQ(command.size(), 1);
    EXPECT_EQ(command.at(0).at(0).value<ResultList::Command>(), ResultList::Command::KillProcess);
}

TEST_F(ResultListTest, KeysTakeTheRowInTheirWay) {
    Rows rows;
    rows.add(s("===== K =====")).add(s("a")).add(s("b")).add(s("c"));
    ListLook look = testLook();
    // launchUsingAlt makes Alt with a digit take a row by its number, so Alt+2 takes row 2.
    look.launchUsingAlt = true;
    show(rows, look);
    QSignalSpy activated(&list, &ResultList::activated);
    QSignalSpy taken(&list, &ResultList::rowTaken);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int row;    // the row taken (-1: none)
        bool plain; // by `activated`
        bool isarrow, expand;
    };
    // The four rowTaken arguments, as read here and in the next test, are row, isarrow, expand and
    // modifiers. Return, F5 and Tab take the row plainly. Right marks an arrow without expanding,
    // and F10 and F4 mark both.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1, true, false, false},
        {Qt::Key_F5, Qt::NoModifier, 1, true, false, false},
        {Qt::Key_Tab, Qt::NoModifier, 1, true, false, false},
        {Qt::Key_Return, Qt::ControlModifier, 1, false, false, false},
        {Qt::Key_Right, Qt::NoModifier, 1, false, true, false},
        {Qt::Key_F10, Qt::NoModifier, 1, false, true, true},
        {Qt::Key_F4, Qt::NoModifier, 1, false, true, true},
        {Qt::Key_2, Qt::AltModifier, 2, false, false, false},
        {Qt::Key_3, Qt::KeypadModifier, -1, false, false, false}, // keypad launching is off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        list.setCurrentRow(1);
        activated.clear();
        taken.clear();
        // Every case starts from row 1, so a taken row other than 1 can only come from a digit
        // key.
        key(c.key, c.mods);
        if (c.row < 0) {
            EXPECT_EQ(activated.size() + taken.size(), 0);
        } else if (c.plain) {
            ASSERT_EQ(activated.size(), 1);
            EXPECT_EQ(activated.at(0).at(0).toInt(), c.row);
            EXPECT_EQ(taken.size(), 0);
        } else {
            ASSERT_EQ(taken.size(), 1);
            EXPECT_EQ(taken.at(0).at(0).toInt(), c.row);
            // Whether the row was taken as if by its arrow.
            EXPECT_EQ(taken.at(0).at(1).toBool(), c.isarrow);
            EXPECT_EQ(taken.at(0).at(2).toBool(), c.expand);
            EXPECT_EQ(activated.size(), 0);
        }
    }
}

TEST_F(ResultListTest, KeypadAndMouseTakeRows) {
    Rows rows;
    rows.add(s("===== K =====")).add(s("a")).add(s("b"));
    ListLook look = testLook();
    look.launchFromKeypad = true;
    show(rows, look);
    QSignalSpy activated(&list, &ResultList::activated);
    QSignalSpy taken(&list, &ResultList::rowTaken);
    // Keypad 0 stands for the row numbered 1.
    key(Qt::Key_0, Qt::KeypadModifier);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.at(0).at(0).toInt(), 1);
    // Taking a row from the keypad also makes that row current.
    key(Qt::Key_2, Qt::KeypadModifier);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken.at(1).at(0).toInt(), 2);
    EXPECT_EQ(list.currentRow(), 2);
    // A double click takes the row; with Ctrl held it says so; a header is no row.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(1).center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowRect(2).center());
    ASSERT_EQ(taken.size(), 3);
    // The fourth rowTaken argument carries the modifiers held during the double click.
    EXPECT_EQ(taken.at(2).at(3).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    // A double click on a header emits neither signal, so both counts stay as they were.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rowRect(0).center());
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(taken.size(), 3);
}

TEST_F(ResultListTest, CommandKeysReachTheWindow) {
    Rows rows;
    rows.add(s("a")).add(s("b"));
    show(rows, testLook());
    list.setCurrentRow(1);
    QSignalSpy command(&list, &ResultList::command);
    using C = ResultList::Command;
    // Ctrl+Alt+K and Ctrl+K are told apart by the Alt key. Ctrl+O gives the same command as
    // Ctrl+K. Plain, Shift and Ctrl variants of F2, F8 and F11 each give their own command.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        C expected;
    } cases[] = {
        {Qt::Key_P, Qt::ControlModifier, C::Pin},
        {Qt::Key_E, Qt::ControlModifier, C::Expand},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, C::AddKeyword},
        {Qt::Key_K, Qt::ControlModifier, C::Keywords},
        {Qt::Key_O, Qt::ControlModifier, C::Keywords},
        {Qt::Key_S, Qt::ControlModifier, C::Settings},
        {Qt::Key_F1, Qt::NoModifier, C::Help},
        {Qt::Key_F2, Qt::NoModifier, C::ToggleBrowser},
        {Qt::Key_F2, Qt::ShiftModifier, C::RemoveBrowser},
        {Qt::Key_F8, Qt::NoModifier, C::CopyPath},
        {Qt::Key_F8, Qt::ShiftModifier, C::CopyPathOnly},
        {Qt::Key_F11, Qt::NoModifier, C::CenterOnMonitor},
        {Qt::Key_F11, Qt::ShiftModifier, C::CenterOnPrimary},
        {Qt::Key_F11, Qt::ControlModifier, C::FitAndCenter},
        {Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier, C::ForceFitAndCenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        command.clear();
        key(c.key, c.mods);
        ASSERT_EQ(command.size(), 1);
        EXPECT_EQ(command.at(0).at(0).value<C>(), c.expected);
        // Every command carries the current row, 1 here, as its second argument.
        EXPECT_EQ(command.at(0).at(1).toInt(), 1);
    }
    // Escape, Backspace and F3 go back to the input box.
    QSignalSpy escape(&list, &ResultList::escape);
    // All three keys emit escape; none of them emits command.
    for (const int k : {int(Qt::Key_Escape), int(Qt::Key_Backspace), int(Qt::Key_F3)})
        key(k);
    EXPECT_EQ(escape.size(), 3);
}

TEST_F(ResultListTest, WheelStepsAddUpToWholeRows) {
    // This is a QApplication-wide setting, so it is set here before scrolling rather than assumed
    // from the environment.
    QApplication::setWheelScrollLines(1);
    Rows rows;
    for (int i = 0; i < 30; ++i)
        rows.add(s("row ") + QString::number(i));
    show(rows, testLook(), 300, 5);
    // A touchpad: five fifths of a notch make one row.
    for (int i = 0; i < 4; ++i) {
        // −24 is a fifth of a notch. Four of them add up to less than one row, so the top row
        // stays 0.
        wheel(-24);
        EXPECT_EQ(topRow(), 0);
    }
    wheel(-24);
    EXPECT_EQ(topRow(), 1);
    // Three notches at one line per notch scroll three rows, from 1 to 4.
    wheel(-360);
    EXPECT_EQ(topRow(), 4);
    // Upward past the first row stops at it.
    wheel(1200);
    // Ten notches upward would pass the first row, but scrolling stops at row 0.
    EXPECT_EQ(topRow(), 0);
    // With three lines per notch, one notch scrolls three rows.
    QApplication::setWheelScrollLines(3);
    wheel(-120);
    EXPECT_EQ(topRow(), 3);
}

// ---- the item menu

TEST_F(ResultListTest, FileRowsGetTheFileMenu) {
    // The temporary data folder supplies a fake platform that records the shell calls made on it.
    test::TempDataFolder data;
    const QString file = data.root() + s("/notes.txt");
    test::writeFile(file, "x");
    // A single application is offered, so the Open With submenu has exactly one entry.
    data.fake.applications = {{s("ed.desktop"), s("Editor"), QString(), true}};
    list.setShell(&data.fake.platform().shell);
    auto item = std::make_unique<TMyShellItem>();
    item->path = file;
    Rows rows;
    rows.add(s("notes.txt"), std::move(item)).add(file).add(s("plain words")).add(s("todo"));
    show(rows, testLook());
    // "todo" is a keyword that starts the file: it gets the file's menu.
    list.setKeywordTarget([&](const QString& t) -> std::optional<QString> {
        // A keyword that starts a file returns that file's path, and text that is no keyword
        // returns nullopt.
        if (t == s("todo")) return file;
        return std::nullopt;
    });
    QSignalSpy trashed(&list, &ResultList::itemTrashed);

    // Properties is listed only when the shell offers it; the rest of the menu stays the same.
    for (const bool offered : {false, true}) {
        data.fake.propertiesOffered = offered;
        auto menu = list.itemMenu(0);
        ASSERT_TRUE(menu);
        QStringList expected = {s("Open"), s("Open With"), s("Open containing folder"),
                                s("Copy path"), s("Move to trash")};
        if (offered) expected << s("Properties");
        // The empty string is the separator between the file entries and the pin entry.
        expected << QString() << s("Pin  (Ctrl+P)");
        EXPECT_EQ(actionTexts(*menu), expected);
    }
    auto menu = list.itemMenu(0);
    // Open With has a submenu of the applications the shell reports.
    QMenu* with = action(*menu, s("Open With"))->menu();
    ASSERT_EQ(actionTexts(*with), QStringList{s("Editor")});
    with->actions().first()->trigger();
    action(*menu, s("Move to trash"))->trigger();
    action(*menu, s("Open containing folder"))->trigger();
    // The fake records calls in trigger order. Open containing folder is passed the folder that
    // holds the file, not the file itself.
    EXPECT_EQ(data.fake.calls(),
              (QStringList{s("openWith ed.desktop ") + file, s("moveToTrash ") + file,
                           s("openFolder ") + data.root()}));
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(trashed.at(0).at(0).toString(), file);
    // A row whose text is an existing path is a file too; plain words are not.
    EXPECT_TRUE(action(*list.itemMenu(1), s("Move to trash")));
    EXPECT_FALSE(action(*list.itemMenu(2), s("Move to trash")));
    EXPECT_TRUE(action(*list.itemMenu(3), s("Move to trash")));
    // A keyword that starts a file gets the file menu, but no Edit keyword entry.
    EXPECT_FALSE(action(*list.itemMenu(3), s("Edit keyword")));
}

TEST_F(ResultListTest, RowMenuOffersThePinEntriesOfItsPlace) {
    Rows rows;
    rows.add(s("===== Pinned =====")).add(s("gmail")).add(s("notes"));
    auto clip = std::make_unique<TMyClipItem>();
    clip->clipb = s("copied");
    rows.add(s("copied"), std::move(clip));
    show(rows, testLook());
    // "gmail" is a keyword that starts no file: it can be edited.
    list.setKeywordTarget([](const QString& t) -> std::optional<QString> {
        // An empty path marks a keyword that starts no file; such a keyword gets Edit keyword.
        if (t == s("gmail")) return QString();
        return std::nullopt;
    });
    // The callback ignores its row and returns whatever place holds at that moment. So each case
    // is set by assigning place before itemMenu is called.
    std::pair<int, int> place{-1, 0};
    list.setPinnedPlace([&](int) { return place; });

    struct Case {
        std::pair<int, int> place;
        QStringList pins;
    };
    // The second number is the count of pinned rows and the first is this row's position among
    // them, with −1 meaning not pinned. The first position gets only Move down, the last only Move
    // up, the middle both, and a lone pin neither.
    const Case cases[] = {
        {{-1, 0}, {s("Pin  (Ctrl+P)")}},
        {{0, 1}, {s("Unpin (Ctrl+P)")}},
        {{0, 3}, {s("Pin: Move down (Ctrl+Down)"), s("Unpin (Ctrl+P)")}},
        {{1, 3},
         {s("Pin: Move up (Ctrl+Up)"), s("Pin: Move down (Ctrl+Down)"), s("Unpin (Ctrl+P)")}},
        {{2, 3}, {s("Pin: Move up (Ctrl+Up)"), s("Unpin (Ctrl+P)")}},
    };
    for (const Case& c : cases) {
        place = c.place;
        auto menu = list.itemMenu(1);
        ASSERT_TRUE(menu);
        EXPECT_EQ(actionTexts(*menu),
                  (QStringList{s("Open"), s("Edit keyword"), QString()} + c.pins));
    }
    place = {-1, 0};
    EXPECT_EQ(actionTexts(*list.itemMenu(2)),
              (QStringList{s("Open"), QString(), s("Pin  (Ctrl+P)")}));

    QSignalSpy command(&list, &ResultList::command);
    QSignalSpy moved(&list, &ResultList::movePinned);
    place = {1, 3};
    auto menu = list.itemMenu(1);
    // Unpin emits the same Pin command as Ctrl+P, because the command toggles.
    action(*menu, s("Unpin (Ctrl+P)"))->trigger();
    action(*menu, s("Pin: Move up (Ctrl+Up)"))->trigger();
    action(*menu, s("Edit keyword"))->trigger();
    ASSERT_EQ(command.size(), 2);
    EXPECT_EQ(command.at(0).at(0).value<ResultList::Command>(), ResultList::Command::Pin);
    EXPECT_EQ(command.at(1).at(0).value<ResultList::Command>(), ResultList::Command::EditKeyword);
    ASSERT_EQ(moved.size(), 1);
    // movePinned carries the row and true for upward.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(moved.at(0).at(1).toBool());

    // A clip has its own part's menu; a header has none.
    QSignalSpy own(&list, &ResultList::itemMenuRequested);
    // A clip row gets no menu from the list; it emits itemMenuRequested so its own part can show
    // one.
    EXPECT_FALSE(list.itemMenu(3));
    EXPECT_EQ(own.size(), 1);
    // A header gets no menu and emits nothing, so the count stays at 1.
    EXPECT_FALSE(list.itemMenu(0));
    EXPECT_EQ(own.size(), 1);
}

} // namespace
} // namespace lorvanta
