#pragma once

#include "CompletionList.h"
#include "CompletionPopup.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

class FolderListing;
class QCompleter;
class QKeyEvent;
class QLineEdit;
class QListView;

// The names a beginning typed in the name box could become, offered in a popup below it: the
// folders and files listed in the shown folder, or those of a folder typed before the name
// (`~/si` offers `site/`). Down, Up and Tab move into the popup; Return or Tab on a highlighted name
// takes it. With nothing highlighted Return is the dialog's, and what was typed stands.
class NameCompletion : public QObject
{
    Q_OBJECT

public:
    NameCompletion(QLineEdit *nameBox, FolderListing &listing, QStringList patterns, QObject *parent);
    ~NameCompletion() override;

    // Whether names that start with a dot are offered for a typed folder; the listing's own
    // rows are offered as it lists them.
    void setHiddenShown(bool shown);
    QListView *popup() const { return m_popup; }

signals:
    // A folder of the shown one was taken: the dialog enters it.
    void folderTaken(const QString &path);
    // A file's name was taken into the name box.
    void fileTaken();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void offer();
    void show(std::vector<CompletionList::Name> names);
    void offerListed(const QString &prefix);
    std::vector<CompletionList::Name> readStartingWith(const QString &prefix) const;
    void read(const QString &folder);
    void cancelReading();
    QString folderOf(const QString &typed) const;
    bool takeKey(QKeyEvent *key, bool toPopup);
    void move(int step);
    int highlighted() const;
    void take(int row);

    QLineEdit *const m_box;
    FolderListing &m_listing;
    const QStringList m_patterns;
    bool m_hiddenShown = false;
    CompletionList *m_names = nullptr;
    QCompleter *m_completer = nullptr;
    CompletionPopup *m_popup = nullptr;
    // The last folder typed before a name, read off the drawing thread, hidden names too.
    QString m_readFolder;
    std::vector<CompletionList::Name> m_read;
    std::shared_ptr<std::atomic_bool> m_readCancelled;
    int m_reading = 0;
    // The listing's rows offered last, while the listing keeps them as they were.
    std::vector<int> m_offeredRows;
    bool m_offeredListed = false;
    QThreadPool m_reader;
};
