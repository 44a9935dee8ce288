#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

// Gives a window the icon theme's picture of the program, in place of its built-in one, once the
// window has been on screen for a moment. Looking the theme up reads and parses the theme's index
// and costs about as long as the frame's first paint, so it waits until start-up has settled: the
// first paint and the answers to the window manager go first.
class ThemeIcon : public QObject
{
public:
    ThemeIcon(QWidget &window, const QString &name);

    // How long after the window is first exposed the lookup runs.
    static constexpr int DelayMillis = 250;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QWidget &m_window;
    QString m_name;
    QTimer m_timer;
};
