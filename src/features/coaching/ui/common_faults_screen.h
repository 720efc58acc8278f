#pragma once

#include <QWidget>

// The five common shooting faults; a tap opens the glossary entry that explains one.
class CommonFaultsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CommonFaultsScreen(QWidget *parent = nullptr);
};
