#include "StatelessFileDialog.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Qt reads the dialog's state as the dialog builds its widgets and writes it in the dialog's
// destructor, both through QSettings' per-user native location, with no option to leave it out.
// For those two moments only (nothing else of the program runs in them) that location is a path
// under which no file can be read or made, by root neither; then it is set back, so that the
// recent-files store, opened afresh for each use, stays where it is.
class QtOwnSettingsAside
{
public:
    QtOwnSettingsAside()
        : m_userFolder(QFileInfo(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName()).path())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    ~QtOwnSettingsAside() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_userFolder); }
    QtOwnSettingsAside(const QtOwnSettingsAside &) = delete;
    QtOwnSettingsAside &operator=(const QtOwnSettingsAside &) = delete;

private:
    const QString m_userFolder;
};

} // namespace

StatelessFileDialog::StatelessFileDialog(QWidget &parent)
{
    QtOwnSettingsAside aside;
    m_dialog = std::make_unique<QFileDialog>(&parent);
    // Qt's dialog, alike on every desktop: its widgets are built (and its state read) here.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
}

StatelessFileDialog::~StatelessFileDialog()
{
    QtOwnSettingsAside aside;
    m_dialog.reset();
}
