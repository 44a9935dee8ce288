#pragma once

#include <QComboBox>

// The file dialog's Look-in and type boxes. A class of its own so that its accessible interface
// (ChoiceBoxAccessible) is made for these boxes alone.
class ChoiceBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ChoiceBox(QWidget *parent = nullptr);
};
