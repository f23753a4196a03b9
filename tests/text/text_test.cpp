// The typing engines and the text commands against the recording key sender,
// the real (offscreen) clipboard and virtual time.
#include "commands/dispatcher.h"
#include "commands/text/pastetext.h"
#include "commands/text/sendkeys.h"
#include "commands/text/textclipboard.h"
#include "commands/text/textcommands.h"
#include "commands/text/textrules.h"
#include "core/corestate.h"
#include "core/exec/recording.h"
#include "core/expand/expansion.h"
#include "core/util/seams.h"
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvanta::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Desktop services whose clipboard history is a list the test fills.
struct ClipHistory final : ExpansionServices {
    QStringList clips; // oldest first
    QStringList toasts;
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString&) override {}
    QStringList clipboardFiles() override { return {}; }
    void clearClipboard() override {}
    QString grabSelection(bool, bool) override { return {}; }
    bool inputWindowActive() override { return true; }
    QString inputSelectedText() override { return {}; }
    void putInInput(const QString&, bool) override {}
    void clearInput() override {}
    std::optional<QString> noteText(const QString&) override { return std::nullopt; }
    std::optional<QString> noteFile(const QString&) override { return std::nullopt; }
    // Walks from the end of the oldest-first list, so the newest clip comes first, and stops at
    // count or at the list's start. For example, clips {older, newest} with count 2 give {newest,
    // older}; with count 3 they still give only those two.
    QStringList newestClips(int count) override {
        QStringList out;
        for (qsizetype i = clips.size() - 1; i >= 0 && out.size() < count; --i)
            out.append(clips[i]);
        return out;
    }
    void toast(const QString& t) override { toasts.append(t); }
    void minimizeAll() override {}
    void undoMinimizeAll() override {}
    void rememberForegroundWindow() override {}
    void playSound(const QString&) override {}
    void copyAction() override {}
    void cutAction() override {}
    void pasteAction() override {}
};

// Member order is construction order: the expander needs core, history, clock and random, the
// dispatcher needs the expander, and the sender needs the scheduler and clipboard. Moving a member
// below its users would pass them unconstructed objects.
struct TextFixture {
    TextFixture()
        : folder(DataFolder::at(dir.path())), core(folder, platform()),
          expander(core.setup, core.store, platform().environment, platform().system, history,
                   clock, random),
          dispatcher(core.setup, core.store, expander, platform(), host, folder, clock, random),
          sender(platform().keySender, scheduler, clipboard) {
        // The callback records "activateTarget", so each run shows whether a row handed the focus
        // back before its keys.
        registerTextCommands(dispatcher, sender, expander, host,
                             {[this] { dir.fake.record(u"activateTarget"_s); }});
        // The offscreen clipboard is shared by the whole process, so it is emptied so that earlier
        // tests leave nothing in it.
        QGuiApplication::clipboard()->clear();
    }
    platform::Platform& platform() { return dir.fake.platform(); }
    // Runs a command line as execution would, then lets its keys go out.
    QStringList run(const QString& line, const QString& para = {}) {
        dir.fake.clearCalls();
        bool noHistory = false, noAfter = false;
        // The two flags are outputs the dispatcher sets; the tests here ignore them.
        dispatcher.CheckDoInternalCMD(line, para, noHistory, noAfter, false, nullptr, false);
        scheduler.run();
        return dir.fake.calls();
    }
    // Feeds a ready sequence straight to the sender's runner, with no dispatcher and no focus
    // hand-back, and returns the key calls it produced.
    QStringList keys(const KeySequence& s) {
        dir.fake.clearCalls();
        sender.runner().run(s);
        scheduler.run();
        return dir.fake.calls();
    }

    TempDataFolder dir;
    DataFolder folder;
    CoreState core;
    ClipHistory history;
    RecordingHost host;
    ManualScheduler scheduler;
    // A fixed clock and fixed random values keep any expansion in these rows repeatable.
    FixedClock clock{QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7))};
    SequenceRandom random{{1, 2, 3}};
    Expander expander;
    CommandDispatcher dispatcher;
    QtTextClipboard clipboard;
    TextSender sender;
};

TEST(SendKeys, TokensKeysAndCharacters) {
    struct Case {
        const char* text;
        const char* calls;
    };
    // Brace tokens become X keysyms in any case, for example {enter} and {ENTER} both give 0xff0d.
    // Malformed tokens such as {U+zz} are typed character by character. CRLF and a lone LF each
    // give one Enter, and an unclosed "{ESC" still taps Escape. Non-BMP characters go as one
    // keyChar each.
    const Case cases[] = {
        {"Hi{ENTER}W", "keyChar H|keyChar i|keyTap 0xff0d|keyChar W|keyFinish"},
        {"{enter}{Tab}{bksp}", "keyTap 0xff0d|keyTap 0xff09|keyTap 0xff08|keyFinish"},
        // "PAUSE " and "TIME " count only in upper case.
        {"{pause 5}", "keyChar p|keyChar a|keyChar u|keyChar s|keyChar e|keyChar  |keyChar 5|"
                      "keyFinish"},
        {"{U+1F600}{U+e9}", "keyChar 😀|keyChar é|keyFinish"},
        {"{U+zz}", "keyChar U|keyChar +|keyChar z|keyChar z|keyFinish"},
        {"a\r\nb\nc", "keyChar a|keyTap 0xff0d|keyChar b|keyTap 0xff0d|keyChar c|keyFinish"},
        {"漢😀", "keyChar 漢|keyChar 😀|keyFinish"},
        {"{F12}{PRTSC}{BREAK}", "keyTap 0xffc9|keyTap 0xff61|keyTap 0xff6b|keyFinish"},
        {"{ESC", "keyTap 0xff1b|keyFinish"},
    };
    TextFixture f;
    for (const Case& c : cases)
        EXPECT_EQ(f.keys(sendKeysSequence(s(c.text), false)).join(u'|'), s(c.calls)) << c.text;
}

TEST(SendKeys, DelaysAndPausesAreBounded) {
    TextFixture f;
    // 10 ms after each of two keys, then 50 ms after each of two.
    f.keys(sendKeysSequence(u"ab{TIME 50}cd"_s, true));
    // With delays on, each key waits 10 ms after it until {TIME 50} raises the delay for the keys
    // that follow. That gives 10 + 10 + 50 + 50, plus the runner's settle at the end.
    EXPECT_EQ(f.scheduler.elapsed(), 10 + 10 + 50 + 50 + SequenceRunner::kSettleMs);
    const qint64 before = f.scheduler.elapsed();
    // Oversized values are clamped, not rejected: the pause becomes kMaxPauseMs and the per-key
    // delay becomes kMaxKeyDelayMs, which then applies after the single "x".
    f.keys(sendKeysSequence(u"{PAUSE 999999999}{TIME 99999}x"_s, true));
    EXPECT_EQ(f.scheduler.elapsed() - before,
              kMaxPauseMs + kMaxKeyDelayMs + SequenceRunner::kSettleMs);
}

TEST(PressKeyCodes, HoldTapReleaseAndJunk) {
    TextFixture f;
    // "h" holds a key and "r" releases it; commas and spaces both separate entries, and stray
    // spaces are ignored. Here 17 becomes Control (0xffe3) and 65 becomes the keysym for "a".
    EXPECT_EQ(f.keys(pressKeyCodesSequence(u" h17,65 r17 "_s)).join(u'|'),
              u"keyPress 0xffe3|keyTap 0x61|keyRelease 0xffe3|keyFinish"_s);
    // "$41" and "0x42" are read as hex (65 and 66) and "p67" taps 67. The entries "abc", "0" and
    // "-5" are dropped without stopping the list.
    EXPECT_EQ(f.keys(pressKeyCodesSequence(u"$41 0x42 p67 abc 0 -5"_s)).join(u'|'),
              u"keyTap 0x61|keyTap 0x62|keyTap 0x63|keyFinish"_s);
    // A key held and never released by the list is released at its end.
    EXPECT_EQ(f.keys(pressKeyCodesSequence(u"h16,65"_s)).join(u'|'),
              u"keyPress 0xffe1|keyTap 0x61|keyRelease 0xffe1|keyFinish"_s);
    // Also when a key of the list cannot be sent.
    f.dir.fake.unsendableKeys = {0x62};
    // Once 66 cannot be sent, the list stops, so 65 never goes out. The held keys are still
    // released, last held first.
    EXPECT_EQ(f.keys(pressKeyCodesSequence(u"h17,h16,66,65"_s)).join(u'|'),
              u"keyPress 0xffe3|keyPress 0xffe1|keyRelease 0xffe1|keyRelease 0xffe3|keyFinish"_s);
}

TEST(SendKeysPause, TakenFromTheList) {
    struct Case {
        const char* list;
        int ms;
        const char* rest;
    };
    const Case cases[] = {{"{Pause 300}65", 300, "65"},
                          {"65 {pause 12} 66", 12, "65  66"},
                          {"65", 10, "65"},
                          {"{pause 99999999}", kMaxPauseMs, ""}};
    // The token is matched in any case and cut out of the list, leaving the text around it. That
    // is why "65 {pause 12} 66" keeps two spaces. Without a token the pause is 10 ms, and a huge
    // one is clamped to kMaxPauseMs.
    for (const Case& c : cases) {
        QString list = s(c.list);
        EXPECT_EQ(takeSendKeysPause(list), c.ms) << c.list;
        EXPECT_EQ(list, s(c.rest));
    }
}

TEST(RegexTransform, RulesInOrder) {
    struct Case {
        const char* rules;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"s/\\s+$// || ^#.*$", "a  \r\n# x\r\nb", "a\r\n\r\nb"},
        {"s/(\\w+)@(\\w+)/\\2 at $1/", "me@host", "host at me"},
        {"s/,/\\t/", "a,b,c", "a\tb\tc"},
        {"s/a\\/b/x", "a/b a/b", "x x"},
        {"s/x/\\\\/", "x", "\\"},
        {"\\d", "a1b22", "ab"},
        {" || ", "same", "same"},
    };
    // Rules are split on "||" and applied in order. "s/pattern/replacement/" substitutes, the
    // closing slash may be left off, and "\/" escapes a slash. A bare pattern deletes its matches.
    // Replacements accept both \2 and $1 for groups, and "\\" gives one backslash. Empty rules
    // leave the text as it is. In the first case "^" and "$" match at every line, so the comment
    // line is emptied but keeps its line break.
    for (const Case& c : cases) {
        const RewriteResult r = RegexTransform(s(c.rules), s(c.text));
        EXPECT_TRUE(r.ok) << c.rules << r.error.toStdString();
        EXPECT_EQ(r.text, s(c.result)) << c.rules;
    }
}

// covers: regular-expression rules | chained rules that multiply the text ran out of memory before
// the time budget
TEST(RegexTransform, InvalidAndRunawayPatternsFail) {
    const RewriteResult invalid = RegexTransform(u"s/a/b/ || (unclosed"_s, u"aaa"_s);
    EXPECT_FALSE(invalid.ok);
    // The error quotes the rule that failed to compile, so a user can tell which of several
    // chained rules is at fault.
    EXPECT_TRUE(invalid.error.contains(u"(unclosed"_s)) << invalid.error.toStdString();
    // Exponential backtracking hits the match limit instead of hanging.
    const RewriteResult runaway =
        RegexTransform(u"(a+)+$"_s, QString(40, u'a') + u'b', kRegexBudgetMs);
    EXPECT_FALSE(runaway.ok);
    EXPECT_FALSE(runaway.error.isEmpty());
    // Rules that each multiply the text stop at a size, long before memory
    // runs out (each empty match takes 100 characters: x101 per rule).
    const QString grow = u"s/(?:)/"_s + QString(100, u'x') + u"/"_s;
    // Each of the six rules would make the text about 101 times longer, so one character would
    // grow past a trillion. The size limit must stop the chain after a few rules.
    const RewriteResult flood = RegexTransform(QStringList(6, grow).join(u"||"_s), u"a"_s);
    EXPECT_FALSE(flood.ok);
    EXPECT_TRUE(flood.error.contains(u"too long"_s)) << flood.error.toStdString();
}

TEST(HtmlToText, LinesAndEntities) {
    // Style content is dropped, each paragraph ends in CRLF, and entities are decoded. A run of
    // breaks yields at most one empty line, so four <br> after a paragraph still give just
    // "\r\n\r\n".
    EXPECT_EQ(HtmlToText(u"<style>p{}</style><p>One &amp; <b>two</b></p>\n<p>x&lt;y</p>"
                         "<br><br><br><br>end"_s),
              u"One & two\r\nx<y\r\n\r\nend"_s);
    EXPECT_EQ(HtmlToText(u"a&nbsp;b < c"_s), u"a b < c"_s) << "a lone < is text";
    EXPECT_EQ(HtmlToText(u"<P>a&NBSP;&LT;b&GT; &Amp; &QUOT;c&quot;</P>"_s), u"a <b> & \"c\""_s)
        << "entity names in any case";
}

TEST(PasteText, TimingTokens) {
    QString text = u"{BPAUSE 200}Hi{apause 5}{aapause 7}"_s;
    // All three tokens are removed from the text in any case. BPAUSE sets the delay before, APAUSE
    // the delay after and AAPAUSE the delay after Enter. An after-pause of 5 comes back as 30, so
    // small values are raised.
    const PasteTimings t = takePasteTimings(text);
    EXPECT_EQ(text, u"Hi"_s);
    EXPECT_EQ(t.before, 200);
    EXPECT_EQ(t.after, 30);
    EXPECT_EQ(t.afterEnter, 7);
    QString other = u"{pause 3}x"_s;
    // A plain {pause n} is still cut from the text, but the before-delay keeps its 10 ms default.
    EXPECT_EQ(takePasteTimings(other).before, 10);
    EXPECT_EQ(other, u"x"_s);
}

// The clipboard the user had, with more than text.
void offerRich(const QString& text, const QString& html) {
    // Text, HTML and a custom binary format together show whether a restore brings back the whole
    // clipboard or only its text. The clipboard takes ownership of the data.
    auto* data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    data->setData(u"application/x-custom"_s, "\x01\x02");
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST(PasteText, PastesAndRestoresEveryFormat) {
    TextFixture f;
    offerRich(u"old"_s, u"<b>old</b>"_s);
    QString seen;
    f.dir.fake.clearCalls();
    // What the clipboard held when Ctrl+V went down.
    f.dir.fake.unsendableKeys.clear();
    // The second argument adds an Enter after the paste, which is the 0xff0d tap in the expected
    // calls.
    KeySequence s = pasteSequence(u"{bpause 200}Hi"_s, true, {}, f.clipboard);
    // The probe goes in as the fourth step and returns true so the runner carries on with the
    // remaining steps.
    s.steps.insert(s.steps.begin() + 3, KeyStep::act([&] {
                       seen = QGuiApplication::clipboard()->text();
                       return true;
                   }));
    f.sender.runner().run(std::move(s));
    f.scheduler.run();
    EXPECT_EQ(seen, u"Hi"_s);
    EXPECT_EQ(f.dir.fake.calls().join(u'|'),
              u"keyPress 0xffe3|keyTap 0x76|keyRelease 0xffe3|keyTap 0xff0d|keyFinish"_s);
    // 200 comes from {bpause 200}; 100 and 60 are the sequence's own fixed waits, and the settle
    // comes last.
    EXPECT_EQ(f.scheduler.elapsed(), 200 + 100 + 60 + SequenceRunner::kSettleMs);
    const QMimeData* back = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(back->text(), u"old"_s);
    EXPECT_EQ(back->html(), u"<b>old</b>"_s);
    // Even the custom format's raw bytes must come back, not only text and HTML.
    EXPECT_EQ(back->data(u"application/x-custom"_s), QByteArray("\x01\x02"));
}

TEST(PasteText, RestoresEvenWhenTheKeysFail) {
    TextFixture f;
    // With V (0x76) unsendable, the paste keystroke fails partway, after Ctrl has gone down.
    f.dir.fake.unsendableKeys = {0x76};
    // PasteText only queues the work, so it returns true; the failure happens when the scheduler
    // runs.
    EXPECT_TRUE(f.sender.PasteText(u"new"_s, false, {}));
    f.scheduler.run();
    // The clipboard was empty: it is empty again, and Ctrl is not left down.
    const QMimeData* back = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!back || !back->hasText());
    EXPECT_EQ(f.dir.fake.calls().join(u'|'), u"keyPress 0xffe3|keyRelease 0xffe3|keyFinish"_s);
}

// The launcher ending in the middle of a paste still gives the user's
// clipboard back.
TEST(PasteText, AnExitMidPasteGivesTheClipboardBack) {
    TextFixture f;
    QGuiApplication::clipboard()->setText(u"mine"_s);
    {
        // A second sender lives only inside this block, so the check below depends on its
        // destruction alone.
        TextSender early(f.platform().keySender, f.scheduler, f.clipboard);
        ASSERT_TRUE(early.PasteText(u"{bpause 500}temporary"_s, false, {}));
        // 100 ms of the 500 ms before-pause have passed: the new text is on the clipboard but no
        // keys have gone yet.
        f.scheduler.advance(100); // on the clipboard, Ctrl+V not yet sent
        ASSERT_EQ(QGuiApplication::clipboard()->text(), u"temporary"_s);
    }
    // Destroying the sender mid-paste put the user's text back.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"mine"_s);
}

TEST(PasteText, RichFiles) {
    TextFixture f;
    const QString html = f.dir.file(u"a.html"_s);
    writeFile(html, "\xEF\xBB\xBF<html><body class=x><p>Gr\xC3\xBC\xC3\x9F</p>e</body></html>");
    // A UTF-8 BOM is stripped and only the body's inner HTML is kept. The plain form ends each
    // block with CRLF, as the expected "Grüß\r\ne" shows.
    const auto rich = loadRichFile(html);
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->html, s("<p>Grüß</p>e"));
    EXPECT_EQ(rich->plain, s("Grüß\r\ne"));
    const QString rtf = f.dir.file(u"b.rtf"_s);
    writeFile(rtf, "{\\rtf1\\ansi Hello \\b bold\\b0\\par}");
    ASSERT_TRUE(loadRichFile(rtf));
    EXPECT_EQ(loadRichFile(rtf)->plain, u"Hello bold"_s);
    writeFile(f.dir.file(u"empty.rtf"_s), "");
    // An empty RTF, a missing file, an HTML body with only whitespace and a non-rich extension all
    // give no result, not an empty one.
    EXPECT_FALSE(loadRichFile(f.dir.file(u"empty.rtf"_s)));
    EXPECT_FALSE(loadRichFile(f.dir.file(u"missing.htm"_s)));
    writeFile(f.dir.file(u"bare.htm"_s), "<html><body> </body></html>");
    EXPECT_FALSE(loadRichFile(f.dir.file(u"bare.htm"_s))) << "an empty body pastes nothing";
    writeFile(f.dir.file(u"c.txt"_s), "x");
    EXPECT_FALSE(loadRichFile(f.dir.file(u"c.txt"_s)));
}

TEST(TextCommands, CleanAndRegexRows) {
    TextFixture f;
    offerRich(u"a  \r\n# c"_s, u"<i>a</i>"_s);
    // Cleaning reduces the clipboard to its plain text and sends no keys.
    EXPECT_TRUE(f.run(u"$TEXTCLEAN$"_s).isEmpty());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a  \r\n# c"_s);

    // The parameter holds the rules; trailing spaces and the comment line go, which turns "a
    // \r\n# c" into "a\r\n".
    f.run(u"$TEXTREGEX$"_s, u"s/\\s+$// || ^#.*$"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\r\n"_s);
    // An invalid pattern says so and leaves the clipboard alone.
    f.run(u"$TEXTREGEX$"_s, u"s/(/x/"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\r\n"_s);
    ASSERT_FALSE(f.host.calls.isEmpty());
    // The host receives the error, and the clipboard keeps its last good text.
    EXPECT_TRUE(f.host.calls.last().contains(u"Invalid regular expression"_s));

    // The paste variant transforms the clipboard, hands the focus back and pastes with Ctrl+V,
    // leaving the result on the clipboard.
    EXPECT_EQ(f.run(u"$TEXTREGEXPASTE$"_s, u"s/a/b/"_s).join(u'|'),
              u"activateTarget|keyPress 0xffe3|keyTap 0x76|keyRelease 0xffe3|keyFinish"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"b\r\n"_s);

    // With nothing on the clipboard, the paste variant does nothing at all, not even activate the
    // target.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(f.run(u"$TEXTCLEANPASTE$"_s).isEmpty());
}

TEST(TextCommands, TypingRows) {
    TextFixture f;
    f.history.clips = {u"older{TAB}x"_s, u"newest"_s};
    // $PASTE2$ types the second-newest clip, and brace tokens inside the clip are still honoured,
    // so {TAB} becomes 0xff09.
    EXPECT_EQ(f.run(u"$PASTE2$"_s).join(u'|'),
              u"activateTarget|keyChar o|keyChar l|keyChar d|keyChar e|keyChar r|keyTap 0xff09|"
              "keyChar x|keyFinish"_s);
    // Only two clips exist, so $PASTE3$ hands the focus back and types nothing.
    EXPECT_EQ(f.run(u"$PASTE3$"_s).join(u'|'), u"activateTarget"_s);
    EXPECT_EQ(f.run(u"$SENDTEXT$"_s, u"a{BR}b"_s).join(u'|'),
              u"activateTarget|keyChar a|keyTap 0xff0d|keyChar b|keyFinish"_s);
    // $KEYS$ produces no calls here, not even the focus hand-back.
    EXPECT_EQ(f.run(u"$KEYS$"_s, u"abc"_s).join(u'|'), QString());
    // The pause token is stripped from the code list before 65 is tapped.
    EXPECT_EQ(f.run(u"$SENDKEYS$"_s, u"{pause 40}65"_s).join(u'|'),
              u"activateTarget|keyTap 0x61|keyFinish"_s);
    EXPECT_EQ(f.run(u"$BACK$"_s).join(u'|'), u"activateTarget"_s);

    QGuiApplication::clipboard()->setText(u"kept"_s);
    // $SENDTEXT3$ pastes through the clipboard and ends with Enter; the user's "kept" text is put
    // back afterwards.
    EXPECT_EQ(f.run(u"$SENDTEXT3$"_s, u"{bpause 20}Hi"_s).join(u'|'),
              u"activateTarget|keyPress 0xffe3|keyTap 0x76|keyRelease 0xffe3|keyTap 0xff0d|"
              "keyFinish"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"kept"_s);

    // Without synthetic input the command fails and says so.
    f.dir.fake.keysAvailable = false;
    f.run(u"$SENDTEXT$"_s, u"x"_s);
    // The failure is recorded on the dispatcher and reported to the host with the shared message
    // text.
    EXPECT_TRUE(f.dispatcher.lastLineFailed());
    EXPECT_TRUE(f.host.calls.last().contains(typingUnavailableMessage()));
}

// The first key waits, on timers, until the window the keys are for has the
// focus; one that never gets it has them after the limit all the same, and
// where nothing can be seen the keys go at once.
TEST(TextSender, TheFirstKeyWaitsForTheFocus) {
    TextFixture f;
    bool focused = false;
    bool seen = true;
    // The factory returns an empty check when nothing can be observed, which sends the keys at
    // once. Otherwise it returns a check that reads `focused` at each poll.
    f.sender.setFocusWait([&]() -> TextSender::FocusCheck {
        if (!seen) return {};
        return [&] { return focused; };
    });
    const auto keys = [&] { return f.dir.fake.calls().join(u'|'); };

    f.dir.fake.clearCalls();
    ASSERT_TRUE(f.sender.SendKeys(u"ab"_s, false));
    // Half the wait has passed without focus, so no key has gone out yet.
    f.scheduler.advance(TextSender::kFocusWaitMs / 2);
    EXPECT_EQ(keys(), QString());
    focused = true;
    // One poll interval after the focus arrives, both characters go out. keyFinish comes only when
    // the remaining steps and the settle run.
    f.scheduler.advance(TextSender::kFocusPollMs);
    EXPECT_EQ(keys(), u"keyChar a|keyChar b"_s);
    f.scheduler.run();

    focused = false;
    f.dir.fake.clearCalls();
    const qint64 before = f.scheduler.elapsed();
    ASSERT_TRUE(f.sender.PressKeyCodes(u"65"_s));
    f.scheduler.run();
    EXPECT_EQ(keys(), u"keyTap 0x61|keyFinish"_s);
    // Focus never arrives, so the wait runs its full limit before the tap, then the settle
    // follows.
    EXPECT_EQ(f.scheduler.elapsed() - before, TextSender::kFocusWaitMs + SequenceRunner::kSettleMs);

    seen = false;
    f.dir.fake.clearCalls();
    ASSERT_TRUE(f.sender.SendKeys(u"c"_s, false));
    // With no check, the keys go out within SendKeys itself, before the scheduler runs.
    EXPECT_EQ(keys(), u"keyChar c"_s);
}

} // namespace
} // namespace lorvanta::test
