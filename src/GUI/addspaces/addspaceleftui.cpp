/*
 * Relays each of the strip's five button clicks as a signal of its own with no arguments, so the
 * receiver must know which row the strip stands beside.
 */
#include "GUI/addspaces/addspaceleftui.h"

#include "ui_addspaceleftui.h"

addSpaceLeftUi::addSpaceLeftUi(QWidget* parent) : QWidget(parent), ui(new Ui_addSpaceLeftUi)
{
    ui->setupUi(this);
}

addSpaceLeftUi::~addSpaceLeftUi()
{
    delete ui;
}

void addSpaceLeftUi::on_minusBtn_clicked()
{
    emit minusClicked();
}

void addSpaceLeftUi::on_plusBtn_clicked()
{
    emit plusClicked();
}

void addSpaceLeftUi::on_upBtn_clicked()
{
    emit upClicked();
}

void addSpaceLeftUi::on_downBtn_clicked()
{
    emit downClicked();
}

void addSpaceLeftUi::on_rightBtn_clicked()
{
    emit rightClicked();
}
