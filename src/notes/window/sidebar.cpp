/*
 * Keeps the notes sidebar's model: notes_ holds every note in sort order, visible_ holds what the
 * filter lets through, and selected_ indexes visible_. Each setter that changes the notes, the
 * order, the search mode or the filter text ends in ApplyFilter, which rebuilds visible_ and then
 * picks the selection again. In search mode with a non-empty filter, rows come from the search
 * callback; otherwise they come from a title match over notes_. FindByTitle and FindByFile scan
 * notes_, so they also find notes the filter hides.
 */
#include "sidebar.h"

namespace lorvanta {

namespace {

bool sameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void NotesSidebar::LoadFromFolder(std::vector<TNoteInfo> notes) {
    notes_ = std::move(notes);
    SortNoteInfos(notes_, sortMode_);
    ApplyFilter();
}

void NotesSidebar::SetSortMode(int mode) {
    // Any value but 1, such as 7 or -1, becomes 0.
    sortMode_ = mode == 1 ? 1 : 0;
    SortNoteInfos(notes_, sortMode_);
    ApplyFilter();
}

void NotesSidebar::SetSearchMode(bool on) {
    if (searchMode_ == on) return;
    searchMode_ = on;
    ApplyFilter();
}

void NotesSidebar::SetCurrentFile(const QString& file) {
    currentFile_ = file;
    // A new current file re-runs the filter only while no row is selected; an existing selection
    // keeps its row.
    if (selected_ < 0) ApplyFilter();
}

void NotesSidebar::setFilterText(const QString& text) {
    filter_ = text;
    ApplyFilter();
}

void NotesSidebar::ApplyFilter() {
    // Copied before visible_ is cleared, because GetSelected points into visible_.
    const QString before = GetSelected() ? GetSelected()->FileName : QString();
    const QString filter = FilterText();
    visible_.clear();
    if (searchMode_ && !filter.isEmpty()) {
        // Without a search callback, search mode lists nothing.
        std::vector<TNoteInfo> hits = search_ ? search_(filter) : std::vector<TNoteInfo>();
        for (TNoteInfo& hit : hits)
            if (hit.HitCount > 0) visible_.push_back(std::move(hit));
        // Hits are put in the same order as notes_ uses.
        SortNoteInfos(visible_, sortMode_);
    } else {
        // notes_ is already sorted, so filtered rows keep that order.
        for (const TNoteInfo& note : notes_)
            if (filter.isEmpty() || note.Title.contains(filter, Qt::CaseInsensitive))
                visible_.push_back(note);
    }
    selected_ = -1;
    const auto rowOf = [this](const QString& file) {
        for (int i = 0; i < VisibleCount(); ++i)
            if (sameFile(visible_[i].FileName, file)) return i;
        return -1;
    };
    // The note selected before the rebuild stays selected if it is still listed, even at a new
    // row.
    selected_ = rowOf(before);
    // The shown note is the fallback only without a filter text.
    if (selected_ < 0 && filter.isEmpty()) selected_ = rowOf(currentFile_);
    // If neither is listed, e.g. a filter leaving three other notes, row 0 is selected; an empty
    // list keeps -1.
    if (selected_ < 0 && !visible_.empty()) selected_ = 0;
}

const TNoteInfo* NotesSidebar::FindByTitle(const QString& title) const {
    for (const TNoteInfo& note : notes_)
        if (note.Title.compare(title.trimmed(), Qt::CaseInsensitive) == 0) return &note;
    return nullptr;
}

const TNoteInfo* NotesSidebar::FindByFile(const QString& file) const {
    for (const TNoteInfo& note : notes_)
        if (sameFile(note.FileName, file)) return &note;
    return nullptr;
}

const TNoteInfo* NotesSidebar::GetSelected() const {
    // The pointer is into visible_ and is invalid after the next ApplyFilter.
    return selected_ >= 0 && selected_ < VisibleCount() ? &visible_[selected_] : nullptr;
}

void NotesSidebar::selectRow(int row) {
    // A row outside 0..VisibleCount()-1 is ignored and the selection stays.
    if (row >= 0 && row < VisibleCount()) selected_ = row;
}

void NotesSidebar::selectFile(const QString& file) {
    // There is no break, so with duplicate names the last match is selected; no match leaves the
    // selection unchanged.
    for (int i = 0; i < VisibleCount(); ++i)
        if (sameFile(visible_[i].FileName, file)) selected_ = i;
}

void NotesSidebar::moveSelection(int delta) {
    if (visible_.empty()) return;
    // With five rows, row 4 plus 1 stays 4 and row 0 minus 3 becomes 0.
    selected_ = qBound(0, selected_ + delta, VisibleCount() - 1);
}

QString NotesSidebar::status() const {
    // Outside search mode, or with a blank filter, there is no status line.
    if (!searchMode_ || FilterText().isEmpty()) return {};
    if (visible_.empty()) return QStringLiteral("No notes found.");
    if (visible_.size() == 1) return QStringLiteral("1 note found.");
    return QStringLiteral("%1 notes found.").arg(visible_.size());
}

QString NotesSidebar::badge(const TNoteInfo& note) const {
    if (searchMode_ && !FilterText().isEmpty()) return QString::number(note.HitCount);
    // Outside a search, only the default note gets a badge.
    return note.IsDefault ? QStringLiteral("-n") : QString();
}

QString NotesSidebar::toggleCaption() const {
    return QStringLiteral("Notes (%1)").arg(notes_.size());
}

QColor NotesSidebar::mix(const QColor& a, int percent, const QColor& b) {
    const auto channel = [percent](int x, int y) {
        // Integer division rounds down: 82 % of 200 against 0 gives 16400 / 100 = 164.
        return (x * percent + y * (100 - percent)) / 100;
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

NotesSidebar::Colors NotesSidebar::SetColors(const QColor& back, const QColor& text) {
    Colors c;
    // A white background gives 255 * 82 / 100 = 209 on each channel.
    c.background = mix(back, 82, Qt::black);
    c.selected = mix(back, 82, text);
    c.text = text;
    // The muted colour is 55 % text and 45 % background.
    c.muted = mix(text, 55, back);
    return c;
}

} // namespace lorvanta
