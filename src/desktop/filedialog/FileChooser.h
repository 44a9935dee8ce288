#pragma once

#include <QDialog>
#include <QStyle>
#include <QStringList>

class FileListMenu;
class FileListView;
class FolderListing;
class NameCompletion;
class PlacesPanel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The Open and Save dialogs: a folder's listing, a name box and the one file type the program
// writes. The listing is made on a worker thread (FolderListing), so a folder of 100,000 files
// neither freezes the dialog nor delays a typed name. The dialog keeps nothing between uses: every
// dialog starts where it is told.
class FileChooser : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Save };
    struct FileType
    {
        QString caption;      // as the type box shows it: "html Files (*.htm)"
        QStringList patterns; // the names listed: "*.htm"
        QString suffix;       // given to a typed name that has no extension of its own: "htm"
    };

    FileChooser(QWidget *parent, Mode mode, FileType type);
    ~FileChooser() override;

    void setFolder(const QString &folder);
    QString folder() const;
    void setFileName(const QString &name);
    // The folders the program names (the active document's, the recent files') among the places.
    void offerPlaces(const QStringList &near);
    // The file chosen, as a full path, once the dialog is accepted.
    QString chosenPath() const { return m_chosen; }

    FolderListing &listing() { return *m_listing; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QToolButton *toolButton(QStyle::StandardPixmap picture, const QString &words);
    void buildView();
    void layOut();
    void connectParts();
    void createFolder();
    void showHidden(bool shown);
    void showFolderIn(const QString &folder);
    void enterParent();
    void enterRow(int row);
    void selectTyped();
    void takeSelectedName();
    QString resolved(const QString &typed) const;

    const Mode m_mode;
    const FileType m_type;
    QStringList m_patterns;
    FolderListing *m_listing = nullptr;
    QComboBox *m_lookIn = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_newFolder = nullptr;
    FileListView *m_view = nullptr;
    QLineEdit *m_nameBox = nullptr;
    NameCompletion *m_completion = nullptr;
    FileListMenu *m_menu = nullptr;
    QComboBox *m_types = nullptr;
    PlacesPanel *m_places = nullptr;
    QString m_chosen;
    bool m_showingSelected = false;  // the name box is being set from the listing, not typed
};
