#pragma once

#include <QMainWindow>

class Window1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Window1(QWidget* parent = nullptr);
};
