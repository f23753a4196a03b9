#pragma once

#include "iconref.h"

#include <QCache>
#include <QString>
#include <optional>

namespace lorvanta {

namespace platform {
class Environment;
}
struct Setup;
class KeywordStore;
class Expander;
class Calculator;
class FileIcons;
class TListObject;
class TExeWord;
class TMyShellItem;
class TMyWindowItem;

// Where a description is shown: a row of the list, or the input window's
// title line and icon.
enum class DescribePlace { List = 0, Input = 1 };

// The one-line description of a row or of the input, and its icon.
struct ItemDescriptionResult {
    QString description;
    IconRef icon;
    bool iconFound() const { return !icon.isNull(); }
};

// What descriptions need of the script plugins; the plugin subsystem
// implements it.
class PluginFacts {
public:
    struct Plugin {
        QString name;
        QString description;
        QString iconFile; // the plugin's icon, resolved; empty when it has none
    };
    virtual ~PluginFacts() = default;
    // The plugin whose keyword `word` is (FindPluginForWord).
    virtual std::optional<Plugin> FindPluginForWord(const QString& word) const = 0;
    // The icon file of one of a plugin's answers: its own `icon` resolved,
    // else the plugin's; empty when neither names a file.
    virtual QString resultIconFile(const QString& pluginId, const QString& icon) const = 0;
};

// The description and icon of list rows and of the input, from the text and
// the item behind it: keywords show their comment and the icon of what they
// start, files and folders their type and icon, windows their own icon, web
// and mail addresses the icons of web pages and mail, network paths a
// generic icon, minus commands what they do.
//
// Answers are kept by text and item (a few thousand, the least recently used
// dropped first), so a row drawn again costs a lookup in memory; the file
// system is asked only through `icons`, which caches its own answers. A
// change of the settings that decide descriptions empties the cache by
// itself; call clear() when keywords, tags or plugins change. Main thread.
class ItemDescriber {
public:
    ItemDescriber(const Setup& setup, const KeywordStore& store, Expander& expander,
                  const platform::Environment& env, FileIcons& icons);
    ~ItemDescriber();
    ItemDescriber(const ItemDescriber&) = delete;
    ItemDescriber& operator=(const ItemDescriber&) = delete;

    void setPlugins(const PluginFacts* plugins) { plugins_ = plugins; }
    void setCalculator(const Calculator* calculator) { calculator_ = calculator; }
    // While the program closes every text gets nothing.
    void setClosing(bool closing) { closing_ = closing; }

    // The description and icon of `text` with its `item` (may be null).
    // `caret` is where the caret stands in the input (-1: at the end);
    // disabled keywords are passed over when `skipDisabled`; network paths
    // are looked up only when `allowNetworkIcons` and `ignorenetwork` is off,
    // and even then by their name alone, never over the network.
    ItemDescriptionResult ItemDescription(const QString& text, int caret, bool skipDisabled,
                                          DescribePlace place, const TListObject* item,
                                          bool allowNetworkIcons);

    void clear();
    int cachedCount() const { return int(cache_.size()); }

private:
    struct Request;
    ItemDescriptionResult describe(const Request& r);
    bool describeItem(const Request& r, ItemDescriptionResult& out);
    void describeWindow(const TMyWindowItem& w, ItemDescriptionResult& out);
    void describeShellItem(const Request& r, const TMyShellItem& s, ItemDescriptionResult& out);
    void describeKeyword(const Request& r, const TExeWord& w, ItemDescriptionResult& out);
    bool keywordCommandIcon(const Request& r, const TExeWord& w, ItemDescriptionResult& out);
    bool describeText(const Request& r, ItemDescriptionResult& out);
    void describeOther(const Request& r, ItemDescriptionResult& out);
    // The file icon of `path` into `out`, its type as the description.
    bool fileIcon(const QString& path, ItemDescriptionResult& out, int index = 0);
    bool shownGenerically(const QString& path, const Request& r) const;
    QString expandPath(const QString& text) const;
    QString settingsStamp() const;

    const Setup& setup_;
    const KeywordStore& store_;
    Expander& expander_;
    const platform::Environment& env_;
    FileIcons& icons_;
    const PluginFacts* plugins_ = nullptr;
    const Calculator* calculator_ = nullptr;
    bool closing_ = false;
    QCache<QString, ItemDescriptionResult> cache_;
    QString stamp_;
};

} // namespace lorvanta
