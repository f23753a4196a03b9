#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace lorvanta {

struct Setup;
class SkinPreview;

struct SkinPickerHooks {
    QStringList folders; // skins folders to list, in order (the data folder's, then the program's)
    // Makes the skin file the launcher's (Setup's skinname, design applied); false when it could
    // not be loaded, and the hook told the user why.
    std::function<bool(const QString& skinFile)> choose;
};

// The skins of the skins folders (a name found twice shows once, from the
// first folder), the one in use marked, and a preview of the launcher in
// the selected skin. Enter, a double click or "Use this skin" chooses it.
// The appearance page's widget and the first-run wizard's skin step.
class SkinPicker : public QWidget {
    Q_OBJECT
public:
    SkinPicker(const Setup& setup, SkinPickerHooks hooks, QWidget* parent = nullptr);
    // The file of the skin in use (the marked one); empty when it is none of the listed.
    QString currentSkin() const;
    // The file of the selected skin, the one previewed.
    QString selectedSkin() const;

    QListWidget& list() const { return *list_; }
    SkinPreview& preview() const { return *preview_; }
    // The line shown in place of the preview when the file cannot be used.
    QLabel& problem() const { return *problem_; }

Q_SIGNALS:
    // A skin was chosen and the hook took it.
    void skinChosen(const QString& skinFile);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void showSelected();
    void chooseSelected();
    void mark(int row);
    QString programFolder() const;

    const Setup& setup_;
    SkinPickerHooks hooks_;
    QListWidget* list_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    SkinPreview* preview_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* notes_ = nullptr;
    QPushButton* use_ = nullptr;
    int current_ = -1; // the marked row
};

} // namespace lorvanta
