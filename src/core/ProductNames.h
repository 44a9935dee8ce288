#pragma once

#include <QString>

// The names the program goes by, each where the user or the desktop meets it.
namespace ProductNames {

// The application title: every message box's title, and the name the desktop knows it by.
inline const QString title = QStringLiteral("Velloran");
// The frame's caption; the active document's caption follows it in brackets.
inline const QString frameCaption = QStringLiteral("Corvane Velloran");
// The status bar's last panel.
inline const QString statusPanel = QStringLiteral("Corvane HTML Editor");
// The settings store's application key, under which the recent-files list lives; it names the
// settings folder and file, so it stays as users' stored files have it.
inline const QString settingsApplication = QStringLiteral("Nimbrel");

} // namespace ProductNames
