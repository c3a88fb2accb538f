/*
 * Relays each of the five button clicks of an output row's strip as a signal without arguments.
 * The generated form is created in the constructor and deleted in the destructor.
 */
#include "GUI/addspaces/addspacerightui.h"

#include "ui_addspacerightui.h"

addspacerightui::addspacerightui(QWidget* parent) : QWidget(parent), ui(new Ui_addspacerightui)
{
    ui->setupUi(this);
}

addspacerightui::~addspacerightui()
{
    delete ui;
}

void addspacerightui::on_minusBtn_clicked()
{
    emit minusClicked();
}

void addspacerightui::on_plusBtn_clicked()
{
    emit plusClicked();
}

void addspacerightui::on_upBtn_clicked()
{
    emit upClicked();
}

void addspacerightui::on_downBtn_clicked()
{
    emit downClicked();
}

void addspacerightui::on_leftBtn_clicked()
{
    emit leftClicked();
}
