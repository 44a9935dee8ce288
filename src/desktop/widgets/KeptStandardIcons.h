#pragma once

#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QProxyStyle>

// The application's style, with each of its standard pictures (the file dialog's buttons and file
// kinds, a question's buttons and sign, a document window's title buttons) made once and shared.
// Qt's pixmap cache keeps what it drew of an icon by the icon's own key: a picture made anew for
// each dialog or window leaves its drawings there, up to the cache's limit, after it is gone.
class KeptStandardIcons : public QProxyStyle
{
public:
    // Once per application, before its windows; the style lives as long as the application does.
    // Nothing happens without a QApplication.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    using QProxyStyle::QProxyStyle;

    // File icons are asked for from the file list's own thread too.
    mutable QMutex m_lock;
    mutable QHash<quint64, QIcon> m_icons;
};
