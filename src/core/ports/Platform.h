#pragma once

class DocumentFrame;
class FileDialog;
class FileSystem;
class Folders;
class MessageBox;
class MousePointer;
class Printer;
class Process;
class RecentFileItems;
class RecoveryStore;
class SettingsStore;

// Everything the program's logic needs of the desktop, handed to it at start.
struct Platform
{
    DocumentFrame &frame;
    FileDialog &fileDialog;
    FileSystem &files;
    Folders &folders;
    MessageBox &messages;
    MousePointer &pointer;
    Printer &printer;
    Process &process;
    RecentFileItems &recentItems;
    SettingsStore &settings;
    RecoveryStore &recovery;
};
