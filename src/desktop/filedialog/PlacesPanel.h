#pragma once

#include "DialogPlaces.h"
#include "FolderHistory.h"

#include <QObject>

class FileChooser;
class QBoxLayout;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QWidget;

// The file dialog's places, beside its listing and in its Look-in box, and its Back and Forward
// (Alt+Left, Alt+Right) through the folders this dialog has shown. Nothing outlives the dialog.
class PlacesPanel : public QObject
{
public:
    PlacesPanel(FileChooser &dialog, QComboBox &lookIn);

    // The places, the folders named by the program among them; before the first folder is shown.
    void offer(const QStringList &near);
    // Back and Forward, put in the dialog's row of folder buttons.
    void addButtons(QBoxLayout &row);
    // The places list and the view side by side, as the dialog lays them out.
    QWidget *besideList(QWidget *view);
    // What the dialog calls once it shows a folder.
    void folderShown(const QString &folder);

private:
    QToolButton *button(const char *name, int picture, const char *words);
    void enter(const QListWidgetItem *item);
    void go(const QString &folder);

    FileChooser &m_dialog;
    QComboBox &m_lookIn;
    QListWidget *m_list = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QList<DialogPlaces::Place> m_places;
    FolderHistory m_history;
    bool m_offered = false;
};
