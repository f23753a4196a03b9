#pragma once

#include <QString>

namespace lorvanta {

class TExeWord;

// What the minus commands open in other subsystems: the settings dialog and
// its pages, the keyword editor, notes, the importers, plugins, help and the
// window's menu. Each answers false while its subsystem is not there, and the
// command then says so; this base answers false to all of them.
class MinusTargets {
public:
    virtual ~MinusTargets() = default;

    enum class Page { Settings, Skin, ImportUrl };
    virtual bool openSettings(Page /*page*/, const QString& /*parameter*/) { return false; }
    virtual bool openKeywordEditor() { return false; }
    // The editor on a keyword just added; false when there is none to open.
    virtual bool editNewKeyword(TExeWord& /*record*/) { return false; }
    virtual bool openAbout() { return false; }
    virtual bool openWizard() { return false; }
    virtual bool addNoteFromInput(const QString& /*text*/) { return false; }
    virtual bool openNotes(const QString& /*text*/) { return false; }
    virtual bool openImportFromFile() { return false; }
    virtual bool openStartMenuImporter() { return false; }
    virtual bool openExporter() { return false; }
    // A page of the documentation ("/docs", "/tips").
    virtual bool openHelp(const QString& /*page*/) { return false; }
    // Reads the plugins folder again, for the list to show them.
    virtual bool reloadPlugins() { return false; }
    virtual bool openContextMenu() { return false; }
    // Lays the window out again after a design setting changed.
    virtual void reapplyDesign() {}
    // "-skin NAME": chooses the skin of that name from the skins folders,
    // or says there is none; false when skins cannot be chosen here.
    virtual bool chooseSkin(const QString& /*name*/) { return false; }
};

} // namespace lorvanta
