#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace lorvanta {

struct Setup;
class KeywordStore;
class History;
class TExeWord;

// Where the picker was opened from: the input box or the expanded editor.
enum class AssistSender { Input, Editor };

// The text of the control that asked for assistance, as the picker reads it.
struct AssistContext {
    QString text;
    int caret = 0;         // the selection's start, else the caret
    bool infoLine = false; // the box shows the information line: no text
};

// What the picker shows after a build.
struct AssistRows {
    QStringList rows;
    QString label; // without the leading "> "
    QString message;
    int mode = 0;
};

// What choosing a row asks of the window.
struct AssistChoice {
    enum class Action {
        None,      // nothing selected, or the key is switched off
        Fill,      // put `text` into the sender (caret at the end)
        RunSource, // run `text` at once, leaving the sender alone
    };
    Action action = Action::None;
    QString text;
    bool run = false; // after Fill: run the sender's line at once
};

// The keyword picker of the input box and the editor without its widget:
// the state kept between calls (the mode, the sender, the type tags and the
// web-address keyword whose tools are offered), the rows, labels and
// messages of every mode, cycling through the modes, and what choosing a row
// does. Expansion comes from above through the hooks, so this stays free of
// the expander.
class InputAssist {
public:
    struct Hooks {
        // Variables expanded, routing markers stripped.
        std::function<QString(const QString&)> expandBasic;
        // Parameter markers filled with `parameters` (not full).
        std::function<QString(const QString& tmpl, const QString& parameters)> substituteParameters;
        // The home folder, for "~" paths; empty: none.
        QString home;
    };

    InputAssist(const Setup& setup, const KeywordStore& store, const History& history, Hooks hooks);

    // Incognito option "i": the picker does not open.
    bool suppressed() const;
    // The control that opens the picker; kept for the updates and the choice.
    void setSender(AssistSender sender) { sender_ = sender; }
    // Builds the rows for the sender's text: opening (`isUpdate` false),
    // or the next mode of the open picker.
    AssistRows build(const AssistContext& context, bool isUpdate);
    // The row `row` chosen with Enter (`soft` false) or Left/Right; `context`
    // is the sender's text now. An empty row: nothing selected.
    AssistChoice select(const QString& row, bool soft, const AssistContext& context) const;

    int mode() const { return mode_; }
    AssistSender sender() const { return sender_; }
    const QStringList& typeTags() const { return typeTags_; }
    bool hasSourceKeyword() const { return sourceUid_ != 0; }

    // The label of a mode, as the header shows it after "> ".
    static QString modeLabel(int mode, const QString& typed, const QString& keyword,
                             const QStringList& matchedTags, bool source);

private:
    const TExeWord* sourceKeyword() const;
    // The first words of history entries that name enabled keywords, in
    // history order, once each; `paramsOnly` leaves out those that take no
    // parameters, `skipName` (same case) is left out and reported in
    // `self`; at most `most` (0: all).
    QStringList historyKeywords(bool paramsOnly, const QString& skipName, QString* self,
                                int most) const;
    QStringList historyOrder(const QStringList& rows) const;
    QStringList historyRows(int mode) const;
    QStringList pathTags(const QString& text) const;

    const Setup& setup_;
    const KeywordStore& store_;
    const History& history_;
    Hooks hooks_;

    int mode_ = 0;
    AssistSender sender_ = AssistSender::Input;
    QStringList typeTags_;
    quint64 sourceUid_ = 0; // the source keyword by its uid: it may be deleted meanwhile
};

} // namespace lorvanta
