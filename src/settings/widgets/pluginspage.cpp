/*
 * Lists the plugins of the launcher's ScriptPlugins in a table and shows the selected one's
 * details, script SHA-256 and plugins.ini overrides, with enabling, disabling, reloading and
 * override editing. Control runs from the plugin table's selection into showSelected, which fills
 * the details, the digest field and, through fillOverrides, the overrides table; fillPlugins
 * rebuilds every row from the manager and ends in showSelected too. The manager is fetched anew on
 * each call because it may be null, and across scripts_.reload() the selection is carried by Id,
 * never by a plugin pointer. shownDigest_ ties what the user saw to what enabling accepts, and
 * filling_ keeps table fills made by the code from being read as user edits.
 */
#include "pluginspage.h"

#include "core/ini/myinifiles.h"
#include "plugins/manifest/manifest.h"
#include "plugins/scriptplugins.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lorvanta {

namespace {

// Column indexes of the plugin table, in the order of the headers given in the constructor.
enum PluginColumn { NameColumn, FileColumn, StateColumn, KeywordsColumn };
// Column indexes of the overrides table; only ValueColumn cells are editable, the other two are
// made by readOnly.
enum OverrideColumn { KeyColumn, DefaultColumn, ValueColumn };

// setAutoDefault(false) keeps the button from becoming the default button of an enclosing dialog
// when it gets focus, so Enter still reaches the dialog's own default.
QPushButton* button(const QString& text, const QString& accessible, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(accessible);
    b->setAutoDefault(false);
    return b;
}

// The table starts with no rows and selects one whole row at a time; Tab leaves the table instead
// of moving from cell to cell.
QTableWidget* table(int columns, const QStringList& headers, const QString& name, QWidget* parent) {
    auto* t = new QTableWidget(0, columns, parent);
    t->setHorizontalHeaderLabels(headers);
    t->setAccessibleName(name);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->setTabKeyNavigation(false);
    return t;
}

// Only the editable flag is cleared, so the item stays selectable and enabled.
QTableWidgetItem* readOnly(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The override lines of a plugin's section of plugins.ini, read as the
// manager reads them: keys and values trimmed, lines without key skipped.
QList<QPair<QString, QString>> overrideLines(const QString& iniFile, const QString& id) {
    QList<QPair<QString, QString>> out;
    // A missing file gives no lines rather than creating the file.
    if (!QFileInfo(iniFile).isFile()) return out;
    const TMemIniFile ini = TMemIniFile::Create(iniFile);
    for (const QString& line : ini.ReadSectionValues(id)) {
        // A line without '=' is all key with an empty value: "Foo" gives ("Foo", ""), and " A = b
        // " gives ("A", "b"); the split is at the first '=', so the value may hold more '='.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (!key.isEmpty()) out.append({key, eq < 0 ? QString() : line.mid(eq + 1).trimmed()});
    }
    return out;
}

// A plugin whose Id names one of the file's own sections cannot have
// overrides: the manager would read that section's lines as settings.
bool reservedSection(const QString& id) {
    // Compared without case, so "settings" and "APPROVED" are refused as well.
    return id.compare(u"Approved", Qt::CaseInsensitive) == 0 ||
           id.compare(u"Settings", Qt::CaseInsensitive) == 0;
}

// Returns why a name cannot be written as a key, or an empty string when it can. overrideLines
// splits at the first '=', so "a=b" would be read back as key "a"; brackets would read as a
// section header, line breaks would split the line, and a leading ';' or '#' marks a comment line.
QString overrideKeyProblem(const QString& key) {
    if (key.isEmpty()) return QStringLiteral("A setting needs a name.");
    if (key.contains(u'=') || key.contains(u'[') || key.contains(u']') || key.contains(u'\n') ||
        key.contains(u'\r') || key.startsWith(u';') || key.startsWith(u'#'))
        return QStringLiteral("The setting name \"%1\" cannot be stored in plugins.ini.").arg(key);
    return {};
}

} // namespace

// Approval wins over a change: (true, true) gives "enabled", so "changed, enable again" only shows
// for a plugin that is not approved.
QString pluginStateText(bool approved, bool changed) {
    if (approved) return QStringLiteral("enabled");
    if (changed) return QStringLiteral("changed, enable again");
    return QStringLiteral("not enabled yet");
}

PluginsPage::PluginsPage(ScriptPlugins& plugins, PluginsPageHooks hooks, QWidget* parent)
    : QWidget(parent), scripts_(plugins), hooks_(std::move(hooks)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* listLabel = new QLabel(QStringLiteral("P&lugins:"), this);
    plugins_ = table(4,
                     {QStringLiteral("Name"), QStringLiteral("File"), QStringLiteral("State"),
                      QStringLiteral("Keywords")},
                     QStringLiteral("Plugins"), this);
    // Plugin cells never open an editor; state changes go through the toggle button only.
    plugins_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    plugins_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // The "&l" of the label makes Alt+L move the focus to the table.
    listLabel->setBuddy(plugins_);
    layout->addWidget(listLabel);
    layout->addWidget(plugins_, 1);

    details_ = new QLabel(this);
    details_->setWordWrap(true);
    details_->setAccessibleName(QStringLiteral("Plugin details"));
    layout->addWidget(details_);

    auto* digestLabel = new QLabel(QStringLiteral("Script &SHA-256:"), this);
    digest_ = new QLineEdit(this);
    // Read-only, but still a line edit, so the digest can be selected and copied for checking.
    digest_->setReadOnly(true);
    digest_->setAccessibleName(QStringLiteral("Script SHA-256"));
    digestLabel->setBuddy(digest_);
    auto* digestRow = new QHBoxLayout;
    digestRow->addWidget(digestLabel);
    digestRow->addWidget(digest_, 1);
    layout->addLayout(digestRow);

    toggle_ = button(QStringLiteral("&Enable"), QStringLiteral("Enable the plugin"), this);
    reload_ = button(QStringLiteral("&Reload Plugins"), QStringLiteral("Reload Plugins"), this);
    folder_ =
        button(QStringLiteral("Open &Plugins Folder"), QStringLiteral("Open Plugins Folder"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(toggle_);
    buttons->addStretch(1);
    buttons->addWidget(reload_);
    buttons->addWidget(folder_);
    layout->addLayout(buttons);

    auto* overridesLabel = new QLabel(QStringLiteral("Setting &overrides (plugins.ini):"), this);
    overrides_ = table(3,
                       {QStringLiteral("Setting"), QStringLiteral("Default"),
                        QStringLiteral("Value in plugins.ini")},
                       QStringLiteral("Setting overrides"), this);
    // Only the Value cells can take an edit (the other cells are readOnly items); it starts from
    // the platform edit key, a click on an already selected cell or a double click.
    overrides_->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked |
                                QAbstractItemView::DoubleClicked);
    overrides_->horizontalHeader()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    overridesLabel->setBuddy(overrides_);
    layout->addWidget(overridesLabel);
    layout->addWidget(overrides_);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setAccessibleName(QStringLiteral("Message"));
    layout->addWidget(message_);

    // User clicks and selectRow both refresh the details through this signal; fillPlugins and
    // selectPlugin also call showSelected directly, which covers a selectRow onto a row that was
    // already selected and so emits nothing.
    connect(plugins_, &QTableWidget::itemSelectionChanged, this, &PluginsPage::showSelected);
    // The click always asks for the opposite of the current state; with no selection or no manager
    // it does nothing. The digest check lives in setSelectedEnabled.
    connect(toggle_, &QPushButton::clicked, this, [this] {
        const TScriptPlugin* p = selected();
        TScriptPluginManager* m = scripts_.manager();
        if (p && m) setSelectedEnabled(!m->IsApproved(p));
    });
    // reload keeps the selection on the same plugin; the launcher is told even when nothing on
    // disk changed.
    connect(reload_, &QPushButton::clicked, this, [this] {
        reload();
        notifyChanged();
    });
    connect(folder_, &QPushButton::clicked, this, &PluginsPage::openFolder);
    connect(overrides_, &QTableWidget::cellChanged, this, &PluginsPage::overrideEdited);

    // The first fill; showEvent reads the folder again each time the page is shown.
    fillPlugins();
}

PluginsPage::~PluginsPage() = default;

void PluginsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows started by the application reload; a spontaneous show coming from the window
    // system, such as restoring the window, does not read the folder again.
    if (!event->spontaneous()) reload();
}

const TScriptPlugin* PluginsPage::selected() const {
    const TScriptPluginManager* m = scripts_.manager();
    // Only the first range's top row counts; SingleSelection makes it the only row.
    const QList<QTableWidgetSelectionRange> ranges = plugins_->selectedRanges();
    if (!m || ranges.isEmpty()) return nullptr;
    const int row = ranges.first().topRow();
    // The table row doubles as the index into the manager's list, since fillPlugins writes row i
    // from plugins()[i]; a row past count() (a table not refilled yet) gives null.
    return row < m->count() ? m->plugins()[size_t(row)].get() : nullptr;
}

QString PluginsPage::selectedId() const {
    const TScriptPlugin* p = selected();
    return p ? p->Id : QString();
}

void PluginsPage::reload() {
    // The Id is read before scripts_.reload(), since the pointer selected() returns is not used
    // after it.
    const QString id = selectedId();
    scripts_.reload();
    fillPlugins();
    // fillPlugins first keeps the old row number; selectPlugin then moves to the same Id if the
    // plugin is on another row now, and changes nothing when the Id is gone.
    if (!id.isEmpty()) selectPlugin(id);
}

void PluginsPage::fillPlugins() {
    const TScriptPluginManager* m = scripts_.manager();
    // Read before setRowCount can drop the row; it is clamped below, so row 5 with 3 plugins left
    // becomes row 2.
    const int keep =
        plugins_->selectedRanges().isEmpty() ? 0 : plugins_->selectedRanges().first().topRow();
    // Without a manager the table is emptied.
    const int count = m ? m->count() : 0;
    plugins_->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const TScriptPlugin& p = *m->plugins()[size_t(row)];
        plugins_->setItem(row, NameColumn, readOnly(p.Name));
        plugins_->setItem(row, FileColumn, readOnly(p.scriptName()));
        plugins_->setItem(row, StateColumn,
                          readOnly(pluginStateText(m->IsApproved(&p), m->WasChanged(&p))));
        plugins_->setItem(row, KeywordsColumn, readOnly(p.TriggerKeywords.join(u", ")));
    }
    // No row can be selected, so showSelected clears details, digest and overrides; the message
    // only changes in this case.
    if (count == 0) {
        message_->setText(QStringLiteral("No plugins found. Put plugin scripts in ") +
                          QDir::toNativeSeparators(scripts_.pluginFolder()));
        showSelected();
        return;
    }
    plugins_->selectRow(qBound(0, keep, count - 1));
    showSelected();
}

bool PluginsPage::selectPlugin(const QString& id) {
    const TScriptPluginManager* m = scripts_.manager();
    if (!m) return false;
    // Ids are compared with case, unlike override keys.
    for (int row = 0; row < m->count(); ++row)
        if (m->plugins()[size_t(row)]->Id == id) {
            plugins_->selectRow(row);
            showSelected();
            return true;
        }
    return false;
}

void PluginsPage::showSelected() {
    const TScriptPlugin* p = selected();
    const TScriptPluginManager* m = scripts_.manager();
    // The toggle is usable exactly when a plugin is selected.
    toggle_->setEnabled(p != nullptr);
    if (!p || !m) {
        details_->clear();
        digest_->clear();
        shownDigest_.clear();
        fillOverrides(nullptr);
        return;
    }
    QStringList about;
    if (!p->Description.isEmpty()) about << p->Description;
    if (!p->Version.isEmpty()) about << QStringLiteral("Version ") + p->Version;
    if (!p->Author.isEmpty()) about << QStringLiteral("by ") + p->Author;
    // The path always comes last, e.g. "Does X - Version 1.2 - by Y - <path>"; empty description,
    // version or author are left out.
    about << QDir::toNativeSeparators(p->FileName);
    details_->setText(about.join(QStringLiteral(" - ")));
    // Hashed from the file as it is now and kept as shownDigest_; an empty digest means the file
    // could not be read.
    shownDigest_ = FileSha256(p->FileName);
    digest_->setText(shownDigest_.isEmpty() ? QStringLiteral("(the script cannot be read)")
                                            : shownDigest_);
    const bool approved = m->IsApproved(p);
    // The button names what a click would do: an approved plugin offers "Disable".
    toggle_->setText(approved ? QStringLiteral("&Disable") : QStringLiteral("&Enable"));
    toggle_->setAccessibleName(approved ? QStringLiteral("Disable the plugin")
                                        : QStringLiteral("Enable the plugin"));
    fillOverrides(p);
}

bool PluginsPage::setSelectedEnabled(bool enabled) {
    const TScriptPlugin* p = selected();
    TScriptPluginManager* m = scripts_.manager();
    if (!p || !m) return false;
    // selected() returned non-null, so there is a selected range here.
    const int row = plugins_->selectedRanges().first().topRow();
    if (enabled) {
        // Enabling an approved plugin changes nothing: false, with the message left as it was.
        if (m->IsApproved(p)) return false;
        // What is enabled must be what the user saw: a script rewritten in
        // between shows its new digest and waits for another choice.
        const QString now = FileSha256(p->FileName);
        if (now.isEmpty()) {
            message_->setText(
                QStringLiteral("%1 cannot be read, so it cannot be enabled.").arg(p->scriptName()));
            return false;
        }
        // E.g. digest A was shown and the script now hashes to B: showSelected shows B and stores
        // it in shownDigest_, so the next click enables B if it is still unchanged.
        if (now != shownDigest_) {
            showSelected();
            message_->setText(QStringLiteral("%1 changed since its SHA-256 was shown; check the "
                                             "new one and enable it again.")
                                  .arg(p->scriptName()));
            return false;
        }
        // A refused approval leaves the state cell and the selection as they were.
        if (!m->Approve(p, true)) {
            message_->setText(QStringLiteral("%1 could not be enabled.").arg(p->scriptName()));
            return false;
        }
        message_->setText(QStringLiteral("Plugin enabled: ") + p->Name);
    } else {
        if (!m->IsApproved(p)) return false;
        // The result of Approve is not read here; the state cell below is read back from the
        // manager.
        m->Approve(p, false);
        message_->setText(QStringLiteral("Plugin disabled: ") + p->Name);
    }
    // Only the selected row's state cell is rewritten, so the table and its selection stay put.
    plugins_->item(row, StateColumn)->setText(pluginStateText(m->IsApproved(p), m->WasChanged(p)));
    showSelected();
    notifyChanged();
    return true;
}

void PluginsPage::fillOverrides(const TScriptPlugin* p) {
    // Set while rows are filled: each setItem on the value column emits cellChanged, and
    // overrideEdited would store the value just read back into the file.
    filling_ = true;
    // A null plugin leaves the table empty and disabled.
    overrides_->setRowCount(0);
    const TScriptPluginManager* m = scripts_.manager();
    // With a reserved Id the rows are still listed but cannot be edited.
    overrides_->setEnabled(p && m && !reservedSection(p->Id));
    if (p && m) {
        // The manifest's defaults, read again: the plugin's Settings hold
        // them already overridden.
        QList<TScriptSetting> defaults;
        // If the script cannot be read again, defaults stays empty and only the lines from
        // plugins.ini are listed, each with an empty Default.
        if (const std::optional<TScriptPlugin> fresh = ReadScriptPlugin(p->FileName))
            defaults = fresh->Settings;
        const QList<QPair<QString, QString>> lines = overrideLines(m->approvalFile(), p->Id);
        // Keys match without case and the first matching line wins; the pointer points into lines,
        // which outlives every use below.
        auto overrideOf = [&](const QString& key) -> const QString* {
            for (const auto& l : lines)
                if (l.first.compare(key, Qt::CaseInsensitive) == 0) return &l.second;
            return nullptr;
        };
        auto addRow = [&](const QString& key, const QString& def, const QString* value) {
            const int row = overrides_->rowCount();
            overrides_->insertRow(row);
            overrides_->setItem(row, KeyColumn, readOnly(key));
            overrides_->setItem(row, DefaultColumn, readOnly(def));
            overrides_->setItem(row, ValueColumn, new QTableWidgetItem(value ? *value : QString()));
        };
        // Declared settings come first, in manifest order; keys only plugins.ini names follow.
        // E.g. manifest Size=10 and lines size=12, Extra=x give rows Size|10|12 and Extra||x.
        for (const TScriptSetting& s : defaults)
            addRow(s.first, s.second, overrideOf(s.first));
        for (const auto& l : lines) {
            const bool declared = std::any_of(defaults.begin(), defaults.end(), [&](const auto& s) {
                return s.first.compare(l.first, Qt::CaseInsensitive) == 0;
            });
            if (!declared) addRow(l.first, QString(), &l.second);
        }
    }
    filling_ = false;
}

void PluginsPage::overrideEdited(int row, int column) {
    // Refills and edits of other columns are ignored.
    if (filling_ || column != ValueColumn) return;
    const QString key = overrides_->item(row, KeyColumn)->text();
    const QString value = overrides_->item(row, ValueColumn)->text();
    const TScriptPlugin* p = selected();
    if (!p) return;
    // Storing reloads the plugins and refills this table: not while its
    // editor is still closing. The plugin is the one edited, not whichever
    // the click that ended the edit selects.
    QMetaObject::invokeMethod(
        this, [this, id = p->Id, key, value] { setOverrideOf(id, key, value); },
        Qt::QueuedConnection);
}

// Same as setOverrideOf for the selected plugin; false when none is selected.
bool PluginsPage::setOverride(const QString& key, const QString& value) {
    const TScriptPlugin* p = selected();
    return p && setOverrideOf(p->Id, key, value);
}

bool PluginsPage::setOverrideOf(QString id, const QString& key, const QString& value) {
    TScriptPluginManager* m = scripts_.manager();
    if (!m) return false;
    // Both are trimmed, as overrideLines trims them when reading.
    const QString k = key.trimmed();
    const QString v = value.trimmed();
    // The selected plugin may differ from id (the queued call from overrideEdited runs after the
    // click that ended the edit); its Name is used only when it is that plugin, otherwise the
    // message names the Id.
    const TScriptPlugin* p = selected();
    const QString name = p && p->Id == id ? p->Name : id;
    QString problem = overrideKeyProblem(k);
    // A reserved Id replaces any other problem, and a multi-line value replaces a key problem, so
    // a key problem is reported only when the Id and the value pass.
    if (reservedSection(id))
        problem = QStringLiteral("The plugin's Id \"%1\" names a section plugins.ini uses itself, "
                                 "so it cannot have overrides.")
                      .arg(id);
    else if (v.contains(u'\n') || v.contains(u'\r'))
        problem = QStringLiteral("A setting value must be a single line.");
    if (!problem.isEmpty()) {
        message_->setText(problem);
        // Refilled from the file, so the refused text leaves the cell.
        fillOverrides(p);
        return false;
    }
    const QString file = m->approvalFile();
    TMemIniFile ini = TMemIniFile::Create(file);
    // An empty value removes the key, so the manifest default applies again; an empty string is
    // never written.
    if (v.isEmpty())
        ini.DeleteKey(id, k);
    else
        ini.WriteString(id, k, v);
    // Changes stay in memory until UpdateFile writes the file; on failure the table is refilled
    // from the file, which still holds the old value.
    const IoStatus status = ini.UpdateFile();
    if (!status.ok()) {
        message_->setText(QStringLiteral("plugins.ini could not be written: ") + status.detail());
        fillOverrides(p);
        return false;
    }
    message_->setText(v.isEmpty() ? QStringLiteral("%1 uses the default of %2 again.").arg(name, k)
                                  : QStringLiteral("%1 uses %2=%3.").arg(name, k, v));
    // The manager applies overrides as it loads the plugins.
    reload();
    selectPlugin(id);
    notifyChanged();
    return true;
}

void PluginsPage::openFolder() {
    const QString folder = scripts_.pluginFolder();
    // mkpath creates missing parents and also succeeds when the folder already exists, so the hook
    // only gets a folder that exists.
    if (!QDir().mkpath(folder)) {
        message_->setText(QStringLiteral("The plugins folder %1 could not be created.")
                              .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The hook's result is not used here; without a hook nothing opens.
    if (hooks_.openFolder) hooks_.openFolder(folder);
}

void PluginsPage::notifyChanged() {
    // Without a hook nothing is told.
    if (hooks_.changed) hooks_.changed();
}

} // namespace lorvanta
