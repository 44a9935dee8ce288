#pragma once

class QWidget;

// What a screen reader says of the file dialog's buttons: each one's description, what it does.
class DialogSpeech
{
public:
    // Once the dialog's parts are made.
    static void describe(QWidget &dialog);
};
