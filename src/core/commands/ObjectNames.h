#pragma once

// The object names of the program's windows, controls, menus and menu items. They are fixed:
// tests, scripts and accessibility tools find the widgets by them, so a name never changes with
// the code around it. Each constant is spelt as the name it holds.
namespace ObjectNames {

// The frame and its own menus, shown while no document window is open. Its File menu is mnuFile;
// a document window's is mnufile, a different menu that differs only in case.
inline constexpr char frmMDI[] = "frmMDI";
inline constexpr char mdiArea[] = "mdiArea";
inline constexpr char mnuFile[] = "mnuFile";
inline constexpr char mnuFNew[] = "mnuFNew";
inline constexpr char mnuFOpen[] = "mnuFOpen";
inline constexpr char mnuFExit[] = "mnuFExit";
inline constexpr char mnuSeparator[] = "mnuSeparator";
// Each of the recent-file items of the frame's File menu; their "index" property tells them apart.
inline constexpr char mnuRecentFile[] = "mnuRecentFile";
inline constexpr char mnuOptions[] = "mnuOptions";
inline constexpr char mnuOToolbar[] = "mnuOToolbar";
// The frame's keys that close the active document window.
inline constexpr char closeDocument[] = "closeDocument";

// A document window, its parts and its menus.
inline constexpr char Form1[] = "Form1";
inline constexpr char Text1[] = "Text1";
inline constexpr char Toolbar1[] = "Toolbar1";
// A toolbar button is this and the button's key: Toolbar1_Open, Toolbar1_H1, ...
inline constexpr char toolbarButtonPrefix[] = "Toolbar1_";
inline constexpr char StatusBar1[] = "StatusBar1";
// A status bar panel is this and its number from 1: StatusBar1_panel1 to StatusBar1_panel5.
inline constexpr char statusPanelPrefix[] = "StatusBar1_panel";
inline constexpr char mnufile[] = "mnufile";
inline constexpr char mnuOpen[] = "mnuOpen";
inline constexpr char mnuSave[] = "mnuSave";
inline constexpr char mnuPrint[] = "mnuPrint";
inline constexpr char mnuExit[] = "mnuExit";
inline constexpr char mnudisplay[] = "mnudisplay";
inline constexpr char mnuFontName[] = "mnuFontName";

// The dialogs and message boxes.
inline constexpr char CMDialog1[] = "CMDialog1";
inline constexpr char CommonDialog1[] = "CommonDialog1";
inline constexpr char messageBox[] = "messageBox";
inline constexpr char unsavedQuestion[] = "unsavedQuestion";
inline constexpr char replaceQuestion[] = "replaceQuestion";
inline constexpr char recoverQuestion[] = "recoverQuestion";

// The parts of the Open and Save dialog, by the names Qt's own file dialog gives them.
inline constexpr char lookInCombo[] = "lookInCombo";
inline constexpr char newFolderButton[] = "newFolderButton";
inline constexpr char treeView[] = "treeView";
inline constexpr char fileNameEdit[] = "fileNameEdit";
inline constexpr char fileTypeCombo[] = "fileTypeCombo";
inline constexpr char buttonBox[] = "buttonBox";
inline constexpr char sidebar[] = "sidebar";
inline constexpr char backButton[] = "backButton";
inline constexpr char forwardButton[] = "forwardButton";
// The words in the dialog's list area about a folder it cannot show.
inline constexpr char listingNotice[] = "listingNotice";

} // namespace ObjectNames
